/*
 * Reads a pause record: the shared keys, two key names, and the pause's type, duration and mode.
 */
#include "objects/PauseClass.h"

#include "data/ObjectRecords.h"
#include "platform/Convert.h"

namespace sx {

PauseClass::PauseClass() : LessonObject(KindPause) {}

QStringList PauseClass::Members() const
{
    return {QStringLiteral("Read_String"), QStringLiteral("Backup"), QStringLiteral("Restore")};
}

void PauseClass::Read_String(QString& actionstr)
{
    CommonKeys keys;
    // The persistent key is not taken from a pause record.
    keys.persistent = CommonKeys::NotRead;
    ReadCommon(actionstr, keys);
    PauseKey1 = ReadKey(actionstr, QStringLiteral("Key1="));
    PauseKey2 = ReadKey(actionstr, QStringLiteral("Key2="));
    // These three values come from the property string, with a default where it gives none.
    PauseType = DefaultedInt16(PropertyString, 1, 1);
    PauseDuration = DefaultedSingle(PropertyString, 2, 8);
    PauseMode = DefaultedInt16(PropertyString, 10, 1);
}

} // namespace sx
