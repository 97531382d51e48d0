/*
 * Radio button object: its defaults, the reading of its record into a hosted "Radio" control,
 * showing with caption substitution, Reset, and the mouse-up handler that reports a selection.
 * Shared box helpers fill the control and the fields Value, OriginalValue and Caption. Caption
 * keeps the record's text unsubstituted, and each showing substitutes variables into the control.
 * A click raises an interaction only when GenerateResponse is set. Otherwise the choice stays in
 * the control.
 */
#include "objects/RadioButtonClass.h"

#include "data/ObjectRecords.h"
#include "diag/Guarded.h"
#include "display/Display.h"
#include "display/ObjectList.h"
#include "engine/EngineState.h"
#include "objects/CheckBoxClass.h"
#include "objects/ButtonEvents.h"
#include "objects/PendingFeatures.h"
#include "objects/WindowEvents.h"
#include "objects/controls/ControlRegistry.h"
#include "objects/controls/EntryControls.h"
#include "platform/Convert.h"
#include "platform/Services.h"
#include "platform/SxError.h"
#include "vars/Variables.h"

namespace sx {

RadioButtonClass::RadioButtonClass() : ControlledObject(KindRadioButton)
{
    // The button starts displayable and waited on. Value starts as the unselected text.
    IsDisplayable = -1;
    WaitUntilComplete = -1;
    HasFeedback = 0;
    HasKey = 0;
    Value = TruthText(false);
}

QStringList RadioButtonClass::Members() const
{
    return {QStringLiteral("oTop"), QStringLiteral("oLeft"), QStringLiteral("oHeight"), QStringLiteral("oWidth"), QStringLiteral("Activate"), QStringLiteral("Reset"), QStringLiteral("Read_String"), QStringLiteral("Backup"), QStringLiteral("Restore"), QStringLiteral("Visible"), QStringLiteral("Change"), QStringLiteral("Update")};
}

void RadioButtonClass::Create()
{
    LoadControl(QStringLiteral("Radio"));
}

void RadioButtonClass::Read_String(QString& actionstr)
{
    CommonKeys keys;
    keys.fileName = false;
    ActionType = KindRadioButton;
    ReadCommon(actionstr, keys);
    const QString ps = PropertyString;
    // When this property setting is nonzero and the object is read into the response-action list,
    // its feedback is left with mode 2.
    if (DefaultedInt16(ps, 63, 2) != 0 && EngineNow().CurrentList == RESPONSEACTION_LIST)
        LeaveFeedback = 2;
    HostedControl& c = Control();
    // A change action is never shown: its button stays out of the window's group, so
    // that reading it does not clear the learner's choice.
    if (auto* b = qobject_cast<BoxControl*>(&c))
        b->SetGrouped(!ChangeAction);
    ReadBoxColumns(ps, c, WaitUntilComplete, GenerateResponse);
    // The control's place after the columns are read is kept as the original place.
    OriginalLeft = CLng(c.Left());
    OriginalTop = CLng(c.Top());
    // ReadBoxKeys answers whether the record selects the button. That selection is put into the
    // control only after FinishRead.
    const bool on = ReadBoxKeys(actionstr, c, Value, OriginalValue, Caption);
    FinishRead(true);
    if (on)
        c.SetProp(QStringLiteral("value"), true);
}

void RadioButtonClass::SubstituteCaption()
{
    if (ActionControl)
        ActionControl->SetProp(QStringLiteral("Caption"), SubstituteVariables(Caption, ID));
}

void RadioButtonClass::Activate(bool)
{
    SubstituteCaption();
    ShowBox(Control());
}

// Visibility is simply the control's shown state.
bool RadioButtonClass::Visible() const { return Control().IsShown(); }

void RadioButtonClass::Visible(bool ImVisible)
{
    HostedControl& c = Control();
    if (ImVisible) {
        SubstituteCaption();
        c.SetShown(true);
    } else {
        c.SetShown(false);
        // Pending events are processed after hiding, so that the hide takes effect on screen
        // before the caller goes on.
        Services::events().processEvents();
    }
}

void RadioButtonClass::Update(bool UpdateFlag)
{
    (void)UpdateFlag; // the button redraws on its own
}

void RadioButtonClass::Change(LessonObject& ChangeObject)
{
    // Only another radio button can be the model of a change. Any other object throws
    // ErrTypeMismatch.
    auto* other = dynamic_cast<RadioButtonClass*>(&ChangeObject);
    if (!other)
        throw SxError(ErrTypeMismatch);
    Control();
    ChangeBox(*this, Caption, ChangeObject, other->Caption);
}

void RadioButtonClass::Reset()
{
    // Any nonzero OriginalValue selects the button again. For example, -1 gives Value "-1" and a
    // selected control, and 0 gives the unselected text.
    Value = TruthText(OriginalValue != 0);
    Control().SetProp(QStringLiteral("value"), OriginalValue != 0);
}

void RadioButtonClass::Backup() {}
void RadioButtonClass::Restore() {}

// ---- the click ----

void Radio_MouseUp(HostedControl& control)
{
    // The body runs inside LoggedStep. When the step is reported as not handled, the click flag is
    // cleared afterwards.
    const EngineState& en = EngineNow();
    const bool handled = LoggedStep(QStringLiteral("Radio_MouseUp"), [&] {
        if (!en.ButtonsLive)
            return; // no interaction is waiting
        // A mouse click that stopped a playing video is used up by that.
        if (WindowEvents().CancelVideo(1))
            return;
        // Clicks are ignored while the engine is busy outside a loop, or while a file is loading.
        if ((en.EngineBusy && en.CurrentLoop == 0) || DisplayState().FileLoading)
            return;
        Tips().Hide();
        // From here on, every return clears the in-progress flag again.
        ButtonPresses().ClickInProgress = true;
        // The control's Tag is the key of its object in the object list.
        ObjectPtr o = ObjectList().item(control.Tag());
        auto* radio = dynamic_cast<RadioButtonClass*>(o.get());
        // When no radio button is found, the engine is also set not busy.
        if (!radio) {
            SetEngineBusy(false);
            ButtonPresses().ClickInProgress = false;
            return;
        }
        if (!radio->GenerateResponse) {
            // The choice stays in the control and is read when the answer is formed.
            ButtonPresses().ClickInProgress = false;
            return;
        }
        // The object's Value takes the control's current state. The interaction then carries the
        // object's ID, its kind and that value.
        radio->Value = TruthText(control.Prop(QStringLiteral("value")).toBool());
        const QString value = radio->Value;
        WindowEvents().Interaction(QString::number(radio->ID), KindRadioButton, &value);
        ButtonPresses().ClickInProgress = false;
    });
    if (!handled)
        ButtonPresses().ClickInProgress = false;
}


// The control first gets the raw text. When it is shown, the substituted text replaces that at
// once, so a visible button never keeps variable names.
void RadioButtonClass::SetCaptionText(const QString& text)
{
    // Change compares this copy; each showing substitutes it into the control.
    HostedControl& c = Control();
    Caption = text;
    c.SetProp(QStringLiteral("Caption"), Caption);
    if (c.IsShown())
        SubstituteCaption();
}

} // namespace sx
