#pragma once
// An immersive picture. Record header "[IPIXOBJECT]".
#include "objects/ControlledObject.h"

namespace sx {

class IpixClass : public ControlledObject {
public:
    IpixClass();
    QString ClassName() const override { return QStringLiteral("IpixClass"); }
    QStringList Members() const override;
    void Create() override;
    void Read_String(QString& actionstr) override;
    void Activate(bool pNoEffect = false) override;
    bool Visible() const override;
    void Visible(bool ImVisible) override;
    void Change(LessonObject& ChangeObject) override;
    void Backup() override;
    void Restore() override;
    using LessonObject::Visible;
    using LessonObject::Update;
};

} // namespace sx
