#pragma once
// A rich-text object. Record header "[TXTEXTOBJECT]".
#include "objects/ControlledObject.h"

#include <memory>

namespace sx {

class RichTextControl;
class RichTextViews;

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
    QVector<ChangeProp> ChangeProperties() const override;
    using LessonObject::Visible;
    using LessonObject::Update;

    // The number of hypertext links (UboundHyperText).
    int UboundHyperText() const;
    // The display step: the text substitution, the picture beneath, shown; enabled only
    // with links or scroll bars, so that other clicks reach the lesson window.
    void DisplayStep();
    // Replaces the variable references in the text; the links after a reference move by
    // the difference between the value's length and the reference's.
    void SubstituteText();
    // Builds the picture that the box shows under a transparent text, and shows the box.
    void Capture_TX_Background(bool flag);

    // The frame picture's file is the object's PictureName.
    int16_t Hide = 0;

private:
    RichTextControl* Text() const;
};

// "\pard" directly followed by a character other than a blank or "\" gets a blank after it.
QString SeparatePard(const QString& text);

// A click on link `field` (1-based) of a rich-text control answers the interaction with
// the link's text (HYPERTEXT) while the lesson takes one.
void TXText_FieldClicked(RichTextControl& control, int field);

// The rich-text objects as the rest of the player sees them (installed by the wiring).
std::unique_ptr<RichTextViews> MakeRichTextViews();

} // namespace sx
