#pragma once
// A picture on the lesson window. Record header "[IMAGEOBJECT]".
#include "objects/ControlledObject.h"

namespace sx {

class ImageClass : public ControlledObject {
public:
    ImageClass();
    QString ClassName() const override { return QStringLiteral("ImageClass"); }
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
    void ControlSettingRestored(const QString& name) override;
    using LessonObject::Visible;
    using LessonObject::Update;

    // Gliding into place when shown again after a move (columns 160, 162, 165).
    int16_t AnimateImage = 0;
    int16_t AnimateSpeed = 0;
    int16_t AnimateSteps = 0;

protected:
    QVector<ChangeProp> ChangeProperties() const override;
};

class HostedControl;
// The picture columns 1 to 133 of a picture or background record (bevels, border,
// effects, palette and show switches, transparency, place and size, back colour),
// written into the control in their order. Blank or non-numeric fields throw.
void ReadPictureColumns(HostedControl& control, const QString& ps);
// Columns 1 to 80, shared by pictures and labels: bevels, border and the effect settings.
void ReadBorderEffectColumns(HostedControl& control, const QString& ps);
// Whether a record holds a non-blank "PropertyString=" value. Records without one keep
// the control's settings (hand-made records); a value with a broken field fails.
bool HasPropertyString(const QString& body);

} // namespace sx
