#include "objects/HotSpotClass.h"

#include "data/ObjectRecords.h"
#include "diag/Logs.h"
#include "engine/EngineState.h"
#include "objects/controls/ControlRegistry.h"
#include "platform/Convert.h"
#include "platform/SxError.h"

namespace sx {

HotSpotClass::HotSpotClass() : LessonObject(KindHotSpot)
{
    HasFeedback = -1;
    HasKey = -1;
}

QStringList HotSpotClass::Members() const
{
    return {QStringLiteral("oTop"), QStringLiteral("oLeft"), QStringLiteral("oHeight"), QStringLiteral("oWidth"), QStringLiteral("Reset"), QStringLiteral("Read_String"), QStringLiteral("Backup"), QStringLiteral("Restore"), QStringLiteral("Activate"), QStringLiteral("Visible"), QStringLiteral("Update")};
}

int32_t HotSpotClass::oTop() const { return SpotTop; }
void HotSpotClass::oTop(int32_t value) { SpotTop = value; }
int32_t HotSpotClass::oLeft() const { return SpotLeft; }
void HotSpotClass::oLeft(int32_t value) { SpotLeft = value; }
int32_t HotSpotClass::oHeight() const { return SpotHeight; }
void HotSpotClass::oHeight(int32_t value) { SpotHeight = value; }
int32_t HotSpotClass::oWidth() const { return SpotWidth; }
void HotSpotClass::oWidth(int32_t value) { SpotWidth = value; }

void HotSpotClass::Read_String(QString& actionstr)
{
    CommonKeys keys;
    keys.fileName = false;
    ReadCommon(actionstr, keys);
    FinishRead(false);
}

void HotSpotClass::Activate(bool pNoEffect)
{
    SpotVisible = true;
}

bool HotSpotClass::Visible() const { return SpotVisible; }
void HotSpotClass::Visible(bool ImVisible) { SpotVisible = ImVisible; }

void HotSpotClass::Update(bool UpdateFlag)
{
    (void)UpdateFlag; // this kind redraws on its own
}

void HotSpotClass::Reset()
{
    // Returns to the state at load; this kind keeps no state of its own yet.
}

void HotSpotClass::Backup() {}
void HotSpotClass::Restore() {}


void HotSpotClass::SetLoggedMember(const QString& name, const QVariant& value)
{
    if (name == u"ButtonMousePointer")
        ButtonMousePointer = LoggedInt16(value);
    else if (name == u"Key1")
        Key1 = LoggedText(value);
    else if (name == u"Key2")
        Key2 = LoggedText(value);
    else if (name == u"MenuTickImage")
        MenuTickImage = LoggedText(value);
    else
        LessonObject::SetLoggedMember(name, value);
}

} // namespace sx
