#pragma once
// A check box. Record header "[CHECKBOXOBJECT]".
#include "objects/ControlledObject.h"

namespace sx {

class CheckBoxClass : public ControlledObject {
public:
    CheckBoxClass();
    QString ClassName() const override { return QStringLiteral("CheckBoxClass"); }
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
    // `value` is the common field Value: "-1" when the box is ticked, "0" when not.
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

// Shared by check boxes and radio buttons.
// The PropertyString layout of both kinds (plain readings: a bad field makes the
// record unreadable), written into the control.
void ReadBoxColumns(const QString& ps, HostedControl& c, int16_t& waitUntilComplete, bool& generateResponse);
// The keys after the columns: "Value=" (into the object's value and original value;
// the result says whether it is on), "FontName=" and "Caption=" (into the control).
bool ReadBoxKeys(const QString& actionstr, HostedControl& c, QString& value, int16_t& originalValue,
                 QString& caption);
// Activation after the caption is substituted: shown, enabled, in front, then a yield.
void ShowBox(HostedControl& c);
// Applies a change action: the marker first, then the caption, font, size and place,
// and colours, in that order; a move is made by the differences after all are
// compared, with the control hidden while it moves; a shown box is redrawn.
void ChangeBox(LessonObject& self, QString& caption, LessonObject& change, QString& otherCaption);

// The mouse-up event of a check box control: the learner ticked or cleared it.
void CheckBox_MouseUp(HostedControl& control);

} // namespace sx
