#pragma once
// The lesson's own variables: declared in the Preferences text of the lesson record
// between "[STARTUSERVARIABLES]" and "[ENDUSERVARIABLES]", one declaration per line
// (|NAME=...|DESCRIPTION=...|TYPE=0|ID=12|), and assigned by variable action objects
// whose expressions are lines of the form [ID]=expression.
#include <QString>
#include <cstdint>

namespace sx {

// Declares the variables of the Preferences text of Lesson record `id` (through the
// preferencesText hook); errors logged under "ExtractUserVariables".
void ExtractUserVariables(int32_t id = 0);
// The same for a Preferences text at hand.
void ExtractUserVariablesFromText(const QString& preferences);
// Adds one user variable; a name or ID already in use is logged under "MakeVariable"
// and the declaration skipped. Returns whether it was added.
bool MakeVariable(const QString& name, const QString& description, int16_t type, int32_t id);

// Runs the assignments of a variable action object in line order; errors logged under
// "DoExpressionEvaluation" end the run.
void DoExpressionEvaluation(const QString& expressions, int16_t count);

// What a variable action object (record header "[VARIABLEOBJECT]", kind 41) reads from
// its record.
struct VariableActionRecord {
    int32_t ID = 0;
    int16_t NumExpressions = 0;
    QString Expressions;       // CR LF separated assignments
    bool ChangeAction = false;
    int32_t ChangeID = 0;
    int32_t OriginalID = 0;
    QString ActionName;
    QString ReferencedAction;
    QString Conditions;        // "[STARTRESPONSE]" ... "[ENDRESPONSE]", or empty
};
// Parses a record body; an unreadable "ObjectID=" or "ChangeAction=" (or, for a change
// action, "ChangeID=" / "OriginalID=") raises SxError, as for every object record.
VariableActionRecord ReadVariableActionRecord(const QString& body);
// The object's turn in the list handler: its conditions (if any) are judged, and when
// they hold its assignments run.
void RunVariableAction(const VariableActionRecord& record);

} // namespace sx
