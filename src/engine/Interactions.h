#pragma once
// The learner's interaction: what counts as one, the entry point the input handlers and
// the objects' events call, the answer objects' enabling, and the repeat operations.
#include <QString>
#include <cstdint>

namespace sx {

class LessonObject;

// An object was used while the buttons are live (object key = its ID as text, kind =
// its ActionType). Without a value the object's own value is used.
void Handle_User_Interaction(const QString& objectKey, int16_t kind, const QString* value = nullptr);
// The any-key answer (the key's name) and the any-click answer of the current element.
void AnyKeyInteraction(const QString& keyName);
void AnyClickInteraction();

} // namespace sx
