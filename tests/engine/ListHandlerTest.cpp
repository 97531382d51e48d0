// The list handler in-process: groups of objects shown together, pauses of every mode
// and type, loops, display conditions and the waits at the end of a list.
#include "InProcess.h"
#include "display/ChangeActions.h"

using namespace sx;
using namespace enginetest;

namespace {

// The condition block lines: FILTER, CONDITIONS and one line comparing a variable.
QStringList Condition(const QString& name, const QString& id, const QString& op, const QString& rhs)
{
    const QString line = QString("IF").leftJustified(5, u' ') + (name.leftJustified(21, u' ') + u'V' + id).leftJustified(32, u' ') +
                         op.leftJustified(5, u' ') + rhs;
    return {"[STARTRESPONSE]", "FILTER=", "CONDITIONS=1", line, "[ENDRESPONSE]"};
}

QJsonObject OnePage(const QString& name, const QJsonArray& list, int type = 9, const QJsonArray& interaction = {})
{
    return LessonJson(name, {{0, "Root", 0, 1}, {1, "Opt", 10, 3}, {2, "Page", 100, type, list, interaction}});
}

class ListHandlerTest : public InProcessTest {
protected:
    void SetUp() override
    {
        InProcessTest::SetUp();
        // Record each composed display's range.
        Observer().composed = [this](int from, int to) {
            if (Engine().CurrentList == ACTION_LIST || Engine().CurrentList == INTERACTION_LIST)
                ranges << QString("%1-%2").arg(from).arg(to);
        };
    }
    int Pos(int32_t id) const { return ObjectList().PositionOf(id); }
    QStringList ranges;
};

} // namespace

TEST_F(ListHandlerTest, ObjectsAreShownTogetherAtTheWaitRulesAndAtTheEnd)
{
    // Without a wait object the whole list is one composed display; a divider shows
    // what came before it at once.
    Start(Build(OnePage("GROUPS", Concat({Image(1), Image(2), Divider(3, false), Image(4), Image(5)}), 5)));
    ASSERT_EQ(Engine().CurrentID, 100);
    const QString first = QString::number(Pos(1));
    EXPECT_EQ(ranges.mid(0, 2), QStringList({first + "-" + QString::number(Pos(3)),
                                             QString::number(Pos(4)) + "-" + QString::number(Pos(5))}));
    for (int id : {1, 2, 4, 5})
        EXPECT_TRUE(ObjectList().itemById(id)->Displayed) << id;
    // Type 5 with an empty interaction list still waits.
    EXPECT_EQ(log.last(), "wait:1");
    EXPECT_TRUE(Engine().ButtonsLive);
}

TEST_F(ListHandlerTest, TimedPauseArmsTheTimerWithItsDuration)
{
    Start(Build(OnePage("TIMED", Concat({Image(1), Pause(2, 0, 2.5, 0), Image(3)}))), false);
    RunUntilPause();
    // The pause is running: nothing a learner can do (type 0).
    EXPECT_EQ(EventTimer().Tag, "PAUSE");
    EXPECT_EQ(EventTimer().Interval(), 2500);
    EXPECT_TRUE(ObjectList().itemById(1)->Displayed);
    EXPECT_FALSE(ObjectList().itemById(3)->Displayed);
    EXPECT_FALSE(Interrupting_Pause(0, QString()));
    EXPECT_FALSE(Interrupting_Pause(1, "A"));
    const qint64 before = clock->elapsedMs();
    timers->advance(2499);
    EXPECT_FALSE(ObjectList().itemById(3)->Displayed);
    Run();
    EXPECT_GE(clock->elapsedMs() - before, 2500);
    EXPECT_TRUE(Ended());
}

TEST_F(ListHandlerTest, PauseTypesDecideWhichInputEndsThem)
{
    struct Case {
        int type;
        bool click;
        bool keyA;
        bool keyQ;
    };
    const Case cases[] = {{1, true, true, true}, {2, false, true, true}, {3, true, false, false}, {4, false, false, true}};
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        const QString name = "PTYPE" + QString::number(++n);
        Start(Build(OnePage(name, Concat({Pause(2, c.type, 0, 1, {"Key1=Q", "Key2=W"}), Image(3)}))));
        ASSERT_EQ(RunningPauseType(), c.type);
        EXPECT_EQ(Interrupting_Pause(0, QString()), c.click);
        EXPECT_EQ(Interrupting_Pause(1, "A"), c.keyA);
        EXPECT_EQ(Interrupting_Pause(1, "Q"), c.keyQ);
        Run();
        EXPECT_TRUE(Ended());
        // Next lesson in the same test.
        exits.clear();
        Settings().ProgramEnded = false;
        CreateForms();
        WirePlayer();
    }
}

TEST_F(ListHandlerTest, UntilInterruptedPauseHoldsTheListUntilTheLearnerEndsIt)
{
    Start(Build(OnePage("HOLD", Concat({Pause(2, 1, 0, 1), Image(3)}))));
    timers->advance(600000);
    EXPECT_FALSE(Ended());
    EXPECT_EQ(RunningPauseType(), 1);
    EXPECT_FALSE(EventTimer().Enabled());
    ASSERT_TRUE(Interrupting_Pause(0, QString()));
    Run();
    EXPECT_TRUE(ObjectList().Count() == 0 || Ended());
    EXPECT_TRUE(Ended());
}

