// The engine's timers on the player's timer service, virtual time, and the flow-control
// caption rule.
#include "engine/EngineTimers.h"
#include "engine/FlowControl.h"
#include "platform/Services.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <gtest/gtest.h>

using namespace sx;

namespace {

// Each test runs on the virtual timer service. The clock starts 100 ms before midnight, so any
// test that advances more than 100 ms crosses into the next day.
class VirtualTimeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The timer service is fetched after the switch so that it is the virtual one;
        // dynamic_cast yields null for any other kind of service.
        clock = &Services::UseVirtualTime(QDateTime(QDate(2026, 12, 13), QTime(23, 59, 59, 900)));
        timers = dynamic_cast<VirtualTimers*>(&Services::timers());
    }
    void TearDown() override
    {
        // Engine timers are stopped while the virtual service they were scheduled on is still
        // installed.
        StopEngineTimers();
        Services::UseRealTime();
    }
    ManualClock* clock = nullptr;
    VirtualTimers* timers = nullptr;
};

} // namespace

TEST_F(VirtualTimeTest, ShotsRunInDueOrderAndMoveTheClock)
{
    QStringList order;
    // Shots are scheduled out of due order, and two share 100 ms; the expected "a" before "b"
    // shows that equal due times run in scheduling order.
    timers->schedule(300, [&] { order << "c@" + QString::number(clock->elapsedMs()); });
    timers->schedule(100, [&] { order << "a@" + QString::number(clock->elapsedMs()); });
    const TimerId cancelled = timers->schedule(200, [&] { order << "x"; });
    timers->schedule(100, [&] { order << "b@" + QString::number(clock->elapsedMs()); });
    timers->cancel(cancelled);
    // The 200 ms shot was cancelled, so only the two 100 ms shots run, and the clock stops at 250
    // rather than at the next due time.
    timers->advance(250);
    EXPECT_EQ(order, QStringList({"a@100", "b@100"}));
    EXPECT_EQ(clock->elapsedMs(), 250);
    // runNext jumps straight to the next due shot (300) and reports true; once none are left it
    // reports false.
    EXPECT_TRUE(timers->runNext());
    EXPECT_EQ(order.last(), "c@300");
    EXPECT_FALSE(timers->runNext());
    // The date moves with the clock: past midnight.
    EXPECT_EQ(clock->now().date(), QDate(2026, 12, 14));
}

TEST_F(VirtualTimeTest, TheEventLoopJumpsToTheNextShotWithoutWaiting)
{
    bool fired = false;
    // The shot is due after one virtual hour. Its firing within the 5 s wall-clock bound shows
    // that the event loop moves the clock forward instead of waiting.
    timers->schedule(3600 * 1000, [&] { fired = true; });
    QElapsedTimer wall;
    wall.start();
    while (!fired && wall.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_TRUE(fired);
    EXPECT_EQ(clock->elapsedMs(), 3600 * 1000);
}

TEST_F(VirtualTimeTest, BeforeJumpCanHoldTheClock)
{
    bool fired = false;
    int asked = 0;
    // The hook answers true on the first two asks (1 < 3, 2 < 3) and false from the third, so at
    // least three asks come before the shot can fire.
    timers->setBeforeJump([&] { return ++asked < 3; });
    timers->schedule(1000, [&] { fired = true; });
    // Each pass runs the event loop and pokes the service, which gives the hook another chance to
    // be asked.
    for (int i = 0; i < 3 && !fired; ++i) {
        QCoreApplication::processEvents();
        timers->poke();
    }
    QElapsedTimer wall;
    wall.start();
    while (!fired && wall.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_TRUE(fired);
    EXPECT_GE(asked, 3);
}

TEST_F(VirtualTimeTest, FormTimerFiresEveryIntervalWhileEnabled)
{
    // TimeoutTimer() is a shared timer, and its handler captures locals by reference, so the
    // handler is cleared before the test returns.
    FormTimer& t = TimeoutTimer();
    int ticks = 0;
    t.OnTimer = [&] {
        if (++ticks == 3)
            t.SetEnabled(false);
    };
    t.SetInterval(60000);
    t.SetEnabled(true);
    // Ten intervals pass, but the handler disables the timer on its third tick, so the count stays
    // at 3.
    timers->advance(10 * 60000);
    EXPECT_EQ(ticks, 3);
    EXPECT_FALSE(t.Enabled());
    // Changing the interval while enabled starts the count again; interval 0 never fires.
    ticks = 0;
    t.OnTimer = [&] { ++ticks; };
    t.SetEnabled(true);
    // At 500 ms the interval is still 60000. The change to 1000 restarts the count from that
    // point, so the tick falls due at 1500: nothing after 999 more ms, one tick at the next
    // millisecond.
    timers->advance(500);
    t.SetInterval(1000);
    timers->advance(999);
    EXPECT_EQ(ticks, 0);
    timers->advance(1);
    EXPECT_EQ(ticks, 1);
    t.SetInterval(0);
    timers->advance(100000);
    EXPECT_EQ(ticks, 1);
    t.OnTimer = nullptr;
}

// Each call replaces only the value after the chosen label and rewrites the score after "||".
// Every written value is followed by five blanks, for example "CORRECT: B     ||5/10".
TEST(FlowControlCaption, EachFieldReplacesItsOwnValueAndTheScoresFollow)
{
    QString c = "NAME:     ACTION:     FILENAME:     CORRECT:";
    c = FlowCaptionWith(c, FlowName, "Page 1", "0/10");
    EXPECT_EQ(c, "NAME: Page 1     ACTION:     FILENAME:     CORRECT:||0/10");
    c = FlowCaptionWith(c, FlowAction, "Title", "0/10");
    EXPECT_EQ(c, "NAME: Page 1     ACTION: Title     FILENAME:     CORRECT:||0/10");
    c = FlowCaptionWith(c, FlowName, "Page 2", "5/10");
    EXPECT_EQ(c, "NAME: Page 2     ACTION: Title     FILENAME:     CORRECT:||5/10");
    c = FlowCaptionWith(c, FlowCorrect, "B", "5/10");
    EXPECT_EQ(c, "NAME: Page 2     ACTION: Title     FILENAME:     CORRECT: B     ||5/10");
}
