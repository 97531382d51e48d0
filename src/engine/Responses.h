#pragma once
// Judging an interaction (or an option's end) against the entity's response records,
// and the lesson flow that the chosen record names: its feedback list, score, REPEAT
// code, LEAVEFEEDBACK value and reset flag.
#include <QString>
#include <cstdint>

namespace sx {

// Judges and acts: a matching record's RESPONSEACTION_LIST is loaded and run; no answer
// under ForceAnswer re-opens the interaction; otherwise (when told to move on) the run
// loop steps on.
void Response_Handler(bool moveOn = true);
// Forms the answer, counts the attempt and finds the first record that holds.
// listText: the chosen record's object-list text; "EXIT" when no answer was given under
// ForceAnswer. True when a record matched.
bool A_Condition_Is_True(QString& listText);
// Reads the chosen record's flow fields into the engine state (REPEAT code, divider ID,
// LEAVEFEEDBACK, RESETINTERACTION) and its score into the current element's entry.
void Set_Response_Information(const QString& text);

// Whether an "ATTEMPT=" range ("ALL", n, "a,b", "a,") holds for the attempt count.
bool AttemptInRange(const QString& range, int attempt);
// The step code of a REPEAT= value; a value it does not know keeps `current`.
int16_t RepeatCodeOf(const QString& value, int16_t current);
// The LEAVEFEEDBACK= value: TRUE 1, FALSE 0, else its whole number.
int16_t LeaveFeedbackOf(const QString& value);
// Whether a record's text holds for the current ATTEMPT and answer (the NOTANATTEMPT
// rule applied when it does).
bool ResponseRecordHolds(const QString& recordText);

// The Response_ID and score of the last judgement (-1 / 0 when nothing matched).
struct LastJudgement {
    int32_t responseId = -1;
    int32_t score = 0;
};
const LastJudgement& LastResponse();

} // namespace sx
