#include "vars/VarHooks.h"

namespace sx {

namespace {
VarsHooks& Instance()
{
    static VarsHooks h;
    return h;
}
} // namespace

const VarsHooks& VarHooks() { return Instance(); }
void SetVarsHooks(VarsHooks hooks) { Instance() = std::move(hooks); }
VarsHooks& MutableHooks() { return Instance(); }

} // namespace sx
