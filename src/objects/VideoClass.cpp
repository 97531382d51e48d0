#include "objects/VideoClass.h"

#include "data/ObjectRecords.h"
#include "diag/Logs.h"
#include "engine/EngineState.h"
#include "objects/controls/ControlRegistry.h"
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
    FinishRead(false);
}

void VideoClass::Activate(bool pNoEffect)
{
    Visible(true);
}

bool VideoClass::Visible() const { return Control().IsShown(); }

void VideoClass::Visible(bool ImVisible)
{
    HostedControl& c = Control();
    c.SetShown(ImVisible);
    if (!ImVisible && PictureControl)
        PictureControl->SetShown(false);
}

void VideoClass::Change(LessonObject& ChangeObject)
{
    ChangeCommon(ChangeObject, true);
}


} // namespace sx
