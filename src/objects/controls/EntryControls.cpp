/*
 * Builds the lesson window's text fields, check boxes and option buttons on Qt widgets, and keeps
 * each control's property store in step with its widget. A FieldControl hosts one editor, a
 * QLineEdit or a QPlainTextEdit chosen by its family and MultiLine, and rebuilds it when that
 * choice changes. SetProp stores a value and then applies the parts it concerns, while the
 * editor's edits flow back into the Text and Mask properties. Keys are filtered on the editor and
 * handed to the field object and the lesson window before the editor sees them. A BoxControl wraps
 * a check box or option button and keeps its value and the option group in step with clicks.
 */
#include "objects/controls/EntryControls.h"

#include "input/KeyNames.h"

#include "display/Units.h"
#include "objects/CheckBoxClass.h"
#include "objects/FieldTextClass.h"
#include "objects/RadioButtonClass.h"
#include "objects/controls/ControlRegistry.h"

#include <QCheckBox>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProxyStyle>
#include <QRadioButton>
#include <QResizeEvent>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextOption>
#include <map>

namespace sx {

namespace {

const QString kText = QStringLiteral("Text");
const QString kMask = QStringLiteral("Mask");
const QString kValue = QStringLiteral("value");

// Shows a chosen character in place of each typed one.
class PasswordStyle : public QProxyStyle {
public:
    explicit PasswordStyle(QChar c) : c_(c) {}
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* ret) const override
    {
        // Only the password character hint is answered; every other hint goes to the base style.
        if (hint == SH_LineEdit_PasswordCharacter)
            return c_.unicode();
        return QProxyStyle::styleHint(hint, option, widget, ret);
    }

private:
    QChar c_;
};

QStyle* PasswordStyleFor(QChar c)
{
    // One style per character, kept for the run (styles are shared by the fields). The
    // map is never destroyed either: as a plain static it went before the end of the
    // process and left its styles unreferenced (the leak checker's fuzz runs saw them).
    static auto* styles = new std::map<char16_t, QStyle*>;
    // Keyed by UTF-16 code unit, so one style is made per distinct first character of
    // PasswordChar.
    auto it = styles->find(c.unicode());
    if (it != styles->end())
        return it->second;
    QStyle* s = new PasswordStyle(c);
    styles->emplace(c.unicode(), s);
    return s;
}

// Starts from the widget's current font. The family is overridden only when FontName is set, and
// the size only when FontSize lies strictly between 0 and 1000. The bold, italic, underline and
// strikeout flags are set from their properties on every call.
QFont FontOf(const HostedControl& c, const QFont& base)
{
    QFont f = base;
    const QString name = c.Prop(QStringLiteral("FontName")).toString();
    if (!name.isEmpty())
        f.setFamily(name);
    const double size = c.Prop(QStringLiteral("FontSize"), 0).toDouble();
    if (size > 0 && size < 1000)
        f.setPointSizeF(size);
    f.setBold(c.Prop(QStringLiteral("FontBold")).toBool());
    f.setItalic(c.Prop(QStringLiteral("FontItalic")).toBool());
    f.setUnderline(c.Prop(QStringLiteral("FontUnderline")).toBool());
    f.setStrikeOut(c.Prop(QStringLiteral("FontStrikethru")).toBool());
    return f;
}

// Names whose change calls for ApplyLook; every property starting with Font counts.
bool IsLookProp(const QString& n)
{
    return n.startsWith(QStringLiteral("Font")) || n == u"BackColor" || n == u"ForeColor" || n == u"Alignment"
           || n == u"AlignTextH" || n == u"BorderStyle" || n == u"ThreeDFrameWidth";
}

} // namespace

// Bit 1 is Shift, 2 Ctrl and 4 Alt. Example: Ctrl+Shift gives 3 and Alt alone gives 4. Other
// modifiers are ignored.
int ShiftState(Qt::KeyboardModifiers m)
{
    return (m & Qt::ShiftModifier ? 1 : 0) | (m & Qt::ControlModifier ? 2 : 0) | (m & Qt::AltModifier ? 4 : 0);
}


