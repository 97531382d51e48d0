#pragma once
// The learner's interaction: what counts as one, the entry point the input handlers and
// the objects' events call, the answer objects' enabling, and the repeat operations.
#include "vars/VariableSources.h"

#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

namespace sx {

class LessonObject;

// An object was used while the buttons are live (object key = its ID as text, kind =
// its ActionType). Without a value the object's own value is used.
void Handle_User_Interaction(const QString& objectKey, int16_t kind, const QString* value = nullptr);
// The any-key answer (the key's name) and the any-click answer of the current element.
void AnyKeyInteraction(const QString& keyName);
void AnyClickInteraction();

// Whether the object takes an interaction by itself (a click, drop or mouse-over).
bool IsButton(LessonObject& object);
// Whether the object's state forms part of the answer (read when the answer is formed).
bool FormsAnswer(LessonObject& object);
// The AnswerKind after an answer-forming object of `kind` has been read.
int16_t NextAnswerKind(int16_t current, int16_t kind);
// The hook of the interaction-list reader: AnswerKind follows the object read.
void UpdateAnswerKind(LessonObject& object);
// Enables (true) or disables the answer controls of the object list.
void ToggleButtons_Enabled(bool enabled);
// Judges the display conditions of the interaction objects again.
void CheckConditionalInteractions();
// Resets the objects of a list that can be reset.
void Reset_List(int list);
// TimeoutTimer's tick.
void TimeoutTimer_Timer();

// The answer from the state of the answer objects into ANSWER. False when there is none
// while ForceAnswer is on (nothing is judged then).
bool FormAnswer();
// Counts the judged attempt (ATTEMPT; for an element RESPONSETIME and its score entry).
void CountAttempt();
// RESPONSETIME's text of a number of seconds ("#######.##" without a trailing point).
QString ResponseTimeText(double seconds);
// Seconds from the start of the interaction to `now` (both seconds since midnight); an
// answer given after midnight to an interaction begun before it counts across midnight.
double ResponseSeconds(double now, double start);

// What conditions, [-n] references and CHECKBOXES read of the lesson objects: the
// state of the object with this ID on the object list (nullopt when there is none), and
// whether each check box of the INTERACTION_LIST segment is ticked, in list order.
std::optional<ObjectState> ObjectStateById(int32_t id);
std::vector<bool> InteractionCheckBoxTicks();

// Connects interactions, responses and scoring to the engine.
void InstallAnswer();

} // namespace sx
