#include "objects/VideoClass.h"

#include "data/ObjectRecords.h"
#include "diag/Logs.h"
#include "engine/EngineState.h"
#include "objects/controls/ControlRegistry.h"
#include "objects/controls/HostedControl.h"
#include "platform/Convert.h"
#include "platform/SxError.h"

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
    PictureControl = Controls().Load(QStringLiteral("FXImage"));
}

void VideoClass::Read_String(QString& actionstr)
{
    CommonKeys keys;
    keys.fileName = true;
    ReadCommon(actionstr, keys);
    WaitUntilComplete = -1;
    const QString& ps = PropertyString;
    if (!ps.trimmed().isEmpty()) {
        if (DefaultedInt16(ps, 144, 2) != 0 && EngineNow().CurrentList == RESPONSEACTION_LIST)
            LeaveFeedback = 2;
        UseVideoControl = PlainInt16(ps, 121, 2);
        SoundVolume = DefaultedInt16(ps, 158, 3, 255);
        VideoControlWidth = PlainInt16(ps, 123, 6);
        VideoControl = PlainInt16(ps, 129, 3);
        PlayVideoTimes = PlainInt16(ps, 132, 3);
        ControlSizingMode = PlainInt16(ps, 135, 1);
        WaitUntilComplete = PlainInt16(ps, 105, 2);
        Aspect = PlainSingle(ps, 107, 10);
        RemainAfterPlay = RecordFlag(PropertyField(ps, 136, 2).trimmed());
        CancelType = PlainInt16(ps, 138, 2);
        PlayAudio = PropertyField(ps, 142, 2).trimmed().isEmpty() ? 1 : PlainInt16(ps, 142, 2);
        HostedControl& c = Control();
        c.SetHeight(float(PlainInt16(ps, 81, 6)));
        c.SetLeft(float(PlainInt32(ps, 87, 6)));
        c.SetTop(float(PlainInt32(ps, 93, 6)));
        c.SetWidth(float(PlainInt32(ps, 99, 6)));
        vAutoPlay = PlainInt16(ps, 119, 2);
        UseVideoControl = TruthValue(VideoControl >= 1);
        if (PictureControl) {
            PictureControl->SetProp(QStringLiteral("AutoSize"), 0);
            PictureControl->Move(c.Left(), c.Top(), c.Width(), c.Height());
        }
    }
    FinishRead(false);
}

void VideoClass::Activate(bool pNoEffect)
{
    Visible(true);
}

bool VideoClass::Visible() const
{
    if (UsingImage && PictureControl)
        return PictureControl->IsShown();
    return Control().IsShown();
}

void VideoClass::Visible(bool ImVisible)
{
    HostedControl& c = Control();
    if (UsingImage && PictureControl) {
        PictureControl->SetShown(ImVisible);
        return;
    }
    c.SetShown(ImVisible);
    if (!ImVisible && PictureControl)
        PictureControl->SetShown(false);
}

void VideoClass::Change(LessonObject& ChangeObject)
{
    ChangeCommon(ChangeObject, true);
}


} // namespace sx