// Translates a lesson input mask into Qt's mask syntax. Example: "(###) 9?" with prompt '_' gives
// "(999) 0A;_". Each # becomes 9, 9 becomes 0 and ? becomes A, while the brackets and the space,
// which are not special to Qt, are copied.
QString QtInputMask(const QString& mask, QChar prompt)
{
    // Characters that a Qt input mask reads as placeholders or meta characters; as
    // literals of the lesson's mask they are escaped.
    static const QString qtSpecial = QStringLiteral("AaNnXx90Dd#HhBb><!;[]{}\\");
    QString out;
    for (qsizetype i = 0; i < mask.size(); ++i) {
        const QChar c = mask[i];
        switch (c.unicode()) {
        case u'#': out += u'9'; break;   // digit, required
        case u'9': out += u'0'; break;   // digit, optional
        case u'?': out += u'A'; break;   // letter, required
        case u'A': out += u'N'; break;   // letter or digit, required
        case u'a': out += u'n'; break;   // letter or digit, optional
        case u'&': out += u'X'; break;   // any character, required
        case u'C': out += u'x'; break;   // any character, optional
        case u'>': out += u'>'; break;
        case u'<': out += u'<'; break;
        // A backslash escapes the next character, which is copied escaped. A backslash at the very
        // end is dropped.
        case u'\\':
            if (i + 1 < mask.size()) {
                ++i;
                out += u'\\';
                out += mask[i];
            }
            break;
        default:
            // Example: a literal D would be a Qt placeholder, so it is written as \D.
            if (qtSpecial.contains(c))
                out += u'\\';
            out += c;
        }
    }
    // An empty mask gives an empty result, which leaves the line edit unmasked. The prompt is
    // appended only when one is given.
    if (out.isEmpty())
        return {};
    if (!prompt.isNull())
        out += u';' + QString(prompt);
    return out;
}

// ---- text fields ----

FieldControl::FieldControl(QWidget* window, QString setName, QString typeName, int index, Family family)
    : HostedControl(window, std::move(setName), std::move(typeName), index), family_(family)
{
    setAttribute(Qt::WA_NoSystemBackground, false);
    setFocusPolicy(Qt::StrongFocus);
    // Rebuild makes the editor and applies every property the control already holds.
    Rebuild();
}

// TextBoxMulti is always multi-line, Plain follows its MultiLine property, and every other family
// is single-line.
bool FieldControl::IsMultiLine() const
{
    if (family_ == TextBoxMulti)
        return true;
    if (family_ == Plain)
        return Prop(QStringLiteral("MultiLine")).toBool();
    return false;
}

// Input needs the control enabled at both levels and ControlType 0. ApplyEditable makes the same
// test apart from IsEnabledControl.
bool FieldControl::AcceptsInput() const
{
    return IsEnabledControl() && Prop(QStringLiteral("Enabled"), true).toBool()
           && Prop(QStringLiteral("ControlType"), 0).toInt() == 0;
}

QString FieldControl::CurrentText() const
{
    if (multi_)
        return multi_->toPlainText();
    if (!line_)
        return {};
    // With PromptInclude set, a masked field reports its text with the prompt characters in the
    // blanks; otherwise it reports only what was typed.
    if (IsMasked() && !line_->inputMask().isEmpty() && Prop(QStringLiteral("PromptInclude")).toBool())
        return line_->displayText();
    return line_->text();
}

