#pragma once
// The run loop: one step through the lesson outline at a time (Get_Next_Entity with a
// step code), driven by EventTimer's ticks on the Qt event loop. Start-up hands over to
// it as its last step and returns to the event loop; the run goes on from there.
#include <cstdint>

namespace sx {

// Step codes of Get_Next_Entity.
enum StepCode : int16_t {
    StepContinue = 0,
    StepContinueNav = 1,
    StepBack = 2,
    StepPrevious = 3,
    StepSkip = 4,
    StepPreviousMenu = 5,
    StepMainMenu = 6,
    StepExit = 7,
    StepRepeatActions = 8,
    StepRepeatInteraction = 9,
    StepRepeatDivider = 10,
    StepJump = 11,
    StepStart = 12,
};

// The step operation. Ends by kicking EventTimer (the list handler runs at the next
// tick) or with the lesson marked for restart or for its end.
void Get_Next_Entity(int16_t stepCode = 0, int32_t id = 0);

// The kick: EventTimer off, interval 1 ms, on again; the default mouse pointer.
void KickEventTimer();
// EventTimer's tick (also called by tests to drive the engine by hand).
void EngineTick();

// The entity at the current position (section 15) and its set-up (section 14).
void Remove_NonBackground_Objects(bool keepPersistent = true);
void CheckForButtonID(int32_t buttonId);
// Shows again (or substitutes again) the labels registered in refresh table 0, 1 or 2.
void RefreshLiveLabels(int table);
// Marks the current option completed when all its children are (options only).
void MarkOptionIfChildrenCompleted();
// Works off PendingRemovals under one partial freeze.
void ProcessPendingRemovals();
// The lesson root's BACKGROUND_LIST and FOREGROUND_LIST (start-up).
void LoadLessonLists();

// Makes the engine state, the option list and the timers new for a run and connects
// the engine to the object hooks (tests call it directly).
void InitialiseEngine();
// Start-up steps 3 and 8: a new engine state (InitialiseEngine) and an empty score list
// (a restart within the run keeps the scores).
void CreateEngineState();
// End_Lesson step 2: no list runs any more, the end is requested and the timers stop.
void MarkEngineEnding();

} // namespace sx
