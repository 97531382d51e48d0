#pragma once
// List loading: the texts of the current entity for CurrentList, read from the lesson
// store, cut into records (data/ObjectRecords), made into objects (objects/ObjectFactory)
// with the hide actions and back markers the loader adds itself, and put on the object
// list in the segment of CurrentList. It lives with the engine because it works on the
// engine's state (CurrentList, AnswerKind, the fake-object count, the response's
// LEAVEFEEDBACK) for the engine's callers (the run loop, the list handler, the responses).
#include <QString>

namespace sx {

// Creates the objects of a list text and adds them to the object list in the segment of
// CurrentList. Errors are logged as "ParseIntoList" and end the parse (objects added before
// stay).
void ParseIntoList(const QString& listText, bool unused = false);
// Reads the current entity's texts for CurrentList from the lesson store and parses them.
void Load_Object_List(bool alsoForeground = false);

} // namespace sx
