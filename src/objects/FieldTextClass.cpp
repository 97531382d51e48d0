/*
 * Builds a text-entry field from a lesson record and keeps its hosted control in step with the
 * object. Read_String reads the common keys and the fixed-column PropertyString, picks a masked or
 * plain control set (standard text-box sets when a translation is present, otherwise the fp sets),
 * and copies columns and keys into the control's properties one logged step at a time. shownText_
 * holds the text the object last put into the control. SubstituteText, Activate, Visible and Reset
 * use it to replace variables without overwriting what the learner typed. The free event functions
 * switch the lesson window's key preview on focus changes and pass keys on to the window.
 */
#include "objects/FieldTextClass.h"

#include "data/ObjectRecords.h"
#include "diag/Guarded.h"
#include "diag/Guarded.h"
#include "display/ObjectList.h"
#include "engine/EngineState.h"
#include "objects/Redisplay.h"
#include "objects/WindowEvents.h"
#include "objects/controls/ControlRegistry.h"
#include "objects/controls/EntryControls.h"
#include "platform/Convert.h"
#include "platform/Services.h"
#include "platform/SxError.h"
#include "shell/PlayerSettings.h"
#include "vars/Variables.h"

#include <functional>

namespace sx {

namespace {

const QString kText = QStringLiteral("Text");
const QString kMask = QStringLiteral("Mask");

// Lets pending window events run, so a control that was just shown or hidden repaints before the
// caller goes on.
void Yield() { Services::events().processEvents(); }

} // namespace

// The field is displayable but has no feedback or key of its own, and it starts not hidden.
FieldTextClass::FieldTextClass() : ControlledObject(KindFieldText, {.logWidthFailure = true})
{
    IsDisplayable = -1;
    HasFeedback = 0;
    HasKey = 0;
    Hide = 0;
}

QStringList FieldTextClass::Members() const
{
    return {QStringLiteral("oTop"), QStringLiteral("oLeft"), QStringLiteral("oHeight"), QStringLiteral("oWidth"), QStringLiteral("Backup"), QStringLiteral("Restore"), QStringLiteral("Reset"), QStringLiteral("Read_String"), QStringLiteral("Activate"), QStringLiteral("Visible"), QStringLiteral("Update"), QStringLiteral("value")};
}

// The control's own mask state wins when the control is a FieldControl; otherwise FieldType, read
// from column 141, decides.
bool FieldTextClass::Masked() const
{
    if (auto* f = qobject_cast<FieldControl*>(ActionControl.data()))
        return f->IsMasked();
    return FieldType;
}

void FieldTextClass::Read_String(QString& actionstr)
{
    // Every step is tried on its own: a failure is logged and reading goes on.
    auto step = [this](const std::function<void()>& fn) {
        // The label is a callable, so it reports the ActionName current when it is evaluated,
        // including the one set by the ReadCommon step.
        LoggedStep([this] { return QStringLiteral("FieldTextClass:Read_String ActionName=") + ActionName; }, fn);
    };
    const QString& body = actionstr;
    // The text-box family and the fp family name and read several properties differently, so many
    // later steps branch on this flag.
    const bool textBoxMode = Settings().TranslationPresent;
    ActionType = KindFieldText;
    step([&] {
        CommonKeys keys;
        keys.fileName = false;
        ReadCommon(body, keys);
    });
    // PropertyString is taken after ReadCommon has filled it; each read below names a column and a
    // field width in this fixed-width string.
    const QString ps = PropertyString;
    int16_t multiLine = 0;
    step([&] {
        // LeaveFeedback becomes 2 only when column 147 is non-zero and the record is read while
        // the response-action list is current.
        if (DefaultedInt16(ps, 147, 2) != 0 && EngineNow().CurrentList == RESPONSEACTION_LIST)
            LeaveFeedback = 2;
    });
    // FieldType must be known before the control step, because it chooses between the masked and
    // plain sets.
    step([&] { FieldType = PlainInt16(ps, 141, 2) != 0; });
    step([&] { multiLine = PlainInt16(ps, 133, 2); });

    // The control: the masked or the plain set of the run's family.
    step([&] {
        // Any control from an earlier read is released first, so a second read replaces the
        // control instead of keeping two.
        ReleaseControl(ActionControl);
        QString set;
        if (FieldType) {
            set = textBoxMode ? QStringLiteral("TextMask") : QStringLiteral("fpMask1");
        } else if (textBoxMode) {
            set = multiLine != 0 ? QStringLiteral("TextInputM") : QStringLiteral("TextInput");
            ChineseMultiLine = multiLine != 0;
        } else {
            set = QStringLiteral("fpText1");
            // In the fp family the shared template is sized 30 by 30 before the control is loaded
            // from that set.
            HostedControl* tmpl = Controls().Template(set);
            tmpl->SetWidth(30);
            tmpl->SetHeight(30);
        }
        // The control starts enabled but hidden; Activate or Visible shows it later.
        HostedControl* c = LoadControl(set);
        c->SetEnabledControl(true);
        c->SetShown(false);
    });
    // If the control step failed, ActionControl stays empty after the release, so nothing below
    // runs and FinishRead is not reached.
    if (!ActionControl)
        return; // nothing to write into (already logged)
    HostedControl& c = *ActionControl;
    // Each helper wraps one column-to-property copy in its own step, so a bad column loses only
    // that property.
    auto setInt16 = [&](const char* prop, int column, int width) {
        step([&] { c.SetProp(QLatin1String(prop), PlainInt16(ps, column, width)); });
    };
    auto setInt32 = [&](const char* prop, int column, int width) {
        step([&] { c.SetProp(QLatin1String(prop), qlonglong(PlainInt32(ps, column, width))); });
    };
    auto setBool = [&](const char* prop, int column, int width) {
        step([&] { c.SetProp(QLatin1String(prop), PlainInt16(ps, column, width) != 0); });
    };

    // Columns of both families.
    setInt32("BackColor", 86, 10);
    setInt32("ForeColor", 96, 10);
    setBool("FontBold", 106, 2);
    setBool("FontItalic", 108, 2);
    setBool("FontUnderline", 110, 2);
    setInt16("FontSize", 112, 6);
    // The geometry columns are singles six characters wide: height at 62, left at 68, top at 74
    // and width at 80.
    step([&] { c.SetHeight(PlainSingle(ps, 62, 6)); });
    step([&] { c.SetLeft(PlainSingle(ps, 68, 6)); });
    step([&] { c.SetTop(PlainSingle(ps, 74, 6)); });
    step([&] { c.SetWidth(PlainSingle(ps, 80, 6)); });
    step([&] {
        // The original position is taken from the control after placement and rounded by CLng, so
        // it is the position the control actually received.
        OriginalLeft = CLng(c.Left());
        OriginalTop = CLng(c.Top());
    });
    setInt16("MousePointer", 131, 2);
    if (textBoxMode) {
        step([&] {
            // The lesson writes 1 for centred and 2 for right; the text box reads them
            // the other way round.
            int16_t a = PlainInt16(ps, 126, 1);
            // For example, a record value of 1 reaches the text box as 2 and a value of 2 as 1; 0
            // and any other value pass through unchanged.
            if (a == 1)
                a = 2;
            else if (a == 2)
                a = 1;
            c.SetProp(QStringLiteral("Alignment"), a);
        });
        step([&] {
            // The field is 3D when the inside style (column 37) or the outside style (column 61)
            // is non-zero; the text box has only flat or 3D, so BorderStyle and Appearance both
            // get 1 or 0.
            const bool threeD = PlainInt16(ps, 37, 1) != 0 || PlainInt16(ps, 61, 1) != 0;
            c.SetProp(QStringLiteral("BorderStyle"), threeD ? 1 : 0);
            c.SetProp(QStringLiteral("Appearance"), threeD ? 1 : 0);
        });
    } else {
        // The fp family takes the frame, margin, caret and focus columns directly as properties.
        setInt32("ThreeDFrameColor", 1, 10);
        setInt16("ThreeDFrameWidth", 11, 3);
        setInt32("ThreeDInsideHighlightColor", 14, 10);
        setInt32("ThreeDInsideShadowColor", 24, 10);
        setInt16("ThreeDInsideWidth", 34, 3);
        setInt16("ThreeDInsideStyle", 37, 1);
        setInt32("ThreeDOutsideHighlightColor", 38, 10);
        setInt32("ThreeDOutsideShadowColor", 48, 10);
        setInt16("ThreeDOutsideWidth", 58, 3);
        setInt16("ThreeDOutsideStyle", 61, 1);
        setInt16("MarginLeft", 118, 2);
        setInt16("MarginTop", 120, 2);
        setInt16("MarginBottom", 122, 2);
        setInt16("MarginRight", 124, 2);
        setInt16("AlignTextH", 126, 1);
        setInt16("AutoBeep", 127, 2);
        setInt16("CaretInsert", 129, 1);
        setInt16("CaretOverWrite", 130, 1);
        // Column 149 defaults to -1 when absent, so OnFocusNoSelect is set only by an explicit 0.
        step([&] { c.SetProp(QStringLiteral("OnFocusNoSelect"), DefaultedInt16(ps, 149, 2, -1) == 0); });
        step([&] { c.SetProp(QStringLiteral("OnFocusPosition"), DefaultedInt16(ps, 151, 1)); });
    }

    // The keys: font, character validation, password character, mask and prompt, and
    // the initial text.
    step([&] {
        // An empty FontName key leaves the control's font unchanged.
        const QString font = ReadKey(body, QStringLiteral("FontName="));
        if (!font.isEmpty())
            c.SetProp(QStringLiteral("FontName"), font);
    });
    if (FieldType) {
        step([&] { c.SetProp(QStringLiteral("InputMask"), ReadKey(body, QStringLiteral("mask="))); });
        step([&] {
            // Only the first character is used; when the key is empty, underscore is the prompt.
            c.SetProp(QStringLiteral("PromptChar"), ReadKey(body, QStringLiteral("PromptChar=")).left(1));
            if (c.Prop(QStringLiteral("PromptChar")).toString().isEmpty())
                c.SetProp(QStringLiteral("PromptChar"), QStringLiteral("_"));
        });
    } else {
        // CharValidationText exists only in the fp family.
        if (!textBoxMode)
            step([&] { c.SetProp(QStringLiteral("CharValidationText"), ReadKey(body, QStringLiteral("CharValidation="))); });
        step([&] {
            // Only the first character becomes the password character; an empty key leaves the
            // property untouched.
            const QString pw = ReadKey(body, QStringLiteral("PasswordChar="));
            if (!pw.isEmpty())
                c.SetProp(QStringLiteral("PasswordChar"), pw.left(1));
        });
    }
    step([&] {
        // The caption block takes priority; the Text= key is read only when that block is empty.
        QString text = ReadCaptionBlock(body);
        if (text.isEmpty())
            text = ReadKey(body, QStringLiteral("Text="));
        // OriginalText keeps the record's text with its variables for Reset and SubstituteText.
        // shownText_ is then read back from Text because a masked field receives the string
        // through Mask, and its Text can differ from that string.
        OriginalText = text;
        shownText_ = text;
        c.SetProp(FieldType ? kMask : kText, text);
        shownText_ = c.Prop(kText).toString();
    });

    // Columns of masked and of plain fields.
    if (FieldType) {
        // Column 152 is read with its default when absent.
        step([&] { c.SetProp(QStringLiteral("PromptInclude"), DefaultedInt16(ps, 152, 2) != 0); });
        if (textBoxMode)
            setInt16("AutoTab", 145, 2);
    } else {
        setInt16("MaxLength", 135, 3);
        if (textBoxMode) {
            step([&] {
                // Select-all on focus applies when column 149 is non-zero or absent (-1).
                if (DefaultedInt16(ps, 149, 2, -1) != 0) {
                    c.SetProp(QStringLiteral("SelStart"), 0);
                    c.SetProp(QStringLiteral("SelLength"), int(c.Prop(kText).toString().size()));
                }
            });
            step([&] { c.SetProp(QStringLiteral("ScrollBars"), PlainInt16(ps, 139, 2) != 0 ? 2 : 0); });
            step([&] {
                // This step runs after the selection step. When column 151 is 0, it clears the
                // selection and puts the caret at the end, overriding select-all.
                if (DefaultedInt16(ps, 151, 1) == 0) {
                    c.SetProp(QStringLiteral("SelLength"), 0);
                    c.SetProp(QStringLiteral("SelStart"), int(c.Prop(kText).toString().size()));
                }
            });
        } else {
            setInt16("AutoCase", 138, 1);
            setInt16("ScrollV", 139, 2);
            setInt16("AutoAdvance", 145, 2);
            setInt16("MultiLine", 133, 2);
        }
    }
    // Column 143 non-zero makes the field generate a response.
    step([&] { GenerateResponse = PlainInt16(ps, 143, 2) != 0; });
    // FinishRead runs last, after every property has been set or its step has failed.
    step([&] { FinishRead(false); });
}

// If the control's Text no longer equals shownText_, the learner has typed and nothing is changed.
// Otherwise OriginalText is substituted for this object's ID, written to Mask or Text only when
// the result differs, and recorded again as the object's own text.
void FieldTextClass::SubstituteText()
{
    HostedControl* c = ActionControl.data();
    if (!c)
        return;
    const QString now = c->Prop(kText).toString();
    if (now != shownText_)
        return; // the learner has changed it
    const QString text = SubstituteVariables(OriginalText, ID);
    if (text != now)
        c->SetProp(Masked() ? kMask : kText, text);
    shownText_ = c->Prop(kText).toString();
}

// Substitution happens before showing, so the field appears with values instead of variable names;
// the yield happens only when the shown state actually changes.
void FieldTextClass::Activate(bool)
{
    SubstituteText();
    HostedControl& c = Control();
    if (!c.IsShown()) {
        c.SetShown(true);
        Yield();
    }
}

// Each query on a shown field refreshes its substitution, which is why the const is cast away; a
// hidden field returns false without touching its text.
bool FieldTextClass::Visible() const
{
    HostedControl& c = Control();
    if (!c.IsShown())
        return false;
    const_cast<FieldTextClass*>(this)->SubstituteText();
    return true;
}

void FieldTextClass::Visible(bool ImVisible)
{
    if (ChangeAction) {
        // A change action shown off takes its change back; shown on it does nothing.
        if (!ImVisible) {
            // A position above 0 means the object is in the object list; otherwise there is
            // nothing to hide.
            const int position = ObjectList().PositionOf(ID);
            if (position > 0)
                Redisplay().HideObject(position);
        }
        return;
    }
    Control().SetShown(ImVisible);
    Yield();
}

// The field always reports false here.
bool FieldTextClass::Update() const { return false; }
void FieldTextClass::Update(bool UpdateFlag)
{
    (void)UpdateFlag; // the field redraws on its own
}

// Reset writes OriginalText back and records it in shownText_, so SubstituteText treats it as the
// object's own text and is free to rewrite it.
void FieldTextClass::Reset()
{
    HostedControl& c = Control();
    c.SetProp(Masked() ? kMask : kText, OriginalText);
    shownText_ = c.Prop(kText).toString();
    // A shown field does not show its variables' names.
    if (c.IsShown())
        SubstituteText();
}

void FieldTextClass::Backup() {}
void FieldTextClass::Restore() {}
// This returns the control's current Text, which is what the learner typed, not OriginalText.
QString FieldTextClass::value() const { return Control().Prop(kText).toString(); }

// ---- events ----

namespace {
// Whether the control's Tag names a listed object. Only the list's index is asked: a
// focus change can arrive while the list is being emptied and its objects destroyed.
bool NamesListedObject(const HostedControl& control)
{
    // The Tag must parse as an integer; a non-numeric Tag or an unlisted ID counts as naming no
    // object.
    bool ok = false;
    const int32_t id = control.Tag().toInt(&ok);
    return ok && ObjectList().PositionOf(id) > 0;
}
} // namespace

void FieldText_GotFocus(HostedControl& control)
{
    LoggedStep(QStringLiteral("FieldText_GotFocus"), [&] {
        if (!NamesListedObject(control))
            return;
        // Keys reach the field. No yield here: the window system is in the middle of
        // moving the focus, and a yield could release controls it is still using.
        SetKeyPreview(false, false);
    });
}

void FieldText_LostFocus(HostedControl& control)
{
    LoggedStep(QStringLiteral("FieldText_LostFocus"), [&] {
        if (!NamesListedObject(control))
            return;
        SetKeyPreview(true, false);
    });
}

bool FieldText_KeyDown(HostedControl& control, int keyCode, int shift)
{
    // On a failed step the key is reported as taken (true).
    return LoggedOr(QStringLiteral("FieldText_KeyDown"), true, [&] {
        // For an unknown control or a busy engine the result is false, so the key stays with the
        // field.
        if (!NamesListedObject(control) || EngineNow().EngineBusy)
            return false;
        // Key code 121 leaves the lesson only while the exit-key setting is on; otherwise it goes
        // to the window like any other key.
        if (keyCode == 121 && Settings().ExitKeyEnabled) {
            WindowEvents().ExitKey();
            return true;
        }
        // Key code 13 in a multi-line FieldControl stays in the field; in a single-line field it
        // goes to the window.
        if (keyCode == 13) {
            auto* f = qobject_cast<FieldControl*>(&control);
            if (f && f->IsMultiLine())
                return false; // a new line in the field
        }
        // Passed on to the lesson window once; the window's own preview does not see it.
        return WindowEvents().FieldKey(keyCode, shift);
    });
}

} // namespace sx
