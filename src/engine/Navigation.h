#pragma once
// Navigation buttons and menus.
#include <QString>

namespace sx {

// A navigation button was chosen: its value names the move ("NEXT", "BACK", a step code, ...).
void Navigate(const QString& value);

} // namespace sx
