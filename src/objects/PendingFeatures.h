#pragma once
// Parts of the player that lessons call on but that are not built yet: sound, video and
// media playback, rich text, mouse-over tips and the download of a web lesson's files.
// Each is a small interface reached by one accessor. The null implementation answers
// neutrally and, where a lesson really asks for the feature, says so once in the error
// log. The wiring installs the real implementation when one exists; tests may install a
// stand-in after the wiring.
#include <QString>
#include <memory>

namespace sx {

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

// The mouse-over tip window.
class MouseOverTips {
public:
    virtual ~MouseOverTips() = default;
    // Hides a shown tip (a click on a control).
    virtual void Hide() {}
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
WebDownloads& Downloads();
void InstallDownloads(std::unique_ptr<WebDownloads> downloads);

} // namespace sx
