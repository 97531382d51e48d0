#pragma once
// The engine's state record: where the run is, what it waits for, and the flags
// that keep re-entry out. Owned here, reached through Engine().
#include <QString>
#include <QVector>
#include <array>
#include <cstdint>
#include <memory>

namespace sx {

class LessonObject;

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

    // Set by start-up when the run starts inside the outline (TESTINGFROM): the
    // outline position of the option that holds the starting entity.
    int32_t CurrentOptionPos = 0;

    // Object list, list loading and screen updates (display engine).
    int16_t CurrentList = 0;          // list code being run
    int16_t CurrentPos = 0;           // object-list position being handled
    int16_t AnswerKind = -1;          // kind that forms the answer (reset when an interaction list loads)
    int32_t CurrentResponseID = -1;   // response chosen last
    int16_t ResponseLeaveFeedback = 0;// the current response's LEAVEFEEDBACK value
    int32_t FakeObjectCount = 0;      // fake objects made so far (IDs 99999, 99998, ...)
    bool Navigating = false;
    bool Rewinding = false;
    bool DeferRemovals = false;
    bool BackMarkerSeen = false;
    QVector<PendingRemoval> PendingRemovals;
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

    // Run loop and list handler: where the list stands, the step flags, the pause and
    // loop state, and what the learner may do.
    int16_t ListEnd = 0;              // position of the current list's last object
    int16_t PendingFrom = -1;         // first position read but not yet shown; -1 none
    bool ButtonsLive = false;         // the lesson's buttons take an interaction
    int32_t ChosenButtonID = 0;       // menu button that chose the option being entered
    bool AskRetest = false;           // the run began with code 12 at an entity that is not a menu
    int32_t InteractionStart = 0;     // seconds since midnight when the interaction began
    int16_t StepStartPos = 0;         // outline position when the step began
    int16_t RewindEnd = 0;            // last position a rewind to a divider hides
    bool RestartPending = false;      // the next tick restarts the lesson
    bool ExitRequested = false;       // an exit runs the option's END_LIST; the lesson ends after it
    int32_t JumpTargetID = -1;        // set by a jump special object; -1 none
    double PauseClockStart = 0;       // Timer value synchronised pauses count from; 0 = not set
    bool EndRequested = false;        // end the lesson at the next tick
    bool ShowEndNext = false;         // the next load of a linear/random option starts with END_LIST
    bool ExitEndShown = false;        // the END_LIST shown for an exit is running
    int32_t LastElementPos = -1;      // outline position of the last entity set up
    bool EngineBusy = false;          // input handlers ignore events while set
    bool ExitKeyPressed = false;      // the exit key ended the lesson
    bool Downloading = false;         // GetResource waits for a file from the web
    bool ComposedSinceLoad = false;   // a composed display ran since the list was loaded
    QString EventTimerTag;            // "PAUSE" while a pause runs
    int16_t CurrentLoop = 0;          // index of the loop being run (loop table)
    bool LoopJumpPending = false;     // a loop was left by the learner
    int16_t LoopJumpTo = 0;           // where the handler goes on after it
    int16_t RepeatCode = 0;           // step code named by the chosen response's REPEAT
    int32_t RepeatDividerID = 0;      // divider named by the response's REPEAT=DIVIDER
    bool ResetInteraction = false;    // the response's RESETINTERACTION flag
    int32_t HideAtNextEntityID = 0;   // object to hide when the learner moves on; 0 none

    // Navigation and time limits: the navigation buttons hidden on a menu (shown again at
    // the next forward load), and the lesson's time limit in minutes (-1 none).
    QVector<std::shared_ptr<LessonObject>> HiddenNavigationButtons;
    int16_t LessonMaxTime = -1;
};

// The engine's own access: only src/engine writes the record.
EngineState& Engine();
// Everyone else reads it here; what they may change goes through the functions below.
const EngineState& EngineNow();
// Start-up state again (start-up and tests); also resets the records that took fields
// over from it: the screen flags and masks (display), the button presses (objects), the
// quality-entry count (diag) and the store's TableType note (data).
void ResetEngine();

// ---- changes other parts make to the engine's record, named for what they do ----
void SetEngineBusy(bool busy);                 // input handlers ignore events while set
void MoveToNextObject();                       // the list handler goes on after the current object
void SetCurrentPos(int16_t pos);               // the object-list position being handled
void MarkBackMarkerSeen();                     // a back marker (divider) was read into the list
void MarkExitKeyPressed();                     // the exit key ended the lesson
void MarkComposedSinceLoad();                  // a composed display ran since the list was loaded
void ClearPendingFrom();                       // everything read so far has been shown
void SetPauseClockStart(double secondsSinceMidnight); // synchronised pauses count from here
void SetJumpTarget(int32_t id);                // a jump special object names the next entity
void AddPendingRemoval(const PendingRemoval& removal); // one removal deferred while DeferRemovals is set
void SetDownloading(bool on);                  // GetResource waits for a file from the web

// ---- the current entity as the outline gives it ----
// Whether the current entity is an element (not an option or container).
bool IsElementType();
// CurrentID and CurrentType from the data of the outline item at pos; errors are logged
// under "Get_ID_And_Type" and leave the rest unchanged.
void Get_ID_And_Type(int pos);
// The caption of the current entity's outline item (empty when there is none), as the
// quality lines name it.
QString CurrentEntityCaption();
// Find_Tlist_ID from the current entity's position.
int Find_Tlist_ID(int32_t id);

} // namespace sx
