#include "objects/FieldTextClass.h"

#include "data/ObjectRecords.h"
#include "diag/Logs.h"
#include "engine/EngineState.h"
#include "objects/controls/ControlRegistry.h"
#include "platform/Convert.h"
#include "platform/SxError.h"

namespace sx {

FieldTextClass::FieldTextClass() : LessonObject(KindFieldText)
{
    HasFeedback = 0;
    HasKey = 0;
}

QStringList FieldTextClass::Members() const
{
    return {QStringLiteral("oTop"), QStringLiteral("oLeft"), QStringLiteral("oHeight"), QStringLiteral("oWidth"), QStringLiteral("Backup"), QStringLiteral("Restore"), QStringLiteral("Reset"), QStringLiteral("Read_String"), QStringLiteral("Activate"), QStringLiteral("Visible"), QStringLiteral("Update"), QStringLiteral("value")};
}

int32_t FieldTextClass::oTop() const { return ControlTop(); }
void FieldTextClass::oTop(int32_t value) { SetControlTop(value); }
int32_t FieldTextClass::oLeft() const { return ControlLeft(); }
void FieldTextClass::oLeft(int32_t value) { SetControlLeft(value); }
int32_t FieldTextClass::oHeight() const { return ControlHeight(); }
void FieldTextClass::oHeight(int32_t value) { SetControlHeight(value); }
int32_t FieldTextClass::oWidth() const { return ControlWidth(); }
void FieldTextClass::oWidth(int32_t value)
{
    try {
        SetControlWidth(value);
    } catch (const SxError& e) {
        LogError(QStringLiteral("FieldTextClass.Property Let oWidth"), e);
    }
}

void FieldTextClass::Read_String(QString& actionstr)
{
    // The field's control set is chosen by its settings; the plain entry field for now.
    if (!ActionControl)
        LoadControl(QStringLiteral("fpText1"));
    CommonKeys keys;
    keys.fileName = false;
    ReadCommon(actionstr, keys);
    FinishRead(false);
}

void FieldTextClass::Activate(bool pNoEffect)
{
    Visible(true);
}

bool FieldTextClass::Visible() const { return Control().IsShown(); }

void FieldTextClass::Visible(bool ImVisible)
{
    HostedControl& c = Control();
    c.SetShown(ImVisible);
}

bool FieldTextClass::Update() const { return false; }
void FieldTextClass::Update(bool UpdateFlag)
{
    (void)UpdateFlag; // this kind redraws on its own
}

void FieldTextClass::Reset()
{
    // Returns to the state at load; this kind keeps no state of its own yet.
}

void FieldTextClass::Backup() {}
void FieldTextClass::Restore() {}
QString FieldTextClass::value() const { return Control().Prop(QStringLiteral("Text")).toString(); }

} // namespace sx
