/*
 * Plays a video in a hosted control, with a picture control laid over the same rectangle and, when
 * the record asks for one, a controller bar placed below or above it. Read_String reads
 * fixed-width columns of the property string into fields and control properties, sizes the video,
 * and then fits the picture and the bar to it. Visible shows either the picture alone, while
 * UsingImage is set, or the video with its bar. Change copies another action's settings, moves by
 * the distance ChangeSizeByDistance returns, refits the picture and the bar, and redisplays the
 * object at its list position.
 */
#include "objects/VideoClass.h"

#include "data/ObjectRecords.h"
#include "diag/Logs.h"
#include "engine/EngineState.h"
#include "objects/SizeChange.h"
#include "objects/controls/ControlRegistry.h"
#include "objects/controls/HostedControl.h"
#include "platform/Convert.h"
#include "display/Display.h"
#include "display/ObjectList.h"
#include "display/Units.h"
#include "objects/controls/MediaControls.h"
#include "platform/SxError.h"

#include <QWidget>

namespace sx {

VideoClass::VideoClass() : ControlledObject(KindVideo)
{
    HasFeedback = 0;
    HasKey = 0;
}

QStringList VideoClass::Members() const
{
    return {QStringLiteral("oTop"), QStringLiteral("oLeft"), QStringLiteral("oHeight"), QStringLiteral("oWidth"), QStringLiteral("Read_String"), QStringLiteral("Activate"), QStringLiteral("Visible"), QStringLiteral("Change")};
}

void VideoClass::Create()
{
    LoadControl(QStringLiteral("FXVideo"));
    // Both controls are loaded here, so Read_String can fit the picture control to the video. Each
    // later use checks that the picture control is there.
    PictureControl = Controls().Load(QStringLiteral("FXImage"));
}

void VideoClass::Read_String(QString& actionstr)
{
    CommonKeys keys;
    keys.fileName = true;
    ReadCommon(actionstr, keys);
    // WaitUntilComplete defaults to -1 and keeps that value when the property string is blank; a
    // filled string replaces it from columns 105-106.
    WaitUntilComplete = -1;
    const QString& ps = PropertyString;
    if (!ps.trimmed().isEmpty()) {
        if (DefaultedInt16(ps, 144, 2) != 0 && EngineNow().CurrentList == RESPONSEACTION_LIST)
            LeaveFeedback = 2;
        UseVideoControl = PlainInt16(ps, 121, 2);
        // The volume falls back to 255 through DefaultedInt16.
        SoundVolume = DefaultedInt16(ps, 158, 3, 255);
        VideoControlWidth = PlainInt16(ps, 123, 6);
        VideoControl = PlainInt16(ps, 129, 3);
        PlayVideoTimes = PlainInt16(ps, 132, 3);
        ControlSizingMode = PlainInt16(ps, 135, 1);
        WaitUntilComplete = PlainInt16(ps, 105, 2);
        Aspect = PlainSingle(ps, 107, 10);
        RemainAfterPlay = RecordFlag(PropertyField(ps, 136, 2).trimmed());
        CancelType = PlainInt16(ps, 138, 2);
        // Blank columns 142-143 give PlayAudio 1. A filled field is read as it is, so an explicit
        // 0 stays 0.
        PlayAudio = PropertyField(ps, 142, 2).trimmed().isEmpty() ? 1 : PlainInt16(ps, 142, 2);
        HostedControl& c = Control();
        c.SetHeight(float(PlainInt16(ps, 81, 6)));
        c.SetLeft(float(PlainInt32(ps, 87, 6)));
        c.SetTop(float(PlainInt32(ps, 93, 6)));
        c.SetWidth(float(PlainInt32(ps, 99, 6)));
        // The frame settings of the video element, blank columns as 0.
        struct Column { const char* prop; int column, width; };
        static constexpr Column kFrame[] = {
            {"BInnerColor1", 1, 10}, {"BInnerColor2", 11, 10}, {"BInnerStyle", 21, 1}, {"BInnerWidth", 22, 3},
            {"BorderColor", 25, 10}, {"BorderWidth", 35, 3}, {"BOuterColor1", 38, 10}, {"BOuterColor2", 48, 10},
            {"BOuterStyle", 58, 1}, {"BOuterWidth", 59, 3}, {"DEffect1", 62, 3}, {"DEffect2", 65, 3},
            {"DEffect3", 68, 3}, {"DMode", 71, 1}, {"MDelay", 72, 3}, {"MEffect", 75, 3}, {"MGrain", 78, 3},
        };
        // Every frame column is set as a property of the video control itself, through
        // DefaultedInt32.
        for (const Column& col : kFrame)
            c.SetProp(QLatin1String(col.prop), DefaultedInt32(ps, col.column, col.width));
        vAutoPlay = PlainInt16(ps, 119, 2);
        // AutoPlay is stored as -1 for any nonzero column value and as 0 otherwise. AutoSize is
        // always set to 2.
        c.SetProp(QStringLiteral("AutoPlay"), vAutoPlay != 0 ? -1 : 0);
        c.SetProp(QStringLiteral("AutoSize"), 2);
        // From here on, UseVideoControl follows VideoControl: a value of 1 or more gives true,
        // replacing the value read from columns 121-122.
        UseVideoControl = TruthValue(VideoControl >= 1);
        if (PictureControl) {
            PictureControl->SetProp(QStringLiteral("AutoSize"), 0);
            // The picture control takes the video's rectangle exactly, with its AutoSize set to 0.
            PictureControl->Move(c.Left(), c.Top(), c.Width(), c.Height());
        }
        // The bar is set up only for an action that is not a change action. It is loaded once and
        // reused on later reads.
        if (VideoControl >= 1 && !ChangeAction) {
            ControllerBorderStyle = DefaultedInt16(ps, 140, 2);
            if (!ExtraControl)
                ExtraControl = Controls().Load(QStringLiteral("Controller"));
            if (auto* bar = qobject_cast<ControllerBar*>(ExtraControl.data()))
                bar->SetButtons(VideoControl);
            PlaceController();
        }
    }
    FinishRead(false);
}

namespace {
// The bar's height: the height of a caption bar of the window system.
constexpr float kControllerHeightTwips = 360;
} // namespace

HostedControl* VideoClass::VideoController() const { return ExtraControl.data(); }

void VideoClass::PlaceController()
{
    auto* bar = qobject_cast<ControllerBar*>(ExtraControl.data());
    if (!bar || !ActionControl)
        return;
    const HostedControl& c = *ActionControl;
    // A nonzero ControlSizingMode sizes the bar by the buttons shown; for example, 4 buttons of
    // VideoControlWidth 300 give 1200 twips. Otherwise the bar matches the video's width.
    const float width = ControlSizingMode != 0 ? float(bar->ButtonCountShown()) * float(VideoControlWidth) : c.Width();
    float top = c.Top() + c.Height();
    const QWidget* window = Controls().Window();
    // If the bar would pass the window's bottom, it goes above the video instead. For example, Top
    // 6000 and Height 2000 in an 8200-twip window give 8360 > 8200, so the bar's top becomes 5640.
    if (window && top + kControllerHeightTwips > float(PixelsToTwips(window->height())))
        top = c.Top() - kControllerHeightTwips;
    // A negative width, which a negative VideoControlWidth can produce, is held to 0.
    bar->Move(c.Left(), top, std::max(0.0f, width), kControllerHeightTwips);
}

void VideoClass::Activate(bool pNoEffect)
{
    (void)pNoEffect;
    // Visible(true) runs only on a hidden video; pNoEffect is ignored.
    if (!Visible())
        Visible(true);
}

bool VideoClass::Visible() const
{
    // While UsingImage is set and the picture control exists, visibility is the picture's, not the
    // video's.
    if (UsingImage && PictureControl)
        return PictureControl->IsShown();
    return Control().IsShown();
}

void VideoClass::Visible(bool ImVisible)
{
    HostedControl& c = Control();
    // With UsingImage set, only the picture changes; the video and the bar are left as they are.
    if (UsingImage && PictureControl) {
        PictureControl->SetShown(ImVisible);
        return;
    }
    c.SetShown(ImVisible);
    // Hiding the video also hides its picture, but showing the video does not show the picture.
    if (!ImVisible && PictureControl)
        PictureControl->SetShown(false);
    // The bar is shown only together with the video, and only when UseVideoControl is set.
    if (ExtraControl)
        ExtraControl->SetShown(ImVisible && UseVideoControl);
}

QVector<LessonObject::ChangeProp> VideoClass::ChangeProperties() const
{
    using P = ChangeProp;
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
    };
}

