#pragma once
// A media-player clip inside a picture box, with its still picture. Record header "[MEDIAOBJECT]".
#include "objects/LessonObject.h"

namespace sx {

class MediaClass : public LessonObject {
public:
    MediaClass();
    QString ClassName() const override { return QStringLiteral("MediaClass"); }
    QStringList Members() const override;
    void Create() override;
    int32_t oTop() const override;
    void oTop(int32_t value) override;
    int32_t oLeft() const override;
    void oLeft(int32_t value) override;
    int32_t oHeight() const override;
    void oHeight(int32_t value) override;
    int32_t oWidth() const override;
    void oWidth(int32_t value) override;
    void Read_String(QString& actionstr) override;
    void Activate(bool pNoEffect = false) override;
    bool Visible() const override;
    void Visible(bool ImVisible) override;
    void Backup() override;
    void Restore() override;
    using LessonObject::oTop;
    using LessonObject::oLeft;
    using LessonObject::oHeight;
    using LessonObject::oWidth;
    using LessonObject::Visible;
    using LessonObject::Update;
};

} // namespace sx
