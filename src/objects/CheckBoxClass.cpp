#include "objects/CheckBoxClass.h"

#include "data/ObjectRecords.h"
#include "diag/Logs.h"
#include "engine/EngineState.h"
#include "objects/controls/ControlRegistry.h"
#include "platform/Convert.h"
#include "platform/SxError.h"

namespace sx {

CheckBoxClass::CheckBoxClass() : LessonObject(KindCheckBox)
{
    HasFeedback = 0;
    HasKey = 0;
}

QStringList CheckBoxClass::Members() const
{
    return {QStringLiteral("Backup"), QStringLiteral("Restore"), QStringLiteral("oTop"), QStringLiteral("oLeft"), QStringLiteral("oHeight"), QStringLiteral("oWidth"), QStringLiteral("Activate"), QStringLiteral("Reset"), QStringLiteral("Read_String"), QStringLiteral("Visible"), QStringLiteral("Change"), QStringLiteral("Update")};
}

void CheckBoxClass::Create()
{
    LoadControl(QStringLiteral("CheckBox"));
}

int32_t CheckBoxClass::oTop() const { return ControlTop(); }
void CheckBoxClass::oTop(int32_t value) { SetControlTop(value); }
int32_t CheckBoxClass::oLeft() const { return ControlLeft(); }
void CheckBoxClass::oLeft(int32_t value) { SetControlLeft(value); }
int32_t CheckBoxClass::oHeight() const { return ControlHeight(); }
void CheckBoxClass::oHeight(int32_t value) { SetControlHeight(value); }
int32_t CheckBoxClass::oWidth() const { return ControlWidth(); }
void CheckBoxClass::oWidth(int32_t value)
{
    try {
        SetControlWidth(value);
    } catch (const SxError& e) {
        LogError(QStringLiteral("CheckBoxClass.Property Let oWidth"), e);
    }
}

void CheckBoxClass::Read_String(QString& actionstr)
{
    CommonKeys keys;
    keys.fileName = false;
    ReadCommon(actionstr, keys);
    FinishRead(true);
}

void CheckBoxClass::Activate(bool pNoEffect)
{
    Control().SetEnabledControl(true);
    Visible(true);
}

bool CheckBoxClass::Visible() const { return Control().IsShown(); }

void CheckBoxClass::Visible(bool ImVisible)
{
    HostedControl& c = Control();
    c.SetShown(ImVisible);
}

void CheckBoxClass::Update(bool UpdateFlag)
{
    (void)UpdateFlag; // this kind redraws on its own
}

void CheckBoxClass::Change(LessonObject& ChangeObject)
{
    ChangeCommon(ChangeObject, true);
}

void CheckBoxClass::Reset()
{
    // Returns to the state at load; this kind keeps no state of its own yet.
}

void CheckBoxClass::Backup() {}
void CheckBoxClass::Restore() {}

} // namespace sx
