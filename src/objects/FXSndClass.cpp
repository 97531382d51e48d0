#include "objects/FXSndClass.h"

#include "data/ObjectRecords.h"
#include "diag/Logs.h"
#include "engine/EngineState.h"
#include "objects/controls/ControlRegistry.h"
#include "platform/Convert.h"
#include "platform/SxError.h"

namespace sx {

FXSndClass::FXSndClass() : LessonObject(KindSound)
{
    HasFeedback = 0;
    HasKey = 0;
}

QStringList FXSndClass::Members() const
{
    return {QStringLiteral("Backup"), QStringLiteral("Restore"), QStringLiteral("Read_String"), QStringLiteral("Update")};
}

void FXSndClass::Create()
{
    // Sounds play on the shared template elements; ActionControl is the one in use.
}


void FXSndClass::Read_String(QString& actionstr)
{
    CommonKeys keys;
    keys.fileName = true;
    keys.persistent = CommonKeys::Lenient;
    ReadCommon(actionstr, keys);
    FinishRead(false);
}

void FXSndClass::Update(bool UpdateFlag)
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

void FXSndClass::Backup() {}
void FXSndClass::Restore() {}

} // namespace sx
