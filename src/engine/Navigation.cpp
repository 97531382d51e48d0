#include "engine/Navigation.h"

namespace sx {

void Navigate(const QString&) {}

} // namespace sx
