#pragma once
// The run loop's entry: one step through the lesson outline (step codes 0 to 12).
// Start-up hands over to it as its last step; the call does not return while the
// lesson runs.
#include <cstdint>

namespace sx {

void Get_Next_Entity(int16_t stepCode, int32_t id);

} // namespace sx
