#include "objects/ButtonEvents.h"

namespace sx {

void PressButton(const QString&) {}
void ButtonClick(LessonObject&) {}
void PlayButtonSound(const QString&) {}
void StopButtonSound() {}

} // namespace sx
