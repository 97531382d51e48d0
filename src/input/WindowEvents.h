#pragma once
// The lesson window's input handling as the objects' controls reach it
// (objects/WindowEvents.h): the engine's interaction entry, the window's key handling,
// the mouse-over, the exit key, the cut of a playing video or of the current pause, and
// the end of the drag in progress.
#include "objects/WindowEvents.h"

namespace sx {

class LessonWindowInput : public LessonWindowEvents {
public:
    void Interaction(const QString& objectKey, int16_t kind, const QString* value = nullptr) override;
    void ButtonKey(int qtKey, int shift) override;
    bool FieldKey(int keyCode, int shift) override;
    void ExitKey() override;
    void MouseOver(const QString& tag) override;
    bool CancelVideo(int input) override;
    bool ClickInterrupts(LessonObject& current, int buttonType, const QString& value) override;
    void ForgetDrag() override;
};

} // namespace sx
