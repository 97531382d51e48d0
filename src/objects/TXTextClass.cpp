#include "objects/TXTextClass.h"

#include "data/ObjectRecords.h"
#include "diag/Logs.h"
#include "engine/EngineState.h"
#include "objects/controls/ControlRegistry.h"
#include "platform/Convert.h"
#include "platform/SxError.h"

namespace sx {

TXTextClass::TXTextClass() : LessonObject(KindTXText)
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

int32_t TXTextClass::oTop() const { return ControlTop(); }
void TXTextClass::oTop(int32_t value) { SetControlTop(value); }
int32_t TXTextClass::oLeft() const { return ControlLeft(); }
void TXTextClass::oLeft(int32_t value) { SetControlLeft(value); }
int32_t TXTextClass::oHeight() const { return ControlHeight(); }
void TXTextClass::oHeight(int32_t value) { SetControlHeight(value); }
int32_t TXTextClass::oWidth() const { return ControlWidth(); }
void TXTextClass::oWidth(int32_t value)
{
    try {
        SetControlWidth(value);
    } catch (const SxError&) {
        // a failure of the control is ignored
    }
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
