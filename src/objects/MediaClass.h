#pragma once
// A media-player clip inside a picture box, with its still picture. Record header "[MEDIAOBJECT]".
// The clip is audio or video; the picture box frames it (with a bevel when asked) and the
// player covers the box, or lies 4 pixels inside it with the bevel.
#include "objects/ControlledObject.h"

namespace sx {

class MediaClass : public ControlledObject {
public:
    MediaClass();
    QString ClassName() const override { return QStringLiteral("MediaClass"); }
    QStringList Members() const override;
    void Create() override;
    void Read_String(QString& actionstr) override;
    void Activate(bool pNoEffect = false) override;
    bool Visible() const override;
    void Visible(bool ImVisible) override;
    void Backup() override;
    void Restore() override;
    // The place is the picture box's; the size is the box's and the player's.
    int32_t oTop() const override;
    void oTop(int32_t pTop) override;
    int32_t oLeft() const override;
    void oLeft(int32_t pLeft) override;
    int32_t oHeight() const override;
    void oHeight(int32_t pHeight) override;
    int32_t oWidth() const override;
    void oWidth(int32_t pWidth) override;
    using LessonObject::Visible;
    using LessonObject::Update;

    // The file (default: the clip's) is audio by its extension.
    bool FileIsAudio(const QString& fileName) const;
    bool FileIsAudio() const { return FileIsAudio(PictureName); }
    // An audio clip is seen only with its controls or status bar; a video always.
    bool ShouldBeVisible() const;
    // The picture box (ExtraControl).
    HostedControl* PicControl() const;

    // The clip is the file-name field (PictureName).
    int16_t AutoPlay = 0;          // the clip starts by itself (always for audio)
    int16_t PlayVideoTimes = 1;    // the player's play count; 0 for ever
    int16_t RemainAfterPlay = 0;
    int16_t CancelType = 2;        // 1 a key or a click, 2 a key, 3 a click may cut it short
    int16_t PlayAudio = 1;
    int16_t StopsOtherAudio = -1;  // starting it mutes the other media clips
    int16_t ResourceType = 0;
    QString Duration;
    int16_t BackMarker = 0;
    int16_t Bevel = 0;             // the box has a 3-D border, the player sits 4 pixels in
    int16_t UsingImage = 0;        // the clip has been replaced by its still picture

private:
    void FitPlayer();
};

} // namespace sx
