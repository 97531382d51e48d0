#include "objects/RadioButtonClass.h"

#include "data/ObjectRecords.h"
#include "diag/Logs.h"
#include "engine/EngineState.h"
#include "objects/controls/ControlRegistry.h"
#include "platform/Convert.h"
#include "platform/SxError.h"

namespace sx {

RadioButtonClass::RadioButtonClass() : LessonObject(KindRadioButton)
{
    HasFeedback = 0;
    HasKey = 0;
}

QStringList RadioButtonClass::Members() const
{
    return {QStringLiteral("oTop"), QStringLiteral("oLeft"), QStringLiteral("oHeight"), QStringLiteral("oWidth"), QStringLiteral("Activate"), QStringLiteral("Reset"), QStringLiteral("Read_String"), QStringLiteral("Backup"), QStringLiteral("Restore"), QStringLiteral("Visible"), QStringLiteral("Change"), QStringLiteral("Update")};
}

void RadioButtonClass::Create()
{
    LoadControl(QStringLiteral("Radio"));
}

int32_t RadioButtonClass::oTop() const { return ControlTop(); }
void RadioButtonClass::oTop(int32_t value) { SetControlTop(value); }
int32_t RadioButtonClass::oLeft() const { return ControlLeft(); }
void RadioButtonClass::oLeft(int32_t value) { SetControlLeft(value); }
int32_t RadioButtonClass::oHeight() const { return ControlHeight(); }
void RadioButtonClass::oHeight(int32_t value) { SetControlHeight(value); }
int32_t RadioButtonClass::oWidth() const { return ControlWidth(); }
void RadioButtonClass::oWidth(int32_t value)
{
    try {
        SetControlWidth(value);
    } catch (const SxError&) {
        // a failure of the control is ignored
    }
}

void RadioButtonClass::Read_String(QString& actionstr)
{
    CommonKeys keys;
    keys.fileName = false;
    ReadCommon(actionstr, keys);
    FinishRead(true);
}

void RadioButtonClass::Activate(bool pNoEffect)
{
    Control().SetEnabledControl(true);
    Visible(true);
}

bool RadioButtonClass::Visible() const { return Control().IsShown(); }

void RadioButtonClass::Visible(bool ImVisible)
{
    HostedControl& c = Control();
    c.SetShown(ImVisible);
}

void RadioButtonClass::Update(bool UpdateFlag)
{
    (void)UpdateFlag; // this kind redraws on its own
}

void RadioButtonClass::Change(LessonObject& ChangeObject)
{
    ChangeCommon(ChangeObject, true);
}

void RadioButtonClass::Reset()
{
    // Returns to the state at load; this kind keeps no state of its own yet.
}

void RadioButtonClass::Backup() {}
void RadioButtonClass::Restore() {}

} // namespace sx