void FieldControl::Rebuild()
{
    // The text is read from the properties before the old editor goes, and written into the new
    // editor at the end.
    const QString text = Prop(kText).toString();
    QWidget* old = editor_;
    line_ = nullptr;
    multi_ = nullptr;
    if (IsMultiLine()) {
        multi_ = new QPlainTextEdit(this);
        multi_->setTabChangesFocus(true);
        multi_->setFrameShape(QFrame::NoFrame);
        editor_ = multi_;
        connect(multi_, &QPlainTextEdit::textChanged, this, &FieldControl::TextEdited);
    } else {
        line_ = new QLineEdit(this);
        line_->setFrame(false);
        editor_ = line_;
        connect(line_, &QLineEdit::textChanged, this, &FieldControl::TextEdited);
    }
    // The filter goes on the editor and, for a multi-line field, on its viewport too, where a
    // QPlainTextEdit receives its mouse events.
    editor_->installEventFilter(this);
    if (multi_)
        multi_->viewport()->installEventFilter(this);
    // Focusing the control focuses the editor.
    setFocusProxy(editor_);
    editor_->setGeometry(rect());
    editor_->show();
    // The old editor is hidden and deleted later. The focus moves to the new editor when the old
    // one had it, so a rebuild keeps the field focused.
    if (old) {
        const bool hadFocus = old->hasFocus();
        old->removeEventFilter(this);
        old->hide();
        old->deleteLater();
        if (hadFocus)
            editor_->setFocus();
    }
    // The mask is applied before the look and before the text, so the text is written through the
    // mask.
    ApplyMask();
    ApplyLook();
    ApplyEditable();
    if (line_) {
        const int maxLength = Prop(QStringLiteral("MaxLength"), 0).toInt();
        // A MaxLength of 0 or less sets no limit of its own; 32767 is used instead.
        line_->setMaxLength(maxLength > 0 ? maxLength : 32767);
        const QString pw = Prop(QStringLiteral("PasswordChar")).toString();
        if (!pw.isEmpty() && !IsMasked()) {
            line_->setStyle(PasswordStyleFor(pw[0]));
            line_->setEchoMode(QLineEdit::Password);
        }
    }
    if (multi_) {
        // A ScrollBars value of 2 or more always shows the vertical bar; below that, the bar
        // appears only when needed.
        multi_->setVerticalScrollBarPolicy(Prop(QStringLiteral("ScrollBars"), 0).toInt() >= 2
                                               ? Qt::ScrollBarAlwaysOn
                                               : Qt::ScrollBarAsNeeded);
    }
    WriteText(text);
}

void FieldControl::WriteText(const QString& text)
{
    // writing_ is raised while the code, not the learner, sets the editor's text.
    writing_ = true;
    if (multi_) {
        // Setting the same text again is skipped, since setPlainText would reset the caret and the
        // undo history.
        if (multi_->toPlainText() != text)
            multi_->setPlainText(text);
    } else if (line_) {
        line_->setText(text);
        if (IsMasked() && !line_->inputMask().isEmpty())
            MaskCaretToFirstBlank();
    }
    writing_ = false;
    // Called once more at the end so that Text (and Mask) hold what the editor really holds after
    // its mask and MaxLength apply. Example: "abcdef" written into a field with MaxLength 4 leaves
    // Text as "abcd".
    TextEdited();
}

void FieldControl::MaskCaretToFirstBlank()
{
    // The caret waits at the first position still to be filled (the end when none).
    const QString prompt = Prop(QStringLiteral("PromptChar")).toString();
    // Without a PromptChar the blank is a space, as in ApplyMask.
    const QChar blank = prompt.isEmpty() ? QChar(u' ') : prompt[0];
    const QString shown = line_->displayText();
    // Example: display "12_-___" with blank '_' puts the caret at 2.
    const qsizetype at = shown.indexOf(blank);
    line_->setCursorPosition(int(at >= 0 ? at : shown.size()));
}

// Runs on every change of the editor's text, so the stored properties follow the learner's typing.
void FieldControl::TextEdited()
{
    const QString t = CurrentText();
    props_.insert(kText, t);
    if (IsMasked())
        props_.insert(kMask, t);
}

void FieldControl::ApplyMask()
{
    if (!line_ || !IsMasked())
        return;
    const QString prompt = Prop(QStringLiteral("PromptChar")).toString();
    // The current text is taken before setInputMask changes it, and written back through the new
    // mask.
    const QString keep = CurrentText();
    line_->setInputMask(QtInputMask(Prop(QStringLiteral("InputMask")).toString(),
                                    prompt.isEmpty() ? QChar(u' ') : prompt[0]));
    writing_ = true;
    line_->setText(keep);
    MaskCaretToFirstBlank();
    writing_ = false;
    TextEdited();
}

