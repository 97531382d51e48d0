#pragma once
// The lesson window's input: the seams the mouse and keyboard handlers call in parts
// built on their own (hot spots, drag pieces, media, tips, tester windows), and the
// installation of the handlers on the lesson window.
#include <QPoint>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>

class QWidget;

namespace sx {

class LessonObject;

struct InputHooks {
    // ---- interactions and object events; empty: the engine's own entry points ----
    // Process_HotSpot (ID text, kind, value or null for the object's own). Empty: nothing
    // happens but the click mark is cleared.
    std::function<void(const QString& id, int16_t kind, const QString* value)> ProcessHotSpot;
    // The click handler of a main or image button worked by its key (ButtonClick).
    std::function<void(LessonObject& button)> ButtonClick;
    // The any-key and any-click answers (AnyKeyInteraction, AnyClickInteraction).
    std::function<void(const QString& keyName)> AnyKeyAnswer;
    std::function<void()> AnyClickAnswer;
    // The engine's interaction entry (Handle_User_Interaction) for a piece dropped on a
    // target that responds to drops and for a keyed navigation object.
    std::function<void(const QString& id, int16_t kind)> Interaction;

    // ---- drag pieces ----
    // CurrentTarget: the drop target under the piece (sets the piece's LastTarget), or
    // null. Empty: no target.
    std::function<std::shared_ptr<LessonObject>(LessonObject& piece)> CurrentTarget;
    // MissedTarget (piece, selected-picture-set flag). Empty: the piece's value goes back.
    std::function<void(LessonObject& piece, bool& selectedSet)> MissedTarget;

    // ---- sound, video and media objects ----
    // CancelType of a video or media object (0 none, 1 key or mouse, 2 key, 3 mouse).
    // Empty: 0.
    std::function<int(const LessonObject& entry)> CancelType;
    // The video's control reports its end (Notify). Empty: false.
    std::function<bool(const LessonObject& video)> VideoNotifying;
    // Stops a video (PlayVideoTimes 0, control Command 1).
    std::function<void(LessonObject& video)> StopVideo;
    // The completion checks: video; media (after PlayCount 1 and Stop when stopped);
    // sound as if it had finished; Sound_Notify for the current waiting sound.
    std::function<void(LessonObject& video)> VideoCompleted;
    std::function<void(LessonObject& media, bool stopped)> MediaCompleted;
    std::function<void(LessonObject& sound)> SoundCompleted;
    std::function<void()> SoundNotify;

    // ---- mouse-over tips ----
    std::function<bool()> TipVisible;
    std::function<bool()> TipHideTimerRunning;
    std::function<bool()> TipShowTimerRunning;
    std::function<bool()> TipEnabled;
    std::function<void()> HideTip;      // hides the tip window
    std::function<void()> ClearTip;     // stops the show timer, clears the tip, disables the window
    // Starts the show timer (interval ms) for the entry, remembering the pointer (screen pixels).
    std::function<void(int ms, const QString& id, QPoint screenPixels)> StartTip;
    // The mouse-over feedback delay of an entry in seconds (ButtonFeedbackDelay for an
    // image button, else FeedbackDelay). Empty: 0.
    std::function<double(const LessonObject& entry)> FeedbackDelay;
    // Undoes the "MOUSEOVERTEXT" label's feedback when the pointer leaves.
    std::function<void()> UndoMouseOverText;

    // ---- tester keys ----
    std::function<void()> ShowVolumeWindow;   // the volume window (Shift+Ctrl+S)
    std::function<void()> WaitOnSplash;       // until the lesson has the focus again (F7)
    std::function<void()> Diagnostic;         // Ctrl+Alt+P; empty: the engine-state box
    // Starts the notes editor: program and arguments (never through a shell). Empty: QProcess.
    std::function<bool(const QString& program, const QStringList& args)> StartEditor;
    // Opens a document with the desktop's handler. Empty: QDesktopServices.
    std::function<bool(const QString& file)> OpenDocument;
};
InputHooks& InputSeams();

// Puts the mouse and key handlers on the lesson window (LessonWindow()): its mouse
// events, and every key while the window previews keys (its own keys always). Called
// once at start; safe to call again.
void InstallInput();

} // namespace sx
