/*
 * Wraps a media player kept over a box control: Control() is the player, ExtraControl
 * ("vbPicture") is the box, and PictureControl ("FXImage") is an image used instead when
 * UsingImage is set. Position and size are read from and written to the box, and each setter calls
 * FitPlayer, which moves the player to cover the box. Read_String reads the record keys and the
 * fixed columns of PropertyString, running each step through LoggedStep so that a failing field is
 * logged and reading goes on. Visibility is switched on the image control alone when UsingImage is
 * set, and on the box and the player otherwise.
 */
#include "objects/MediaClass.h"

#include "data/ObjectRecords.h"
#include "diag/Guarded.h"
#include "diag/Logs.h"
#include "display/Units.h"
#include "engine/EngineState.h"
#include "objects/controls/ControlRegistry.h"
#include "platform/Convert.h"
#include "platform/SxError.h"

#include <QFileInfo>

namespace sx {

MediaClass::MediaClass() : ControlledObject(KindMedia)
{
    HasFeedback = 0;
    HasKey = 0;
    WaitUntilComplete = -1;
}

QStringList MediaClass::Members() const
{
    return {QStringLiteral("oTop"), QStringLiteral("oLeft"), QStringLiteral("oHeight"), QStringLiteral("oWidth"), QStringLiteral("Restore"), QStringLiteral("Backup"), QStringLiteral("Read_String"), QStringLiteral("Activate"), QStringLiteral("Visible"), QStringLiteral("ShouldBeVisible"), QStringLiteral("FileIsAudio")};
}

void MediaClass::Create()
{
    LoadControl(QStringLiteral("Media"));
    // Either extra control may be null; the code below checks both before use, and BoxOf throws
    // ErrObjectNotSet when there is no box.
    PictureControl = Controls().Load(QStringLiteral("FXImage"));
    ExtraControl = Controls().Load(QStringLiteral("vbPicture"));
}

void MediaClass::Read_String(QString& actionstr)
{
    CommonKeys keys;
    keys.fileName = true;
    ReadCommon(actionstr, keys);
    const QString proc = QStringLiteral("MediaClass:Read_String");
    const QString ps = PropertyString;
    // Each step that fails is logged and reading goes on.
    auto step = [&](auto&& f) { LoggedStep(proc, f); };
    step([&] { BackMarker = DefaultedInt16(ReadKey(actionstr, QStringLiteral("BackMarker=")), 1, 6); });
    if (!ps.trimmed().isEmpty()) {
        step([&] {
            if (DefaultedInt16(ps, 80, 2) != 0 && EngineNow().CurrentList == RESPONSEACTION_LIST)
                LeaveFeedback = 2;
        });
        step([&] {
            PlayVideoTimes = PlainInt16(ps, 71, 3);
            // A count of -1 is stored as 0.
            if (PlayVideoTimes == -1)
                PlayVideoTimes = 0;
        });
        step([&] { WaitUntilComplete = PlainInt16(ps, 57, 2); });
        step([&] { Aspect = PlainSingle(ps, 59, 10); });
        step([&] { RemainAfterPlay = RecordFlag(PropertyField(ps, 74, 2).trimmed()); });
        step([&] { CancelType = PlainInt16(ps, 76, 2); });
        step([&] { PlayAudio = DefaultedInt16(ps, 78, 2, 1); });
        // Duration is read only when PropertyString is longer than 89 characters.
        if (ps.size() > 89)
            step([&] { Duration = PropertyField(ps, 82, 10); });
        step([&] { ResourceType = DefaultedInt16(ps, 96, 2); });
        step([&] {
            const QString f = PropertyField(ps, 94, 2).trimmed();
            // A blank field gives StopsOtherAudio = -1, while a blank Bevel field below gives 0.
            StopsOtherAudio = f.isEmpty() ? -1 : RecordFlag(f);
        });
        step([&] {
            const QString f = PropertyField(ps, 92, 2).trimmed();
            Bevel = f.isEmpty() ? 0 : RecordFlag(f);
        });
    }
    step([&] {
        HostedControl& c = Control();
        c.SetProp(QStringLiteral("AutoStart"), 0);
        c.SetShown(false);
        if (ExtraControl)
            ExtraControl->SetProp(QStringLiteral("Appearance"), Bevel ? 1 : 0);
    });
    // Bevel is read before the geometry on purpose, because every geometry setter calls FitPlayer,
    // which uses Bevel for the inset.
    if (!ps.trimmed().isEmpty()) {
        step([&] { oHeight(PlainInt16(ps, 33, 6)); });
        step([&] { oLeft(PlainInt32(ps, 39, 6)); });
        step([&] { oTop(PlainInt32(ps, 45, 6)); });
        step([&] { oWidth(PlainInt32(ps, 51, 6)); });
        struct Column { const char* prop; int column, width; };
        static constexpr Column kPlayer[] = {
            {"DisplaySize", 11, 2},      {"ShowControls", 1, 2},      {"ShowPositionControls", 3, 2},
            {"ShowAudioControls", 5, 2}, {"ShowTracker", 7, 2},       {"ShowStatusBar", 9, 2},
            {"VideoBorder3D", 13, 2},    {"VideoBorderWidth", 15, 2}, {"VideoBorderColor", 17, 10},
            {"TransparentAtStart", 27, 2}, {"AnimationAtStart", 29, 2}, {"ShowCaptioning", 31, 2},
        };
        // Each player setting is its own step, so one bad column does not stop the ones after it.
        for (const Column& col : kPlayer)
            step([&] { Control().SetProp(QLatin1String(col.prop), DefaultedInt32(ps, col.column, col.width)); });
        step([&] { Control().SetProp(QStringLiteral("AutoSize"), 0); });
        step([&] { AutoPlay = PlainInt16(ps, 69, 2); });
    }
    // An audio clip starts by itself.
    if (FileIsAudio())
        AutoPlay = -1;
    step([&] {
        Control().SetProp(QStringLiteral("PlayCount"), PlayVideoTimes);
        // The caption is the file name without its directory.
        Control().SetProp(QStringLiteral("Caption"), QFileInfo(PictureName).fileName());
        FinishRead(false);
    });
}

bool MediaClass::FileIsAudio(const QString& fileName) const
{
    const QString ext = QFileInfo(fileName).suffix().toUpper();
    if (ext.isEmpty())
        return false;
    // The suffix is wrapped in dots before the search, so only whole extensions match: "clip.mp3"
    // becomes ".MP3." and is found, while "x.P3" becomes ".P3." and is not.
    return QStringLiteral(".WAV.SND.AU.AIF.MID.RMI.MP3.M3U.M1V.MP2.MPA.MPE.").contains(u'.' + ext + u'.');
}

HostedControl* MediaClass::PicControl() const { return ExtraControl.data(); }

bool MediaClass::ShouldBeVisible() const
{
    // A non-audio file is always visible; an audio file is visible only when its controls or
    // status bar are shown.
    if (!FileIsAudio())
        return true;
    const HostedControl& c = Control();
    return c.Prop(QStringLiteral("ShowControls"), 0).toInt() != 0 ||
           c.Prop(QStringLiteral("ShowStatusBar"), 0).toInt() != 0;
}

void MediaClass::Activate(bool pNoEffect)
{
    (void)pNoEffect;
    if (ShouldBeVisible() && ExtraControl && !ExtraControl->IsShown())
        ExtraControl->SetShown(true);
}

bool MediaClass::Visible() const
{
    // When UsingImage is set, the image control alone decides visibility.
    if (UsingImage && PictureControl)
        return PictureControl->IsShown();
    return ExtraControl ? ExtraControl->IsShown() : Control().IsShown();
}

void MediaClass::Visible(bool ImVisible)
{
    if (UsingImage && PictureControl) {
        PictureControl->SetShown(ImVisible);
        return;
    }
    if (ExtraControl)
        ExtraControl->SetShown(ImVisible);
    Control().SetShown(ImVisible);
    // ZOrder raises the player over its box after showing it.
    if (ImVisible)
        Control().ZOrder(); // over its box
    if (!ImVisible && PictureControl)
        PictureControl->SetShown(false);
}

static HostedControl& BoxOf(const MediaClass& m)
{
    if (HostedControl* box = m.PicControl())
        return *box;
    throw SxError(ErrObjectNotSet);
}

int32_t MediaClass::oTop() const { return CLng(BoxOf(*this).Top()); }
int32_t MediaClass::oLeft() const { return CLng(BoxOf(*this).Left()); }
int32_t MediaClass::oHeight() const { return CLng(BoxOf(*this).Height()); }
int32_t MediaClass::oWidth() const { return CLng(BoxOf(*this).Width()); }

void MediaClass::oTop(int32_t pTop)
{
    BoxOf(*this).SetTop(float(pTop));
    FitPlayer();
}

void MediaClass::oLeft(int32_t pLeft)
{
    BoxOf(*this).SetLeft(float(pLeft));
    FitPlayer();
}

void MediaClass::oHeight(int32_t pHeight)
{
    BoxOf(*this).SetHeight(float(pHeight));
    FitPlayer();
}

// Unlike the other three setters, a refused width does not stop FitPlayer from running.
void MediaClass::oWidth(int32_t pWidth)
{
    // A width the box refuses is ignored, as for the other kinds.
    IgnoringErrors([&] { BoxOf(*this).SetWidth(float(pWidth)); });
    FitPlayer();
}

// The player covers the box, 4 pixels in from each side with the bevel. It is a control of
// the lesson window of its own, kept over the box: in the box's coordinates it sits at
// the box's top left corner (or 4 pixels in).
void MediaClass::FitPlayer()
{
    // With no bevel the player takes the box's exact rectangle; with one, each side moves in by 4
    // pixels, and width and height are clamped at 0 so a small box cannot make them negative.
    HostedControl& box = BoxOf(*this);
    const float inset = Bevel ? float(PixelsToTwips(4)) : 0.0f;
    Control().Move(box.Left() + inset, box.Top() + inset, std::max(0.0f, box.Width() - 2 * inset),
                   std::max(0.0f, box.Height() - 2 * inset));
}

void MediaClass::Backup() {}
void MediaClass::Restore() {}

} // namespace sx
