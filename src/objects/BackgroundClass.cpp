#include "objects/BackgroundClass.h"

#include "data/ObjectRecords.h"
#include "diag/Logs.h"
#include "engine/EngineState.h"
#include "objects/controls/ControlRegistry.h"
#include "platform/Convert.h"
#include "platform/SxError.h"

namespace sx {

BackgroundClass::BackgroundClass() : LessonObject(KindBackground)
{
    HasFeedback = 0;
    HasKey = 0;
}

QStringList BackgroundClass::Members() const
{
    return {QStringLiteral("oTop"), QStringLiteral("oLeft"), QStringLiteral("oHeight"), QStringLiteral("oWidth"), QStringLiteral("Backup"), QStringLiteral("Restore"), QStringLiteral("Read_String"), QStringLiteral("Activate"), QStringLiteral("Visible"), QStringLiteral("Update"), QStringLiteral("Change")};
}

void BackgroundClass::Create()
{
    LoadControl(QStringLiteral("FXImage"));
}

int32_t BackgroundClass::oTop() const { return ControlTop(); }
void BackgroundClass::oTop(int32_t value) { SetControlTop(value); }
int32_t BackgroundClass::oLeft() const { return ControlLeft(); }
void BackgroundClass::oLeft(int32_t value) { SetControlLeft(value); }
int32_t BackgroundClass::oHeight() const { return ControlHeight(); }
void BackgroundClass::oHeight(int32_t value) { SetControlHeight(value); }
int32_t BackgroundClass::oWidth() const { return ControlWidth(); }
void BackgroundClass::oWidth(int32_t value)
{
    try {
        SetControlWidth(value);
    } catch (const SxError&) {
        // a failure of the control is ignored
    }
}

void BackgroundClass::Read_String(QString& actionstr)
{
    CommonKeys keys;
    keys.fileName = true;
    ReadCommon(actionstr, keys);
    FinishRead(true);
}

void BackgroundClass::Activate(bool pNoEffect)
{
    NoEffect = TruthValue(pNoEffect);
    Visible(true);
}

bool BackgroundClass::Visible() const { return Control().IsShown(); }

void BackgroundClass::Visible(bool ImVisible)
{
    HostedControl& c = Control();
    // Pictures redraw only while shown.
    if (ImVisible) {
        c.SetShown(true);
        c.SetAutoRedraw(true);
    } else {
        c.SetShown(false);
        c.SetAutoRedraw(false);
    }
}

void BackgroundClass::Update(bool UpdateFlag)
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

void BackgroundClass::Change(LessonObject& ChangeObject)
{
    ChangeCommon(ChangeObject, true);
}

void BackgroundClass::Backup() {}
void BackgroundClass::Restore() {}

} // namespace sx
