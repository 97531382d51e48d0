#pragma once
// Every message box of the player, by number, with its translation; and the INI-style
// text files the player reads and writes (the translation file PARSER.INI, exchange
// files, ".WEB" and version files, the file named by ININAME).
//
// INI file names: a name without "." gets ".INI"; a name without a folder ("\" or "/")
// lies in the "Windows folder". On Linux that folder is a setting: PlayerSettings'
// WindowsFolder, filled at start-up from key "WindowsFolder" of the settings store's
// "Paths" section, and by default the user's configuration folder for the player,
// $XDG_CONFIG_HOME/SORVEX32/ (normally ~/.config/SORVEX32/).
#include <QString>
#include <optional>

namespace sx {

class SxError;

// Message numbers.
enum MessageNo : int {
    MSG_FILENOTFOUND = 1,
    MSG_APPNOTFOUND = 2,
    MSG_NOMEMORY = 3,
    MSG_APPNOOPEN = 4,
    MSG_RESULTSERROR = 5,
    MSG_NOLESSON = 6,
    MSG_APPNOSTART = 7,
    MSG_NOINTERACTION = 8,
    MSG_FORCEEXITLESSON = 9,
    MSG_TIMESUP = 10,
    MSG_RETEST = 11,
    MSG_EXITLESSON = 12,
    MSG_NAVBUTTON = 13,
    MSG_256COLOUR = 14,
    MSG_FATAL = 15,
    MSG_RESOURCENOTFOUND = 16,
    MSG_RESOLUTION = 17,
    MSG_UNABLETODELETE = 18,
    MSG_SAVESETTING = 19,
    MSG_MISSINGFOLDER = 20,
    MSG_MEDIAPLAYER = 21,
};

// Title kinds (a numeric third argument of ShowMessage).
enum TitleKind : int {
    MSGT_FILEERROR = 12,
    MSGT_WARNING = 13,
    MSGT_INFORMATION = 14,
    MSGT_LESSONFILE = 15,
    MSGT_EXITLESSON = 16,
};

// Button and icon codes of a message box, summed: 0 OK, 1 OK/Cancel, 3 Yes/No/Cancel,
// 4 Yes/No; 16 stop, 32 question, 48 exclamation, 64 information.
enum MessageStyle : int {
    MB_OK = 0, MB_OKCANCEL = 1, MB_YESNOCANCEL = 3, MB_YESNO = 4,
    MB_ICONSTOP = 16, MB_ICONQUESTION = 32, MB_ICONEXCLAMATION = 48, MB_ICONINFORMATION = 64,
};
// Answers.
enum MessageAnswer : int { IDNONE = 0, IDOK = 1, IDCANCEL = 2, IDYES = 6, IDNO = 7 };

// The third argument: a title kind or a title text.
struct MessageTitle {
    MessageTitle(int kind) : kind(kind) {}                  // NOLINT: implicit on purpose
    MessageTitle(const QString& text) : text(text), isText(true) {} // NOLINT
    MessageTitle(const char* text) : text(QString::fromUtf8(text)), isText(true) {} // NOLINT
    int kind = 0;
    QString text;
    bool isText = false;
};

// The message's translation key ("" for message 17) and its English text (with "||").
QString MessageKey(int no);
QString MessageEnglish(int no);

// The text and title ShowMessage would show (translation applied, "||" made CR LF).
// `current` is the error in hand (messages 5, 15 and 21 use it).
struct MessageBoxText {
    QString text;
    QString title;
};
MessageBoxText ComposeMessage(int no, const MessageTitle& title, const SxError* current = nullptr);

// Shows the message box through the process's message presenter and returns its
// answer (IDOK, IDYES, IDNO, IDCANCEL), or 0 when it could not be shown.
int ShowMessage(int no, int style, const MessageTitle& title, const SxError* current = nullptr);

// The default "Windows folder": $XDG_CONFIG_HOME/SORVEX32/ (with "/").
QString WindowsFolderDefault();
// The folder in use: PlayerSettings' WindowsFolder, or the default.
QString WindowsFolder();
// The file an INI name stands for (".INI" appended without "."; the Windows folder
// without a folder part).
QString IniFilePath(const QString& name);

// ReadIniValue: the value of `key` in `section`, or `fallback`. sectionLine and keyLine
// receive the line numbers (from 1) of the section header and of the key (0 when none).
QString ReadIniValue(const QString& file, const QString& section, const QString& key,
                     const QString& fallback, int* sectionLine = nullptr, int* keyLine = nullptr);

// WriteIniValue: writes key=value into the section; true when the file was written.
// The file is replaced as a whole (new copy beside it, then renamed over it); a copy
// that cannot be written shows message 18 (title: the file), one that cannot be put in
// place message 19 (title: the key).
bool WriteIniValue(const QString& file, const QString& section, const QString& key,
                   const QString& value);

// Whether the translation file is present (MSG_FILENOTFOUND in "Translation" reads
// anything but "-1"); start-up keeps the answer in PlayerSettings.
bool ReadTranslationPresent();
// A variable name as written in lesson texts, renamed through section "Variables" of
// the translation file while translation is present; otherwise unchanged.
QString TranslateVariableName(const QString& name);

} // namespace sx
