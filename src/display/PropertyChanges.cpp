#include "display/PropertyChanges.h"
namespace sx {
void ChangeProperty(LessonObject&, const QString&, const QString&) {}
}
