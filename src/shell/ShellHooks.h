#pragma once
// What the shell asks of the other subsystems during start-up and at the end, as
// plain hooks. Each subsystem fills its own hooks when it is there; an empty hook is
// skipped (or answers with the neutral value noted beside it).
#include <QString>
#include <cstdint>
#include <functional>

namespace sx {

struct ShellHooks {
    // Engine and display.
    std::function<void()> createEngineState;               // start-up steps 3 and 8
    std::function<void(const QString& text)> loadBackgroundList; // step 17, list 8
    std::function<void()> loadTooltipWindow;               // step 19
    std::function<void()> loadFlowControl;                 // QCMODE
    std::function<void()> startLessonTimer;                // ExitTimeOn
    std::function<void()> markEngineEnding;                // End_Lesson step 2
    std::function<void()> releaseObjectList;               // End_Lesson step 7
    std::function<void()> removeFrozenPicture;             // before a message box

    // Sound (Part of the media objects): stop both sound controls; read and restore the
    // volume levels of the first one (false / nothing when not available).
    std::function<void()> stopSounds;
    std::function<bool(int32_t& left, int32_t& right)> readVolume;
    std::function<void(int32_t left, int32_t right)> restoreVolume;
    std::function<int()> waveOutputDevices;                // default: 1
    std::function<void()> showCursor;                      // End_Lesson step 3

    // Scoring: writes the statistics file at the end of the lesson.
    std::function<void()> writeStatistics;

    // Display mode: restore the mode found at start (Part of the display environment).
    std::function<void()> restoreDisplayMode;

    // The open-file dialog of start-up (no lesson and no learner file), for players that
    // cannot show one (lessonkit play): the chosen path, empty when cancelled. Without
    // the hook the real dialog opens in `startFolder`.
    std::function<QString(const QString& startFolder)> chooseLessonFile;

    // Input: the exit key's end (objects off the screen, then End_Lesson with "not
    // completed"). A window closed by the learner ends the lesson this way; without the
    // hook, End_Lesson(true) alone.
    std::function<void()> exitByKey;
};

ShellHooks& Shell();

// The system variables the shell reads and writes, by name ("" for a name not in the
// table; a failed write is logged).
void SetVariableText(const QString& name, const QString& value);
QString VariableText(const QString& name);

} // namespace sx
