/*
 * Holds one VarsHooks value, created on first use, that all three accessors read and replace.
 */
#include "vars/VarHooks.h"

namespace sx {

namespace {
VarsHooks& Instance()
{
    static VarsHooks h;
    return h;
}
} // namespace

const VarsHooks& VariableHooks() { return Instance(); }
void SetVariableHooks(VarsHooks hooks) { Instance() = std::move(hooks); }
VarsHooks& MutableVariableHooks() { return Instance(); }

} // namespace sx
