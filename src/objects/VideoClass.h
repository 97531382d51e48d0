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
};

} // namespace sx
