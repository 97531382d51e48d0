#include "engine/RunLoop.h"

namespace sx {

// Until the run loop is built, a step does nothing: the lesson window stays up until
// the lesson is ended from outside (the exit key, the window closing, a test).
void Get_Next_Entity(int16_t, int32_t) {}

} // namespace sx
