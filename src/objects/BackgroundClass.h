#pragma once
// The background: a picture or a colour fill of the whole window. Record header "[BACKGROUNDOBJECT]".
#include "objects/ControlledObject.h"

namespace sx {

class BackgroundClass : public ControlledObject {
public:
    BackgroundClass();
    QString ClassName() const override { return QStringLiteral("BackgroundClass"); }
    QStringList Members() const override;
    void Create() override;
    void Read_String(QString& actionstr) override;
    void Activate(bool pNoEffect = false) override;
    bool Visible() const override;
    void Visible(bool ImVisible) override;
    void Update(bool UpdateFlag) override;
    void Change(LessonObject& ChangeObject) override;
    void Backup() override;
    void Restore() override;
    void SetLoggedMember(const QString& name, const QVariant& value) override;
    bool DisplayImageOf() const override { return DisplayImage != 0; }
    using LessonObject::Visible;
    using LessonObject::Update;

    int16_t DisplayImage = 0;   // on: the picture file; off: a colour or gradient fill
    int16_t RemoveActions = 0;  // 1: showing it removes what its list showed before it
};

} // namespace sx
