#pragma once
// What the lesson window does with the events of the objects' controls. A button, field,
// check box or option button handles its own control's event and then hands the lesson
// window what belongs to the window: the interaction with the engine, the keys, the
// mouse-over, the exit key, a click that cuts a playing video or the current pause short.
// The object list also tells the window when the piece being dragged goes. The window's
// input handling (input/) implements it; the wiring installs it. Until then nothing is
// handed on: the null implementation drops every event.
#include <QString>
#include <cstdint>
#include <memory>

namespace sx {

class LessonObject;

class LessonWindowEvents {
public:
    virtual ~LessonWindowEvents() = default;
    // The engine's interaction entry (object key, kind, and the value given, or null for
    // the object's own).
    virtual void Interaction(const QString& objectKey, int16_t kind, const QString* value = nullptr);
    // A key on a button's control (Qt key code, shift state 1 Shift, 2 Ctrl, 4 Alt).
    virtual void ButtonKey(int qtKey, int shift);
    // A key that a field passes on, marked as coming from a field (Windows key code,
    // shift state); true when the window acted on it, so that the field does not too.
    virtual bool FieldKey(int keyCode, int shift);
    // Ends the lesson as the exit key does.
    virtual void ExitKey() {}
    // The pointer moves over the control of the object that the Tag names.
    virtual void MouseOver(const QString& tag);
    // A click on a control (input 1) stops a playing video that takes the learner's
    // input; true when it did.
    virtual bool CancelVideo(int input);
    // A click on a button cuts the current pause, sound, video or media object short
    // (button type and value of the button used); true when it did.
    virtual bool ClickInterrupts(LessonObject& current, int buttonType, const QString& value);
    // The piece being dragged is no longer on the list: the drag ends.
    virtual void ForgetDrag() {}
};

LessonWindowEvents& WindowEvents();
// Null: the window's null implementation.
void InstallWindowEvents(std::unique_ptr<LessonWindowEvents> events);

} // namespace sx