void FieldControl::ApplyEditable()
{
    // Read-only and disabled differ. A ControlType other than 0 only makes the editor read-only,
    // so it can still be focused and copied from, while Enabled false disables the editor.
    const bool editable = Prop(QStringLiteral("Enabled"), true).toBool()
                          && Prop(QStringLiteral("ControlType"), 0).toInt() == 0;
    if (line_)
        line_->setReadOnly(!editable);
    if (multi_)
        multi_->setReadOnly(!editable);
    if (editor_)
        editor_->setEnabled(Prop(QStringLiteral("Enabled"), true).toBool());
}

void FieldControl::ApplyLook()
{
    if (!editor_)
        return;
    QPalette pal = editor_->palette();
    // Colours are set only when their property exists, so an unset colour keeps the style's own.
    if (props_.contains(QStringLiteral("BackColor"))) {
        pal.setColor(QPalette::Base, WinColor(Prop(QStringLiteral("BackColor")).toLongLong()));
        pal.setColor(QPalette::Window, WinColor(Prop(QStringLiteral("BackColor")).toLongLong()));
    }
    if (props_.contains(QStringLiteral("ForeColor")))
        pal.setColor(QPalette::Text, WinColor(Prop(QStringLiteral("ForeColor")).toLongLong()));
    editor_->setPalette(pal);
    editor_->setAutoFillBackground(true);
    editor_->setFont(FontOf(*this, editor_->font()));

    // Alignment: text boxes 0 left, 1 right, 2 centre; the plain field's AlignTextH
    // 0 left, 1 centre, 2 right.
    Qt::Alignment h = Qt::AlignLeft;
    if (family_ == Plain || family_ == Masked) {
        const int a = Prop(QStringLiteral("AlignTextH"), 0).toInt();
        h = a == 1 ? Qt::AlignHCenter : a == 2 ? Qt::AlignRight : Qt::AlignLeft;
    } else {
        const int a = Prop(QStringLiteral("Alignment"), 0).toInt();
        h = a == 1 ? Qt::AlignRight : a == 2 ? Qt::AlignHCenter : Qt::AlignLeft;
    }
    if (line_)
        line_->setAlignment(h | Qt::AlignVCenter);
    if (multi_) {
        QTextOption opt = multi_->document()->defaultTextOption();
        opt.setAlignment(h);
        multi_->document()->setDefaultTextOption(opt);
    }
    // Only the line edit gets a frame, shown when BorderStyle is not 0 or ThreeDFrameWidth is
    // positive.
    if (line_)
        line_->setFrame(Prop(QStringLiteral("BorderStyle"), 0).toInt() != 0
                        || Prop(QStringLiteral("ThreeDFrameWidth"), 0).toInt() > 0);
}

