#pragma once
// A rich-text object. Record header "[TXTEXTOBJECT]".
#include "objects/ControlledObject.h"

namespace sx {

class TXTextClass : public ControlledObject {
public:
    TXTextClass();
    QString ClassName() const override { return QStringLiteral("TXTextClass"); }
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
    using LessonObject::Visible;
    using LessonObject::Update;
};

} // namespace sx
