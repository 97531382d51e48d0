#pragma once
// A radio (option) button. Record header "[RADIOBUTTONOBJECT]".
#include "objects/ControlledObject.h"

namespace sx {

class RadioButtonClass : public ControlledObject {
public:
    RadioButtonClass();
    QString ClassName() const override { return QStringLiteral("RadioButtonClass"); }
    QStringList Members() const override;
    void Create() override;
    void Read_String(QString& actionstr) override;
    void Activate(bool pNoEffect = false) override;
    bool Visible() const override;
    void Visible(bool ImVisible) override;
    void Update(bool UpdateFlag) override;
    void Change(LessonObject& ChangeObject) override;
    void Reset() override;
    QString CaptionOf() const override { return Caption; }
    void Backup() override;
    void Restore() override;
    void SetCaptionText(const QString& text) override;

    // ---- the box's own fields ----
    // `value` is the common field Value: "-1" when the button is selected, "0" when not.
    int16_t OriginalValue = 0;         // the record's value, put back by Reset
    QString Caption;                   // as written in the record (before substitution)
    bool GenerateResponse = false;     // a click raises the interaction at once

    bool Checked() const { return Value == QLatin1String("-1"); }
    // Caption substitution of variables into the control.
    void SubstituteCaption();

    using LessonObject::Visible;
    using LessonObject::Update;
};

class HostedControl;
// The mouse-up event of an option button control: the learner selected it.
void Radio_MouseUp(HostedControl& control);

} // namespace sx
