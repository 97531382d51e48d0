#pragma once
// A sound (wave, MIDI or MP3) played on the shared sound controls. Record header "[SOUNDOBJECT]".
#include "objects/LessonObject.h"

namespace sx {

class FXSndClass : public LessonObject {
public:
    FXSndClass();
    QString ClassName() const override { return QStringLiteral("FXSndClass"); }
    QStringList Members() const override;
    void Create() override;
    void Read_String(QString& actionstr) override;
    void Update(bool UpdateFlag) override;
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
