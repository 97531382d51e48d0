#pragma once
// The undo masks: which change actions a removal must leave applied. They sit beside
// the object list, whose removals and composed display read them.
namespace sx {

// Masks all but the last change action of each original among the background
// positions first .. last (a lesson started at a preference entity).
void MaskAllButLastChange(int first, int last);
// Takes out of the foreground segment what the entities being left put there, undoing
// their changes to persistent objects (flag: the removal test's mode).
void RemoveObjectsAddedToForeground(bool flag);

} // namespace sx
