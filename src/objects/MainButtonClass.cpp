#include "objects/MainButtonClass.h"

#include "data/ObjectRecords.h"
#include "diag/Logs.h"
#include "engine/EngineState.h"
#include "objects/controls/ControlRegistry.h"
#include "platform/Convert.h"
#include "platform/SxError.h"

namespace sx {

MainButtonClass::MainButtonClass() : LessonObject(KindMainButton)
{
    HasFeedback = -1;
    HasKey = -1;
}

QStringList MainButtonClass::Members() const
{
    return {QStringLiteral("oTop"), QStringLiteral("oLeft"), QStringLiteral("oHeight"), QStringLiteral("oWidth"), QStringLiteral("PictureList"), QStringLiteral("Redim_Preserve_PictureList"), QStringLiteral("Redim_PictureArray"), QStringLiteral("Ubound_PictureList"), QStringLiteral("Backup"), QStringLiteral("Restore"), QStringLiteral("Reset"), QStringLiteral("Read_String"), QStringLiteral("Activate"), QStringLiteral("Visible"), QStringLiteral("Change"), QStringLiteral("Update")};
}

void MainButtonClass::Create()
{
    LoadControl(QStringLiteral("MainButton"));
}

int32_t MainButtonClass::oTop() const { return ControlTop(); }
void MainButtonClass::oTop(int32_t value) { SetControlTop(value); }
int32_t MainButtonClass::oLeft() const { return ControlLeft(); }
void MainButtonClass::oLeft(int32_t value) { SetControlLeft(value); }
int32_t MainButtonClass::oHeight() const { return ControlHeight(); }
void MainButtonClass::oHeight(int32_t value)
{
    try {
        SetControlHeight(value);
    } catch (const SxError&) {
        // a failure of the control is ignored
    }
}
int32_t MainButtonClass::oWidth() const { return ControlWidth(); }
void MainButtonClass::oWidth(int32_t value)
{
    try {
        SetControlWidth(value);
    } catch (const SxError&) {
        // a failure of the control is ignored
    }
}

void MainButtonClass::Read_String(QString& actionstr)
{
    CommonKeys keys;
    keys.fileName = false;
    ReadCommon(actionstr, keys);
    FinishRead(true);
}

void MainButtonClass::Activate(bool pNoEffect)
{
    Visible(true);
}

bool MainButtonClass::Visible() const { return Control().IsShown(); }

void MainButtonClass::Visible(bool ImVisible)
{
    HostedControl& c = Control();
    c.SetShown(ImVisible);
}

void MainButtonClass::Update(bool UpdateFlag)
{
    (void)UpdateFlag; // this kind redraws on its own
}

void MainButtonClass::Change(LessonObject& ChangeObject)
{
    ChangeCommon(ChangeObject, true);
}

void MainButtonClass::Reset()
{
    // Returns to the state at load; this kind keeps no state of its own yet.
}

void MainButtonClass::Backup() {}
void MainButtonClass::Restore() {}

} // namespace sx
