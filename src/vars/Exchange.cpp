// The exchange file through which an external program started by a lesson reads the
// system variables and hands some of them back: an INI-style file with the section
// "Variables", named after the run user, readable by this user only.
#include "diag/Guarded.h"
#include "diag/Logs.h"
#include "platform/Convert.h"
#include "platform/Paths.h"
#include "platform/Services.h"
#include "platform/SxError.h"
#include "platform/TextFiles.h"
#include "shell/PlayerSettings.h"
#include "vars/VariableSources.h"
#include "vars/Variables.h"

#include <QClipboard>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <cmath>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sx {

namespace {

const QString kSection = QStringLiteral("Variables");

// The name used by the last export, so that the import reads the same file.
QString& LastExchangeName()
{
    static QString name;
    return name;
}

QStringList SplitLines(const QString& text)
{
    QStringList lines = text.split(u'\n');
    for (QString& l : lines)
        if (l.endsWith(u'\r'))
            l.chop(1);
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

bool IsHeader(const QString& line, const QString& section)
{
    return line.trimmed().toUpper() == u'[' + section.trimmed().toUpper() + u']';
}

// The value of key in section, as an INI reader of the player finds it.
QString IniValue(const QStringList& lines, const QString& section, const QString& key,
                 const QString& fallback)
{
    const QString k = key.trimmed().toUpper();
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (!IsHeader(lines[i], section))
            continue;
        for (qsizetype j = i + 1; j < lines.size() && lines[j].contains(u'='); ++j) {
            const qsizetype eq = lines[j].indexOf(u'=');
            if (lines[j].left(eq).toUpper() == k)
                return lines[j].mid(eq + 1);
        }
    }
    return fallback;
}

// Sets key=value in section: appended with its header when the section is missing,
// put right after the header when the key is missing, replaced where it stands.
void SetIniValue(QStringList& lines, const QString& section, const QString& key, const QString& value)
{
    const QString entry = key + u'=' + value;
    const QString k = key.trimmed().toUpper();
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (!IsHeader(lines[i], section))
            continue;
        for (qsizetype j = i + 1; j < lines.size() && lines[j].contains(u'='); ++j) {
            const qsizetype eq = lines[j].indexOf(u'=');
            if (lines[j].left(eq).toUpper() == k) {
                lines[j] = entry;
                return;
            }
        }
        lines.insert(i + 1, entry);
        return;
    }
    lines << u'[' + section + u']' << entry;
}

// Writes the file anew through a file beside it that only this user can read.
bool WritePrivateFile(const QString& path, const QString& tempPath, const QByteArray& bytes)
{
    const QByteArray tmp = QFile::encodeName(tempPath);
    const QByteArray dst = QFile::encodeName(path);
    ::unlink(tmp.constData());
    const int fd = ::open(tmp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    bool ok = ::fchmod(fd, 0600) == 0;
    qsizetype done = 0;
    while (ok && done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, static_cast<size_t>(bytes.size() - done));
        if (n <= 0)
            ok = false;
        else
            done += n;
    }
    ok = ok && ::fsync(fd) == 0;
    ok = (::close(fd) == 0) && ok;
    if (ok)
        ok = ::rename(tmp.constData(), dst.constData()) == 0;
    if (!ok)
        ::unlink(tmp.constData());
    return ok;
}

void PutOnClipboard(const QString& text)
{
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        Q_UNUSED(app);
        QClipboard* cb = QGuiApplication::clipboard();
        cb->clear();
        cb->setText(text);
    }
}

// The names the import reads back, in this order.
constexpr int kImported[] = {
    VarANSWER, VarCORRECT, VarINCORRECT, VarSELECTEDVALUE, VarSELECTEDNAME, VarATTEMPT,
    VarCORRECTANSWER, VarQUESTIONANSWER, VarRESPONSETIME, VarDATE, VarDAY, VarMONTH, VarYEAR,
    VarTIME, VarFIRSTNAME, VarLASTNAME, VarFULLNAME, VarTIMEOUT, VarTIMER, VarSTARTTIME,
    VarCHECKBOXES, VarHYPERTEXT, VarLEFTMOUSE, VarRIGHTMOUSE, VarELAPSEDTIME, VarOPTIONTIME,
};

} // namespace

QString ExchangeName()
{
    const QString user = Settings().RunUser;
    if (user != QLatin1String("PARSER"))
        return user;
    const auto seconds = static_cast<qint64>(std::floor(SecondsSinceMidnight(Services::clock().now())));
    return QString::number(seconds).leftJustified(8, u'0');
}

QString ExchangeFilePath(const QString& exchangeName)
{
    const QString file = exchangeName.contains(u'.') ? exchangeName : exchangeName + QStringLiteral(".INI");
    if (!IsPlainFileName(file))
        return QString();
    const QString folder = VarSources().ExchangeFolder();
    if (folder.isEmpty())
        return QString();
    return JoinInside(folder, file).value_or(QString());
}

void ExportVariables()
{
    // Errors are ignored: the export ends without a word and the external program finds
    // no values.
    IgnoringErrors([&] {
        const QString name = ExchangeName();
        LastExchangeName() = name;
        const QString path = ExchangeFilePath(name);
        if (path.isEmpty()) {
            LogError(QStringLiteral("ExportVariables ") + name, SxError(ErrBadFileName));
            return;
        }
        QStringList lines;
        if (QFile::exists(path))
            if (const auto text = ReadTextFile(path))
                lines = SplitLines(*text);
        for (int code = 0; code < SystemVariableCount; ++code) {
            QString value = SystemValue(code).toText();
            // One line per key: line breaks inside a value would start new entries.
            value.replace(u'\r', u' ');
            value.replace(u'\n', u' ');
            SetIniValue(lines, kSection, SystemVariableName(code), value);
        }
        const QString base = QFileInfo(path).fileName().section(u'.', 0, 0);
        const QString temp = QFileInfo(path).absolutePath() + u'/' + base + QStringLiteral("._A_");
        if (!WritePrivateFile(path, temp, (lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8()))
            return;
        PutOnClipboard(name);
    });
}

void ImportVariables()
{
    // Errors are ignored: the import ends without a word and the values read so far stay.
    IgnoringErrors([&] {
        const QString name = LastExchangeName().isEmpty() ? ExchangeName() : LastExchangeName();
        const QString path = ExchangeFilePath(name);
        if (path.isEmpty())
            return;
        QStringList lines;
        if (const auto text = ReadTextFile(path))
            lines = SplitLines(*text);
        for (int code : kImported) {
            const QString key = SystemVariableName(code);
            const QString current = SystemValue(code).toText();
            SetSystemValue(code, VarValue::Text(IniValue(lines, kSection, key, current)));
        }
        if (QFile::exists(path))
            QFile::remove(path);
    });
}

} // namespace sx
