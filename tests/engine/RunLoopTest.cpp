// The run loop in-process, on lessons built by lessonkit: the order of entities and
// lists, the steps of navigation, restarts, and the end of the lesson.
#include "InProcess.h"

using namespace sx;
using namespace enginetest;

namespace {

// Root, a menu (1) with two linear options (10, 20); option 10 has two pages, 20 one.
QJsonObject MenuLesson(const QString& name, int showIntroType)
{
    const QStringList menuPrefs{"ShowIntroType=" + QString::number(showIntroType)};
    return LessonJson(name, {
        {0, "Root", 0, 1, Image(1, "Bg")},
        {1, "Menu", 1, 2, Image(2, "MenuPic"), Image(3, "MenuButton"), Image(4, "MenuIntro"), {}, menuPrefs},
        {2, "Opt A", 10, 3, {}, {}, Image(11, "IntroA")},
        {3, "A1", 100, 9, Image(101, "A1pic")},
        {3, "A2", 110, 9, Image(111, "A2pic")},
        {2, "Opt B", 20, 3, {}, {}, Image(21, "IntroB")},
        {3, "B1", 200, 5, Image(201, "B1pic")},
    });
}

// Root with one linear option (10) of three pages; page 200 waits (type 5).
QJsonObject LinearLesson(const QString& name, const QStringList& rootPrefs = {}, const QJsonArray& page200 = Image(201))
{
    return LessonJson(name, {
        {0, "Root", 0, 1, Image(1, "Bg"), {}, {}, {}, rootPrefs},
        {1, "Opt", 10, 3, {}, {}, Image(11, "Intro"), Image(12, "EndPic")},
        {2, "P1", 100, 9, Image(101)},
        {2, "P2", 200, 5, page200},
        {2, "P3", 300, 9, Image(301)},
    });
}

} // namespace

TEST_F(InProcessTest, MenuShowsItsListsThenWaitsAndAJumpEntersTheOption)
{
    const QString lesson = Build(MenuLesson("MENU0", 0));
    Start(lesson);
    // Start marker -> position 1 (the menu): introduction, menu actions, menu interaction, wait.
    EXPECT_EQ(log, QStringList({"step:0", "entity:1", "list:4", "list:9", "list:10", "wait:10"}));
    EXPECT_EQ(Engine().CurrentList, MENUINTERACTION_LIST);
    EXPECT_TRUE(Engine().ButtonsLive);
    // The background and the menu's objects are on screen.
    EXPECT_TRUE(ObjectList().itemById(1)->Displayed);
    EXPECT_TRUE(ObjectList().itemById(3)->Displayed);

    // A choice on the menu: option 10 with its introduction, then its pages.
    log.clear();
    Engine().ButtonsLive = false;
    Get_Next_Entity(StepJump, 10);
    Run();
    EXPECT_EQ(log.mid(0, 7), QStringList({"step:11", "entity:10", "list:4", "step:0", "entity:100", "list:0", "list:1"}));
    EXPECT_EQ(Count("entity:110"), 1);
    // After the option's end the run climbs back to the menu: with ShowIntroType 0 the
    // second visit starts with the menu's actions, not its introduction.
    const int back = static_cast<int>(log.lastIndexOf("entity:1"));
    ASSERT_GT(back, 0);
    EXPECT_EQ(log.mid(back, 4), QStringList({"entity:1", "list:9", "list:10", "wait:10"}));
    EXPECT_TRUE(OptionList().itemById(10)->Completed);
    EXPECT_FALSE(Ended());
}

TEST_F(InProcessTest, ShowIntroTypeOneShowsTheIntroductionAgainOnTheWayBack)
{
    const QString lesson = Build(MenuLesson("MENU1", 1));
    Start(lesson);
    log.clear();
    Engine().ButtonsLive = false;
    Get_Next_Entity(StepJump, 10);
    Run();
    const int back = static_cast<int>(log.lastIndexOf("entity:1"));
    ASSERT_GT(back, 0);
    EXPECT_EQ(log.mid(back, 2), QStringList({"entity:1", "list:4"}));
}

TEST_F(InProcessTest, BackOnTheFirstElementOfAnOptionReturnsToTheMenu)
{
    const QString lesson = Build(MenuLesson("MENUBACK", 0));
    Start(lesson);
    Engine().ButtonsLive = false;
    Get_Next_Entity(StepJump, 20);
    Run();
    ASSERT_EQ(Engine().CurrentID, 200); // page B1 waits for its interaction
    EXPECT_EQ(log.last(), "wait:1");
    log.clear();
    Engine().ButtonsLive = false;
    Get_Next_Entity(StepBack, 0);
    Run();
    // Not the option's introduction: the option rule climbs on to the menu.
    EXPECT_EQ(log.mid(0, 2), QStringList({"step:2", "entity:1"}));
    EXPECT_EQ(Count("entity:20"), 0);
    EXPECT_EQ(Engine().CurrentList, MENUINTERACTION_LIST);
}

