#pragma once
// Parts of the player that object code calls on but that live above it: sound, video and
// media playback with the volume, rich text, mouse-over tips, the cover window, the drop
// rules of drag pieces and the download of a web lesson's files. Each is a small interface
// reached by one accessor. The null implementation answers neutrally and, where a lesson
// really asks for a part that the player lacks, says so once in the error log. The wiring
// installs the real implementations; tests may install a stand-in after the wiring.
#include <QPoint>
#include <QString>
#include <cstdint>
#include <memory>

namespace sx {

class DragDropClass;
class LessonObject;

// The sound controls: the current sound (first control) and MIDI object (second control).
class MediaPlayback {
public:
    virtual ~MediaPlayback() = default;
    // The object whose sound plays on the first / second sound control; null when none.
    virtual LessonObject* CurrentSound() { return nullptr; }
    virtual LessonObject* CurrentMidi() { return nullptr; }
    // Stops a sound control (control 1 the first, 2 the second; MP3 has its own).
    virtual void StopSoundControl(LessonObject& sound, int control);
    // The display step of a sound, video, media or rich-text entry at
    // an object-list position; answers whether the entry is registered for overlap. The
    // null one marks the entry completed and registers nothing.
    virtual bool DisplayMedia(LessonObject& entry, int position, bool& noEffect);
    // CancelType of a video or media object (0 none, 1 key or mouse, 2 key, 3 mouse).
    virtual int CancelType(const LessonObject& entry) { (void)entry; return 0; }
    // The video's control reports its end (Notify).
    virtual bool VideoNotifying(const LessonObject& video) { (void)video; return false; }
    // Stops a video (PlayVideoTimes 0, control Command 1).
    virtual void StopVideo(LessonObject& video) { (void)video; }
    // The completion checks: video; media (stopped: after PlayCount 1 and Stop); sound as
    // if it had finished; Sound_Notify for the current waiting sound.
    virtual void VideoCompleted(LessonObject& video) { (void)video; }
    virtual void MediaCompleted(LessonObject& media, bool stopped) { (void)media; (void)stopped; }
    virtual void SoundCompleted(LessonObject& sound) { (void)sound; }
    virtual void SoundNotify() {}
    // The volume window (tester key Shift+Ctrl+S).
    virtual void ShowVolumeWindow();
    // The number of wave output devices (the null one answers 1), and the volume levels of
    // the first sound control: read (false when not available) and restored at the end.
    virtual int WaveOutputDevices() { return 1; }
    virtual bool ReadVolume(int32_t& left, int32_t& right) { (void)left; (void)right; return false; }
    virtual void RestoreVolume(int32_t left, int32_t right) { (void)left; (void)right; }
    // Stops the current sound / MIDI object when it is taken off the list, as the list
    // handler's Stop_Sound / Stop_Midi do (force: a persistent sound too).
    virtual void StopSound(bool force) { (void)force; }
    virtual void StopMidi(bool force) { (void)force; }
    // Whether the current object, a video, may not be interrupted by a click.
    virtual bool VideoRefusesClick(LessonObject& video) { (void)video; return false; }
    // A click that interrupts nothing reaches the current sound (it is notified) or a
    // media object waiting to finish (it is stopped and its end-of-play check runs).
    virtual void ClickOnSound(LessonObject& sound);
    virtual void ClickOnMedia(LessonObject& media);
};

// Rich-text objects: hypertext links and the enabling around pauses.
class RichTextViews {
public:
    virtual ~RichTextViews() = default;
    // The number of hypertext links of a rich-text object (UboundHyperText).
    virtual int HyperTextCount(LessonObject& richText);
    // Enables (true) or disables (false) the rich-text objects without scroll bars.
    virtual void SetEnabled(bool on) { (void)on; }
};

// The mouse-over tips of the lesson window: a show timer started when the pointer rests on
// an entry with feedback, the tip window, and the "MOUSEOVERTEXT" label's feedback.
class MouseOverTips {
public:
    virtual ~MouseOverTips() = default;
    // The tip window made at start-up.
    virtual void LoadWindow() {}
    virtual bool Visible() { return false; }
    virtual bool HideTimerRunning() { return false; }
    virtual bool ShowTimerRunning() { return false; }
    virtual bool Enabled() { return false; }
    // Hides the tip window.
    virtual void Hide() {}
    // Stops the show timer, clears the tip and disables the window.
    virtual void Clear() {}
    // Starts the show timer (ms) for the entry, remembering the pointer (screen pixels).
    virtual void Start(int ms, const QString& id, QPoint screenPixels);
    // The mouse-over feedback delay of an entry in seconds.
    virtual double FeedbackDelay(const LessonObject& entry) { (void)entry; return 0.0; }
    // Undoes the "MOUSEOVERTEXT" label's feedback when the pointer leaves.
    virtual void UndoMouseOverText() {}
    // A show/hide action shows (on) or hides the "MOUSEOVERTEXT" label: the label route of
    // the mouse-over texts is switched with it.
    virtual void SetMouseOverText(bool on);
    // The run loop steps to another entity: the label route is switched off.
    virtual void EntityChanged() {}
};

// The cover window around a program or document that a lesson starts: it covers the
// screen, and tells when the learner has come back to the lesson.
class CoverWindow {
public:
    virtual ~CoverWindow() = default;
    // Covers the screen (true) or takes the cover away.
    virtual void Cover(bool show);
    // The learner came back to the lesson through the cover window.
    virtual bool LearnerReturned() { return false; }
    // Waits until the lesson has the focus again (Wait_On_Splash).
    virtual void WaitOnSplash() {}
};

// The drop rules of a drag piece: the target under a dropped piece and the piece's way
// back when it missed.
class DropTargets {
public:
    virtual ~DropTargets() = default;
    // The drop-target hot spot under the piece (it becomes the piece's LastTarget), or null.
    virtual std::shared_ptr<LessonObject> CurrentTarget(DragDropClass& piece);
    // The piece missed (selectedImageSet: set when its selected picture was put up); the
    // null one gives the piece its value back and leaves it where it was dropped.
    virtual void MissedTarget(DragDropClass& piece, bool& selectedImageSet);
};

// The download of a web lesson's files in the background.
class WebDownloads {
public:
    virtual ~WebDownloads() = default;
    // A file that an object names, which a web lesson must fetch.
    virtual void Announce(const QString& fileName) { (void)fileName; }
    // The background download pauses while a list is read, and goes on afterwards.
    virtual void Pause() {}
    virtual void Resume() {}
};

MediaPlayback& Media();
void InstallMedia(std::unique_ptr<MediaPlayback> media);
RichTextViews& RichText();
void InstallRichText(std::unique_ptr<RichTextViews> richText);
MouseOverTips& Tips();
void InstallTips(std::unique_ptr<MouseOverTips> tips);
CoverWindow& Cover();
void InstallCover(std::unique_ptr<CoverWindow> cover);
DropTargets& Drops();
void InstallDrops(std::unique_ptr<DropTargets> drops);
WebDownloads& Downloads();
void InstallDownloads(std::unique_ptr<WebDownloads> downloads);

} // namespace sx
