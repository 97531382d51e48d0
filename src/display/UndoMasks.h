#pragma once
// The undo masks: which change actions a removal must leave applied. They sit beside
// the object list, whose removals and composed display read them.
#include <QString>

namespace sx {

// Whether the removal of a background position takes an entry away.
struct RemovalDecision {
    bool goes = false;
    bool addedAtCurrentEntity = false; // the first case of the removal test
};

// SetMaskArray (first, last, complete): marks the change actions among the positions
// first .. last that a removal must leave applied. Not built: nothing is marked; going
// back or rewinding over a change action says so in the error log.
void SetMaskArray(int first, int last, bool complete);
// CheckMaskArray and SetHeavyDutyMaskArray (first, last): the further marks of a removal
// from the background. Not built: nothing is marked.
void CheckMaskArray(int first, int last);
void SetHeavyDutyMaskArray(int first, int last);
// The removal test of a background position (mode flag). Until the masks are built:
// what the current entity and those after it put there goes.
RemovalDecision RemovalTest(int position, bool flag);
// RemoveNonExistantChanges (change log, position): the log without the changes whose
// change actions are gone. Not built: the log unchanged.
QString RemoveNonExistantChanges(const QString& log, int position);

// Masks all but the last change action of each original among the background
// positions first .. last (a lesson started at a preference entity).
void MaskAllButLastChange(int first, int last);
// Takes out of the foreground segment what the entities being left put there, undoing
// their changes to persistent objects (flag: the removal test's mode).
void RemoveObjectsAddedToForeground(bool flag);

} // namespace sx
