#pragma once
// Putting the entries of the object list on the lesson screen: the composed display of
// a list (under a frozen screen where possible), the display step of one entry by its
// kind, the loading of lesson files into controls, and the special actions.
//
// Every operation catches its own errors and logs them under its own name; none of them
// stops the lesson.
#include <QString>
#include <QStringList>
#include <QVector>
#include <cstdint>
#include <optional>

namespace sx {

class HostedControl;
class LessonObject;

// ---- the engine's entries ----

// Shows the background and foreground segments the first time they are needed, then the
// positions PendingFrom to CurrentPos. allShown is set true on entry and false when the
// last entry of a response-action range belongs to another response. unfreezeAtEnd: lift
// a frozen screen before the last position of the range.
void Display_Composed_Objects(bool& allShown, int16_t unfreezeAtEnd);

// Shows the entry at an object-list position (1-based; outside 1..Count does nothing).
// noEffect may be set true inside (an image or label without a display effect).
void Display_Object(int position, bool& noEffect);
void Display_Object(int position);

// Set_File modes.
enum SetFileMode : int { SetFileName = 1, SetFilePicture = 2, SetFileMp3 = 3 };

// Loads a lesson file into a control: mode 1 its FileName, 2 its Picture, 3 starts an MP3
// player on it. An empty name clears the control's file. Answers 1 when the file was not
// found (logged with the context), else 0.
int16_t Set_File(int mode, HostedControl* control, const QString& fileName,
                 const QString& context = QStringLiteral("Display_Object"));

// The full path of a lesson resource, or empty when there is none. For a lesson in a
// folder, the name (Windows style, any case) is looked up inside the lesson folder only;
// a name that would leave the folder is refused (empty). Web lessons install a fetcher.
QString GetResource(const QString& fileName, const QString& lessonFolder);
QString GetResource(const QString& fileName);

// A label control (or an image control): fully opaque labels are composed into a picture.
void SetCompose(HostedControl* control);

// 2 when the name contains ".MP3", 1 when it contains ".MID" (upper case), else 0.
int16_t SetAudioType(const QString& fileName);

void StartMP3Playing(HostedControl* control, const QString& path);
void StopMP3Playing(HostedControl* control);

// Glides a copy of an image from (OriginalTop, OriginalLeft) to the target, in
// AnimateSteps steps of AnimateSpeed x 20 ms.
void Animate_Image(int32_t id, LessonObject& entry, int32_t targetTop, int32_t targetLeft);

// Whether the conditions block of the entry at a position allows its display.
bool ConditionSaysDisplay(int position);

// The effect wait: unless noEffect, while the entry waits for its effect, yields until its
// ActionCompleted is set or kEffectWaitMs have passed; then ActionCompleted := false.
constexpr int kEffectWaitMs = 5000;
void EffectWait(LessonObject& entry, bool noEffect);

// Performs a special action (kind 37) by its SpecialType.
void RunSpecialAction(LessonObject& entry);

// Yields to pending window messages for a number of seconds (by the player's clock).
void WaitSeconds(double seconds);

// ---- run-program special action ----

// Splits a command line into arguments as a POSIX shell would for words: blanks separate,
// single quotes keep everything literally, double quotes keep blanks (with \" \\ \$ \`
// escapes), a backslash outside quotes keeps the next character. No expansion of any kind.
// nullopt when a quote is left open.
std::optional<QStringList> SplitCommandLine(const QString& commandLine);

// Where the program of a run-program action is: each folder of the ";"-separated path
// in order, then the lesson folder; only an existing regular file inside the folder tried
// is accepted. Empty when none is found.
QString FindProgram(const QString& fileName, const QString& path, const QString& lessonFolder);

// The cursor actions: hides (6) or shows (7) the pointer over the lesson window until the
// cursor count is 0 or 1. The end of the lesson shows it again.
void ShowCursorAgain();

// State of the display step that other parts read.
struct DisplayStateRecord {
    bool FileLoading = false;      // a file is being loaded or fetched (input is held off)
    int CursorCount = 1;           // the cursor visibility count of the cursor actions
    int EffectsStarted = 0;        // display effects started (diagnostics)
    int EffectsFinished = 0;       // effect-finished reports received (diagnostics)
    // The screen as the composed display leaves it (reset with the engine's state).
    bool ScreenFrozen = false;         // the freeze of FreezeScreen is on
    bool BackgroundShown = false;
    bool ForegroundShown = false;
    bool BackgroundSplit = false;      // the background is shown in two parts
    bool RedisplayingComposed = false; // an earlier screen is being rebuilt
    QVector<int16_t> MaskArray;          // per object-list position (index 0 unused)
    QVector<int16_t> HeavyDutyMaskArray; // per object-list position (index 0 unused)
    int16_t LastAddPosition = 0;       // position argument of the last Add_To_ObjectCollection
};
DisplayStateRecord& DisplayState();
// The screen fields above as at start (ResetEngine calls it).
void ResetScreenState();

} // namespace sx
