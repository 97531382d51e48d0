#pragma once
// Undoing a change action, one logged property at a time: the change log holds the value
// each property had before the change, under the property's name. ChangeProperty knows,
// for every name a log can hold, whether the value belongs to the lesson object or to its
// control, and how the logged text turns into the property's value.
#include <QString>

namespace sx {
class LessonObject;
// Writes one logged value back. Names are compared exactly (letter case included); a
// name no kind logs changes nothing. An error is logged as "ChangeProperty" and ends this
// property only.
void ChangeProperty(LessonObject& object, const QString& name, const QString& value);
} // namespace sx
