/*
 * Builds the form timers on the player's timer service as one-shot schedules that re-arm after
 * each firing. Four shared instances are kept, and one helper disables them all and clears their
 * tags.
 */
#include "engine/EngineTimers.h"

namespace sx {

void FormTimer::SetEnabled(bool on)
{
    if (on == enabled_)
        return;
    enabled_ = on;
    if (on)
        Arm();
    else
        Disarm();
}

void FormTimer::SetInterval(int ms)
{
    // A negative interval becomes 0, which never fires; an enabled timer is re-armed so the new
    // interval counts from now.
    interval_ = ms < 0 ? 0 : ms;
    if (enabled_) {
        Disarm();
        Arm();
    }
}

void FormTimer::Arm()
{
    if (interval_ <= 0 || shot_ != 0)
        return;
    shot_ = Services::timers().schedule(interval_, [this] {
        // Cleared before the handler runs, so a handler that turns the timer off and on arms a
        // fresh shot and the check below does not arm a second one.
        shot_ = 0;
        if (OnTimer)
            OnTimer();
        // A timer left enabled by its handler fires again after another interval.
        if (enabled_ && shot_ == 0)
            Arm();
    });
}

void FormTimer::Disarm()
{
    if (shot_ != 0) {
        Services::timers().cancel(shot_);
        shot_ = 0;
    }
}

FormTimer& EventTimer()
{
    static FormTimer t;
    return t;
}
FormTimer& TimeoutTimer()
{
    static FormTimer t;
    return t;
}
FormTimer& OptionTimer()
{
    static FormTimer t;
    return t;
}
FormTimer& LessonTimer()
{
    static FormTimer t;
    return t;
}

void StopEngineTimers()
{
    for (FormTimer* t : {&EventTimer(), &TimeoutTimer(), &OptionTimer(), &LessonTimer()}) {
        t->SetEnabled(false);
        t->Tag.clear();
    }
}

} // namespace sx
