#pragma once
// The engine's state record: where the run is, what it waits for, and the flags
// that keep re-entry out. Owned here, reached through Engine().
#include <QString>
#include <QVector>
#include <array>
#include <cstdint>

namespace sx {

// One deferred removal (the object list records them while DeferRemovals is set).
struct PendingRemoval {
    int32_t ID = 0;
    int16_t Hide = 0;       // -1 / 0
    int16_t Position = -1;  // -1 when recorded while rewinding
};

// The current element's answer parameters, read at element set-up (Choices, Answers,
// A to J, Yes or True, Answer1 to Answer4); CORRECT and CORRECTANSWER read them.
struct ElementAnswers {
    int16_t Choices = 4;
    int16_t Answers = 1;
    std::array<bool, 10> Choice{};        // A to J: the choice is a correct one
    bool YesTrue = true;                  // the Yes (type 8) or True (type 7) parameter
    std::array<QString, 4> Answer;        // Answer1 to Answer4
};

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

    // Object list, list loading and screen updates (display engine).
    int16_t CurrentList = 0;          // list code being run
    int16_t CurrentPos = 0;           // object-list position being handled
    int16_t LastAddPosition = 0;      // position argument of the last Add_To_ObjectCollection
    int16_t AnswerKind = -1;          // kind that forms the answer (reset when an interaction list loads)
    int32_t CurrentResponseID = -1;   // response chosen last
    int16_t ResponseLeaveFeedback = 0;// the current response's LEAVEFEEDBACK value
    int32_t FakeObjectCount = 0;      // fake objects made so far (IDs 99999, 99998, ...)
    bool ScreenFrozen = false;
    bool Navigating = false;
    bool Rewinding = false;
    bool DeferRemovals = false;
    bool BackMarkerSeen = false;
    QVector<PendingRemoval> PendingRemovals;
    QVector<int16_t> MaskArray;           // per object-list position (index 0 unused)
    QVector<int16_t> HeavyDutyMaskArray;  // per object-list position (index 0 unused)
    // Read by the system variables (CORRECT, CORRECTANSWER, OPSCORE, OPTIONTIME,
    // ELEMENTNUMBER, QUESTIONANSWER): the current element and option as the run loop
    // sets them up, and the filter letters of the response judged last.
    int16_t ElementType = -1;             // -1 while an option is current
    int32_t ElementID = -1;
    int16_t ElementNumber = 0;            // position within its option; 0 = none
    ElementAnswers Answers;
    int32_t OptionID = 0;                 // the current option's ID
    QString OptionStartTime;              // its "short time" start, empty until set
    QString ResponseFilters;              // FILTER= letters of the last judged response
};

EngineState& Engine();
void ResetEngine();

} // namespace sx
