#pragma once
// What the lesson window does with its buttons: pressing one by its ID, the click handler
// a key runs for a keyed button, and the button sounds.
#include <QString>

namespace sx {

class LessonObject;

// PressButton: the button with this ID (as text) shows its press.
void PressButton(const QString& id);
// The click handler of a main or image button, as when a key bound to it is pressed.
void ButtonClick(LessonObject& button);
void PlayButtonSound(const QString& fileName);
void StopButtonSound();

} // namespace sx
