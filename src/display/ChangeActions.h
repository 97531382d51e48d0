#pragma once
// Change actions and hide lists: a change action makes an object already on screen take
// over its properties and records what the object had before in the object's change log,
// so that the change can be undone when the change action leaves the screen again.
//
// The change log (ChangedProperties) is a run of records, oldest first: a NUL, then
// "STARTCHANGE=" and the change action's ID, then per property a NUL, the key with its
// "=" ("Left=", "PictureName=", ...) and the value before the change.
#include <QString>
#include <QVector>
#include <cstdint>

namespace sx {

class LessonObject;

// One property and the value to give back, in the order they are given back.
struct UndoEntry {
    QString PropertyName;
    QString value;
};
// The undo list, filled by ExtractRequiredChanges and worked off by
// SetActionControlProperties.
QVector<UndoEntry>& UndoList();

// HideObject (position): takes the object at that position off the screen's bookkeeping.
// A plain object leaves the overlap lists, so that the objects it lay over or under draw
// themselves again; a show/hide action gives back what it hid and hides what it showed,
// and a change action gives its original back the look from before it, both only while
// the step was caused by navigation. Error 5 is skipped step by step; any other error is
// logged as "HideObject" and ends the operation.
void HideObject(int position);

// Apply_Change_Event (change action, no-effect flag): the original named by the change
// action takes over its properties (a show/hide action works its hide list instead). A
// change action whose original is not on the list gets one quality line.
void Apply_Change_Event(LessonObject& change, bool& noEffect);

// ExtractRequiredChanges (change log, position of a change action): cuts the log before
// the record of that change action, or of the nearest change action of the same original
// whose record is in the log, and fills the undo list from the part cut off. The later
// records are given back first, so every property ends with its oldest recorded value.
void ExtractRequiredChanges(QString& log, int position);

// RemoveNonExistantChanges (change log, position of its owner): the log up to the first
// record whose change action is no longer on the list (and is not the owner's
// KeepChangeList).
QString RemoveNonExistantChanges(const QString& log, int position);

// SetActionControlProperties (original): gives the original every property of the undo
// list back (ChangeProperty) and shows it again as it was.
void SetActionControlProperties(LessonObject& original);

// Get_Object_Collection_Pos (object): its object-list position, 0 when not on the list.
int Get_Object_Collection_Pos(const LessonObject& object);

// ConditionSaysDisplayObj (object key): the object's conditions are empty or true.
bool ConditionSaysDisplayObj(const QString& key);

// The quality line of a change action whose original is not on the list; `where` names
// the operation that met it.
QString DanglingChangeText(const LessonObject& change, const QString& where);

// Tells lessonkit's trace that a change was applied or undone (`original`: the object
// changed, or the object a show/hide action hid or showed).
void NoteChange(int32_t changeId, int32_t original, bool undo);

} // namespace sx
