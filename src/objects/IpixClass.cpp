#include "objects/IpixClass.h"

#include "data/ObjectRecords.h"
#include "diag/Logs.h"
#include "engine/EngineState.h"
#include "objects/controls/ControlRegistry.h"
#include "platform/Convert.h"
#include "platform/SxError.h"

namespace sx {

IpixClass::IpixClass() : ControlledObject(KindIpix, {.ignoreHeightFailure = true})
{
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
    FinishRead(false);
}

void IpixClass::Activate(bool pNoEffect)
{
    Visible(true);
}

bool IpixClass::Visible() const { return Control().IsShown(); }

void IpixClass::Visible(bool ImVisible)
{
    HostedControl& c = Control();
    c.SetShown(ImVisible);
}

void IpixClass::Change(LessonObject& ChangeObject)
{
    ChangeCommon(ChangeObject, true);
}

void IpixClass::Backup() {}
void IpixClass::Restore() {}

} // namespace sx
