/*
 * Works out what the player should run and for whom. It reads the "|KEY=VALUE" command line, the
 * learner file named on the clipboard and the stored folder settings into the shared
 * PlayerSettings and EngineState. Do_String splits paths into folder and file parts for both the
 * command line and the learner file. FolderText keeps every stored folder ending in a separator.
 * That is why later code can join a folder and a file name directly, as in TempPath + RunUser +
 * ".par". The remaining helpers apply the end-of-lesson and exit-key rules and probe for files,
 * with optional retries.
 */
#include "shell/RunParameters.h"

#include "diag/Guarded.h"
#include "diag/Logs.h"
#include "engine/EngineState.h"
#include "engine/FlowControl.h"
#include "platform/Convert.h"
#include "platform/Paths.h"
#include "platform/Services.h"
#include "platform/SxError.h"
#include "platform/TextFiles.h"
#include "shell/Messages.h"
#include "shell/PlayerSettings.h"
#include "shell/Preferences.h"
#include "shell/Startup.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QThread>

namespace sx {

namespace {

// The order here matches FolderDefault's cases and FolderField's array, index for index.
const char* const kFolderKeys[] = {"SorvexPath", "SystemPath", "ProjectPath", "TempPath", "DataPath"};

// A folder text as the player keeps it: with a trailing separator.
QString FolderText(const QString& value)
{
    if (value.isEmpty() || value.endsWith(u'/') || value.endsWith(u'\\'))
        return value;
    return value + u'/';
}

QString FolderDefault(int i)
{
    const QString base = Settings().BaseFolder;
    switch (i) {
    case 0: return base;
    case 1: return base + QStringLiteral("SYSTEM/");
    case 2: return base + QStringLiteral("DEVELOP/");
    case 3: return base + QStringLiteral("TEMP/");
    default: return base + QStringLiteral("DATA/");
    }
}

QString* FolderField(int i)
{
    PlayerSettings& s = Settings();
    QString* fields[] = {&s.SorvexPath, &s.SystemPath, &s.ProjectPath, &s.TempPath, &s.DataPath};
    return fields[i];
}

bool IsWeb(const QString& text)
{
    return text.contains(QStringLiteral("HTTP://"), Qt::CaseInsensitive);
}

} // namespace

QString Do_String(const QString& text, int mode)
{
    if (mode == DoStringFolderPart) {
        // Example: "C:\LESSONS\A.LSN" gives "C:\LESSONS\". When the text holds any "/", only "/"
        // counts as the separator. Text with no separator, such as "AB.LSN", gives "AB\".
        const QChar sep = text.contains(u'/') ? u'/' : u'\\';
        const qsizetype at = text.lastIndexOf(sep);
        if (at >= 0)
            return text.left(at + 1);
        if (text.size() < 2)
            return QString();
        return text.left(2) + sep;
    }
    qsizetype at;
    // For web addresses a "\" stays part of the file name. Example: a local "C:\LESSONS\A.LSN"
    // gives "A.LSN".
    if (IsWeb(text))
        at = text.lastIndexOf(u'/');
    else
        at = std::max(text.lastIndexOf(u'\\'), text.lastIndexOf(u'/'));
    return at < 0 ? QString() : text.mid(at + 1);
}

bool CommandLineHasParameters(const QString& commandLine)
{
    return !commandLine.isEmpty() && commandLine != u"DESIGNMODE";
}

bool IsAcceptableRunUser(const QString& name)
{
    return IsPlainFileName(name);
}

CommandLineResult ReadCommandLine(const QString& commandLine)
{
    CommandLineResult r;
    PlayerSettings& s = Settings();
    EngineState& en = Engine();
    const bool read = LoggedStep(QStringLiteral("ReadCommandLine"), [&] {
        // Each key runs from a "|" to the next "=", and its value runs to the following "|" or the
        // end. Text before the first "|" is ignored. A segment without "=" stops the reading, so
        // later pairs are lost. Keys are compared upper-cased, values are kept as given, and
        // unknown keys are skipped.
        qsizetype bar = commandLine.indexOf(u'|');
        while (bar >= 0) {
            const qsizetype eq = commandLine.indexOf(u'=', bar + 1);
            if (eq < 0)
                break;
            const QString key = commandLine.mid(bar + 1, eq - bar - 1).toUpper();
            const qsizetype next = commandLine.indexOf(u'|', eq + 1);
            const QString value = next < 0 ? commandLine.mid(eq + 1) : commandLine.mid(eq + 1, next - eq - 1);
            if (key == u"BACKGROUNDEND") {
                en.BackgroundEnd = CInt(Val(value));
            } else if (key == u"TESTINGFROM") {
                en.TestingFrom = CInt(Val(value));
            } else if (key == u"LESSONPREFERENCEPOS") {
                en.LessonPreferencePos = CLng(Val(value));
                s.ExitKeyEnabled = true;
            } else if (key == u"ININAME") {
                r.hadRunKey = true;
                s.IniName = value;
                // Every one of the five folders is taken from the named ini file, with defaults
                // under BaseFolder. This replaces TempPath before the marker check below reads it.
                for (int i = 0; i < 5; ++i)
                    *FolderField(i) = FolderText(ReadIniValue(value, QStringLiteral("Paths"),
                                                              QString::fromLatin1(kFolderKeys[i]),
                                                              FolderDefault(i)));
            } else if (key == u"USER") {
                r.hadRunKey = true;
                if (IsAcceptableRunUser(value))
                    s.RunUser = value;
                else
                    LogError(QStringLiteral("ReadCommandLine USER="), ErrBadFileName,
                             ErrorDescription(ErrBadFileName));
            } else if (key == u"LESSON") {
                r.hadRunKey = true;
                r.folder = Do_String(value, DoStringFolderPart);
                r.file = Do_String(value, DoStringFilePart);
            } else if (key == u"QCMODE") {
                r.hadRunKey = true;
                if (TextToBool(value, false))
                    ShowFlowControl();
            }
            bar = next;
        }
    });
    if (!read) {
        // A number too large for its field ends the reading here.
        r.stopped = true;
        return r;
    }
    // BACKGROUNDEND, TESTINGFROM and LESSONPREFERENCEPOS do not count as run keys. A command line
    // holding only those is still split as a plain lesson path below.
    if (r.hadRunKey) {
        // (A folder that could not be made is empty: no marker is looked for then.)
        if (!s.TempPath.isEmpty() && IsPlainFileName(s.RunUser + QStringLiteral(".par")))
            s.LaunchedForTesting = s.LaunchedForTesting ||
                                   FileExists(s.TempPath + s.RunUser + QStringLiteral(".par"), false);
    } else {
        r.folder = Do_String(commandLine, DoStringFolderPart);
        r.file = Do_String(commandLine, DoStringFilePart);
    }
    return r;
}

bool IsLearnerFileName(const QString& text)
{
    if (!text.endsWith(QStringLiteral(".WIN"), Qt::CaseInsensitive))
        return false;
    return QFileInfo(text).isFile();
}

bool ReadLearnerFile(const QString& path, LearnerInfo& info)
{
    // The record is cleared first, so every early false return leaves it empty.
    info = LearnerInfo{};
    if (!IsLearnerFileName(path))
        return false;
    QFile f;
    if (!OpenRegularFile(f, path))
        return false;
    // At most a few kilobytes are a learner file; more is not read.
    const QString text = DecodeText(f.read(64 * 1024));
    // Each line ends with a carriage return and one more character (the line feed).
    QStringList lines;
    qsizetype i = 0;
    while (i < text.size() && lines.size() < 8) {
        const qsizetype cr = text.indexOf(u'\r', i);
        if (cr < 0) {
            lines.append(text.mid(i));
            break;
        }
        lines.append(text.mid(i, cr - i));
        // Skipping two characters passes both the CR and the character after it. Example:
        // "A.LSN\r\nX\r\n" gives the lines "A.LSN" and "X". At most 8 lines are kept.
        i = cr + 2;
    }
    info.lines = static_cast<int>(lines.size());
    auto line = [&](int n) { return n <= lines.size() ? lines[n - 1] : QString(); };
    info.lessonFile = line(1);
    info.fullName = line(3);
    info.firstName = line(4);
    info.runUser = line(5);
    info.lessonFolder = line(7);
    info.systemFolder = line(8);
    return true;
}

QString LastNameFrom(const QString& fullName, const QString& firstName, const QString& current)
{
    // An empty first name is found at 0, so the whole full name, trimmed, becomes the result.
    // Example: "Alex Moor" with first name "Alex" gives "Moor".
    const qsizetype at = fullName.indexOf(firstName);
    if (at < 0)
        return current;
    QString rest = fullName.mid(at + firstName.size());
    while (rest.startsWith(u' '))
        rest.remove(0, 1);
    while (rest.endsWith(u' '))
        rest.chop(1);
    return rest;
}

bool ReadLessonInformationFromFile(const QString& clipboardText, QString& folder)
{
    PlayerSettings& s = Settings();
    return LoggedOr(QStringLiteral("ReadLessonInformationFromFile"), false, [&] {
        // LearnerFile is set before the reading and cleared again when the clipboard text is not a
        // readable learner file.
        s.LearnerFile = clipboardText;
        LearnerInfo info;
        if (!ReadLearnerFile(clipboardText, info)) {
            s.LearnerFile.clear();
            return false;
        }
        s.LessonFile = info.lessonFile;
        // Each variable is written only when the file reached its line. This way a short file
        // leaves the later names and RunUser untouched.
        if (info.lines >= 3)
            SetVariableText(QStringLiteral("FULLNAME"), info.fullName);
        if (info.lines >= 4) {
            SetVariableText(QStringLiteral("FIRSTNAME"), info.firstName);
            SetVariableText(QStringLiteral("LASTNAME"),
                              LastNameFrom(info.fullName, info.firstName,
                                           VariableText(QStringLiteral("LASTNAME"))));
        }
        if (info.lines >= 5) {
            if (IsAcceptableRunUser(info.runUser))
                s.RunUser = info.runUser;
            else
                LogError(QStringLiteral("ReadLessonInformationFromFile"), ErrBadFileName,
                         ErrorDescription(ErrBadFileName));
        }
        folder = FolderText(info.lessonFolder);
        if (info.lines >= 8 && !info.systemFolder.isEmpty())
            s.SystemPath = FolderText(info.systemFolder);
        return true;
    });
}

QString ResultLetter(bool notCompleted, double percentScore, int passRate)
{
    if (notCompleted)
        return QStringLiteral("N");
    // Example: with a pass rate of 100, a score of 99.5 gives "F" and exactly 100 gives "P".
    return percentScore < passRate ? QStringLiteral("F") : QStringLiteral("P");
}

QString LearnerResultLines(bool notCompleted)
{
    const QString crlf = QStringLiteral("\r\n");
    const int passRate = Preferences().PassRate;
    QString out;
    // The lines, in order: start time, time now, score, total, pass rate, result letter.
    out += VariableText(QStringLiteral("STARTTIME")) + crlf;
    out += ShortTime(Services::clock().now().time()) + crlf;
    out += VariableText(QStringLiteral("SCORE")) + crlf;
    out += VariableText(QStringLiteral("TOTAL")) + crlf;
    out += QString::number(passRate) + crlf;
    out += ResultLetter(notCompleted, Val(VariableText(QStringLiteral("%SCORE"))), passRate) + crlf;
    return out;
}

bool ExitKeyForcedOn(bool exitTxtExists, const QString& commandLine, bool chosenByDialog,
                     bool launchedForTesting, int32_t lessonPreferencePos)
{
    // Here "DESIGNMODE" counts anywhere in the command line, while CommandLineHasParameters checks
    // only for an exact match.
    return exitTxtExists || commandLine.contains(QStringLiteral("DESIGNMODE")) || chosenByDialog ||
           launchedForTesting || lessonPreferencePos != 0;
}

bool FileExists(const QString& path, bool retry)
{
    auto tryOpen = [&] {
        if (path.isEmpty())
            return false;
        QFile f;
        return OpenRegularFile(f, path);
    };
    if (tryOpen())
        return true;
    // A path of spaces alone is tried once and never retried.
    if (!retry || path.trimmed().isEmpty())
        return false;
    // The retries block the calling thread for about one second in all (10 × 100 ms) before giving
    // up.
    for (int i = 0; i < 10; ++i) {
        QThread::msleep(100);
        if (tryOpen())
            return true;
    }
    return false;
}

QString ReadStoredSetting(const QString& key)
{
    // The organization is "SORVEX32" and the application is "LRK", and the keys are read from the
    // "Paths" group.
    QSettings store(QStringLiteral("SORVEX32"), QStringLiteral("LRK"));
    store.beginGroup(QStringLiteral("Paths"));
    return store.value(key).toString();
}

QString ReadPathSetting(const QString& key, const QString& fallback)
{
    // A setting that cannot be read counts as not set.
    QString value = IgnoringErrorsOr(QString(), [&] { return ReadStoredSetting(key); });
    if (value.isEmpty())
        value = fallback;
    value = FolderText(value);
    QString bare = value;
    // The trailing separator is dropped for the directory test and creation. A lone "/" is kept as
    // it is.
    if (bare.size() > 1 && (bare.endsWith(u'/') || bare.endsWith(u'\\')))
        bare.chop(1);
    if (!bare.isEmpty() && !QFileInfo(bare).isDir() && !QDir().mkpath(bare)) {
        ShowMessage(MSG_MISSINGFOLDER, MB_OK, MessageTitle(key));
        // An empty result is what ReadCommandLine treats as "no TempPath": the marker file is not
        // looked for then.
        return QString();
    }
    return value;
}

QString BaseFolderFor(const QString& programFolder)
{
    // The upper-casing makes the development-folder match case-insensitive.
    const QString upper = WithSlash(programFolder).toUpper();
    if (upper.contains(QStringLiteral("/SORVEXDEV/")))
        return QStringLiteral("/SORVEX32/");
    return WithSlash(programFolder);
}

} // namespace sx
