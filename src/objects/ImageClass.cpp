/*
 * Reads, shows, hides and changes a picture object whose display is a hosted control loaded under
 * the registry name "FXImage". Read_String takes the common keys and then, when the record holds a
 * property string, fills the control's properties and the object's own fields from fixed-width
 * columns before FinishRead closes the read. Visible, Activate and Update switch the control's
 * shown and auto-redraw state. Change copies settings from another object's control, appends the
 * old values to ChangedProperties, and then redisplays or reloads the picture. LabelClass also
 * calls ReadBorderEffectColumns.
 */
#include "objects/ImageClass.h"

#include "data/ObjectRecords.h"
#include "diag/Logs.h"
#include "display/Display.h"
#include "display/ObjectList.h"
#include "display/Overlap.h"
#include "engine/EngineState.h"
#include "objects/SizeChange.h"
#include "objects/controls/ControlRegistry.h"
#include "platform/Convert.h"
#include "platform/Services.h"
#include "platform/SxError.h"

#include <QGuiApplication>
#include <QScreen>
#include <cmath>

namespace sx {

// A picture has neither feedback nor a key, so both flags start at 0; the read options go to the
// base unchanged.
ImageClass::ImageClass() : ControlledObject(KindImage, {.logWidthFailure = true, .ignoreHeightFailure = true})
{
    HasFeedback = 0;
    HasKey = 0;
}

// Names of the members reachable by name, with the place and size accessors first; Update and
// Change are listed here.
QStringList ImageClass::Members() const
{
    return {QStringLiteral("oTop"), QStringLiteral("oLeft"), QStringLiteral("oHeight"), QStringLiteral("oWidth"), QStringLiteral("Backup"), QStringLiteral("Restore"), QStringLiteral("Read_String"), QStringLiteral("Activate"), QStringLiteral("Visible"), QStringLiteral("Update"), QStringLiteral("Change")};
}

void ImageClass::Create()
{
    // Later calls reach the loaded control through Control() and ActionControl.
    LoadControl(QStringLiteral("FXImage"));
}

bool HasPropertyString(const QString& body)
{
    // A value made only of spaces trims to empty and so counts as absent.
    return !ReadKey(body, QStringLiteral("PropertyString=")).trimmed().isEmpty();
}

void ReadBorderEffectColumns(HostedControl& c, const QString& ps)
{
    // i32 stores the 32-bit read as it is; i16 widens the 16-bit read to int, so each property
    // holds an int either way.
    auto i32 = [&](const char* name, int col, int width) { c.SetProp(QLatin1String(name), PlainInt32(ps, col, width)); };
    auto i16 = [&](const char* name, int col, int width) { c.SetProp(QLatin1String(name), int(PlainInt16(ps, col, width))); };
    // The seventeen fields tile columns 1 to 80 with no gap: each start is the previous start plus
    // its width, e.g. BInnerColor1 at 1 width 10, BInnerColor2 at 11, BInnerStyle at 21 width 1,
    // BInnerWidth at 22, and MGrain last at 78 width 3.
    i32("BInnerColor1", 1, 10);
    i32("BInnerColor2", 11, 10);
    i16("BInnerStyle", 21, 1);
    i16("BInnerWidth", 22, 3);
    i32("BorderColor", 25, 10);
    i16("BorderWidth", 35, 3);
    i32("BOuterColor1", 38, 10);
    i32("BOuterColor2", 48, 10);
    i16("BOuterStyle", 58, 1);
    i16("BOuterWidth", 59, 3);
    i16("DEffect1", 62, 3);
    i16("DEffect2", 65, 3);
    i16("DEffect3", 68, 3);
    i16("DMode", 71, 1);
    i16("MDelay", 72, 3);
    i16("MEffect", 75, 3);
    i16("MGrain", 78, 3);
}

void ReadPictureColumns(HostedControl& c, const QString& ps)
{
    auto i32 = [&](const char* name, int col, int width) { c.SetProp(QLatin1String(name), PlainInt32(ps, col, width)); };
    auto i16 = [&](const char* name, int col, int width) { c.SetProp(QLatin1String(name), int(PlainInt16(ps, col, width))); };
    // The picture's own fields start at column 81, right after the shared block, and run without
    // gaps to BackColor ending at column 133.
    ReadBorderEffectColumns(c, ps);
    i16("Palette", 81, 1);
    i16("ShowDithered", 82, 1);
    i16("ShowFlipped", 83, 2);
    i16("ShowReverse", 85, 2);
    i16("ShowRotated", 87, 1);
    i16("Transparent", 88, 2);
    i32("TransparentColor", 90, 10);
    // Place and size follow in four 6-column fields (height 100, left 106, top 112, width 118),
    // set through the geometry setters rather than as properties.
    c.SetHeight(float(PlainInt16(ps, 100, 6)));
    c.SetLeft(float(PlainInt32(ps, 106, 6)));
    c.SetTop(float(PlainInt32(ps, 112, 6)));
    c.SetWidth(float(PlainInt32(ps, 118, 6)));
    i32("BackColor", 124, 10);
}

void ImageClass::Read_String(QString& actionstr)
{
    CommonKeys keys;
    // With fileName set, ReadCommon reads the file name, so the copy into TemporaryFileName sees
    // the record's picture.
    keys.fileName = true;
    ReadCommon(actionstr, keys);
    TemporaryFileName = PictureName;
    HostedControl& c = Control();
    // Without a property string the control keeps its settings and the object fields below keep
    // their values.
    if (HasPropertyString(actionstr)) {
        const QString& ps = PropertyString;
        // Read before the control columns; cleared below when there is no effect.
        WaitUntilComplete = TruthValue(PlainInt32(ps, 154, 2) != 0);
        // LeaveFeedback becomes 2 only when column 158 is non-zero and the engine is reading the
        // response-action list.
        if (DefaultedInt16(ps, 158, 2) != 0 && EngineNow().CurrentList == RESPONSEACTION_LIST)
            LeaveFeedback = 2;
        ReadPictureColumns(c, ps);
        // Columns 134 to 165 lie past the block read by ReadPictureColumns and belong to this
        // object kind only.
        c.SetProp(QStringLiteral("ScaleSetting"), int(PlainInt16(ps, 134, 2)));
        Aspect = float(PlainInt16(ps, 142, 10));
        c.SetProp(QStringLiteral("AutoSize"), int(PlainInt16(ps, 152, 2)));
        AnimateImage = TruthValue(DefaultedInt16(ps, 160, 2) != 0);
        AnimateSpeed = DefaultedInt16(ps, 162, 3);
        AnimateSteps = DefaultedInt16(ps, 165, 3);
    }
    // Runs with or without a property string: when DMode and MEffect are both 0, waiting is
    // switched off even if column 154 set it.
    if (c.Prop(QStringLiteral("DMode")).toInt() == 0 && c.Prop(QStringLiteral("MEffect")).toInt() == 0)
        WaitUntilComplete = 0;
    // IsTransparent mirrors the control's Transparent property; Change and ControlSettingRestored
    // keep it in step later.
    IsTransparent = TruthValue(c.Prop(QStringLiteral("Transparent")).toInt() != 0);
    FinishRead(true);
}

void ImageClass::Activate(bool)
{
    // The argument is ignored; an already visible picture is left as it is.
    if (!Visible())
        Visible(true);
}

bool ImageClass::Visible() const
{
    // A change action answers for the object it changes.
    if (ChangeAction) {
        // The changed object is found by OriginalID; a missing object or one without a control
        // counts as not visible.
        const ObjectPtr target = ObjectList().itemById(OriginalID);
        if (target && target->ActionControl)
            return target->ActionControl->IsShown();
        return false;
    }
    return Control().IsShown();
}

void ImageClass::Visible(bool ImVisible)
{
    // Showing uses Control() and sets shown before auto-redraw; hiding processes pending events
    // after the hide and only then turns auto-redraw off, skipped when there is no ActionControl.
    HostedControl& c = Control();
    if (ImVisible) {
        c.SetShown(true);
        c.SetAutoRedraw(true);
    } else {
        c.SetShown(false);
        Services::events().processEvents();
        if (ActionControl)
            ActionControl->SetAutoRedraw(false);
    }
}

void ImageClass::Update(bool UpdateFlag)
{
    // With no control loaded, Update does nothing.
    HostedControl* c = ActionControl.data();
    if (!c)
        return;
    // Turning updates on restores auto-redraw only for a shown control, so a hidden picture stays
    // without it.
    if (UpdateFlag) {
        if (c->IsShown())
            c->SetAutoRedraw(true);
    } else {
        // Only screens of more than 8 bits per pixel hold the picture while redraw is off.
        const QScreen* s = QGuiApplication::primaryScreen();
        // Auto-redraw is turned off when no primary screen is found or its depth exceeds 8; on a
        // 32-bit screen it goes off, on an 8-bit screen it stays as it was.
        if (!s || s->depth() > 8)
            c->SetAutoRedraw(false);
    }
}

QVector<LessonObject::ChangeProp> ImageClass::ChangeProperties() const
{
    using P = ChangeProp;
    // Each entry pairs the record key logged in ChangedProperties with the control property
    // compared, and the type passed to ChangeSetting; Change walks the 24 entries in this order
    // before the size change.
    return {
        {QStringLiteral("BInnerColor1="), QStringLiteral("BInnerColor1"), P::Int32},
        {QStringLiteral("BInnerColor2="), QStringLiteral("BInnerColor2"), P::Int32},
        {QStringLiteral("BInnerStyle="), QStringLiteral("BInnerStyle"), P::Int32},
        {QStringLiteral("BInnerWidth="), QStringLiteral("BInnerWidth"), P::Int16},
        {QStringLiteral("BorderColor="), QStringLiteral("BorderColor"), P::Int32},
        {QStringLiteral("BorderWidth="), QStringLiteral("BorderWidth"), P::Int16},
        {QStringLiteral("BOuterColor1="), QStringLiteral("BOuterColor1"), P::Int32},
        {QStringLiteral("BOuterColor2="), QStringLiteral("BOuterColor2"), P::Int32},
        {QStringLiteral("BOuterStyle="), QStringLiteral("BOuterStyle"), P::Int32},
        {QStringLiteral("BOuterWidth="), QStringLiteral("BOuterWidth"), P::Int16},
        {QStringLiteral("DEffect1="), QStringLiteral("DEffect1"), P::Int32},
        {QStringLiteral("DEffect2="), QStringLiteral("DEffect2"), P::Int32},
        {QStringLiteral("DEffect3="), QStringLiteral("DEffect3"), P::Int32},
        {QStringLiteral("DMode="), QStringLiteral("DMode"), P::Int32},
        {QStringLiteral("MDelay="), QStringLiteral("MDelay"), P::Int16},
        {QStringLiteral("MEffect="), QStringLiteral("MEffect"), P::Int32},
        {QStringLiteral("MGrain="), QStringLiteral("MGrain"), P::Int16},
        {QStringLiteral("Palette="), QStringLiteral("Palette"), P::Int32},
        {QStringLiteral("ShowDithered="), QStringLiteral("ShowDithered"), P::Int32},
        {QStringLiteral("ShowFlipped="), QStringLiteral("ShowFlipped"), P::Bool},
        {QStringLiteral("ShowReverse="), QStringLiteral("ShowReverse"), P::Bool},
        {QStringLiteral("ShowRotated="), QStringLiteral("ShowRotated"), P::Int32},
        {QStringLiteral("Transparent="), QStringLiteral("Transparent"), P::Bool},
        {QStringLiteral("TransparentColor="), QStringLiteral("TransparentColor"), P::Int32},
    };
}

namespace {
// Settings after the place and size in the picture's change table.
struct TailProp {
    const char* key;
    const char* prop;
    // Picks ChangeProp::Int16 when true and ChangeProp::Int32 otherwise.
    bool sixteen;
};
// Compared after the size change, in this order.
constexpr TailProp kImageTail[] = {
    {"BackColor=", "BackColor", false}, {"TransparentMode=", "TransparentMode", false},
    {"TBackColor=", "TBackColor", false}, {"TDelay=", "TDelay", true}, {"TEffect=", "TEffect", false},
    {"TGrain=", "TGrain", true}, {"TGColor1=", "TGColor1", false}, {"TGColor2=", "TGColor2", false},
    {"TGSteps=", "TGSteps", true}, {"TGStyle=", "TGStyle", false}, {"TStyle=", "TStyle", false},
    {"AutoSize=", "AutoSize", false},
};
} // namespace

void ImageClass::Change(LessonObject& ChangeObject)
{
    auto& C = ChangeObject;
    // Auto-redraw goes off first, as far as the screen allows, so the settings below change
    // without repainting.
    Update(false);
    ChangedBy = C.ID;
    AppendChangeMarker(ChangedProperties, C.ID);
    // The log as it stands just after the marker; comparing against it later tells whether any
    // entry followed the marker.
    const QString afterMarker = ChangedProperties;
    const int position = ObjectList().PositionOf(ID);
    HostedControl& mine = Control();
    // The throw comes after ChangedBy and the marker have already been written.
    if (!C.ActionControl)
        throw SxError(ErrObjectNotSet);
    HostedControl& theirs = *C.ActionControl;
    // Captured before any change, it decides at the end between redisplay and reloading the file.
    const bool wasVisible = mine.IsShown();

    for (const ChangeProp& p : ChangeProperties())
        ChangeSetting(mine, theirs, p, ChangedProperties);

    // Size at once; the place by difference after all are compared.
    const PlaceDistance d = ChangeSizeByDistance(*this, mine, theirs, {});
    // Unfreezes the screen only when it is frozen, so calling it on a live screen does nothing.
    auto releaseFreeze = [] {
        if (DisplayState().ScreenFrozen)
            UnfreezeScreen();
    };
    for (const TailProp& t : kImageTail)
        ChangeSetting(mine, theirs, {QLatin1String(t.key), QLatin1String(t.prop), t.sixteen ? ChangeProp::Int16 : ChangeProp::Int32},
                      ChangedProperties);

    if (C.PictureName != PictureName) {
        // The old file name is logged before it is replaced.
        AppendChangeEntry(ChangedProperties, QStringLiteral("FileName="), PictureName);
        PictureName = C.PictureName;
    }
    // ResponseID becomes -1 only when at least one entry was logged after the marker.
    if (ChangedProperties != afterMarker)
        ResponseID = -1;
    // The change object receives the whole log, this object's earlier records included.
    C.ChangedProperties = ChangedProperties;
    // The glide settings are copied only from another picture; other sources leave them as they
    // were.
    if (auto* ci = dynamic_cast<ImageClass*>(&C)) {
        AnimateImage = ci->AnimateImage;
        AnimateSpeed = ci->AnimateSpeed;
        AnimateSteps = ci->AnimateSteps;
    }
    IsTransparent = TruthValue(mine.Prop(QStringLiteral("Transparent")).toInt() != 0);

    const bool moved = d.Moved();
    if (moved) {
        mine.SetShown(false);
        // The control is hidden, then moved by the distance with its size kept, e.g. left 1000
        // with d.left 500 goes to 1500.
        mine.Move(mine.Left() + d.left, mine.Top() + d.top, mine.Width(), mine.Height());
    }
    if (wasVisible) {
        releaseFreeze();
        // Redisplay happens only for a positive place in the object list.
        if (position > 0)
            Display_Object(position);
        if (moved && ActionControl) {
            ActionControl->SetShown(true);
            ActionControl->Refresh();
            Services::events().processEvents();
        }
    } else {
        // A hidden picture is not redisplayed; its control is loaded with the new file name
        // instead.
        Set_File(SetFileName, ActionControl.data(), PictureName, QStringLiteral("ImageClass_Change"));
    }
}

void ImageClass::Backup() {}
void ImageClass::Restore() {}


void ImageClass::ControlSettingRestored(const QString& name)
{
    // Only the Transparent setting affects the object; other restored settings are left to the
    // control.
    if (name == u"Transparent")
        IsTransparent = TruthValue(Control().Prop(name).toInt() != 0);
}

} // namespace sx
