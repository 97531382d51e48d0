#include "objects/VideoClass.h"

#include "data/ObjectRecords.h"
#include "diag/Logs.h"
#include "engine/EngineState.h"
#include "objects/controls/ControlRegistry.h"
#include "platform/Convert.h"
#include "platform/SxError.h"

namespace sx {

VideoClass::VideoClass() : LessonObject(KindVideo)
{
    HasFeedback = 0;
    HasKey = 0;
}

QStringList VideoClass::Members() const
{
    return {QStringLiteral("oTop"), QStringLiteral("oLeft"), QStringLiteral("oHeight"), QStringLiteral("oWidth"), QStringLiteral("Read_String"), QStringLiteral("Activate"), QStringLiteral("Visible"), QStringLiteral("Change")};
}

void VideoClass::Create()
{
    LoadControl(QStringLiteral("FXVideo"));
    PictureControl = Controls().Load(QStringLiteral("FXImage"));
}

int32_t VideoClass::oTop() const { return ControlTop(); }
void VideoClass::oTop(int32_t value) { SetControlTop(value); }
int32_t VideoClass::oLeft() const { return ControlLeft(); }
void VideoClass::oLeft(int32_t value) { SetControlLeft(value); }
int32_t VideoClass::oHeight() const { return ControlHeight(); }
void VideoClass::oHeight(int32_t value) { SetControlHeight(value); }
int32_t VideoClass::oWidth() const { return ControlWidth(); }
void VideoClass::oWidth(int32_t value)
{
    try {
        SetControlWidth(value);
    } catch (const SxError&) {
        // a failure of the control is ignored
    }
}

void VideoClass::Read_String(QString& actionstr)
{
    CommonKeys keys;
    keys.fileName = true;
    ReadCommon(actionstr, keys);
    FinishRead(false);
}

void VideoClass::Activate(bool pNoEffect)
{
    Visible(true);
}

bool VideoClass::Visible() const { return Control().IsShown(); }

void VideoClass::Visible(bool ImVisible)
{
    HostedControl& c = Control();
    c.SetShown(ImVisible);
    if (!ImVisible && PictureControl)
        PictureControl->SetShown(false);
}

void VideoClass::Change(LessonObject& ChangeObject)
{
    ChangeCommon(ChangeObject, true);
}


} // namespace sx
