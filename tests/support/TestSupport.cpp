/*
 * Helpers for the test programs. They run child processes with timeouts, read and write whole
 * files, and lay out a player home with its matching environment. Other helpers return paths fixed
 * by build-time macros.
 */
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

namespace sxtest {

void MakePlayerHome(const QString& root)
{
    // `root` must end in '/' because the subfolders are appended without a separator.
    for (const char* d : {"cfg/SORVEX32", "run", "player/TEMP", "lessons"})
        QDir().mkpath(root + d);
    QFile::setPermissions(root + "run", QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const QString p = root + "player/";
    // The settings name six folders under root/player/, but only TEMP is created here.
    WriteFile(root + "cfg/SORVEX32/LRK.conf",
              ("[Paths]\nSorvexPath=" + p + "\nSystemPath=" + p + "SYSTEM/\nProjectPath=" + p + "DEVELOP/\nTempPath=" + p
               + "TEMP/\nDataPath=" + p + "DATA/\nWindowsFolder=" + p + "WIN/\n").toUtf8());
}

QProcessEnvironment PlayerEnvironment(const QString& root, const QString& end)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_CONFIG_HOME", root + "cfg");
    env.insert("XDG_RUNTIME_DIR", root + "run");
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("SORVEX_TEST_MESSAGES", "1");
    // Clears any SORVEX_TEST_CLIPBOARD inherited from the test's own environment.
    env.remove("SORVEX_TEST_CLIPBOARD");
    if (end.isEmpty())
        env.remove("SORVEX_TEST_END");
    else
        env.insert("SORVEX_TEST_END", end);
    return env;
}

int RunProgram(const QString& program, const QStringList& args, QByteArray* out, QByteArray* err,
               int timeoutMs)
{
    QProcess p;
    p.start(program, args);
    // Returns -1 on a failed start, on a timeout (after killing the child) and on a crash.
    if (!p.waitForStarted(30000))
        return -1;
    // Closing stdin gives a child that reads input end-of-file instead of a hang.
    p.closeWriteChannel();
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished();
        return -1;
    }
    // Output is read only after a normal finish, so on a timeout `out` and `err` are left
    // untouched.
    if (out)
        *out = p.readAllStandardOutput();
    if (err)
        *err = p.readAllStandardError();
    if (p.exitStatus() != QProcess::NormalExit)
        return -1;
    return p.exitCode();
}

int RunLessonkit(const QStringList& args, QByteArray* out, QByteArray* err, int timeoutMs)
{
    return RunProgram(LessonkitPath(), args, out, err, timeoutMs);
}

void WriteFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(bytes);
}

QByteArray ReadFile(const QString& path)
{
    QFile f(path);
    // A missing or unreadable file gives the same empty result as an empty file.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The paths come from macros defined at build time.
QString LessonkitPath() { return QStringLiteral(LESSONKIT_PATH); }
QString ParserPath() { return QStringLiteral(PARSER_PATH); }
QString SourceDir() { return QStringLiteral(SOURCE_DIR); }
QString RealMdbFixture(const QString& name)
{
    return SourceDir() + QStringLiteral("/tests/fixtures/real-mdb/") + name;
}

} // namespace sxtest
