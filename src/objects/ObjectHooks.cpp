/*
 * Holds the single process-wide hook set and can reset it to defaults.
 */
#include "objects/ObjectHooks.h"

namespace sx {

ObjectHooks& Hooks()
{
    static ObjectHooks hooks;
    return hooks;
}

void ResetHooks() { Hooks() = ObjectHooks{}; }

} // namespace sx
