#pragma once
// A label: text with a fill, outline and effects. Record header "[LABELOBJECT]".
#include "objects/ControlledObject.h"

namespace sx { class HostedControl; }

namespace sx {

class LabelClass : public ControlledObject {
public:
    LabelClass();
    QString ClassName() const override { return QStringLiteral("LabelClass"); }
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
    void SetCaptionText(const QString& text) override;
    void SetLoggedMember(const QString& name, const QVariant& value) override;
    using LessonObject::Visible;
    using LessonObject::Update;

    // Composes a fully opaque label control into its picture (see FullyOpaque).
    void SetCompose(HostedControl* source);
    // Runs the text substitution of variables over the caption.
    void SubstituteText();
    // The control's caption back to the text as read (before any substitution).
    void RestoreOriginalText();

    QString OriginalText;        // the caption as read, before substitution
    int16_t UpdateText = 0;      // the caption names variables: substitute again on refresh
    int16_t SpecialType = 0;     // non-zero: a status or mouse-over text, not shown by itself
    int16_t ToolTipHideType = 0;

private:
    bool OneChangeOnly(LessonObject& change);
};

// A label control whose BackStyle is 1, 3 or 5 and whose Shape and ShadowStyle are 0.
bool FullyOpaque(const HostedControl* source);

} // namespace sx
