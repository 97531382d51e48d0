/*
 * Turns message numbers into box texts and titles, and reads and writes keys in INI-style text
 * files. ComposeMessage takes the English text from a table indexed by message number and uses the
 * translation file's entry under the same key when there is one. It then picks the title by
 * message, and ShowMessage hands the result to the process's message presenter. ReadIniValue and
 * WriteIniValue scan files the same way: a section starts at a header matched without regard to
 * case, runs while its lines hold "=", and the same section name may occur more than once.
 * WriteIniValue can itself show a message box when a rewrite fails.
 */
#include "shell/Messages.h"

#include "diag/Guarded.h"
#include "diag/Logs.h"
#include "display/Overlap.h"
#include "platform/Paths.h"
#include "platform/Services.h"
#include "platform/SxError.h"
#include "platform/TextFiles.h"
#include "shell/PlayerSettings.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace sx {

namespace {

struct MessageDef {
    const char* key;
    const char* text;
};

// Built once on first use; MessageEnglish returns it for message 14, whose entry in the table has
// no text.
const QString& Colour256Text()
{
    static const QString t = QStringLiteral(
        "This lesson was designed for high colour or true colour display.||"
        "You are currenting running in 256 colour mode.  Please change your display properties "
        "to high colour or true colour before running this lesson.||||"
        "If you start the lesson in 256 colour mode you may notice colour changes and other "
        "problems and the lesson will run slower.||||"
        "Do you wish to exit the lesson now?");
    return t;
}

// Entry 0 is a placeholder, so the index equals the message number. Entry 17 has an empty key, so
// its English text is never looked up in the translation file.
const MessageDef kMessages[] = {
    {"", ""},
    {"MSG_FILENOTFOUND", "Insufficient system memory or corrupt file."},
    {"MSG_APPNOTFOUND", "The application that created this file could not be found."},
    {"MSG_NOMEMORY", "Not enough memory available to launch application."},
    {"MSG_APPNOOPEN", "The application that created this file could not be opened."},
    {"MSG_RESULTSERROR", "An error has occured writing the results."},
    {"MSG_NOLESSON", "Unable to open the lesson.  If the lesson is on CD-ROM, please make sure "
                     "that the CD-ROM is inserted in the drive."},
    {"MSG_APPNOSTART", "Unable to start "},
    {"MSG_NOINTERACTION",
     "This menu has no Interaction buttons.  You will now return to lesson development."},
    {"MSG_FORCEEXITLESSON", "Too many questions incorrect.||Please see your instructor."},
    {"MSG_TIMESUP", "The timelimit has expired.||This lesson will now end."},
    {"MSG_RETEST", "Retest lesson?"},
    {"MSG_EXITLESSON", "Do you want to exit?"},
    {"MSG_NAVBUTTON", "Unrecognised Navigation button "},
    {"MSG_256COLOUR", nullptr},
    {"MSG_FATAL", "An unexpected error has occurred||Please inform Halvorine."},
    {"MSG_RESOURCENOTFOUND", "A resource file could not be found"},
    {"", "This lesson requires a larger display resolution.  Please set your display height "
         "and width to a larger number of pixels or, if you are using large fonts, change to "
         "small fonts."},
    {"MSG_UNABLETODELETE", "Unable to delete the file."},
    {"MSG_SAVESETTING", "Unable to save setting."},
    {"MSG_MISSINGFOLDER", "Missing SORVEX32 folder.  Please reinstall."},
    {"MSG_MEDIAPLAYER",
     "Unable to start SORVEX lesson.  You must have the Windows Media Player installed.  "
     "Windows 95 early editions should have Internet Explorer 4.0 or the DCOM95 upgrade "
     "installed."},
};
// Must equal the last MessageNo value; MessageKey and MessageEnglish use it to bound the table
// index.
constexpr int kMessageCount = 21;

const QString kTranslationFile = QStringLiteral("PARSER");
const QString kTranslation = QStringLiteral("Translation");

// Lines of a text file without their line ends (CR LF, LF or CR LF mixed).
QStringList SplitLines(const QString& text)
{
    QStringList lines = text.split(u'\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast(); // the line end of the last line
    for (QString& l : lines)
        if (l.endsWith(u'\r'))
            l.chop(1);
    return lines;
}

bool IsHeaderOf(const QString& line, const QString& upperSection)
{
    // Only the outer spaces of the line are trimmed, so " [paths] " matches section "PATHS" but "[
    // Paths ]" does not.
    return line.trimmed().toUpper() == u'[' + upperSection + u']';
}

// The text before the first "=", upper case; null when the line has no "=".
QString KeyOfLine(const QString& line)
{
    // A null result ends a section in the scans, while a line such as "=x" gives an empty but
    // non-null key and keeps the section going.
    const qsizetype eq = line.indexOf(u'=');
    if (eq < 0)
        return QString();
    // Only the line's key part is upper-cased here; the caller trims and upper-cases the key it is
    // looking for.
    return line.left(eq).toUpper();
}

QString TitleKindKey(int kind)
{
    switch (kind) {
    case MSGT_FILEERROR: return QStringLiteral("MSGT_FILEERROR");
    case MSGT_WARNING: return QStringLiteral("MSGT_WARNING");
    case MSGT_INFORMATION: return QStringLiteral("MSGT_INFORMATION");
    case MSGT_EXITLESSON: return QStringLiteral("MSGT_EXITLESSON");
    default: return QString();
    }
}

QString TitleKindEnglish(int kind)
{
    switch (kind) {
    case MSGT_FILEERROR: return QStringLiteral("File Error");
    case MSGT_WARNING: return QStringLiteral("Warning");
    case MSGT_INFORMATION: return QStringLiteral("Information");
    case MSGT_EXITLESSON: return QStringLiteral("Exit this SORVEX lesson?");
    default: return QString();
    }
}

QString TitleForKind(int kind)
{
    // Kind 15 takes the lesson's outline file name and is never translated.
    if (kind == MSGT_LESSONFILE)
        return Settings().LessonFile;
    const QString key = TitleKindKey(kind);
    if (key.isEmpty())
        return QString();
    // Kinds 12, 13, 14 and 16 use the translation file's entry, with the English title when the
    // entry or the file is missing; any other kind gives an empty title.
    return ReadIniValue(kTranslationFile, kTranslation, key, TitleKindEnglish(kind));
}

} // namespace

QString MessageKey(int no)
{
    if (no < 1 || no > kMessageCount)
        return QString();
    return QString::fromLatin1(kMessages[no].key);
}

QString MessageEnglish(int no)
{
    if (no == MSG_256COLOUR)
        return Colour256Text();
    if (no < 1 || no > kMessageCount)
        return QString();
    return QString::fromUtf8(kMessages[no].text);
}

MessageBoxText ComposeMessage(int no, const MessageTitle& title, const SxError* current)
{
    MessageBoxText box;
    box.text = MessageEnglish(no);
    const QString key = MessageKey(no);
    // Message 17 has no key and keeps its English text.
    if (!key.isEmpty())
        box.text = ReadIniValue(kTranslationFile, kTranslation, key, box.text);
    box.text.replace(QStringLiteral("||"), QStringLiteral("\r\n"));

    // Without an error in hand, messages 5 and 15 get the title " 0" and message 21 ends with
    // "Error = 0.  ".
    const int errNo = current ? current->number() : 0;
    const QString errDesc = current ? current->description() : QString();
    switch (no) {
    case MSG_RESULTSERROR:
    case MSG_FATAL:
        box.title = errDesc + u' ' + QString::number(errNo);
        break;
    case MSG_NOLESSON:
    case MSG_APPNOSTART:
    case MSG_RESOURCENOTFOUND:
    case MSG_UNABLETODELETE:
    case MSG_SAVESETTING:
    case MSG_MISSINGFOLDER:
        // A numeric title is shown as its number here, so MessageTitle(12) gives the title "12"
        // and not "File Error".
        box.title = title.isText ? title.text : QString::number(title.kind);
        break;
    default:
        // A title text given to any other message is dropped, so the box has an empty title.
        box.title = title.isText ? QString() : TitleForKind(title.kind);
        break;
    }
    if (no == MSG_MEDIAPLAYER)
        box.text += QStringLiteral("\r\nError = ") + QString::number(errNo) +
                    QStringLiteral(".  ") + errDesc;
    return box;
}

int ShowMessage(int no, int style, const MessageTitle& title, const SxError* current)
{
    return LoggedOr(QStringLiteral("ShowMessage"), IDNONE, [&] {
        const MessageBoxText box = ComposeMessage(no, title, current);
        UnfreezeScreen(); // a frozen picture over the lesson window goes first
        // The style packs the buttons into its low three bits and the icon into bits 4 to 6. For
        // example, 36 = MB_YESNO + MB_ICONQUESTION gives buttons 4 and icon 32.
        const auto buttons = static_cast<MsgButtons>(style & 7);
        const auto icon = static_cast<MsgIcon>(style & 0x70);
        // When composing or showing fails, LoggedOr's fallback IDNONE (0) is returned.
        return static_cast<int>(Services::messages().show(box.text, box.title, buttons, icon));
    });
}

QString WindowsFolderDefault()
{
    QString base = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    // An empty location falls back to "/tmp", so the folder is then "/tmp/SORVEX32/".
    if (base.isEmpty())
        base = QStringLiteral("/tmp");
    return WithSlash(base) + QStringLiteral("SORVEX32/");
}

QString WindowsFolder()
{
    const QString& s = Settings().WindowsFolder;
    return s.isEmpty() ? WindowsFolderDefault() : WithSlash(s);
}

QString IniFilePath(const QString& name)
{
    QString n = name;
    // A "." anywhere counts, even in a folder part: "PARSER" becomes "PARSER.INI", but "my.dir/x"
    // stays as it is.
    if (!n.contains(u'.'))
        n += QStringLiteral(".INI");
    if (!n.contains(u'\\') && !n.contains(u'/'))
        return WindowsFolder() + n;
    return n;
}

QString ReadIniValue(const QString& file, const QString& section, const QString& key,
                     const QString& fallback, int* sectionLine, int* keyLine)
{
    if (sectionLine)
        *sectionLine = 0;
    if (keyLine)
        *keyLine = 0;
    const auto text = ReadTextFile(IniFilePath(file));
    if (!text)
        return fallback;
    // The key and section are trimmed and upper-cased, so lookups ignore case.
    const QString upperSection = section.trimmed().toUpper();
    const QString upperKey = key.trimmed().toUpper();
    const QStringList lines = SplitLines(*text);
    qsizetype i = 0;
    // After a same-named section ends without the key, the scan goes on and can find the key in a
    // later run of that section. Then sectionLine ends up holding the last such header.
    while (i < lines.size()) {
        if (!IsHeaderOf(lines[i], upperSection)) {
            ++i;
            continue;
        }
        if (sectionLine)
            *sectionLine = static_cast<int>(i + 1);
        ++i;
        // The section runs while its lines hold "="; the line that ends it is looked at
        // again as a possible header.
        while (i < lines.size()) {
            const QString k = KeyOfLine(lines[i]);
            if (k.isNull())
                break;
            if (k == upperKey) {
                if (keyLine)
                    *keyLine = static_cast<int>(i + 1);
                // The value is everything after the first "=", untrimmed: "Colour=Blue=x" gives
                // "Blue=x".
                return lines[i].mid(lines[i].indexOf(u'=') + 1);
            }
            ++i;
        }
    }
    return fallback;
}

bool WriteIniValue(const QString& file, const QString& section, const QString& key,
                   const QString& value)
{
    return LoggedOr(QStringLiteral("WriteIniValue"), false, [&] {
        const QString path = IniFilePath(file);
        const QString pair = key + u'=' + value + QStringLiteral("\r\n");
        const QString header = u'[' + section + u']' + QStringLiteral("\r\n");
        QString out;
        bool sectionFound = false;
        // A missing file is written as just the header and the pair.
        if (!QFileInfo::exists(path)) {
            out = header + pair;
            // The player's own Windows folder is made on first use.
            if (WithSlash(QFileInfo(path).absolutePath()) == WindowsFolder())
                QDir().mkpath(WindowsFolder());
        } else {
            const auto text = ReadTextFile(path);
            // An existing file that cannot be read is left alone, and no message is shown.
            if (!text)
                return false;
            const QString upperSection = section.trimmed().toUpper();
            const QString upperKey = key.trimmed().toUpper();
            const QStringList lines = SplitLines(*text);
            // Where the key stands in the section (every run of it), and the first header.
            qsizetype firstHeader = -1;
            bool keyFound = false;
            // Every line of the key in every run of the section is marked, so all of them take the
            // new value.
            QVector<bool> replace(lines.size(), false);
            for (qsizetype i = 0; i < lines.size();) {
                if (!IsHeaderOf(lines[i], upperSection)) {
                    ++i;
                    continue;
                }
                if (firstHeader < 0)
                    firstHeader = i;
                ++i;
                while (i < lines.size()) {
                    const QString k = KeyOfLine(lines[i]);
                    if (k.isNull())
                        break;
                    if (k == upperKey) {
                        replace[i] = true;
                        keyFound = true;
                    }
                    ++i;
                }
            }
            // With no such section, the header and pair are appended, after a line end is added to
            // text that lacks one.
            if (firstHeader < 0) {
                out = *text;
                if (!out.isEmpty() && !out.endsWith(u'\n'))
                    out += QStringLiteral("\r\n");
                out += header + pair;
            } else {
                sectionFound = true;
                // The rest of the file is rebuilt with CR LF line ends. A key seen nowhere in the
                // section is inserted just after the first header.
                for (qsizetype i = 0; i < lines.size(); ++i) {
                    if (replace[i])
                        out += pair;
                    else
                        out += lines[i] + QStringLiteral("\r\n");
                    if (i == firstHeader && !keyFound)
                        out += pair;
                }
            }
        }
        ReplaceFailure failure = ReplaceFailure::None;
        if (ReplaceFileAtomically(path, out.toUtf8(), &failure))
            return true;
        // A failed write of a new file, or of a newly appended section, only returns false; the
        // boxes are shown only when an existing section was being changed.
        if (!sectionFound)
            return false;
        if (failure == ReplaceFailure::Write)
            ShowMessage(MSG_UNABLETODELETE, MB_OK, MessageTitle(path));
        else if (failure == ReplaceFailure::Rename)
            ShowMessage(MSG_SAVESETTING, MB_OK, MessageTitle(key));
        return false;
    });
}

bool ReadTranslationPresent()
{
    // A missing file or a missing key gives the fallback "-1", which counts as absent.
    return ReadIniValue(kTranslationFile, kTranslation, QStringLiteral("MSG_FILENOTFOUND"),
                        QStringLiteral("-1")) != u"-1";
}

QString TranslateVariableName(const QString& name)
{
    // The translation file is read only when start-up found it present; otherwise the name is
    // returned as it is.
    if (!Settings().TranslationPresent)
        return name;
    return ReadIniValue(kTranslationFile, QStringLiteral("Variables"), name, name);
}

} // namespace sx
