#pragma once
// The engine's state record: where the run is, what it waits for, and the flags
// that keep re-entry out. Owned here, reached through Engine().
#include <QString>
#include <cstdint>

namespace sx {

struct EngineState {
    // Start-up parameters (command line).
    int16_t TestingFrom = 1;
    int16_t BackgroundEnd = 0;
    int32_t LessonPreferencePos = 0;

    // Current entity (set from the outline).
    int32_t CurrentID = 0;
    int16_t CurrentType = 0;
    int32_t CurrentEntityPos = 0;

    // Count of quality-control entries written in this run.
    int32_t QualityCount = 0;

    // Set by start-up when the run starts inside the outline (TESTINGFROM): the
    // outline position of the option that holds the starting entity.
    int32_t CurrentOptionPos = 0;

    // Whether the Response table has a TableType field (cleared when a read finds none).
    bool ResponseHasTableType = true;
};

EngineState& Engine();
void ResetEngine();

} // namespace sx
