#pragma once
// A media-player clip inside a picture box, with its still picture. Record header "[MEDIAOBJECT]".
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
    using LessonObject::Visible;
    using LessonObject::Update;
};

} // namespace sx
