#include "engine/Interactions.h"

namespace sx {

void Handle_User_Interaction(const QString&, int16_t, const QString*) {}
void AnyKeyInteraction(const QString&) {}
void AnyClickInteraction() {}

} // namespace sx
