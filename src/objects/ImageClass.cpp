#include "objects/ImageClass.h"

#include "data/ObjectRecords.h"
#include "diag/Logs.h"
#include "engine/EngineState.h"
#include "objects/controls/ControlRegistry.h"
#include "platform/Convert.h"
#include "platform/SxError.h"

#include <QGuiApplication>
#include <QScreen>

namespace sx {

ImageClass::ImageClass() : LessonObject(KindImage)
{
    HasFeedback = 0;
    HasKey = 0;
}

QStringList ImageClass::Members() const
{
    return {QStringLiteral("oTop"), QStringLiteral("oLeft"), QStringLiteral("oHeight"), QStringLiteral("oWidth"), QStringLiteral("Backup"), QStringLiteral("Restore"), QStringLiteral("Read_String"), QStringLiteral("Activate"), QStringLiteral("Visible"), QStringLiteral("Update"), QStringLiteral("Change")};
}

void ImageClass::Create()
{
    LoadControl(QStringLiteral("FXImage"));
}

int32_t ImageClass::oTop() const { return ControlTop(); }
void ImageClass::oTop(int32_t value) { SetControlTop(value); }
int32_t ImageClass::oLeft() const { return ControlLeft(); }
void ImageClass::oLeft(int32_t value) { SetControlLeft(value); }
int32_t ImageClass::oHeight() const { return ControlHeight(); }
void ImageClass::oHeight(int32_t value)
{
    try {
        SetControlHeight(value);
    } catch (const SxError&) {
        // a failure of the control is ignored
    }
}
int32_t ImageClass::oWidth() const { return ControlWidth(); }
void ImageClass::oWidth(int32_t value)
{
    try {
        SetControlWidth(value);
    } catch (const SxError& e) {
        LogError(QStringLiteral("ImageClass.Property Let oWidth"), e);
    }
}

void ImageClass::Read_String(QString& actionstr)
{
    CommonKeys keys;
    keys.fileName = true;
    ReadCommon(actionstr, keys);
    FinishRead(true);
}

void ImageClass::Activate(bool pNoEffect)
{
    Visible(true);
}

bool ImageClass::Visible() const { return Control().IsShown(); }

void ImageClass::Visible(bool ImVisible)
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

void ImageClass::Update(bool UpdateFlag)
{
    HostedControl* c = ActionControl.data();
    if (!c)
        return;
    if (UpdateFlag) {
        if (c->IsShown())
            c->SetAutoRedraw(true);
    } else {
        // Only screens of more than 8 bits per pixel hold the picture while redraw is off.
        const QScreen* s = QGuiApplication::primaryScreen();
        if (!s || s->depth() > 8)
            c->SetAutoRedraw(false);
    }
}

void ImageClass::Change(LessonObject& ChangeObject)
{
    ChangeCommon(ChangeObject, true);
}

void ImageClass::Backup() {}
void ImageClass::Restore() {}

} // namespace sx
