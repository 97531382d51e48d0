/*
 * Keeps the process's single record in a function-local static; ResetSettings assigns a
 * default-built record over it in place.
 */
#include "shell/PlayerSettings.h"

namespace sx {

namespace {
PlayerSettings& Instance()
{
    static PlayerSettings s;
    return s;
}
} // namespace

PlayerSettings& Settings() { return Instance(); }
void ResetSettings() { Instance() = PlayerSettings{}; }

} // namespace sx
