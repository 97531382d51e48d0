#pragma once
// The entry controls of the lesson window: text fields (plain "fpText1", masked
// "fpMask1", and the standard text boxes "TextInput", "TextInputM", "TextMask"), check
// boxes ("CheckBox") and option buttons ("Radio"). Each is a HostedControl element with a
// Qt widget inside; every setting is reached through Prop/SetProp by the name the
// lesson objects and the engine use:
//   fields:  "Text" (the entered text), "Mask" (masked fields: also the entered text, the
//            value the engine reads and writes for them), "InputMask" (the mask pattern),
//            "PromptChar", "PromptInclude", "PasswordChar", "MultiLine", "ControlType"
//            (0 editable, non-zero read-only), "Enabled", "CharValidationText",
//            "MaxLength", "ScrollBars", "Alignment" / "AlignTextH", "OnFocusNoSelect",
//            "OnFocusPosition", "BackColor", "ForeColor", "FontName", "FontBold",
//            "FontItalic", "FontUnderline", "FontStrikethru", "FontSize";
//   boxes:   "Caption", "value" (check box 0/1, option button true/false), "Enabled" and
//            the colour and font settings above.
// The option buttons of one window form one group: selecting one clears the others.
#include "objects/controls/HostedControl.h"

#include <QPointer>

class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QRadioButton;
class QAbstractButton;

namespace sx {

// Makes the element for an entry set, or nullptr when the set is not an entry set.
HostedControl* MakeEntryControl(QWidget* window, const QString& setName, const QString& typeName, int index);

// Turns a mask written with the lesson's mask characters (# digit, 9 optional digit,
// ? letter, A / a letter or digit, & / C any character, > < case, \ literal, anything
// else a literal) into the input mask of a Qt line edit with the given prompt character.
QString QtInputMask(const QString& mask, QChar prompt);

// A Qt key event's shift state (1 Shift, 2 Ctrl, 4 Alt); its key code is KeyCodeOfQtKey's.
int ShiftState(Qt::KeyboardModifiers modifiers);

// A text field, plain or masked, single- or multi-line. Every field switches the
// window's key preview off while it has the focus and hands each key to its object
// (FieldText_KeyDown) once: the single-line text box at key up, the others at key down.
class FieldControl : public HostedControl {
    Q_OBJECT
public:
    enum Family { Plain, Masked, TextBox, TextBoxMulti, MaskEdBox };
    FieldControl(QWidget* window, QString setName, QString typeName, int index, Family family);

    Family FieldFamily() const { return family_; }
    bool IsMasked() const { return family_ == Masked || family_ == MaskEdBox; }
    bool IsMultiLine() const;
    // Whether the learner can change the text now (enabled and not read-only).
    bool AcceptsInput() const;
    QString CurrentText() const;
    void SetProp(const QString& name, const QVariant& value) override;

    // The inner editor (for tests and focus): a QLineEdit or a QPlainTextEdit.
    QWidget* Editor() const { return editor_; }

protected:
    void resizeEvent(QResizeEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Keys the editor leaves stop here: a key is handled once, by the field or by the
    // lesson window through the field's own passing on, never by both.
    void keyPressEvent(QKeyEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;

private:
    void Rebuild();               // (re)makes the editor for the current settings
    void ApplyLook();
    void ApplyMask();
    void ApplyEditable();
    void WriteText(const QString& text);
    void MaskCaretToFirstBlank();
    void TextEdited();           // keeps "Text" (and "Mask") in step with the editor
    bool KeyAllowed(const QString& typed) const;

    Family family_;
    QWidget* editor_ = nullptr;
    QLineEdit* line_ = nullptr;
    QPlainTextEdit* multi_ = nullptr;
    bool writing_ = false;
};

// A check box or an option button with its caption.
class BoxControl : public HostedControl {
    Q_OBJECT
public:
    BoxControl(QWidget* window, QString setName, QString typeName, int index, bool radio);
    bool IsRadio() const { return radio_; }
    bool Checked() const;
    void SetProp(const QString& name, const QVariant& value) override;
    // Option buttons: whether this element takes part in the window's group (change
    // actions, which are never shown, stay out of it).
    void SetGrouped(bool on) { grouped_ = on; }
    bool Grouped() const { return grouped_; }
    QAbstractButton* Button() const { return button_; }

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    void SetChecked(bool on);
    void ClearOthers();
    void ApplyLook();

    bool radio_;
    bool grouped_ = true;
    QAbstractButton* button_ = nullptr;
};

} // namespace sx
