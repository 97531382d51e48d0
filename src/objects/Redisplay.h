#pragma once
// What object code asks of the display for one listed object after changing it: show it
// again, load its file into its control without showing it, or take it off the screen's
// bookkeeping (a change action shown off takes its change back). The display (display/)
// implements it; the wiring installs it. The null implementation does nothing.
#include <memory>

namespace sx {

class LessonObject;

class ObjectRedisplay {
public:
    virtual ~ObjectRedisplay() = default;
    // Display_Object (list position): redraws the object.
    virtual void DisplayObject(int position) { (void)position; }
    // Set_File: loads the object's file into its control without showing it.
    virtual void SetFile(LessonObject& object) { (void)object; }
    // HideObject (list position).
    virtual void HideObject(int position) { (void)position; }
};

ObjectRedisplay& Redisplay();
// Null: the null implementation.
void InstallRedisplay(std::unique_ptr<ObjectRedisplay> redisplay);

} // namespace sx
