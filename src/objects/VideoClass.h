#pragma once
// A video with its still picture. Record header "[VIDEOOBJECT]".
#include "objects/ControlledObject.h"

namespace sx {

class VideoClass : public ControlledObject {
public:
    VideoClass();
    QString ClassName() const override { return QStringLiteral("VideoClass"); }
    QStringList Members() const override;
    void Create() override;
    void Read_String(QString& actionstr) override;
    void Activate(bool pNoEffect = false) override;
    bool Visible() const override;
    void Visible(bool ImVisible) override;
    void Change(LessonObject& ChangeObject) override;
    using LessonObject::Visible;
    using LessonObject::Update;

    // Places the controller bar under the video, or above it when under it would leave
    // the lesson window; its width as ControlSizingMode says.
    void PlaceController();

    // The video file is the file-name field (PictureName).
    int16_t vAutoPlay = 0;
    int16_t PlayVideoTimes = 1;    // plays still to come; -1 for ever
    int16_t RemainAfterPlay = 0;   // the last frame stays as a still picture
    int16_t CancelType = 2;        // 1 a key or a click, 2 a key, 3 a click may cut it short
    int16_t PlayAudio = 1;         // the video's own sound plays
    int16_t SoundVolume = 255;     // 0 to 255
    int16_t UseVideoControl = 0;
    int16_t VideoControl = 0;      // the controller's buttons (bit mask)
    int16_t VideoControlWidth = 0;
    int16_t ControlSizingMode = 0;
    int16_t UsingImage = 0;        // the video has been replaced by its still picture
    int16_t PauseState = 0;        // the bar's Pause button has paused the video
    int16_t ControllerBorderStyle = 0;
    int16_t Changed = 0;           // a change action has been applied
    // The controller bar (ExtraControl), when there is one.
    HostedControl* VideoController() const;

protected:
    QVector<ChangeProp> ChangeProperties() const override;
};

} // namespace sx
