#include "objects/TXTextClass.h"

#include "data/ObjectRecords.h"
#include "diag/Logs.h"
#include "engine/EngineState.h"
#include "objects/controls/ControlRegistry.h"
#include "platform/Convert.h"
#include "platform/SxError.h"

namespace sx {

TXTextClass::TXTextClass() : ControlledObject(KindTXText)
{
    HasFeedback = 0;
    HasKey = 0;
}

QStringList TXTextClass::Members() const
{
    return {QStringLiteral("oTop"), QStringLiteral("oLeft"), QStringLiteral("oHeight"), QStringLiteral("oWidth"), QStringLiteral("Backup"), QStringLiteral("Restore"), QStringLiteral("Read_String"), QStringLiteral("Activate"), QStringLiteral("Visible"), QStringLiteral("Update"), QStringLiteral("Change")};
}

void TXTextClass::Create()
{
    LoadControl(QStringLiteral("TxText"));
}

void TXTextClass::Read_String(QString& actionstr)
{
    CommonKeys keys;
    keys.fileName = true;
    ReadCommon(actionstr, keys);
    FinishRead(false);
}

void TXTextClass::Activate(bool pNoEffect)
{
    Visible(true);
}

bool TXTextClass::Visible() const { return Control().IsShown(); }

void TXTextClass::Visible(bool ImVisible)
{
    HostedControl& c = Control();
    c.SetShown(ImVisible);
}

void TXTextClass::Update(bool UpdateFlag)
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

void TXTextClass::Change(LessonObject& ChangeObject)
{
    ChangeCommon(ChangeObject, true);
}

void TXTextClass::Backup() {}
void TXTextClass::Restore() {}

} // namespace sx
