/*
 * Implements the drag-and-drop piece: a picture on a hosted control that the learner moves onto
 * targets. Read_String fills the piece's fields and the control's properties from fixed columns of
 * the property string, where each column falls back to the value already held. It then reads the
 * keys for texts, sounds and images and records the original place, size and value. Reset and
 * Activate reload the picture through LoadPicture, the place setters keep the piece inside the
 * lesson window, and Visible and Update tie AutoRedraw to whether the control is shown.
 */
#include "objects/DragDropClass.h"

#include "data/ObjectRecords.h"
#include "diag/Guarded.h"
#include "diag/Logs.h"
#include "engine/EngineState.h"
#include "display/Display.h"
#include "display/Units.h"
#include "objects/ButtonEvents.h"
#include "objects/controls/ControlRegistry.h"
#include "platform/Services.h"
#include "platform/Convert.h"
#include "platform/SxError.h"

namespace sx {

DragDropClass::DragDropClass() : ControlledObject(KindDragDrop)
{
    HasFeedback = -1;
    HasKey = 0;
    WaitUntilComplete = -1;
    IsDisplayable = -1;
}

QStringList DragDropClass::Members() const
{
    return {QStringLiteral("oTop"), QStringLiteral("oLeft"), QStringLiteral("oHeight"), QStringLiteral("oWidth"), QStringLiteral("Reset"), QStringLiteral("Read_String"), QStringLiteral("Activate"), QStringLiteral("Visible"), QStringLiteral("Update"), QStringLiteral("CurrentTarget"), QStringLiteral("MissedTarget")};
}

void DragDropClass::Create()
{
    LoadControl(QStringLiteral("DragDrop"));
}

void DragDropClass::Read_String(QString& actionstr)
{
    CommonKeys keys;
    keys.fileName = true;
    ReadCommon(actionstr, keys);
    HostedControl& c = Control();

    // A blank property string skips all the columns, so the control keeps its properties, yet
    // IsTransparent below still reads the control.
    if (!PropertyString.trimmed().isEmpty()) {
        const QString& ps = PropertyString;
        // A column that is not a number is passed over (the setting keeps what it had);
        // a number out of range ends the reading.
        auto i16 = [&](int column, int width, int16_t before) { return DefaultedInt16(ps, column, width, before); };
        auto i32 = [&](int column, int width, int32_t before) { return DefaultedInt32(ps, column, width, before); };
        // The earlier truth value becomes the fallback -1 or 0, so a column that cannot be read
        // keeps it.
        auto flag = [&](int column, bool before) { return DefaultedInt16(ps, column, 2, before ? -1 : 0) != 0; };
        auto prop16 = [&](const char* name, int column, int width) {
            const QString n = QLatin1String(name);
            // The fallback for each control property is the value the control already holds.
            c.SetProp(n, int(i16(column, width, int16_t(c.Prop(n).toInt()))));
        };
        auto prop32 = [&](const char* name, int column, int width) {
            const QString n = QLatin1String(name);
            c.SetProp(n, i32(column, width, c.Prop(n).toInt()));
        };
        // Column 114 asks for feedback to be left, but it counts only while the response-action
        // list is being read.
        if (DefaultedInt16(ps, 114, 2) != 0 && EngineNow().CurrentList == RESPONSEACTION_LIST)
            LeaveFeedback = 2;
        FeedbackForCorrect = DefaultedInt16(ps, 116, 2) != 0;
        CorrectHotSpot = DefaultedInt32(ps, 106, 6);
        ReturnIfNotCorrect = DefaultedInt16(ps, 112, 2) != 0;
        RemoveOriginalOnDrop = DefaultedInt16(ps, 118, 2) != 0;
        ResetCorrectSize = DefaultedInt16(ps, 120, 2) != 0;
        RespondClick = DefaultedInt16(ps, 122, 2) != 0;
        RespondDblClick = DefaultedInt16(ps, 124, 2) != 0;
        LockPosition = DefaultedInt16(ps, 126, 2) != 0;
        // A column that cannot be read gives -1, meaning the whole piece must lie over the target.
        ActiveArea = DefaultedInt16(ps, 128, 2, -1);
        WaitUntilComplete = TruthValue(flag(93, WaitUntilComplete != 0));
        prop16("DEffect1", 1, 3);
        prop16("DEffect2", 4, 3);
        prop16("DEffect3", 7, 3);
        prop16("DMode", 10, 1);
        prop16("MDelay", 11, 3);
        prop16("MEffect", 14, 3);
        prop16("MGrain", 17, 3);
        prop16("Palette", 20, 1);
        prop16("ShowDithered", 21, 1);
        prop16("ShowFlipped", 22, 2);
        prop16("ShowReverse", 24, 2);
        prop16("ShowRotated", 26, 1);
        prop16("Transparent", 27, 2);
        prop32("TransparentColor", 29, 10);
        // The height is read as 16-bit, while the place and width are read as 32-bit.
        c.SetHeight(float(i16(39, 6, int16_t(CLng(c.Height())))));
        c.SetLeft(float(i32(45, 6, CLng(c.Left()))));
        c.SetTop(float(i32(51, 6, CLng(c.Top()))));
        c.SetWidth(float(i32(57, 6, CLng(c.Width()))));
        prop32("BackColor", 63, 10);
        prop16("ScaleSetting", 73, 2);
        prop16("TransparentMode", 78, 3);
        Aspect = DefaultedSingle(ps, 81, 10, Aspect);
        c.SetProp(QStringLiteral("Aspect"), double(Aspect));
        prop16("AutoSize", 91, 2);
        // This copies the control's AutoSize after the column has set it.
        DragAutoSize = int16_t(c.Prop(QStringLiteral("AutoSize")).toInt());
        MissAction = i16(95, 1, MissAction);
        GenerateFeedback = flag(96, GenerateFeedback);
        FeedbackDelay = DefaultedSingle(ps, 98, 6, FeedbackDelay);
        if (FeedbackDelay == 0)
            FeedbackDelay = 0.15f;
        ButtonMousePointer = i16(104, 2, ButtonMousePointer);
        c.SetProp(QStringLiteral("MousePointer"), int(ButtonMousePointer));
    }
    // This is read outside the column block, so the piece's flag always matches the control.
    IsTransparent = TruthValue(c.Prop(QStringLiteral("Transparent")).toInt() != 0);

    FeedbackText = ReadKey(actionstr, QStringLiteral("FeedBackText="));
    FeedbackSound = ReadFileNameField(ReadKey(actionstr, QStringLiteral("FeedbackSound=")));
    Value = ReadButtonKey(actionstr, QStringLiteral("value="));
    // This is kept for Reset, which puts Value back to it.
    OriginalValue = Value;
    CorrectSound = ReadFileNameField(ReadKey(actionstr, QStringLiteral("CorrectSound=")));
    CorrectImage = ReadFileNameField(ReadKey(actionstr, QStringLiteral("CorrectImage=")));
    DragImage = ReadFileNameField(ReadKey(actionstr, QStringLiteral("DragImage=")));
    SelectedImage = ReadFileNameField(ReadKey(actionstr, QStringLiteral("SelectedImage=")));
    DblClickImage = ReadFileNameField(ReadKey(actionstr, QStringLiteral("DblClickImage=")));

    Services::events().processEvents();
    c.SetAutoRedraw(true);
    c.SetProp(QStringLiteral("FXEnabled"), false);
    // LoadPicture loads from this name.
    TemporaryFileName = PictureName;
    c.SetProp(QStringLiteral("DragMode"), 1);
    FinishRead(true);
    // The originals are read back through the getters after FinishRead, rounded to whole twips,
    // and Reset returns the piece to them.
    OriginalLeft = oLeft();
    OriginalTop = oTop();
    OriginalWidth = oWidth();
    OriginalHeight = oHeight();
}

// Example: a window 640 pixels wide at 15 twips per pixel is 9600 twips; a piece 1200 wide asked
// for a left of 9000 ends at 10200, so it is placed at 8400. Without a lesson window, only the
// clamp to 0 applies.
void DragDropClass::oLeft(int32_t pLeft)
{
    if (pLeft < 0)
        pLeft = 0;
    if (QWidget* w = LessonWindow()) {
        const int32_t windowWidth = CLng(w->width() * TwipsPerPixel());
        if (pLeft + oWidth() > windowWidth)
            pLeft = windowWidth - oWidth();
    }
    ControlledObject::oLeft(pLeft);
}

// The window's height bounds the top in the same way as the width bounds the left.
void DragDropClass::oTop(int32_t pTop)
{
    if (pTop < 0)
        pTop = 0;
    if (QWidget* w = LessonWindow()) {
        const int32_t windowHeight = CLng(w->height() * TwipsPerPixel());
        if (pTop + oHeight() > windowHeight)
            pTop = windowHeight - oHeight();
    }
    ControlledObject::oTop(pTop);
}

void DragDropClass::oWidth(int32_t pWidth)
{
    // A width the control refuses is passed over.
    IgnoringErrors([&] { ControlledObject::oWidth(pWidth); });
}

// A nonzero result from Set_File means failure. For an image control, a non-empty name that left
// the control without a file also counts as failure; an empty name counts as success.
bool DragDropClass::LoadPicture(const QString& context)
{
    HostedControl& c = Control();
    if (Set_File(SetFileName, &c, TemporaryFileName, context) != 0)
        return false;
    // An unreadable picture leaves the control without a file.
    if (auto* image = qobject_cast<ImageControl*>(&c))
        return TemporaryFileName.isEmpty() || !image->FileName().isEmpty();
    return true;
}

void DragDropClass::Activate(bool pNoEffect)
{
    (void)pNoEffect;
    HostedControl& c = Control();
    // The picture is loaded only for a hidden piece. A failed load returns before the piece is
    // shown or given focus.
    if (!c.IsShown()) {
        if (!LoadPicture(QStringLiteral("DragDropClass")))
            return;
    }
    c.SetAutoRedraw(true);
    Visible(true);
    Services::events().processEvents();
    // Focus is given last, after the control is shown and events have run.
    c.SetFocusControl();
}

bool DragDropClass::Visible() const { return Control().IsShown(); }

void DragDropClass::Visible(bool ImVisible)
{
    HostedControl& c = Control();
    // Pictures redraw only while shown.
    if (ImVisible) {
        c.SetShown(true);
        c.SetAutoRedraw(true);
    } else {
        c.SetShown(false);
        c.SetAutoRedraw(false);
    }
}

// Nothing is done without a control; a true flag turns redraw on only while the piece is shown.
void DragDropClass::Update(bool UpdateFlag)
{
    HostedControl* c = ActionControl.data();
    if (!c)
        return;
    if (UpdateFlag) {
        if (c->IsShown())
            c->SetAutoRedraw(true);
    } else {
        c->SetAutoRedraw(false);
    }
}

// The piece is hidden, moved through the clamped setters and given its original value. It stays
// hidden when its picture cannot be reloaded.
void DragDropClass::Reset()
{
    HostedControl& c = Control();
    c.SetShown(false);
    oLeft(OriginalLeft);
    oTop(OriginalTop);
    Value = OriginalValue;
    if (!LoadPicture(QStringLiteral("DragDropClass")))
        return;
    c.SetShown(true);
    Services::events().processEvents();
}



void DragDropClass::SetLoggedMember(const QString& name, const QVariant& value)
{
    // Only ButtonMousePointer is handled here; any other name goes to LessonObject.
    if (name == u"ButtonMousePointer")
        ButtonMousePointer = LoggedInt16(value);
    else
        LessonObject::SetLoggedMember(name, value);
}

} // namespace sx
