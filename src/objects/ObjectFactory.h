#pragma once
// Makes the lesson object of a kind: the class the kind code (from the record's header,
// data/ObjectRecords) stands for, with its control element loaded.
#include <memory>

namespace sx {

class LessonObject;

// Creates the object of a kind code and lets it take its control element (Create);
// nullptr for a code no class has.
std::shared_ptr<LessonObject> CreateObjectOfKind(int kind);

} // namespace sx