TEST_F(ListHandlerTest, SynchronisedPauseCountsFromThePauseClock)
{
    // The first synchronised pause starts the clock and lasts 1 s; a timed pause of 2 s
    // follows, so the second synchronised pause (1.5 s after the start) has passed and
    // ends at once.
    Start(Build(OnePage("SYNC", Concat({Pause(1, 0, 1, 2), Pause(2, 0, 2, 0), Pause(3, 0, 1.5, 2), Image(4)}))));
    EXPECT_TRUE(Ended());
    EXPECT_GE(clock->elapsedMs(), 3000);
    EXPECT_LT(clock->elapsedMs(), 3100);
}

TEST_F(ListHandlerTest, CountLoopRunsItsBodyTheGivenNumberOfTimes)
{
    // Loop of 3 passes around a one-second pause.
    Start(Build(OnePage("LOOP3", Concat({Divider(1, false, true, false, 0, 1, 3), Pause(2, 0, 1, 0),
                                          Divider(3, false, false, true), Image(4)}))));
    EXPECT_TRUE(Ended());
    EXPECT_GE(clock->elapsedMs(), 3000);
    EXPECT_LT(clock->elapsedMs(), 3100);
}

TEST_F(ListHandlerTest, TimeLoopEndsAtTheFirstLoopEndAfterItsDuration)
{
    Start(Build(OnePage("LOOPT", Concat({Divider(1, false, true, false, 0, 0, 0, 2.5), Pause(2, 0, 1, 0),
                                          Divider(3, false, false, true), Image(4)}))));
    EXPECT_TRUE(Ended());
    // Passes end at 1, 2 and 3 seconds; the third is the first at or after 2.5 s.
    EXPECT_GE(clock->elapsedMs(), 3000);
    EXPECT_LT(clock->elapsedMs(), 3100);
}

TEST_F(ListHandlerTest, LoopTableKeepsMatchedLoopsOnly)
{
    Start(Build(OnePage("LOOPSCAN", Concat({Divider(1, false, true, false, 1, 2), Image(2),
                                             Divider(3, false, true, false, 0, 1, 2), Image(4),
                                             Divider(5, false, false, true), Pause(6, 1, 0, 1)}), 9)));
    // The outer start has no end: only the inner loop is a loop.
    ASSERT_EQ(RunningPauseType(), 1);
    LoopPreScan(ACTION_LIST);
    ASSERT_EQ(LoopTable().size(), 2);
    EXPECT_EQ(LoopTable()[1].LoopStartPos, Pos(3));
    EXPECT_EQ(LoopTable()[1].LoopEndPos, Pos(5));
    EXPECT_EQ(LoopTable()[1].LoopTimes, 2);
}

TEST_F(ListHandlerTest, ALearnerLeavesAnEndlessLoopByItsType)
{
    // Loop mode 2 (until interrupted), type 3 (a click) around a timed pause.
    // The body's plain divider shows what is pending: there the handler leaves the loop.
    Start(Build(OnePage("LOOPINT", Concat({Divider(1, false, true, false, 3, 2), Pause(2, 0, 1, 0),
                                            Divider(7, false), Divider(3, false, false, true), Image(4),
                                            Pause(5, 1, 0, 1)}))), false);
    timers->advance(5500);
    EXPECT_FALSE(ObjectList().itemById(4)->Displayed);
    EXPECT_FALSE(Interrupting_Loop(1, "A")); // a key does not leave a click loop
    EXPECT_TRUE(Interrupting_Loop(0, QString()));
    Run();
    EXPECT_TRUE(ObjectList().itemById(4)->Displayed);
    EXPECT_EQ(RunningPauseType(), 1);
}

TEST_F(ListHandlerTest, DisplayConditionsDecideWhatIsShown)
{
    const QJsonArray list = Concat({Image(1, "Always"),
                                    Image(2, "Shown", Condition("ATTEMPT", "0005", "=", " 0")),
                                    Image(3, "Hidden", Condition("ATTEMPT", "0005", "=", " 7"))});
    Start(Build(OnePage("CONDS", list, 5)));
    EXPECT_TRUE(ObjectList().itemById(1)->Displayed);
    EXPECT_TRUE(ObjectList().itemById(2)->Displayed);
    EXPECT_FALSE(ObjectList().itemById(3)->Displayed);
    EXPECT_FALSE(ConditionSaysDisplay(Pos(3)));
    EXPECT_TRUE(ConditionSaysDisplayObj("2"));
}

TEST_F(ListHandlerTest, ElementWithoutInteractionWaitWaitsOnlyForShownInteractionObjects)
{
    // Type 9 with an empty interaction list goes straight to its response (and on)...
    Start(Build(OnePage("NOWAIT", Image(1), 9)));
    EXPECT_TRUE(Ended());
    EXPECT_EQ(log.filter("wait:").size(), 0);
    // ... but interaction objects that were shown are waited for.
    exits.clear();
    log.clear();
    Settings().ProgramEnded = false;
    CreateForms();
    WirePlayer();
    Start(Build(OnePage("OBJWAIT", Image(1), 9, Image(2))));
    EXPECT_FALSE(Ended());
    EXPECT_EQ(log.last(), "wait:1");
}
