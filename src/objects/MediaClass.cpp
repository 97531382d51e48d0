#include "objects/MediaClass.h"

#include "data/ObjectRecords.h"
#include "diag/Logs.h"
#include "engine/EngineState.h"
#include "objects/controls/ControlRegistry.h"
#include "platform/Convert.h"
#include "platform/SxError.h"

namespace sx {

MediaClass::MediaClass() : ControlledObject(KindMedia)
{
    HasFeedback = 0;
    HasKey = 0;
}

QStringList MediaClass::Members() const
{
    return {QStringLiteral("oTop"), QStringLiteral("oLeft"), QStringLiteral("oHeight"), QStringLiteral("oWidth"), QStringLiteral("Restore"), QStringLiteral("Backup"), QStringLiteral("Read_String"), QStringLiteral("Activate"), QStringLiteral("Visible"), QStringLiteral("ShouldBeVisible"), QStringLiteral("FileIsAudio")};
}

void MediaClass::Create()
{
    LoadControl(QStringLiteral("Media"));
    PictureControl = Controls().Load(QStringLiteral("FXImage"));
    ExtraControl = Controls().Load(QStringLiteral("vbPicture"));
}

void MediaClass::Read_String(QString& actionstr)
{
    CommonKeys keys;
    keys.fileName = true;
    ReadCommon(actionstr, keys);
    FinishRead(false);
}

void MediaClass::Activate(bool pNoEffect)
{
    Visible(true);
}

bool MediaClass::Visible() const { return Control().IsShown(); }

void MediaClass::Visible(bool ImVisible)
{
    HostedControl& c = Control();
    c.SetShown(ImVisible);
    if (!ImVisible && PictureControl)
        PictureControl->SetShown(false);
}

void MediaClass::Backup() {}
void MediaClass::Restore() {}

} // namespace sx
