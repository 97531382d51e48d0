#pragma once
// A text-entry field. Record header "[FIELDTEXTOBJECT]".
#include "objects/ControlledObject.h"

namespace sx {

class FieldTextClass : public ControlledObject {
public:
    FieldTextClass();
    QString ClassName() const override { return QStringLiteral("FieldTextClass"); }
    QStringList Members() const override;
    void Read_String(QString& actionstr) override;
    void Activate(bool pNoEffect = false) override;
    bool Visible() const override;
    void Visible(bool ImVisible) override;
    bool Update() const override;
    void Update(bool UpdateFlag) override;
    void Reset() override;
    void Backup() override;
    void Restore() override;
    QString value() const override;

    // ---- the field's own fields ----
    bool FieldType = false;            // masked field
    bool ChineseMultiLine = false;     // standard-text-box mode: multi-line
    QString OriginalText;
    bool GenerateResponse = false;

    using LessonObject::Visible;
    using LessonObject::Update;

    // Runs the text substitution of variables over the field's text. The learner's own
    // typing is never rewritten: only a text the field still shows as it put it there.
    void SubstituteText();

private:
    // Which set the control came from and whether it is masked (for Reset and value).
    bool Masked() const;
    QString shownText_;      // the text last put into the control by the object
};

class HostedControl;

// Events of the field controls; each finds its object through the control's Tag and
// ignores a control that names none. Got focus: the lesson window stops previewing
// keys, so that they reach the field. Lost focus: it previews again.
void FieldText_GotFocus(HostedControl& control);
void FieldText_LostFocus(HostedControl& control);
// A key in a field (Windows key code, shift state), passed on to the lesson window's
// key handling. True when the key is taken from the field (the exit key, or a key the
// window consumed); the field's typing and editing keys stay the field's regardless.
bool FieldText_KeyDown(HostedControl& control, int keyCode, int shift);

} // namespace sx
