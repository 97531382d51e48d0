/*
 * Reads a divider record: the common keys without the persistent key, the Key1 and Key2 texts,
 * then the loop settings from fixed columns of the property string, each read with DefaultedInt16
 * or DefaultedSingle.
 */
#include "objects/DividerClass.h"

#include "data/ObjectRecords.h"
#include "platform/Convert.h"
#include "engine/EngineState.h"

namespace sx {

DividerClass::DividerClass() : LessonObject(KindDivider)
{
    MarkBackMarkerSeen();
}

QStringList DividerClass::Members() const
{
    return {QStringLiteral("Read_String"), QStringLiteral("Backup"), QStringLiteral("Restore")};
}

void DividerClass::Read_String(QString& actionstr)
{
    CommonKeys keys;
    keys.persistent = CommonKeys::NotRead;
    ReadCommon(actionstr, keys);
    Key1 = ReadKey(actionstr, QStringLiteral("Key1="));
    Key2 = ReadKey(actionstr, QStringLiteral("Key2="));
    const QString& ps = PropertyString;
    // The columns are LoopType 1, LoopDuration 2-9, LoopMode 10, LoopTimes 11-14, then three
    // 2-wide flags at 15, 17 and 19.
    LoopType = DefaultedInt16(ps, 1, 1);
    LoopDuration = DefaultedSingle(ps, 2, 8);
    LoopMode = DefaultedInt16(ps, 10, 1);
    LoopTimes = DefaultedInt16(ps, 11, 4);
    BackMarker = TruthValue(DefaultedInt16(ps, 15, 2) != 0);
    LoopStart = TruthValue(DefaultedInt16(ps, 17, 2) != 0);
    LoopEnd = TruthValue(DefaultedInt16(ps, 19, 2) != 0);
}

} // namespace sx
