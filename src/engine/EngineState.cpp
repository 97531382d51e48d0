#include "engine/EngineState.h"

namespace sx {

namespace {
EngineState& Instance()
{
    static EngineState s;
    return s;
}
} // namespace

EngineState& Engine() { return Instance(); }
void ResetEngine() { Instance() = EngineState{}; }

} // namespace sx
