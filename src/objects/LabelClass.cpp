#include "objects/LabelClass.h"

#include "data/ObjectRecords.h"
#include "diag/Logs.h"
#include "engine/EngineState.h"
#include "objects/controls/ControlRegistry.h"
#include "platform/Convert.h"
#include "platform/SxError.h"

namespace sx {

LabelClass::LabelClass() : LessonObject(KindLabel)
{
    HasFeedback = 0;
    HasKey = 0;
}

QStringList LabelClass::Members() const
{
    return {QStringLiteral("oTop"), QStringLiteral("oLeft"), QStringLiteral("oHeight"), QStringLiteral("oWidth"), QStringLiteral("Restore"), QStringLiteral("Backup"), QStringLiteral("Read_String"), QStringLiteral("Activate"), QStringLiteral("SetCompose"), QStringLiteral("Visible"), QStringLiteral("Update"), QStringLiteral("Change")};
}

void LabelClass::Create()
{
    LoadControl(QStringLiteral("FXShape"));
}

int32_t LabelClass::oTop() const { return ControlTop(); }
void LabelClass::oTop(int32_t value) { SetControlTop(value); }
int32_t LabelClass::oLeft() const { return ControlLeft(); }
void LabelClass::oLeft(int32_t value) { SetControlLeft(value); }
int32_t LabelClass::oHeight() const { return ControlHeight(); }
void LabelClass::oHeight(int32_t value) { SetControlHeight(value); }
int32_t LabelClass::oWidth() const { return ControlWidth(); }
void LabelClass::oWidth(int32_t value)
{
    try {
        SetControlWidth(value);
    } catch (const SxError&) {
        // a failure of the control is ignored
    }
}

void LabelClass::Read_String(QString& actionstr)
{
    CommonKeys keys;
    keys.fileName = false;
    ReadCommon(actionstr, keys);
    FinishRead(true);
}

void LabelClass::Activate(bool pNoEffect)
{
    Visible(true);
}

bool LabelClass::Visible() const { return Control().IsShown(); }

void LabelClass::Visible(bool ImVisible)
{
    HostedControl& c = Control();
    c.SetShown(ImVisible);
}

void LabelClass::Update(bool UpdateFlag)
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

void LabelClass::Change(LessonObject& ChangeObject)
{
    ChangeCommon(ChangeObject, true);
}

void LabelClass::Backup() {}
void LabelClass::Restore() {}

} // namespace sx