void FieldControl::SetProp(const QString& name, const QVariant& value)
{
    // The value is stored first, so the Apply methods below read it back through Prop.
    HostedControl::SetProp(name, value);
    // Mask writes the text only for a masked field; for the others it is just stored.
    if (name == kText || (name == kMask && IsMasked())) {
        WriteText(value.toString());
    } else if (name == u"MultiLine") {
        // Rebuilt only for the Plain family, and only when the kind of editor has to change.
        if (family_ == Plain && (multi_ != nullptr) != value.toBool())
            Rebuild();
    } else if (name == u"InputMask" || name == u"PromptChar" || name == u"PromptInclude") {
        ApplyMask();
    } else if (name == u"PasswordChar") {
        // A masked field ignores the password character. An empty password character turns the
        // echo back to normal.
        if (line_ && !IsMasked()) {
            const QString pw = value.toString();
            if (pw.isEmpty()) {
                line_->setEchoMode(QLineEdit::Normal);
            } else {
                line_->setStyle(PasswordStyleFor(pw[0]));
                line_->setEchoMode(QLineEdit::Password);
            }
        }
    } else if (name == u"ControlType" || name == u"Enabled") {
        ApplyEditable();
    } else if (name == u"MaxLength") {
        if (line_ && !IsMasked())
            line_->setMaxLength(value.toInt() > 0 ? value.toInt() : 32767);
    } else if (name == u"ScrollBars") {
        if (multi_)
            multi_->setVerticalScrollBarPolicy(value.toInt() >= 2 ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAsNeeded);
    } else if (name == u"SelStart" || name == u"SelLength") {
        // Both values are read back from the store, so setting one uses the other's last value.
        // For the multi-line editor, both ends are clamped to characterCount - 1. Example: for
        // "abc", characterCount is 4, so a start of 10 lands at 3.
        const int start = Prop(QStringLiteral("SelStart"), 0).toInt();
        const int length = Prop(QStringLiteral("SelLength"), 0).toInt();
        if (line_) {
            if (length > 0)
                line_->setSelection(start, length);
            else
                line_->setCursorPosition(start);
        } else if (multi_) {
            QTextCursor cur = multi_->textCursor();
            cur.setPosition(std::min<int>(start, multi_->document()->characterCount() - 1));
            if (length > 0)
                cur.setPosition(std::min<int>(start + length, multi_->document()->characterCount() - 1),
                                QTextCursor::KeepAnchor);
            multi_->setTextCursor(cur);
        }
    } else if (IsLookProp(name)) {
        ApplyLook();
    }
}

// Keeps the editor covering the whole control.
void FieldControl::resizeEvent(QResizeEvent* e)
{
    HostedControl::resizeEvent(e);
    if (editor_)
        editor_->setGeometry(rect());
}

// Keys that reach the control itself, unhandled by the editor, are accepted here so that they do
// not travel on to the lesson window as well.
void FieldControl::keyPressEvent(QKeyEvent* e) { e->accept(); }
void FieldControl::keyReleaseEvent(QKeyEvent* e) { e->accept(); }

// Only the Plain family checks CharValidationText. Every printable character typed must appear in
// it, while non-printing ones always pass. Example: with "0123456789", "7" is allowed and "a"
// refused. An empty validation text allows everything.
bool FieldControl::KeyAllowed(const QString& typed) const
{
    if (family_ != Plain || typed.isEmpty())
        return true;
    const QString allowed = Prop(QStringLiteral("CharValidationText")).toString();
    if (allowed.isEmpty())
        return true;
    for (QChar c : typed)
        if (c.isPrint() && !allowed.contains(c))
            return false;
    return true;
}

