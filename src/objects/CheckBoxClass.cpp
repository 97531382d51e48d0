/*
 * Implements the check box lesson object: it reads its record into a hosted control, shows the
 * control, applies change actions and handles the learner's click. Read_String takes the common
 * keys first, then the fixed-column property string through ReadBoxColumns and the trailing keys
 * through ReadBoxKeys, and records the original place and value that Reset later uses. The
 * object's Value text and the control's "value" property are kept in step: a click copies the
 * control's state into Value, and a click that is ignored copies Value back onto the control.
 * Caption keeps the unsubstituted text, and SubstituteCaption writes the substituted form into the
 * control.
 */
#include "objects/CheckBoxClass.h"

#include "data/ObjectRecords.h"
#include "diag/Guarded.h"
#include "display/Display.h"
#include "display/ObjectList.h"
#include "engine/EngineState.h"
#include "objects/ButtonEvents.h"
#include "objects/PendingFeatures.h"
#include "objects/Redisplay.h"
#include "objects/WindowEvents.h"
#include "objects/controls/ControlRegistry.h"
#include "objects/controls/EntryControls.h"
#include "platform/Convert.h"
#include "platform/Services.h"
#include "platform/SxError.h"
#include "vars/Variables.h"

namespace sx {

// With logWidthFailure set, a width the control refuses is logged and does not reach the caller;
// Value starts as the cleared text.
CheckBoxClass::CheckBoxClass() : ControlledObject(KindCheckBox, {.logWidthFailure = true})
{
    IsDisplayable = -1;
    WaitUntilComplete = -1;
    HasFeedback = 0;
    HasKey = 0;
    Value = TruthText(false);
}

// Backup and Restore are listed here although both have empty bodies below.
QStringList CheckBoxClass::Members() const
{
    return {QStringLiteral("Backup"), QStringLiteral("Restore"), QStringLiteral("oTop"), QStringLiteral("oLeft"), QStringLiteral("oHeight"), QStringLiteral("oWidth"), QStringLiteral("Activate"), QStringLiteral("Reset"), QStringLiteral("Read_String"), QStringLiteral("Visible"), QStringLiteral("Change"), QStringLiteral("Update")};
}

void CheckBoxClass::Create()
{
    LoadControl(QStringLiteral("CheckBox"));
}

// The columns are contiguous, each given as a start and a width: Height 1-6, Left 7-12, Top 13-18,
// Width 19-24, the two colours at 25 and 35 with width 10, the font flags at 45, 47 and 49,
// FontSize 51-56, MousePointer 57-58, the response flag 59-60 and the wait flag 61-62. The height
// is read as 16-bit and the place and width as 32-bit.
void ReadBoxColumns(const QString& ps, HostedControl& c, int16_t& waitUntilComplete, bool& generateResponse)
{
    waitUntilComplete = TruthValue(PlainInt16(ps, 61, 2) != 0);
    c.SetHeight(float(PlainInt16(ps, 1, 6)));
    c.SetLeft(float(PlainInt32(ps, 7, 6)));
    c.SetTop(float(PlainInt32(ps, 13, 6)));
    c.SetWidth(float(PlainInt32(ps, 19, 6)));
    c.SetProp(QStringLiteral("BackColor"), qlonglong(PlainInt32(ps, 25, 10)));
    c.SetProp(QStringLiteral("ForeColor"), qlonglong(PlainInt32(ps, 35, 10)));
    c.SetProp(QStringLiteral("FontBold"), RecordFlag(PropertyField(ps, 45, 2)) != 0);
    c.SetProp(QStringLiteral("FontItalic"), RecordFlag(PropertyField(ps, 47, 2)) != 0);
    c.SetProp(QStringLiteral("FontUnderline"), RecordFlag(PropertyField(ps, 49, 2)) != 0);
    c.SetProp(QStringLiteral("FontSize"), float(PlainInt16(ps, 51, 6)));
    c.SetProp(QStringLiteral("MousePointer"), PlainInt16(ps, 57, 2));
    generateResponse = RecordFlag(PropertyField(ps, 59, 2)) != 0;
}

// The "Value=" text is trimmed and passed to TextToBool with false as its fallback. A blank
// FontName leaves the control's font as it was, while Caption is written even when it is empty.
bool ReadBoxKeys(const QString& actionstr, HostedControl& c, QString& value, int16_t& originalValue,
                 QString& caption)
{
    const bool on = TextToBool(ReadKey(actionstr, QStringLiteral("Value=")).trimmed(), false);
    value = TruthText(on);
    originalValue = TruthValue(on);
    const QString font = ReadKey(actionstr, QStringLiteral("FontName="));
    if (!font.isEmpty())
        c.SetProp(QStringLiteral("FontName"), font);
    caption = ReadKey(actionstr, QStringLiteral("Caption="));
    c.SetProp(QStringLiteral("Caption"), caption);
    return on;
}

// SetShown is called only on a hidden control. The final processEvents lets pending events run
// before the caller continues.
void ShowBox(HostedControl& c)
{
    if (!c.IsShown())
        c.SetShown(true);
    c.SetEnabledControl(true);
    c.ZOrder();
    Services::events().processEvents();
}

// Check boxes take no file name, so that common key is switched off before ReadCommon.
void CheckBoxClass::Read_String(QString& actionstr)
{
    CommonKeys keys;
    keys.fileName = false;
    ActionType = KindCheckBox;
    ReadCommon(actionstr, keys);
    const QString ps = PropertyString;
    // Column 63 asks for feedback to be left, but it counts only while the response-action list is
    // being read.
    if (DefaultedInt16(ps, 63, 2) != 0 && EngineNow().CurrentList == RESPONSEACTION_LIST)
        LeaveFeedback = 2;
    HostedControl& c = Control();
    ReadBoxColumns(ps, c, WaitUntilComplete, GenerateResponse);
    // The original place is taken after ReadBoxColumns has moved the control, rounded to whole
    // twips by CLng.
    OriginalLeft = CLng(c.Left());
    OriginalTop = CLng(c.Top());
    const bool on = ReadBoxKeys(actionstr, c, Value, OriginalValue, Caption);
    FinishRead(true);
    // The control is ticked (1) or cleared (0) only after FinishRead has run.
    c.SetProp(QStringLiteral("value"), on ? 1 : 0);
}

// This does nothing when there is no control. Caption itself is never overwritten, so each call
// substitutes the current variable values again.
void CheckBoxClass::SubstituteCaption()
{
    if (ActionControl)
        ActionControl->SetProp(QStringLiteral("Caption"), SubstituteVariables(Caption, ID));
}

// The no-effect flag is ignored; the caption is refreshed before the box is shown.
void CheckBoxClass::Activate(bool)
{
    SubstituteCaption();
    ShowBox(Control());
}

bool CheckBoxClass::Visible() const { return Control().IsShown(); }

// Hiding leaves the control's caption as it last was; substitution happens only on the way to
// being shown.
void CheckBoxClass::Visible(bool ImVisible)
{
    HostedControl& c = Control();
    if (ImVisible)
        SubstituteCaption();
    c.SetShown(ImVisible);
}

void CheckBoxClass::Update(bool UpdateFlag)
{
    (void)UpdateFlag; // the box redraws on its own
}

// ---- change actions ----

namespace {
// The type letter picks CompareCopy's comparison; any letter other than 'b', 't' or 'f' falls to a
// 64-bit integer comparison.
struct BoxProp {
    const char* key;
    const char* prop;
    char type; // 'b' boolean, 't' text, 'f' single, 'l' 32-bit
};
// Compared after the caption, in order; the place and size sit between the font and
// the colours.
constexpr BoxProp kFontProps[] = {
    {"FontBold=", "FontBold", 'b'},     {"FontName=", "FontName", 't'},
    {"FontItalic=", "FontItalic", 'b'}, {"FontSize=", "FontSize", 'f'},
    {"FontStrikethru=", "FontStrikethru", 'b'}, {"FontUnderline=", "FontUnderline", 'b'},
};
constexpr BoxProp kColourProps[] = {{"BackColor=", "BackColor", 'l'}, {"ForeColor=", "ForeColor", 'l'}};

// When the values differ, the old value is logged under the key and the other control's value is
// copied in. Example: a FontSize of 8 against 10 logs "FontSize=" with NumberText(8, 7), sets mine
// to 10 and returns true.
bool CompareCopy(HostedControl& mine, const HostedControl& theirs, const BoxProp& p, QString& log)
{
    const QString name = QLatin1String(p.prop);
    const QVariant o = mine.Prop(name);
    const QVariant n = theirs.Prop(name);
    bool differ = false;
    QString oldText;
    switch (p.type) {
    case 'b': differ = o.toBool() != n.toBool(); oldText = BoolText(o.toBool()); break;
    case 't': differ = o.toString() != n.toString(); oldText = o.toString(); break;
    case 'f': differ = o.toFloat() != n.toFloat(); oldText = NumberText(o.toFloat(), 7); break;
    default: differ = o.toLongLong() != n.toLongLong(); oldText = QString::number(o.toLongLong()); break;
    }
    if (differ) {
        AppendChangeEntry(log, QLatin1String(p.key), oldText);
        mine.SetProp(name, n);
    }
    return differ;
}
} // namespace

void ChangeBox(LessonObject& self, QString& caption, LessonObject& change, QString& otherCaption)
{
    // The marker goes in before `before` is measured, so only entries appended after it count as a
    // change at the end.
    self.ChangedBy = change.ID;
    AppendChangeMarker(self.ChangedProperties, change.ID);
    const qsizetype before = self.ChangedProperties.size();
    HostedControl& mine = *self.ActionControl;
    // A change object without a control raises ErrObjectNotSet.
    if (!change.ActionControl)
        throw SxError(ErrObjectNotSet);
    const HostedControl& theirs = *change.ActionControl;
    QString& log = self.ChangedProperties;

    if (caption != otherCaption) {
        // An empty old caption is logged as the [BLANKCAPTION] placeholder text.
        AppendChangeEntry(log, QStringLiteral("Caption="),
                          caption.isEmpty() ? QStringLiteral("[BLANKCAPTION]") : caption);
        caption = otherCaption;
        mine.SetProp(QStringLiteral("Caption"), caption);
    }
    for (const BoxProp& p : kFontProps)
        CompareCopy(mine, theirs, p, log);
    float dLeft = 0, dTop = 0;
    // Height and width are copied at once, whereas left and top are only kept as differences until
    // every property has been compared.
    if (theirs.Height() != mine.Height()) {
        AppendChangeEntry(log, QStringLiteral("Height="), NumberText(mine.Height(), 7));
        mine.SetHeight(theirs.Height());
        self.SizePositionChange = -1;
    }
    if (theirs.Left() != mine.Left()) {
        AppendChangeEntry(log, QStringLiteral("Left="), NumberText(mine.Left(), 7));
        self.OriginalLeft = CLng(mine.Left());
        // Example: a left of 1000 against the other's 1500 gives dLeft 500, and the move below
        // puts the box at 1500. OriginalLeft keeps the old 1000.
        dLeft = theirs.Left() - mine.Left();
        self.SizePositionChange = -1;
    }
    if (theirs.Top() != mine.Top()) {
        AppendChangeEntry(log, QStringLiteral("Top="), NumberText(mine.Top(), 7));
        self.OriginalTop = CLng(mine.Top());
        dTop = theirs.Top() - mine.Top();
        self.SizePositionChange = -1;
    }
    if (theirs.Width() != mine.Width()) {
        AppendChangeEntry(log, QStringLiteral("Width="), NumberText(mine.Width(), 7));
        mine.SetWidth(theirs.Width());
        self.SizePositionChange = -1;
    }
    for (const BoxProp& p : kColourProps)
        CompareCopy(mine, theirs, p, log);
    // ResponseID is reset only when at least one entry followed the marker.
    if (self.ChangedProperties.size() > before)
        self.ResponseID = -1;
    // The change object receives a copy of the same log.
    change.ChangedProperties = self.ChangedProperties;

    const bool moved = dLeft != 0 || dTop != 0;
    // This is read before the move hides the control, so the redraw decision uses the state the
    // box had on entry.
    const bool wasShown = mine.IsShown();
    if (moved) {
        mine.SetShown(false);
        mine.Move(mine.Left() + dLeft, mine.Top() + dTop, mine.Width(), mine.Height());
    }
    // Redrawn where it stands; a box not on screen yet stays hidden.
    if (wasShown) {
        const int position = ObjectList().PositionOf(self.ID);
        // A position of 0 or less is not redrawn.
        if (position > 0)
            Redisplay().DisplayObject(position);
        // The control is shown again only when it was hidden for the move.
        if (moved)
            mine.SetShown(true);
    }
}

void CheckBoxClass::Change(LessonObject& ChangeObject)
{
    // A change object of any other kind raises ErrTypeMismatch.
    auto* other = dynamic_cast<CheckBoxClass*>(&ChangeObject);
    if (!other)
        throw SxError(ErrTypeMismatch);
    Control();
    ChangeBox(*this, Caption, ChangeObject, other->Caption);
}

void CheckBoxClass::Reset()
{
    // Only the value goes back to the record's; the caption and place stay as the last change left
    // them.
    Value = TruthText(OriginalValue != 0);
    Control().SetProp(QStringLiteral("value"), OriginalValue != 0 ? 1 : 0);
}

void CheckBoxClass::Backup() {}
void CheckBoxClass::Restore() {}

// ---- the click ----

void CheckBox_MouseUp(HostedControl& control)
{
    // The engine state is taken once and read inside the logged step.
    const EngineState& en = EngineNow();
    const bool handled = LoggedStep(QStringLiteral("CheckBox_MouseUp"), [&] {
        // The control's Tag carries the object's ID in the object list.
        ObjectPtr o = ObjectList().item(control.Tag());
        auto* box = dynamic_cast<CheckBoxClass*>(o.get());
        auto* bc = qobject_cast<BoxControl*>(&control);
        // This re-ticks the control to match Value, undoing the learner's click.
        auto ignore = [&] {
            // The box keeps showing what the object holds.
            if (box && bc)
                control.SetProp(QStringLiteral("value"), box->Checked() ? 1 : 0);
        };
        // While CancelVideo(1) is true, the click is discarded.
        if (WindowEvents().CancelVideo(1)) {
            ignore();
            return;
        }
        // Clicks are ignored while the engine is busy outside a loop, or while a file is loading.
        if ((en.EngineBusy && en.CurrentLoop == 0) || DisplayState().FileLoading) {
            ignore();
            return;
        }
        Tips().Hide();
        ButtonPresses().ClickInProgress = true;
        // With no check box behind the control, the engine and click flags are cleared and nothing
        // else happens.
        if (!box) {
            SetEngineBusy(false);
            ButtonPresses().ClickInProgress = false;
            return;
        }
        // The BoxControl's own Checked state is used when the control is one; otherwise any
        // nonzero "value" property counts as ticked.
        box->Value = TruthText(bc ? bc->Checked() : control.Prop(QStringLiteral("value")).toInt() != 0);
        if (box->GenerateResponse) {
            // The value is copied to a local so that its address can be passed to Interaction.
            const QString value = box->Value;
            WindowEvents().Interaction(QString::number(box->ID), KindCheckBox, &value);
        }
        ButtonPresses().ClickInProgress = false;
    });
    // When the logged step fails, the flag is cleared here so that it never stays set.
    if (!handled)
        ButtonPresses().ClickInProgress = false;
}


void CheckBoxClass::SetCaptionText(const QString& text)
{
    // Change compares this copy; each showing substitutes it into the control.
    HostedControl& c = Control();
    Caption = text;
    c.SetProp(QStringLiteral("Caption"), Caption);
    // A hidden box keeps the raw text in its control until Activate or Visible(true) substitutes
    // it.
    if (c.IsShown())
        SubstituteCaption();
}

} // namespace sx
