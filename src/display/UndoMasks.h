#pragma once
// The undo masks: which change actions and show/hide entries a removal must leave
// applied, because the object they changed goes in the same step or the change would be
// applied again at once. They sit beside the object list, whose removals and composed
// display read them (DisplayState().MaskArray and HeavyDutyMaskArray: 0 not masked,
// -1 masked, indexed by object-list position).
#include <QString>
#include <QVector>
#include <cstdint>

namespace sx {

// The place of a list code's segment in the segment order, as the removals compare
// them: background 0, introduction 1, menu actions 2, menu interactions 3, actions 4,
// interactions 5, response actions (and code 2) 6, end 7, foreground 8, any other 0.
int ListRank(int list);

// The mark of a position in MaskArray or HeavyDutyMaskArray; 0 (not masked) beyond it.
int16_t MaskAt(const QVector<int16_t>& marks, int position);

// Whether the removal of a position takes its entry away in the current step.
struct RemovalDecision {
    bool goes = false;
    bool addedAtCurrentEntity = false; // decided by the first case of the test
};
// The removal test (mode flag M): an entry added at the current entity goes when its
// list ranks at or after the current list (unless the entity is a type-3 option and M is
// off); any other entry goes when a later entity added it.
RemovalDecision RemovalTest(int position, bool flag);

// SetMaskArray (first, last, complete): marks the change actions among first .. last
// whose removal must not undo them, and takes out of the displayed show/hide actions the
// entries that undoing must not give back. The caller has reset MaskArray.
void SetMaskArray(int first, int last, bool complete = false);
// CheckMaskArray (first, last): also masks the change actions of the current entity's
// action list that were read before its first composed display, up to the first that was
// not.
void CheckMaskArray(int first, int last);
// SetHeavyDutyMaskArray (first, last): going back, marks masked change actions whose
// originals go too, with those originals, so that their removal touches nothing.
void SetHeavyDutyMaskArray(int first, int last);
// ObjectAddedBeforeCurrentPos (ID as decimal text): whether the entry was added before
// the current entity, or at it from an earlier list. An ID not on the list answers true.
bool ObjectAddedBeforeCurrentPos(const QString& id);

// Resets MaskArray and masks all but the last change action of each original among the
// positions first .. last (the background of a lesson started at a preference entity).
void MaskAllButLastChange(int first, int last);
// Takes out of the foreground segment what the entities being left put there, undoing
// their changes to persistent objects (flag: the removal test's mode).
void RemoveObjectsAddedToForeground(bool flag);

} // namespace sx