// The settings in key order, the size at once and the place by difference; the file; then
// the video is shown again from its display step at its list position, which starts it.
void VideoClass::Change(LessonObject& ChangeObject)
{
    auto& C = ChangeObject;
    Changed = -1;
    ChangedBy = C.ID;
    AppendChangeMarker(ChangedProperties, C.ID);
    // A copy of the log just after the marker. If the log differs from it at the end, some entry
    // followed, which clears ResponseID.
    const QString afterMarker = ChangedProperties;
    const int position = ObjectList().PositionOf(ID);
    HostedControl& mine = Control();
    // The other action must have a control. Otherwise ErrObjectNotSet is thrown after the marker,
    // Changed and ChangedBy are set, but before any setting is compared.
    if (!C.ActionControl)
        throw SxError(ErrObjectNotSet);
    const HostedControl& theirs = *C.ActionControl;

    for (const ChangeProp& p : ChangeProperties())
        ChangeSetting(mine, theirs, p, ChangedProperties);
    // Unlike the default rules, the freeze is left in place here. The size is already applied, and
    // the place comes back as a distance.
    const PlaceDistance d = ChangeSizeByDistance(*this, mine, theirs, {.releaseFreeze = false});
    // vAutoPlay follows the control's AutoPlay only when ChangeSetting returns true.
    if (ChangeSetting(mine, theirs, {QStringLiteral("Autoplay="), QStringLiteral("AutoPlay"), ChangeProp::Bool},
                      ChangedProperties))
        vAutoPlay = TruthValue(mine.Prop(QStringLiteral("AutoPlay")).toInt() != 0);
    ChangeSetting(mine, theirs, {QStringLiteral("Autosize="), QStringLiteral("AutoSize"), ChangeProp::Int16},
                  ChangedProperties);
    // The old name is logged under "vFileName=". Only the field changes here; no file is loaded at
    // this point.
    if (C.PictureName != PictureName) {
        AppendChangeEntry(ChangedProperties, QStringLiteral("vFileName="), PictureName);
        PictureName = C.PictureName;
    }
    if (ChangedProperties != afterMarker)
        ResponseID = -1;
    // The change action receives a copy of the whole log, including entries from earlier changes.
    C.ChangedProperties = ChangedProperties;

    const bool moved = d.Moved();
    // A move hides the video, shifts it by the distance (for example, Left 1000 with a distance of
    // 250 goes to 1250), and shows it again only after the redisplay.
    if (moved) {
        mine.SetShown(false);
        mine.Move(mine.Left() + d.left, mine.Top() + d.top, mine.Width(), mine.Height());
    }
    // The picture and the bar are fitted to the video's rectangle whether or not it moved, since
    // the size may have changed without a move.
    if (PictureControl)
        PictureControl->Move(mine.Left(), mine.Top(), mine.Width(), mine.Height());
    PlaceController();
    // The redisplay runs only for a positive list position.
    if (position > 0)
        Display_Object(position);
    if (moved)
        mine.SetShown(true);
}


} // namespace sx
