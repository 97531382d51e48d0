#pragma once
// What the player is asked to do and for whom: the command line, the learner file a
// launching program hands over on the clipboard, the folder settings, the marker
// files, and the rules start-up and the end apply to them.
#include <QString>
#include <cstdint>

namespace sx {

// Do_String modes: the folder part and the file part of a path.
enum DoStringMode : int { DoStringFolderPart = 5, DoStringFilePart = 6 };
// Folder part (mode 5): up to and including the last separator ("/" when the text
// holds "/", else "\"); without a separator the first two characters and the
// separator, or empty under two characters. File part (mode 6): after the last
// separator ("/" for web addresses; on this platform a local path may use "/" or "\");
// empty without a separator.
QString Do_String(const QString& text, int mode);

struct CommandLineResult {
    QString folder;         // the lesson's folder
    QString file;           // LessonFile
    bool hadRunKey = false; // ININAME, USER, LESSON or QCMODE was present
    bool stopped = false;   // a number did not fit its field: parsing stopped there
};

// Reads the "|KEY=VALUE" command line into PlayerSettings and EngineState and yields
// the lesson's folder and file. A text without any of the run keys is taken as a
// plain lesson path. The marker file TempPath + RunUser + ".par" switches on
// launched-for-testing when a run key was present.
CommandLineResult ReadCommandLine(const QString& commandLine);

// Whether a command line carries parameters (not empty, not exactly "DESIGNMODE").
bool CommandLineHasParameters(const QString& commandLine);

// The learner file handed over on the clipboard.
struct LearnerInfo {
    QString lessonFile;     // line 1
    QString fullName;       // line 3
    QString firstName;      // line 4
    QString runUser;        // line 5
    QString lessonFolder;   // line 7
    QString systemFolder;   // line 8
    int lines = 0;          // lines read
};
// Whether a clipboard text names a learner file: a regular file whose name ends in
// ".WIN" (any case).
bool IsLearnerFileName(const QString& text);
// Reads the learner file's lines; false when the text names no learner file or it
// cannot be read (what was read before an error stays in `info`).
bool ReadLearnerFile(const QString& path, LearnerInfo& info);
// ReadLessonInformationFromFile: the clipboard text names the learner file; on
// success LearnerFile, LessonFile, the names, RunUser and SystemPath are set and the
// lesson's folder returned through `folder`.
bool ReadLessonInformationFromFile(const QString& clipboardText, QString& folder);

// LASTNAME from the full and first names: what follows the first occurrence of the
// first name in the full name, trimmed of spaces; `current` when it does not occur.
QString LastNameFrom(const QString& fullName, const QString& firstName, const QString& current);

// A run user name is used in file names that are deleted later: only a plain file-name
// component is accepted.
bool IsAcceptableRunUser(const QString& name);

// The result letter: "N" when not completed, "F" below the pass rate, else "P".
QString ResultLetter(bool notCompleted, double percentScore, int passRate);
// The six result lines (each ended by CR LF).
QString LearnerResultLines(bool notCompleted);

// The exit key is forced on by EXIT.TXT, "DESIGNMODE" anywhere in the command line,
// a lesson chosen in the dialog, a testing launch or a LessonPreferencePos.
bool ExitKeyForcedOn(bool exitTxtExists, const QString& commandLine, bool chosenByDialog,
                     bool launchedForTesting, int32_t lessonPreferencePos);

// True when the file can be opened for reading; with retry (and a non-blank path) up
// to 10 more attempts, 0.1 s apart.
bool FileExists(const QString& path, bool retry);

// The settings store: application "SORVEX32\LRK", section "Paths" (on Linux the
// QSettings file $XDG_CONFIG_HOME/SORVEX32/LRK.conf, group [Paths]).
QString ReadStoredSetting(const QString& key);
// ReadPathSetting: the stored folder or `fallback`; the folder is created when
// missing; when that fails message 20 is shown (title: the key) and "" returned.
QString ReadPathSetting(const QString& key, const QString& fallback);
// BaseFolder: the program's folder; "/SORVEX32/" when the program runs from inside a
// development folder (one named "SORVEXDEV" anywhere in its path).
QString BaseFolderFor(const QString& programFolder);

} // namespace sx
