#pragma once
// Parts of the player that lessons call on but that are not built yet: sound, video and
// media playback, and rich text. Each is a small interface reached by one accessor. The
// null implementation answers neutrally and, where a lesson really asks for the feature,
// says so once in the error log. The wiring installs the real implementation when one
// exists; tests may install a stand-in after the wiring.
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

MediaPlayback& Media();
void InstallMedia(std::unique_ptr<MediaPlayback> media);
RichTextViews& RichText();
void InstallRichText(std::unique_ptr<RichTextViews> richText);

} // namespace sx