namespace {
// Keys that only move the caret, select or copy.
bool MovesOnly(const QKeyEvent* k)
{
    // Tab and Backtab count as moves, so focus can leave a read-only field.
    switch (k->key()) {
    case Qt::Key_Left: case Qt::Key_Right: case Qt::Key_Up: case Qt::Key_Down:
    case Qt::Key_Home: case Qt::Key_End: case Qt::Key_PageUp: case Qt::Key_PageDown:
    case Qt::Key_Tab: case Qt::Key_Backtab:
        return true;
    default:
        return k->matches(QKeySequence::Copy) || k->matches(QKeySequence::SelectAll);
    }
}
// Keys that type into a field or edit its text (and move within it).
bool EditsText(const QKeyEvent* k)
{
    // Printable text counts as typing only without Ctrl or Alt, so shortcuts such as Ctrl+C are
    // not treated as typing.
    if (!k->text().isEmpty() && k->text()[0].isPrint()
        && !(k->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
        return true;
    switch (k->key()) {
    case Qt::Key_Backspace: case Qt::Key_Delete: case Qt::Key_Left: case Qt::Key_Right:
    case Qt::Key_Up: case Qt::Key_Down: case Qt::Key_Home: case Qt::Key_End:
    case Qt::Key_Tab: case Qt::Key_Backtab:
        return true;
    default:
        return false;
    }
}
} // namespace

bool FieldControl::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != editor_ && !(multi_ && watched == multi_->viewport()))
        return HostedControl::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::FocusIn:
        if (watched == editor_) {
            // Only a single-line Plain field selects all its text on entry, and only when
            // OnFocusNoSelect is not set.
            if (line_ && !Prop(QStringLiteral("OnFocusNoSelect"), false).toBool() && family_ == Plain)
                line_->selectAll();
            FieldText_GotFocus(*this);
        }
        break;
    case QEvent::FocusOut:
        if (watched == editor_)
            FieldText_LostFocus(*this);
        break;
    case QEvent::KeyPress: {
        auto* k = static_cast<QKeyEvent*>(event);
        if (!AcceptsInput() && !MovesOnly(k))
            return true; // a read-only or disabled field still lets the caret move and copy
        // The lesson window hears of the key once (the single-line text box at key up);
        // when it acts on the key the field does not, except for typing and editing,
        // which stay the field's.
        if (family_ != TextBox) {
            const int vk = KeyCodeOfQtKey(k->key(), k->modifiers());
            // A key that KeyCodeOfQtKey maps to 0 is not handed on.
            if (vk != 0 && FieldText_KeyDown(*this, vk, ShiftState(k->modifiers())) && !EditsText(k))
                return true;
        }
        // Disallowed characters are swallowed before the editor sees them.
        if (!KeyAllowed(k->text()))
            return true;
        break;
    }
    case QEvent::KeyRelease:
        // The text box reports the key at key up instead, once per physical press. The answer is
        // not used, since the key has already reached the editor.
        if (family_ == TextBox && !static_cast<QKeyEvent*>(event)->isAutoRepeat()) {
            auto* k = static_cast<QKeyEvent*>(event);
            const int vk = KeyCodeOfQtKey(k->key(), k->modifiers());
            if (vk != 0)
                FieldText_KeyDown(*this, vk, ShiftState(k->modifiers()));
        }
        break;
    // Input-method text bypasses KeyPress, so it is blocked here separately for a field that takes
    // no input.
    case QEvent::InputMethod:
        if (!AcceptsInput())
            return true;
        break;
    default:
        break;
    }
    return HostedControl::eventFilter(watched, event);
}

// ---- check boxes and option buttons ----

namespace {
// A box that takes a click anywhere on its rectangle, caption and margin included, as the
// lesson's check boxes and option buttons do (Qt's own take it on the mark and text only).
template <class Button>
class WholeAreaButton : public Button {
public:
    using Button::Button;

protected:
    bool hitButton(const QPoint& pos) const override { return this->rect().contains(pos); }
};
} // namespace

BoxControl::BoxControl(QWidget* window, QString setName, QString typeName, int index, bool radio)
    : HostedControl(window, std::move(setName), std::move(typeName), index), radio_(radio)
{
    setAttribute(Qt::WA_NoSystemBackground, false);
    if (radio) {
        // The group is the window's: kept here rather than by Qt, which groups only
        // buttons with one parent.
        auto* r = new WholeAreaButton<QRadioButton>(this);
        r->setAutoExclusive(false);
        button_ = r;
    } else
        button_ = new WholeAreaButton<QCheckBox>(this);
    setFocusProxy(button_);
    button_->setGeometry(rect());
    button_->setAutoFillBackground(true);
    // The value starts unchecked: false for an option button, 0 for a check box.
    props_.insert(kValue, radio ? QVariant(false) : QVariant(0));
    connect(button_, &QAbstractButton::clicked, this, [this](bool checked) {
        // The learner changed the state: the setting follows it, then the object hears
        // of the click. A selected option button stays selected.
        if (radio_ && !checked) {
            // A click on a selected option button would clear it, so it is set back and the button
            // stays selected.
            button_->setChecked(true);
            checked = true;
        }
        // SetChecked runs before the object's handler, so the handler reads the new value.
        SetChecked(checked);
        if (radio_)
            Radio_MouseUp(*this);
        else
            CheckBox_MouseUp(*this);
    });
}

bool BoxControl::Checked() const { return button_->isChecked(); }

