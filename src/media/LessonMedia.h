#pragma once
// The lesson's sound playback: the shared sound controls of the lesson window (the wave
// control, the MIDI control and the MP3 control), each a media player on the platform's
// audio output, with the current sound and the current MIDI object, the play counts, the
// waits of the list handler and the end-of-play checks (CheckAudio and the MP3 check).
//
// Wave and MP3 files are decoded by the platform's media framework; MIDI files are
// rendered by FluidSynth with the General MIDI sound font inside the same framework, so
// all three reach the same audio output. A machine without an audio output skips every
// sound (one log line) and a wait on it ends at once, as if the sound had ended.
#include "objects/PendingFeatures.h"

#include <memory>

namespace sx {

class LessonMedia : public MediaPlayback {
public:
    LessonMedia();
    ~LessonMedia() override;

    LessonObject* CurrentSound() override;
    LessonObject* CurrentMidi() override;
    void StopSoundControl(LessonObject& sound, int control) override;
    bool DisplayMedia(LessonObject& entry, int position, bool& noEffect) override;
    void SoundCompleted(LessonObject& sound) override;
    void SoundNotify() override;
    int WaveOutputDevices() override;
    void StopSound(bool force) override;
    void StopMidi(bool force) override;
    void ClickOnSound(LessonObject& sound) override;
    int CancelType(const LessonObject& entry) override;
    bool VideoNotifying(const LessonObject& video) override;
    void StopVideo(LessonObject& video) override;
    void VideoCompleted(LessonObject& video) override;
    void ShowVolumeWindow() override;
    void MediaCompleted(LessonObject& media, bool stopped) override;
    void ClickOnMedia(LessonObject& media) override;

    struct Channels;

private:
    std::unique_ptr<Channels> channels_;
};

} // namespace sx
