#pragma once
// The list handler: runs the objects of the current list from CurrentPos to ListEnd,
// one pass per EventTimer tick, showing them in groups at the objects that must be seen
// before the lesson goes on, with pauses, dividers (loops and back markers), special
// objects and the display conditions.
#include <QString>
#include <QVector>
#include <cstdint>

namespace sx {

// One loop of the current list (built by LoopPreScan).
struct LoopRecord {
    int16_t LoopStartPos = 0;
    int16_t LoopEndPos = -1;
    int16_t LoopCount = 0;
    int16_t LoopTimes = 0;
    int32_t LoopStartTime = 0;
    int16_t LoopType = 0;
    int16_t LoopMode = 0;
    float LoopDuration = 0;
    QString Key1;
    QString Key2;
    int16_t LoopIndex = 0;
};
// The loop table (1-based; index 0 holds no record). Empty: not built.
QVector<LoopRecord>& LoopTable();
void ClearLoopTable();

void List_Handler();
void LoopPreScan(int list);
int FindPreviousDividerPos();
void HideActionsToDivider(int dividerPos, int endPos);
bool ConditionSaysDisplay(int position); // also declared by the display step
void Stop_Sound(bool force);
void Stop_Midi(bool force);
// A click (source 0) or key (source 1) offered to the current loop; true when it left it.
bool Interrupting_Loop(int source, const QString& key);
// A click (source 0) or key (source 1) offered to a running pause; true when it ended it.
// (The lesson window's mouse and key handlers call it.)
bool Interrupting_Pause(int source, const QString& key);
// Whether a pause is running that the learner may end (type 1 to 4), and its type.
int RunningPauseType();

// The composed display and the display of one object, through the display engine.
bool ComposedDisplay(bool unfreezeAtEnd);
void DisplayObjectAt(int position, bool noEffect);
// "Timer": seconds since midnight of the player's clock (single precision).
float TimerSeconds();

} // namespace sx
