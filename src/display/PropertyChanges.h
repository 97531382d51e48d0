#pragma once
namespace sx {
class LessonObject;
}
#include <QString>
namespace sx {
void ChangeProperty(LessonObject& object, const QString& name, const QString& value);
}
