#pragma once
// The player's entry: from process start to the first step of the run loop, and out
// again at the end.
//
// Test seams (environment variables read by RunPlayer; a normal run sets neither):
//   SORVEX_TEST_CLIPBOARD  the clipboard text at start (Qt's offscreen platform has no
//                          clipboard shared between processes), for the learner-file
//                          hand-over;
//   SORVEX_TEST_END        "completed" or "aborted": End_Lesson runs as soon as start-up
//                          has handed over to the run loop, as a lesson that ended (or
//                          was left) at that point;
//   SORVEX_TEST_MESSAGES   set: message boxes are written to standard output as
//                          "message: [title] text" (line breaks as "||") and answered
//                          at once (OK, or No where there is no OK button); the
//                          open-file dialog is written as "dialog: [Open lesson] folder"
//                          and cancelled at once.
#include <QString>

namespace sx {

// Runs the player with the process arguments; returns the exit status.
int RunPlayer(int argc, char** argv);

// Connects the shell to the lesson store: store failures are shown as message 15.
// Load_Form does it first; callers that skip it may call it themselves.
void ConnectShellServices();

// The start-up sequence (the lesson window's load); `clipboard` is the clipboard text.
void Load_Form(const QString& clipboard);

// The program's exit status when it could not open a lesson (none given, the dialog
// cancelled, the lesson missing, refused or broken).
constexpr int ExitLessonNotOpened = 2;

// The abrupt end while no lesson is open: restore the display, end the program with
// `status`.
void EndIt(int status = 0);
// The orderly end: sounds stopped, results and statistics written, store closed,
// marker files removed, windows closed, the program ended.
void End_Lesson(bool notCompleted = false);
// Appends the six result lines to the learner file (in one durable write).
void WriteLearnerResults(bool notCompleted);

// Read_Lesson_Parameters: the starting entity's record and the lesson's background list.
void Read_Lesson_Parameters();

// The system variables the shell reads and writes, by name ("" for a name not in the
// table; a failed write is logged).
void SetVariableText(const QString& name, const QString& value);
QString VariableText(const QString& name);

} // namespace sx
