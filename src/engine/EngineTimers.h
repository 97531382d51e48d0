#pragma once
// The lesson window's timers as the engine uses them: enabled while armed, firing every
// Interval milliseconds until disabled (Interval 0 never fires), with a Tag. They run
// on the player's timer service (platform/Services.h), so a run on virtual time goes
// through pauses and time-outs without waiting for them.
#include "platform/Services.h"

#include <QString>
#include <functional>

namespace sx {

class FormTimer {
public:
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool on);
    int Interval() const { return interval_; }
    void SetInterval(int ms);
    QString Tag;
    std::function<void()> OnTimer;

private:
    void Arm();
    void Disarm();
    bool enabled_ = false;
    int interval_ = 0;
    TimerId shot_ = 0;
};

FormTimer& EventTimer();
FormTimer& TimeoutTimer();
FormTimer& OptionTimer();
FormTimer& LessonTimer();
// Disables all four (end of a run, tests).
void StopEngineTimers();

} // namespace sx
