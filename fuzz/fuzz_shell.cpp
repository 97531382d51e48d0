// Fuzzes what the shell reads from outside: the command line, INI files (read and
// written back) and the learner file.
#include "shell/Messages.h"
#include "shell/PlayerSettings.h"
#include "shell/RunParameters.h"
#include "engine/EngineState.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

namespace {
QTemporaryDir& Dir()
{
    static QTemporaryDir d;
    return d;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QString text = QString::fromUtf8(bytes);
    const QString root = Dir().path() + QStringLiteral("/");

    sx::ResetSettings();
    sx::ResetEngine();
    sx::Settings().TempPath = root;
    sx::Settings().WindowsFolder = root;
    const sx::CommandLineResult r = sx::ReadCommandLine(text);
    // The run user never names anything outside a plain file name.
    if (!sx::IsAcceptableRunUser(sx::Settings().RunUser))
        __builtin_trap();
    (void)r;
    sx::Do_String(text, sx::DoStringFolderPart);
    sx::Do_String(text, sx::DoStringFilePart);

    // The same bytes as an INI file and as a learner file.
    const QString ini = root + QStringLiteral("F.INI");
    {
        QFile f(ini);
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            f.write(bytes);
    }
    int sl = 0, kl = 0;
    const QString v = sx::ReadIniValue(ini, QStringLiteral("Variables"), QStringLiteral("SCORE"), QStringLiteral("-"), &sl, &kl);
    if (kl != 0 && sl == 0)
        __builtin_trap();
    if (sx::WriteIniValue(ini, QStringLiteral("Variables"), QStringLiteral("SCORE"), QStringLiteral("7"))) {
        // What was written is what is read back.
        if (sx::ReadIniValue(ini, QStringLiteral("Variables"), QStringLiteral("SCORE"), QStringLiteral("-")) != u"7")
            __builtin_trap();
    }
    (void)v;
    const QString win = root + QStringLiteral("L.WIN");
    QFile::remove(win);
    QFile::copy(ini, win);
    sx::LearnerInfo info;
    sx::ReadLearnerFile(win, info);
    return 0;
}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    // QCMODE=True opens the flow-control window: it needs the widget application the
    // player has (offscreen here; the one window is made once and reused).
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication app(*argc, *argv);
    return 0;
}
