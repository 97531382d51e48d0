#pragma once
// Random options (the children of a random option drawn from candidate lists each time
// it is built) and the option and lesson time limits.
#include <QString>
#include <QVector>
#include <cstdint>

namespace sx {

class RandomSource;

// One candidate list of a random option: Random(i), Pick(i) and List(i) (element IDs,
// six characters each, right-aligned).
struct CandidateList {
    bool random = true;
    int pick = 1;
    QString ids;
};

// The IDs chosen from the candidate lists, in order. A random list gives Pick distinct
// positions drawn with k = Int(n * r + 1) (never more than the list holds); a fixed list
// is a block kept in its order, placed after as many chosen places as the Picks before
// it, or, with randomiseList, after a random place of the chosen list. A block whose place
// lies beyond the end goes at the end. An ID text that is no number is left out.
QVector<int32_t> ChooseRandomElements(const QVector<CandidateList>& lists, bool randomiseList,
                                      RandomSource& random);

// Builds the current random option: reads Rerandomise, RandomiseList, NumberOfLists and
// each list's Random(i), Pick(i), List(i) from the option's preferences, draws, and
// rewrites the option's children in the outline ("|ID=id||TYPE=type|", the type from
// the element's record). Errors are logged under "RandomOptionBuild".
void RandomOptionBuild();

// Whole minutes from one "short time" (hours:minutes) to another, across midnight.
// Throws SxError when either is no such time.
int OptionElapsedMinutes(const QString& start, const QString& now);
// "hours:minutes" as minutes (hours * 60 + minutes). Throws SxError when not readable.
int HoursMinutesToMinutes(const QString& text);

// The timer ticks: the current option's limit (MaxTime against its StartTime) and the
// lesson's limit (LessonMaxTime against ELAPSEDTIME). Reaching one shows message 10 and
// ends the lesson; an error makes the tick do nothing.
void OptionTimerTick();
void LessonTimerTick();
// Start-up: the lesson's limit from its preferences, and LessonTimer started.
void StartLessonTimer();

} // namespace sx
