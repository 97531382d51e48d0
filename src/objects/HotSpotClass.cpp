/*
 * A hot spot is a rectangle held in the object's own fields rather than on a control. Its o*
 * accessors read and write SpotTop, SpotLeft, SpotHeight and SpotWidth, and Activate and Visible
 * only set SpotVisible. Read_String fills the rectangle and the button, drop, mouse-over and
 * feedback settings from the fixed-column PropertyString and the record's keys. Reset restores
 * Value, and SetLoggedMember lets logged values replace a few named fields.
 */
#include "objects/HotSpotClass.h"

#include "data/ObjectRecords.h"
#include "diag/Logs.h"
#include "engine/EngineState.h"
#include "objects/ButtonEvents.h"
#include "objects/controls/ControlRegistry.h"
#include "platform/Convert.h"
#include "platform/SxError.h"

namespace sx {

// Unlike a text field, a hot spot takes feedback and keys.
HotSpotClass::HotSpotClass() : LessonObject(KindHotSpot)
{
    HasFeedback = -1;
    HasKey = -1;
}

QStringList HotSpotClass::Members() const
{
    return {QStringLiteral("oTop"), QStringLiteral("oLeft"), QStringLiteral("oHeight"), QStringLiteral("oWidth"), QStringLiteral("Reset"), QStringLiteral("Read_String"), QStringLiteral("Backup"), QStringLiteral("Restore"), QStringLiteral("Activate"), QStringLiteral("Visible"), QStringLiteral("Update")};
}

// Moving or sizing a hot spot changes only these fields; no control is involved.
int32_t HotSpotClass::oTop() const { return SpotTop; }
void HotSpotClass::oTop(int32_t value) { SpotTop = value; }
int32_t HotSpotClass::oLeft() const { return SpotLeft; }
void HotSpotClass::oLeft(int32_t value) { SpotLeft = value; }
int32_t HotSpotClass::oHeight() const { return SpotHeight; }
void HotSpotClass::oHeight(int32_t value) { SpotHeight = value; }
int32_t HotSpotClass::oWidth() const { return SpotWidth; }
void HotSpotClass::oWidth(int32_t value) { SpotWidth = value; }

void HotSpotClass::Read_String(QString& actionstr)
{
    CommonKeys keys;
    keys.fileName = false;
    ReadCommon(actionstr, keys);
    // The reference text is always 32 characters.
    ReferencedAction = ReferencedAction.left(32).leftJustified(32, u' ');

    // A blank PropertyString leaves every column-based field at its default, but the keys below
    // are still read.
    if (!PropertyString.trimmed().isEmpty()) {
        const QString& ps = PropertyString;
        auto flag = [&](int column) { return RecordFlag(PropertyField(ps, column, 2)) != 0; };
        auto defaultedFlag = [&](int column) { return DefaultedInt16(ps, column, 2) != 0; };
        if (DefaultedInt16(ps, 73, 2) != 0 && EngineNow().CurrentList == RESPONSEACTION_LIST)
            LeaveFeedback = 2;
        ButtonType = PlainInt16(ps, 65, 2);
        OptionID = PlainInt32(ps, 67, 6);
        // The rectangle is read as singles and rounded by CLng into the integer fields.
        SpotHeight = CLng(PlainSingle(ps, 1, 6));
        SpotLeft = CLng(PlainSingle(ps, 7, 6));
        SpotTop = CLng(PlainSingle(ps, 13, 6));
        SpotWidth = CLng(PlainSingle(ps, 19, 6));
        ButtonMousePointer = PlainInt16(ps, 39, 2);
        Hide = RecordFlag(PropertyField(ps, 63, 2));
        // Mouse-down, click and double-click use defaulted columns, so an absent column takes
        // DefaultedInt16's default; drop, mouse-over and feedback go through RecordFlag.
        RespondToMouseDown = defaultedFlag(77);
        RespondToClick = defaultedFlag(25);
        RespondToDblClick = defaultedFlag(75);
        RespondToDrop = flag(27);
        RespondToMouseOver = flag(29);
        ResponseDelay = PlainSingle(ps, 31, 6);
        GenerateFeedback = flag(37);
        FeedbackDelay = PlainSingle(ps, 41, 6);
        // A delay of 0 in the record becomes 0.15 seconds, the same as the field's initial value.
        if (FeedbackDelay == 0)
            FeedbackDelay = 0.15f;
        IsDropTarget = flag(47);
        MoveOnDrop = flag(49);
        OnDropMoveX = PlainSingle(ps, 51, 6);
        OnDropMoveY = PlainSingle(ps, 57, 6);
        OriginalTop = SpotTop;
        OriginalLeft = SpotLeft;
    }

    ResponseValue = ReadKey(actionstr, QStringLiteral("ResponseValue="));
    const QString feedback = ReadKey(actionstr, QStringLiteral("FeedbackText="));
    // An empty FeedbackText key keeps any text already held.
    if (!feedback.isEmpty())
        FeedbackText = feedback;
    FeedbackSound = ReadFileNameField(ReadKey(actionstr, QStringLiteral("FeedbackSoundFile=")));
    Value = ReadButtonKey(actionstr, QStringLiteral("DummyValue="));
    OriginalValue = Value;
    OnDropSoundFile = ReadFileNameField(ReadKey(actionstr, QStringLiteral("OnDropSoundFile=")));
    Key1 = ReadKey(actionstr, QStringLiteral("key1="));
    Key2 = ReadKey(actionstr, QStringLiteral("key2="));
    // A navigation button (type 2) whose value is NEXT in any letter case and which has no keys
    // gets the return key as Key1; for example, "next" with empty key1 and key2.
    if (ButtonType == 2 && Value.toUpper() == u"NEXT" && Key1.isEmpty() && Key2.isEmpty())
        Key1 = ReturnKeyString();
    FinishRead(false);
}

void HotSpotClass::Activate(bool pNoEffect)
{
    (void)pNoEffect;
    // pNoEffect is ignored; activation only marks the spot visible.
    SpotVisible = true;
}

bool HotSpotClass::Visible() const { return SpotVisible; }
void HotSpotClass::Visible(bool ImVisible) { SpotVisible = ImVisible; }

void HotSpotClass::Update(bool UpdateFlag)
{
    (void)UpdateFlag; // this kind redraws on its own
}

void HotSpotClass::Reset()
{
    // Only the value is reset; the position and visibility stay as they are.
    Value = OriginalValue;
}

void HotSpotClass::Backup() {}
void HotSpotClass::Restore() {}


// Names not handled here go to the base class.
void HotSpotClass::SetLoggedMember(const QString& name, const QVariant& value)
{
    if (name == u"ButtonMousePointer")
        ButtonMousePointer = LoggedInt16(value);
    else if (name == u"Key1")
        Key1 = LoggedText(value);
    else if (name == u"Key2")
        Key2 = LoggedText(value);
    else if (name == u"MenuTickImage")
        MenuTickImage = LoggedText(value);
    else
        LessonObject::SetLoggedMember(name, value);
}

} // namespace sx
