/*
 * Reads, shows and changes an immersive picture whose display is the hosted control loaded as
 * "Ipix". Read_String takes place, size and the view settings (spin, speed, pan, tilt, zoom) from
 * fixed columns and sets the control kParkedOffset twips left of its recorded place. Visible(true)
 * brings it back once the control, as a PanoramaControl, holds a panorama. Change compares the
 * view settings with another object's control, logs the old values into ChangedProperties, and
 * then moves and redisplays the element or reloads its file.
 */
#include "objects/IpixClass.h"

#include "data/ObjectRecords.h"
#include "diag/Logs.h"
#include "display/Display.h"
#include "display/ObjectList.h"
#include "display/Overlap.h"
#include "engine/EngineState.h"
#include "objects/SizeChange.h"
#include "objects/controls/ControlRegistry.h"
#include "objects/controls/PanoramaControl.h"
#include "platform/Convert.h"
#include "platform/Services.h"
#include "platform/SxError.h"

namespace sx {

IpixClass::IpixClass() : ControlledObject(KindIpix, {.ignoreHeightFailure = true})
{
    // An immersive picture has neither feedback nor a key, so both flags start at 0.
    HasFeedback = 0;
    HasKey = 0;
}

QStringList IpixClass::Members() const
{
    return {QStringLiteral("oTop"), QStringLiteral("oLeft"), QStringLiteral("oHeight"), QStringLiteral("oWidth"), QStringLiteral("Backup"), QStringLiteral("Restore"), QStringLiteral("Read_String"), QStringLiteral("Activate"), QStringLiteral("Visible"), QStringLiteral("Change")};
}

void IpixClass::Create()
{
    LoadControl(QStringLiteral("Ipix"));
}

void IpixClass::Read_String(QString& actionstr)
{
    CommonKeys keys;
    keys.fileName = true;
    ReadCommon(actionstr, keys);
    TemporaryFileName = PictureName;
    // Reset before the columns, so a record without a property string never waits.
    WaitUntilComplete = 0;
    HostedControl& c = Control();
    const QString& ps = PropertyString;
    // The PropertyString member filled by ReadCommon is tested here, not the record key.
    if (!ps.trimmed().isEmpty()) {
        WaitUntilComplete = TruthValue(PlainInt16(ps, 72, 2) != 0);
        if (DefaultedInt16(ps, 76, 2) != 0 && EngineNow().CurrentList == RESPONSEACTION_LIST)
            LeaveFeedback = 2;
        c.SetHeight(float(PlainInt16(ps, 1, 6)));
        // The element waits off screen until the display step brings it back.
        c.SetLeft(float(PlainInt32(ps, 7, 6)) - kParkedOffset);
        c.SetTop(float(PlainInt32(ps, 13, 6)));
        c.SetWidth(float(PlainInt32(ps, 19, 6)));
        c.SetProp(QStringLiteral("IpxAutoSpin"), int(PlainInt16(ps, 28, 2)));
        c.SetProp(QStringLiteral("IpixSpeed"), int(PlainInt16(ps, 30, 6)));
        c.SetProp(QStringLiteral("Pan"), PlainSingle(ps, 36, 12));
        c.SetProp(QStringLiteral("Tilt"), PlainSingle(ps, 48, 12));
        c.SetProp(QStringLiteral("Zoom"), PlainSingle(ps, 60, 12));
    }
    // Taken after the offset, so with a property string OriginalLeft holds the parked value.
    OriginalTop = CLng(c.Top());
    OriginalLeft = CLng(c.Left());
    FinishRead(false);
}

void IpixClass::Activate(bool)
{
    // Tests the control directly rather than Visible(), so a change action looks at its own
    // control, not its target's.
    if (!Control().IsShown())
        Visible(true);
}

bool IpixClass::Visible() const
{
    // A change action answers for the object it changes.
    if (ChangeAction) {
        const ObjectPtr target = ObjectList().itemById(OriginalID);
        if (target && target->ActionControl)
            return target->ActionControl->IsShown();
        return false;
    }
    return Control().IsShown();
}

void IpixClass::Visible(bool ImVisible)
{
    HostedControl& c = Control();
    // An element parked off screen again by a change made while it was hidden comes back
    // to its place. One that was never shown (nothing loaded) stays where it waits.
    auto* view = qobject_cast<PanoramaControl*>(&c);
    // A left below -10000 counts as parked; e.g. -28800 returns to 1200. A control that is not a
    // PanoramaControl, or holds no panorama, stays where it is.
    if (ImVisible && c.Left() < -10000 && view && view->HasPanorama())
        c.SetLeft(c.Left() + kParkedOffset);
    c.SetShown(ImVisible);
}

void IpixClass::Change(LessonObject& ChangeObject)
{
    auto& C = ChangeObject;
    // ChangedBy and the marker are written before the missing-control check can throw.
    ChangedBy = C.ID;
    AppendChangeMarker(ChangedProperties, C.ID);
    const QString afterMarker = ChangedProperties;
    const int position = ObjectList().PositionOf(ID);
    HostedControl& mine = Control();
    if (!C.ActionControl)
        throw SxError(ErrObjectNotSet);
    HostedControl& theirs = *C.ActionControl;
    const bool wasVisible = mine.IsShown();
    // Unfreezes the screen only when it is frozen.
    auto releaseFreeze = [] {
        if (DisplayState().ScreenFrozen)
            UnfreezeScreen();
    };

    // Size at once; the place by difference, moved after all are compared.
    const PlaceDistance d = ChangeSizeByDistance(*this, mine, theirs, {.wholeTwips = true});
    using P = ChangeProp;
    // The record keys are lower-case for pan, tilt and zoom while the control properties are
    // capitalised.
    const ChangeProp view[] = {
        {QStringLiteral("IpxAutoSpin="), QStringLiteral("IpxAutoSpin"), P::Int16},
        {QStringLiteral("AutoSize="), QStringLiteral("AutoSize"), P::Int32},
        {QStringLiteral("pan="), QStringLiteral("Pan"), P::Single},
        {QStringLiteral("tilt="), QStringLiteral("Tilt"), P::Single},
        {QStringLiteral("zoom="), QStringLiteral("Zoom"), P::Single},
    };
    for (const ChangeProp& p : view)
        ChangeSetting(mine, theirs, p, ChangedProperties);
    if (C.PictureName != PictureName) {
        // The old file is logged under "IpxFileLoad=", the key this object kind uses for its file.
        AppendChangeEntry(ChangedProperties, QStringLiteral("IpxFileLoad="), PictureName);
        PictureName = C.PictureName;
    }
    // ResponseID becomes -1 only when an entry followed the marker.
    if (ChangedProperties != afterMarker)
        ResponseID = -1;
    C.ChangedProperties = ChangedProperties;
    // IpixSpeed is copied whether or not it differs and is never logged, so it plays no part in
    // the ResponseID test.
    mine.SetProp(QStringLiteral("IpixSpeed"), theirs.Prop(QStringLiteral("IpixSpeed")));

    const bool moved = d.Moved();
    if (moved) {
        mine.SetShown(false);
        mine.Move(mine.Left() + d.left, mine.Top() + d.top, mine.Width(), mine.Height());
    }
    // A visible element is redisplayed at its list place when positive and shown again if it
    // moved; a hidden one has its control loaded with the new file.
    if (wasVisible) {
        releaseFreeze();
        if (position > 0)
            Display_Object(position);
        if (moved && ActionControl) {
            ActionControl->SetShown(true);
            ActionControl->Refresh();
            Services::events().processEvents();
        }
    } else {
        Set_File(SetFileName, ActionControl.data(), PictureName, QStringLiteral("IpixClass_Change"));
    }
}

void IpixClass::Backup() {}
void IpixClass::Restore() {}

} // namespace sx
