#include "objects/MediaClass.h"

#include "data/ObjectRecords.h"
#include "diag/Logs.h"
#include "engine/EngineState.h"
#include "objects/controls/ControlRegistry.h"
#include "platform/Convert.h"
#include "platform/SxError.h"

namespace sx {

MediaClass::MediaClass() : LessonObject(KindMedia)
{
    HasFeedback = 0;
    HasKey = 0;
}

QStringList MediaClass::Members() const
{
    return {QStringLiteral("oTop"), QStringLiteral("oLeft"), QStringLiteral("oHeight"), QStringLiteral("oWidth"), QStringLiteral("Restore"), QStringLiteral("Backup"), QStringLiteral("Read_String"), QStringLiteral("Activate"), QStringLiteral("Visible"), QStringLiteral("ShouldBeVisible"), QStringLiteral("FileIsAudio")};
}

void MediaClass::Create()
{
    LoadControl(QStringLiteral("Media"));
    PictureControl = Controls().Load(QStringLiteral("FXImage"));
    ExtraControl = Controls().Load(QStringLiteral("vbPicture"));
}

int32_t MediaClass::oTop() const { return ControlTop(); }
void MediaClass::oTop(int32_t value) { SetControlTop(value); }
int32_t MediaClass::oLeft() const { return ControlLeft(); }
void MediaClass::oLeft(int32_t value) { SetControlLeft(value); }
int32_t MediaClass::oHeight() const { return ControlHeight(); }
void MediaClass::oHeight(int32_t value) { SetControlHeight(value); }
int32_t MediaClass::oWidth() const { return ControlWidth(); }
void MediaClass::oWidth(int32_t value)
{
    try {
        SetControlWidth(value);
    } catch (const SxError&) {
        // a failure of the control is ignored
    }
}

void MediaClass::Read_String(QString& actionstr)
{
    CommonKeys keys;
    keys.fileName = true;
    ReadCommon(actionstr, keys);
    FinishRead(false);
}

void MediaClass::Activate(bool pNoEffect)
{
    Visible(true);
}

bool MediaClass::Visible() const { return Control().IsShown(); }

void MediaClass::Visible(bool ImVisible)
{
    HostedControl& c = Control();
    c.SetShown(ImVisible);
    if (!ImVisible && PictureControl)
        PictureControl->SetShown(false);
}

void MediaClass::Backup() {}
void MediaClass::Restore() {}

} // namespace sx