TEST_F(InProcessTest, LinearLessonRunsItsPagesThenItsEndAndEnds)
{
    const QString lesson = Build(LinearLesson("LIN1"));
    Start(lesson);
    ASSERT_EQ(Engine().CurrentID, 200); // type 5 waits even with an empty interaction list
    EXPECT_EQ(log, QStringList({"step:0", "entity:10", "list:4", "step:0", "entity:100", "list:0", "list:1",
                                "step:0", "entity:200", "list:0", "list:1", "wait:1"}));
    // The first page's objects went when the second came (deferred removal).
    EXPECT_EQ(ObjectList().PositionOf(101), 0);
    EXPECT_GT(ObjectList().PositionOf(201), 0);
    log.clear();
    Engine().ButtonsLive = false;
    Get_Next_Entity(StepContinue, 0);
    Run();
    EXPECT_EQ(log, QStringList({"step:0", "entity:300", "list:0", "list:1", "step:0", "entity:10", "list:5",
                                "step:0", "step:0"}));
    EXPECT_TRUE(Ended());
    EXPECT_TRUE(boxes.isEmpty());
}

TEST_F(InProcessTest, EndListOfAnOptionIsSkippedWithoutShowOnCompletion)
{
    const QString lesson = Build(LinearLesson("LINEND"));
    Start(lesson);
    Engine().ButtonsLive = false;
    Get_Next_Entity(StepContinue, 0);
    Run();
    // The END_LIST was loaded but its objects never shown.
    EXPECT_TRUE(Ended());
    EXPECT_EQ(ObjectList().Count(), 0); // released at the end
}

TEST_F(InProcessTest, StartAtAnElementAsksRetestAndNoEndsTheLesson)
{
    const QString lesson = Build(LinearLesson("RETEST"));
    answers.push_back(MsgAnswer::Yes);  // first "Retest lesson?": restart
    answers.push_back(MsgAnswer::No);   // second: end
    Start("|LESSON=" + lesson + "|TESTINGFROM=4");
    ASSERT_EQ(log.mid(0, 2), QStringList({"step:12", "entity:300"}));
    EXPECT_TRUE(Engine().AskRetest);
    // Page 300 is the option's last child: the question comes, Yes restarts at 300.
    Run();
    ASSERT_EQ(boxes.size(), 2);
    EXPECT_EQ(boxes[0].text, "Retest lesson?");
    EXPECT_EQ(boxes[0].buttons, MsgButtons::YesNo);
    EXPECT_EQ(Count("step:12"), 2);
    EXPECT_EQ(Count("entity:300"), 2);
    EXPECT_TRUE(Ended());
}

TEST_F(InProcessTest, RepeatLessonRestartsWhenTheOptionIsExhausted)
{
    const QString lesson = Build(LinearLesson("REPEAT", {"RepeatLesson=-1"}, Image(201)));
    Start(lesson);
    Engine().ButtonsLive = false;
    Get_Next_Entity(StepContinue, 0);
    Run(1);
    EXPECT_FALSE(Ended());
    EXPECT_GE(Count("step:12"), 1);
    // The restart begins again at TestingFrom (1): the option's introduction.
    const int restart = static_cast<int>(log.indexOf("step:12"));
    EXPECT_EQ(log.mid(restart, 2), QStringList({"step:12", "entity:10"}));
    EXPECT_TRUE(boxes.isEmpty());
}

TEST_F(InProcessTest, BackFromAnElementAtPositionOneEndsTheLesson)
{
    const QString lesson = Build(LessonJson("FIRSTEL", {{0, "Root", 0, 1}, {1, "Only", 100, 5, Image(101)}}));
    Start(lesson);
    ASSERT_EQ(Engine().CurrentID, 100);
    Engine().ButtonsLive = false;
    Get_Next_Entity(StepBack, 0);
    Run();
    EXPECT_TRUE(Ended());
}

TEST_F(InProcessTest, BackReturnsToTheFartherOfTwoRealBackMarkers)
{
    // Page 200: marker 210, picture, marker 220, picture, then a pause the learner ends.
    const QJsonArray page = Concat({Divider(210, true), Image(211), Divider(220, true), Image(221),
                                    Pause(230, 1, 0, 1)});
    const QString lesson = Build(LinearLesson("MARKERS", {}, page));
    Start(lesson);
    ASSERT_EQ(Engine().CurrentID, 200);
    ASSERT_EQ(RunningPauseType(), 1);
    EXPECT_TRUE(ObjectList().itemById(221)->Displayed);
    log.clear();
    Get_Next_Entity(StepBack, 0);
    // The element is not left; what was shown after the marker is hidden again.
    EXPECT_EQ(Engine().CurrentID, 200);
    EXPECT_EQ(Engine().CurrentPos, ObjectList().PositionOf(210));
    EXPECT_FALSE(ObjectList().itemById(221)->Displayed);
    EXPECT_FALSE(ObjectList().itemById(211)->Displayed);
    Run();
    EXPECT_EQ(log.mid(0, 2), QStringList({"step:2", "entity:200"}));
    EXPECT_EQ(Count("entity:100"), 0);
    // The list ran again from the marker to the pause.
    EXPECT_EQ(RunningPauseType(), 1);
    EXPECT_TRUE(ObjectList().itemById(221)->Displayed);
}

