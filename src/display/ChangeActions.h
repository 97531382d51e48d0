#pragma once
// Change actions and hide lists: what happens to the screen's bookkeeping when an object
// leaves it.
namespace sx {

class LessonObject;

// HideObject (position): takes the object at that position off the overlap lists, so
// that the objects it lay over or under draw themselves again. Error 5 is skipped step by
// step; any other error is logged as "HideObject" and ends the operation.
void HideObject(int position);

// Apply_Change_Event (change action, no-effect flag): the original named by the change
// action takes over its properties. Not built yet: the change action is passed over.
void Apply_Change_Event(LessonObject& change, bool& noEffect);

} // namespace sx
