#pragma once
// The plays of the lesson's media clips: each clip, audio or video, plays in a media player
// of its own; a video clip's decoded frames are shown in the clip's player inside its
// picture box. Starting a clip that stops other audio mutes the other clips and stops
// those that are audio. The end of the last play (or a stop by a click or key) runs the
// clip's end check (CheckMedia): the clip leaves the screen, or with RemainAfterPlay its
// last picture stays as the still picture, and the list goes on when it waits for it.
#include <QString>

#include <cstdint>
#include <map>
#include <memory>

namespace sx {

class LessonObject;
class MediaClass;

class MediaPlays {
public:
    MediaPlays();
    ~MediaPlays();
    // The display step of a clip; a missing file ends the display as for a picture.
    // Answers whether the entry is registered for overlap.
    bool Display(MediaClass& media, bool audioOutput);
    // The completion check of a clip, after a stop when `stopped` (the click or key that
    // cuts it short): the play count becomes 1, the player stops, and the check runs.
    void Completed(LessonObject& media, bool stopped);

    struct Play;

private:
    void Ended(int32_t id);
    void CheckMedia(int32_t id, bool fromEvent);
    void Failed(int32_t id, const QString& why);
    void StopsOthers(const MediaClass& media);
    Play& PlayOf(int32_t id);
    std::map<int32_t, std::unique_ptr<Play>> plays_;
};

} // namespace sx
