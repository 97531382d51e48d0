/*
 * Fills a variable action from its record. A separate reader parses the keys into a
 * VariableActionRecord, and Read_String copies those fields onto the object. It adds the current
 * list as the action's location and reads the property string and the two persistence flags
 * directly from the text.
 */
#include "objects/VariableActionClass.h"

#include "data/ObjectRecords.h"
#include "engine/EngineState.h"
#include "platform/Convert.h"
#include "vars/UserVariables.h"

namespace sx {

VariableActionClass::VariableActionClass() : LessonObject(KindVariable) { Hide = 0; }

QStringList VariableActionClass::Members() const
{
    return {QStringLiteral("Read_String"), QStringLiteral("Backup"), QStringLiteral("Restore")};
}

void VariableActionClass::Read_String(QString& actionstr)
{
    // The variables module reads the record's keys; the object keeps them as its fields.
    const VariableActionRecord r = ReadVariableActionRecord(actionstr);
    // Location is the list being read when the record is read; it is not a key of the record.
    Location = EngineNow().CurrentList;
    ID = r.ID;
    NumExpressions = r.NumExpressions;
    Expressions = r.Expressions;
    ChangeAction = TruthValue(r.ChangeAction);
    ChangeID = r.ChangeID;
    OriginalID = r.OriginalID;
    ActionName = r.ActionName;
    ReferencedAction = r.ReferencedAction;
    Conditions = r.Conditions;
    PropertyString = ReadKey(actionstr, QStringLiteral("PropertyString=")); // read, not used
    // Each flag is trimmed and passed to TextToBool with false as the fallback, then turned into a
    // TruthValue.
    PersistentBackground = TruthValue(TextToBool(ReadKey(actionstr, QStringLiteral("PersistentBackground=")).trimmed(), false));
    PersistentForeground = TruthValue(TextToBool(ReadKey(actionstr, QStringLiteral("PersistentForeground=")).trimmed(), false));
}

} // namespace sx