TEST_F(InProcessTest, BackAtTheWaitRunsTheInteractionAgainFromTheFartherMarker)
{
    // Page 200's interaction list: marker 410, picture, marker 420, picture; it has run to
    // its end and the element waits. Back returns to marker 410 and runs the list again
    // from there, on the same element: a page (type 9) does not move on, a question
    // (type 5) shows again what the marker hid before it waits.
    for (const int type : {9, 5}) {
        SCOPED_TRACE(type);
        const QJsonArray interaction = Concat({Divider(410, true), Image(411), Divider(420, true), Image(421)});
        const QString lesson = Build(LessonJson(QStringLiteral("WAITBACK%1").arg(type), {
            {0, "Root", 0, 1},
            {1, "Opt", 10, 3},
            {2, "P1", 100, 9, Image(101)},
            {2, "P2", 200, type, Image(201), interaction},
            {2, "P3", 300, 9, Image(301)},
        }));
        Start(lesson);
        ASSERT_EQ(Engine().CurrentID, 200);
        ASSERT_EQ(Engine().CurrentList, INTERACTION_LIST);
        ASSERT_TRUE(ObjectList().itemById(421)->Displayed);
        log.clear();
        Engine().ButtonsLive = false;
        Get_Next_Entity(StepBack, 0);
        EXPECT_FALSE(ObjectList().itemById(411)->Displayed);
        EXPECT_FALSE(ObjectList().itemById(421)->Displayed);
        Run();
        EXPECT_EQ(Engine().CurrentID, 200);
        EXPECT_EQ(Count("entity:300"), 0);
        EXPECT_EQ(Count("entity:100"), 0);
        EXPECT_EQ(Engine().CurrentList, INTERACTION_LIST);
        EXPECT_TRUE(log.contains("wait:1")) << log.join(' ').toStdString();
        EXPECT_TRUE(ObjectList().itemById(411)->Displayed);
        EXPECT_TRUE(ObjectList().itemById(421)->Displayed);
        EXPECT_TRUE(ObjectList().itemById(201)->Displayed);
    }
}

TEST_F(InProcessTest, ExitInsideAnElementEndsAtTheNextTick)
{
    const QString lesson = Build(LinearLesson("EXITEL"));
    Start(lesson);
    ASSERT_EQ(Engine().CurrentID, 200);
    Engine().ButtonsLive = false;
    Get_Next_Entity(StepExit, 0);
    EXPECT_TRUE(Engine().EndRequested);
    EXPECT_FALSE(Ended());
    Run();
    EXPECT_TRUE(Ended());
    EXPECT_EQ(Count("list:5"), 0); // the option's END_LIST does not run
}

TEST_F(InProcessTest, ExitOnAnOptionRunsItsEndListFirst)
{
    // The option's introduction holds a pause the learner may end; exit is chosen there.
    QJsonObject json = LessonJson("EXITOPT", {
        {0, "Root", 0, 1},
        {1, "Opt", 10, 3, {}, {}, Concat({Image(11), Pause(12, 1, 0, 1)}), Image(13, "Bye")},
        {2, "P1", 100, 9, Image(101)},
    });
    const QString lesson = Build(json);
    Start(lesson);
    ASSERT_EQ(RunningPauseType(), 1);
    ASSERT_EQ(Engine().CurrentID, 10);
    log.clear();
    Get_Next_Entity(StepExit, 0);
    EXPECT_TRUE(Engine().ExitRequested);
    EXPECT_EQ(Engine().CurrentList, END_LIST);
    Run();
    EXPECT_TRUE(Ended());
    EXPECT_TRUE(ObjectList().Count() == 0);
    EXPECT_EQ(Count("entity:100"), 0);
    EXPECT_EQ(log.first(), "step:7");
    EXPECT_EQ(log.mid(1, 1), QStringList({"list:5"}));
}

TEST_F(InProcessTest, WithLessonPreferencePosAMoveBelowTestingFromRestarts)
{
    const QString lesson = Build(LinearLesson("PREFPOS"));
    Start("|LESSON=" + lesson + "|TESTINGFROM=3|LESSONPREFERENCEPOS=10");
    ASSERT_EQ(Engine().LessonPreferencePos, 10);
    ASSERT_EQ(Engine().CurrentID, 200);
    log.clear();
    Engine().ButtonsLive = false;
    Get_Next_Entity(StepBack, 0); // to position 2, below TestingFrom
    Run();
    EXPECT_EQ(log.mid(0, 3), QStringList({"step:2", "step:12", "entity:200"}));
    EXPECT_EQ(Count("entity:100"), 0);
}

TEST_F(InProcessTest, MenuWithoutInteractionObjectsEndsWithMessageEight)
{
    const QString lesson = Build(LessonJson("NOBUTTONS", {
        {0, "Root", 0, 1}, {1, "Menu", 1, 2, Image(2)}, {2, "Opt", 10, 3}, {3, "P", 100, 9}}));
    Start(lesson);
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes[0].text, "This menu has no Interaction buttons.  You will now return to lesson development.");
    EXPECT_TRUE(Ended());
}
