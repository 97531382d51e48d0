#pragma once
// The plays of the lesson's video objects: each video plays in a media player of its own
// whose decoded frames are shown in the video's still-picture element over its (black)
// video element, so that the last frame can stay on screen after the last play
// (RemainAfterPlay) without a grab of the window. The video's own sound goes to the
// platform's audio output unless PlayAudio is off or there is no output.
#include <QString>

#include <cstdint>
#include <map>
#include <memory>

namespace sx {

class LessonObject;
class VideoClass;

// The list handler waits on the object: it goes on after it (nothing when the handler is
// elsewhere by now).
void ContinueAfter(int32_t id);
// A listed sound or video whose file cannot be played is a missing file for the lesson:
// marked so and completed, and the list goes on when it waits for it.
void ContinueAsMissing(int32_t id);

class VideoPlays {
public:
    VideoPlays();
    ~VideoPlays();
    // The display step of a video: starts its first play; a missing file ends the display
    // as for a picture. Answers whether the entry is registered for overlap (never).
    bool Display(VideoClass& video, bool audioOutput);
    // The video plays and reports its end.
    bool Notifying(const LessonObject& video) const;
    // A click or key cuts the video short: no play is left and its end check runs.
    void CutShort(LessonObject& video);

    struct Play;

private:
    void ShowController(VideoClass& video, Play& p);
    void Button(int32_t id, int button);
    void Resume(VideoClass& video, Play& p);
    void Ended(int32_t id, bool fromEvent);
    void Failed(int32_t id, const QString& why);
    Play& PlayOf(int32_t id);
    std::map<int32_t, std::unique_ptr<Play>> plays_;
};

} // namespace sx