void BoxControl::SetChecked(bool on)
{
    // The widget is changed only when needed; the value property is written in either case.
    if (button_->isChecked() != on)
        button_->setChecked(on);
    props_.insert(kValue, radio_ ? QVariant(on) : QVariant(on ? 1 : 0));
    if (radio_ && on)
        ClearOthers();
}

// Runs only for a grouped button with a parent. It scans the loaded elements of this control's set
// in the parent's registry and unchecks every other grouped one that is checked. Ungrouped buttons
// neither clear nor get cleared.
void BoxControl::ClearOthers()
{
    if (!grouped_ || !parentWidget())
        return;
    for (HostedControl* c : ControlRegistry::For(parentWidget()).Elements(SetName())) {
        auto* other = qobject_cast<BoxControl*>(c);
        if (other && other != this && other->grouped_ && other->Checked())
            other->SetChecked(false);
    }
}

// Colours go into both the window and button roles, so the caption and its background follow them
// whichever role the style paints with.
void BoxControl::ApplyLook()
{
    QPalette pal = button_->palette();
    if (props_.contains(QStringLiteral("BackColor"))) {
        pal.setColor(QPalette::Window, WinColor(Prop(QStringLiteral("BackColor")).toLongLong()));
        pal.setColor(QPalette::Button, WinColor(Prop(QStringLiteral("BackColor")).toLongLong()));
    }
    if (props_.contains(QStringLiteral("ForeColor"))) {
        pal.setColor(QPalette::WindowText, WinColor(Prop(QStringLiteral("ForeColor")).toLongLong()));
        pal.setColor(QPalette::ButtonText, WinColor(Prop(QStringLiteral("ForeColor")).toLongLong()));
    }
    button_->setPalette(pal);
    button_->setFont(FontOf(*this, button_->font()));
}

void BoxControl::SetProp(const QString& name, const QVariant& value)
{
    HostedControl::SetProp(name, value);
    if (name == u"Caption") {
        button_->setText(value.toString());
    } else if (name == kValue) {
        // A string counts as on when it is a non-zero integer or reads True in any case: "-1" and
        // "1" are on, while "0", "False" and other text are off. Otherwise an option button takes
        // the value as a boolean, and a check box as an integer.
        bool on = false;
        if (value.typeId() == QMetaType::QString) {
            const QString t = value.toString().trimmed();
            bool isNumber = false;
            const int n = t.toInt(&isNumber);
            on = isNumber ? n != 0 : t.compare(QStringLiteral("True"), Qt::CaseInsensitive) == 0;
        } else {
            on = radio_ ? value.toBool() : value.toInt() != 0;
        }
        SetChecked(on);
    } else if (name == u"Enabled") {
        button_->setEnabled(value.toBool());
    } else if (IsLookProp(name)) {
        ApplyLook();
    }
}

void BoxControl::resizeEvent(QResizeEvent* e)
{
    HostedControl::resizeEvent(e);
    button_->setGeometry(rect());
}

// ---- the sets ----

HostedControl* MakeEntryControl(QWidget* window, const QString& setName, const QString& typeName, int index)
{
    // Returns null for any other set name, so the registry falls back to its own classes. The
    // field family follows the set name.
    if (setName == u"fpText1")
        return new FieldControl(window, setName, typeName, index, FieldControl::Plain);
    if (setName == u"fpMask1")
        return new FieldControl(window, setName, typeName, index, FieldControl::Masked);
    if (setName == u"TextInput")
        return new FieldControl(window, setName, typeName, index, FieldControl::TextBox);
    if (setName == u"TextInputM")
        return new FieldControl(window, setName, typeName, index, FieldControl::TextBoxMulti);
    if (setName == u"TextMask")
        return new FieldControl(window, setName, typeName, index, FieldControl::MaskEdBox);
    if (setName == u"CheckBox")
        return new BoxControl(window, setName, typeName, index, false);
    if (setName == u"Radio")
        return new BoxControl(window, setName, typeName, index, true);
    return nullptr;
}

} // namespace sx
