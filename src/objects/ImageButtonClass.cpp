#include "objects/ImageButtonClass.h"

#include "data/ObjectRecords.h"
#include "diag/Logs.h"
#include "engine/EngineState.h"
#include "objects/controls/ControlRegistry.h"
#include "platform/Convert.h"
#include "platform/SxError.h"

namespace sx {

ImageButtonClass::ImageButtonClass() : LessonObject(KindImageButton)
{
    HasFeedback = -1;
    HasKey = -1;
}

QStringList ImageButtonClass::Members() const
{
    return {QStringLiteral("oTop"), QStringLiteral("oLeft"), QStringLiteral("oHeight"), QStringLiteral("oWidth"), QStringLiteral("Backup"), QStringLiteral("Restore"), QStringLiteral("Read_String"), QStringLiteral("Activate"), QStringLiteral("Visible"), QStringLiteral("Update"), QStringLiteral("Capture_Background"), QStringLiteral("Reset")};
}

void ImageButtonClass::Create()
{
    LoadControl(QStringLiteral("FXImage"));
}

int32_t ImageButtonClass::oTop() const { return ControlTop(); }
void ImageButtonClass::oTop(int32_t value) { SetControlTop(value); }
int32_t ImageButtonClass::oLeft() const { return ControlLeft(); }
void ImageButtonClass::oLeft(int32_t value) { SetControlLeft(value); }
int32_t ImageButtonClass::oHeight() const { return ControlHeight(); }
void ImageButtonClass::oHeight(int32_t value) { SetControlHeight(value); }
int32_t ImageButtonClass::oWidth() const { return ControlWidth(); }
void ImageButtonClass::oWidth(int32_t value)
{
    try {
        SetControlWidth(value);
    } catch (const SxError&) {
        // a failure of the control is ignored
    }
}

void ImageButtonClass::Read_String(QString& actionstr)
{
    CommonKeys keys;
    keys.fileName = true;
    ReadCommon(actionstr, keys);
    FinishRead(true);
}

void ImageButtonClass::Activate(bool pNoEffect)
{
    Visible(true);
}

bool ImageButtonClass::Visible() const { return Control().IsShown(); }

void ImageButtonClass::Visible(bool ImVisible)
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

void ImageButtonClass::Update(bool UpdateFlag)
{
    HostedControl* c = ActionControl.data();
    if (!c)
        return;
    if (UpdateFlag) {
        if (c->IsShown())
            c->SetAutoRedraw(true);
    }
}

void ImageButtonClass::Reset()
{
    // Returns to the state at load; this kind keeps no state of its own yet.
}

void ImageButtonClass::Backup() {}
void ImageButtonClass::Restore() {}

} // namespace sx
