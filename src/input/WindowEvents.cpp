/*
 * Forwards the lesson objects' control events to the engine and the window's own handlers:
 * interactions, keys, the mouse-over, the exit key, video and pause cuts, and the end of a drag.
 * Button keys are first turned from shift bits into Qt modifiers and a lesson key code.
 */
#include "input/WindowEvents.h"

#include "engine/Interactions.h"
#include "input/KeyNames.h"
#include "input/Keyboard.h"
#include "input/Mouse.h"

namespace sx {

void LessonWindowInput::Interaction(const QString& objectKey, int16_t kind, const QString* value)
{
    Handle_User_Interaction(objectKey, kind, value);
}

void LessonWindowInput::ButtonKey(int qtKey, int shift)
{
    Qt::KeyboardModifiers mods;
    if (shift & ShiftBit)
        mods |= Qt::ShiftModifier;
    if (shift & CtrlBit)
        mods |= Qt::ControlModifier;
    if (shift & AltBit)
        mods |= Qt::AltModifier;
    // A Qt key with no lesson key code (0) is dropped.
    auto code = int16_t(KeyCodeOfQtKey(qtKey, mods));
    if (code != 0)
        Form_KeyDown(code, int16_t(shift));
}

bool LessonWindowInput::FieldKey(int keyCode, int shift)
{
    auto code = int16_t(keyCode);
    Form_KeyDown(code, int16_t(shift));
    return code == 0;
}

void LessonWindowInput::ExitKey() { ExitByKey(); }

void LessonWindowInput::MouseOver(const QString& tag) { MouseOverObject(tag); }

bool LessonWindowInput::CancelVideo(int input) { return CancelVideoByInput(input); }

bool LessonWindowInput::ClickInterrupts(LessonObject& current, int buttonType, const QString& value)
{
    // A click is input 1, the same mouse input that CancelVideoByInput takes.
    return Interrupting_Pause(current, 1, buttonType, value);
}

void LessonWindowInput::ForgetDrag() { RemoveCurrentDragObject(); }

} // namespace sx
