// Navigation in-process on a built lesson: the move each navigation value sends, the exit
// question, menu option choices with the repeat rule and the completion tick, and the
// navigation buttons hidden on menus and shown again on the way into an option.
#include "engine/InProcess.h"

#include "data/Outline.h"
#include "engine/Interactions.h"
#include "engine/Navigation.h"
#include "engine/RandomOptions.h"
#include "objects/HotSpotClass.h"
#include "objects/ImageButtonClass.h"
#include "objects/MainButtonClass.h"
#include "objects/ObjectFactory.h"
#include "objects/controls/HostedControl.h"
#include "shell/PlayerSettings.h"
#include "vars/Variables.h"

#include <QImage>

using namespace sx;
using namespace enginetest;

namespace {

// Root; main menu (1) with a sub-menu (10) holding option 20 (two waiting pages) and a
// quick option (30, one page that runs through) of its own.
QJsonObject NavLesson(const QString& name, const QStringList& rootPrefs = {}, const QStringList& quickPrefs = {})
{
    return LessonJson(name, {
                                {0, "Root", 0, 1, Image(1, "Bg"), {}, {}, {}, rootPrefs},
                                {1, "Main", 1, 2, Image(2, "MainPic"), Image(3, "MainItem")},
                                {2, "Sub", 10, 2, Image(11, "SubPic"), Image(12, "SubItem")},
                                {3, "Opt", 20, 3, {}, {}, Image(21, "Intro")},
                                {4, "P1", 100, 5, Image(101), Image(102)},
                                {4, "P2", 110, 5, Image(111), Image(112)},
                                {2, "Quick", 30, 3, {}, {}, Image(31, "QIntro"), {}, quickPrefs},
                                {3, "Q1", 300, 9, Image(301)},
                            });
}

class NavTest : public InProcessTest {
protected:
    void SetUp() override
    {
        InProcessTest::SetUp();
    }

    // The learner used an object: what the interaction entry does before the move.
    static void Interact()
    {
        Engine().ButtonsLive = false;
        Engine().EngineBusy = true;
    }

    // Starts the lesson and walks into page 100 (main menu -> sub-menu -> option 20).
    void StartAtFirstPage(const QString& lesson)
    {
        Start(lesson);
        ASSERT_EQ(Engine().CurrentID, 1);
        Interact();
        Get_Next_Entity(StepJump, 10);
        Run();
        ASSERT_EQ(Engine().CurrentID, 10);
        Interact();
        Get_Next_Entity(StepJump, 20);
        Run();
        ASSERT_EQ(Engine().CurrentID, 100);
        ASSERT_TRUE(Engine().ButtonsLive);
        log.clear();
    }

    // A button object of a kind with its ButtonType and value, put on the foreground
    // segment and shown.
    ObjectPtr AddButton(int kind, int32_t id, int16_t buttonType, const QString& value)
    {
        ObjectPtr o = CreateObjectOfKind(kind);
        EXPECT_TRUE(o);
        o->ID = id;
        o->ActionName = "Btn" + QString::number(id);
        o->Value = value;
        o->Location = FOREGROUND_LIST;
        o->IsDisplayable = -1;
        if (auto* b = dynamic_cast<MainButtonClass*>(o.get()))
            b->ButtonType = buttonType;
        else if (auto* b = dynamic_cast<ImageButtonClass*>(o.get())) {
            b->ButtonType = buttonType;
            // Image buttons show a picture of their own.
            QImage picture(8, 8, QImage::Format_RGB32);
            picture.fill(Qt::gray);
            picture.save(Settings().LessonFolder + "BUTTON.PNG");
            b->PictureName = "BUTTON.PNG";
            b->TemporaryFileName = "BUTTON.PNG";
        } else if (auto* h = dynamic_cast<HotSpotClass*>(o.get()))
            h->ButtonType = buttonType;
        EXPECT_TRUE(ObjectList().Add(o));
        AdjustSegmentCount(1, FOREGROUND_LIST);
        o->Visible(true);
        return o;
    }

    void ChooseQuickTwice(bool allowRepeat);

    static bool Shown(int32_t id)
    {
        ObjectPtr o = ObjectList().itemById(id);
        return o->ActionType != -1 && o->Visible();
    }
};

struct NavCase {
    const char* value;
    QVector<MsgAnswer> answers;
    int box;          // message number expected (0 none)
    int step;         // first step code sent (-1 none)
    int32_t entity;   // an entity set up afterwards (0: not checked)
    bool ends;
};

class NavValueTest : public NavTest, public ::testing::WithParamInterface<NavCase> {};

} // namespace

TEST_P(NavValueTest, SendsItsMove)
{
    const NavCase& c = GetParam();
    StartAtFirstPage(Build(NavLesson("NAVV")));
    for (MsgAnswer a : c.answers)
        answers.push_back(a);
    Interact();
    Navigate(c.value);
    Run();
    const QStringList steps = log.filter("step:");
    if (c.step < 0)
        EXPECT_TRUE(steps.isEmpty()) << steps.join(' ').toStdString();
    else
        ASSERT_FALSE(steps.isEmpty()) << c.value;
    if (c.step >= 0)
        EXPECT_EQ(steps.first(), "step:" + QString::number(c.step));
    if (c.box == 0) {
        EXPECT_TRUE(boxes.isEmpty());
    } else {
        ASSERT_EQ(boxes.size(), 1);
        if (c.box == 12) {
            EXPECT_EQ(boxes[0].text, "Do you want to exit?");
            EXPECT_EQ(boxes[0].title, "Exit this SORVEX lesson?");
            EXPECT_EQ(boxes[0].buttons, MsgButtons::YesNo);
            EXPECT_EQ(boxes[0].icon, MsgIcon::Question);
        } else {
            EXPECT_EQ(boxes[0].text, "Unrecognised Navigation button ");
            EXPECT_EQ(boxes[0].title, "Warning");
            EXPECT_EQ(boxes[0].buttons, MsgButtons::Ok);
            EXPECT_EQ(boxes[0].icon, MsgIcon::None);
        }
    }
    if (c.entity != 0)
        EXPECT_TRUE(log.contains("entity:" + QString::number(c.entity))) << log.join(' ').toStdString();
    EXPECT_EQ(Ended(), c.ends);
}

INSTANTIATE_TEST_SUITE_P(
    Values, NavValueTest,
    ::testing::Values(NavCase{"BACK", {}, 0, 2, 10, false},             // first page: back to the menu
                      NavCase{"Previous", {}, 0, 2, 10, false},         //
                      NavCase{"TO PREVIOUS MENU", {}, 0, 5, 10, false}, //
                      NavCase{"to main menu", {}, 0, 6, 1, false},      //
                      NavCase{"SKIP", {}, 0, 4, 110, false},            // on to the next page
                      NavCase{"6", {}, 0, 6, 1, false},                 // a step code
                      NavCase{"5", {}, 0, 5, 10, false},                //
                      NavCase{"EXIT", {MsgAnswer::Yes}, 12, 7, 0, true},
                      NavCase{"exit", {MsgAnswer::No}, 12, -1, 0, false},
                      NavCase{"ONWARDS", {}, 13, 1, 110, false}, // unknown: continue
                      NavCase{"0", {}, 13, 1, 110, false},
                      NavCase{"-3", {}, 13, 1, 110, false},
                      NavCase{"99999", {}, 13, 1, 110, false}, // no step code fits
                      NavCase{"", {}, 13, 1, 110, false}));

TEST_F(NavTest, DeclinedExitOpensTheInteractionAgain)
{
    StartAtFirstPage(Build(NavLesson("NAVNO")));
    answers.push_back(MsgAnswer::No);
    Interact();
    QStringList waits;
    Navigate("EXIT");
    EXPECT_TRUE(Engine().ButtonsLive);
    EXPECT_FALSE(Engine().EngineBusy);
    EXPECT_EQ(Engine().CurrentID, 100);
    EXPECT_TRUE(log.contains("wait:1"));
    // The learner can go on from there.
    Interact();
    Navigate("SKIP");
    Run();
    EXPECT_EQ(Engine().CurrentID, 110);
}

TEST_F(NavTest, ExitWithoutTheQuestionWhenShowExitMessageIsOff)
{
    StartAtFirstPage(Build(NavLesson("NAVEXIT0", {"ShowExitMessage=0"})));
    Interact();
    Navigate("EXIT");
    Run();
    EXPECT_TRUE(boxes.isEmpty());
    EXPECT_EQ(log.filter("step:").value(0), "step:7");
    EXPECT_TRUE(Ended());
}

TEST_F(NavTest, NextJudgesThePageWithTheAnswerNext)
{
    StartAtFirstPage(Build(NavLesson("NAVNEXT")));
    QStringList judged;
    Observer().answer = [&](const QString& answer, int) {
        if (IsElementType(Engine().CurrentType))
            judged << answer;
    };
    for (const char* value : {"NEXT", "next"}) {
        Interact();
        Navigate(value);
        Run();
    }
    EXPECT_EQ(judged, QStringList({"Next", "Next"}));
    // Both pages were judged and left; the option ended and the run is back on the sub-menu.
    EXPECT_TRUE(log.contains("entity:110"));
    EXPECT_EQ(Engine().CurrentID, 10);
}

TEST_F(NavTest, HidesNavigationButtonsOnMenusAndShowsThemAgainInsideAnOption)
{
    const QString lesson = Build(NavLesson("NAVHIDE"));
    Start(lesson, false);
    const QStringList values{"NEXT", "PREVIOUS", "back", "TO PREVIOUS MENU", "TO MAIN MENU", "EXIT"};
    for (int i = 0; i < values.size(); ++i)
        AddButton(KindMainButton, 9001 + i, 2, values[i]);
    AddButton(KindImageButton, 9011, 2, "next");
    AddButton(KindHotSpot, 9012, 2, "To Main Menu");
    AddButton(KindMainButton, 9013, 0, "NEXT"); // an answer button
    Run();
    ASSERT_EQ(Engine().CurrentID, 1);
    ASSERT_EQ(Engine().CurrentList, MENUINTERACTION_LIST);

    // Main menu: all five kinds of navigation value are hidden, on every button kind.
    auto shownIds = [] {
        QVector<int32_t> ids;
        for (int32_t id : {9001, 9002, 9003, 9004, 9005, 9006, 9011, 9012, 9013})
            if (Shown(id))
                ids << id;
        return ids;
    };
    EXPECT_EQ(shownIds(), QVector<int32_t>({9006, 9013}));
    EXPECT_EQ(Engine().HiddenNavigationButtons.size(), 7);

    // Sub-menu: the menu buttons stay; the other three are hidden again.
    Interact();
    Get_Next_Entity(StepJump, 10);
    Run();
    ASSERT_EQ(Engine().CurrentID, 10);
    EXPECT_EQ(shownIds(), QVector<int32_t>({9004, 9005, 9006, 9012, 9013}));
    EXPECT_EQ(Engine().HiddenNavigationButtons.size(), 4);

    // Into the option: every one is back on its first page.
    Interact();
    Get_Next_Entity(StepJump, 20);
    Run();
    ASSERT_EQ(Engine().CurrentID, 100);
    EXPECT_EQ(shownIds(), QVector<int32_t>({9001, 9002, 9003, 9004, 9005, 9006, 9011, 9012, 9013}));
    EXPECT_TRUE(Engine().HiddenNavigationButtons.isEmpty());

    // With the menu buttons included (the jump's climb), they go on a sub-menu too.
    Hide_Navigation_Buttons(true);
    EXPECT_EQ(shownIds(), QVector<int32_t>({9006, 9013}));
    // A hidden button that leaves the object list is not shown again.
    const int p = ObjectList().PositionOf(9001);
    ObjectList().Remove(p);
    AdjustSegmentCount(-1, FOREGROUND_LIST);
    RestoreNavigationButtons();
    EXPECT_EQ(shownIds(), QVector<int32_t>({9002, 9003, 9004, 9005, 9006, 9011, 9012, 9013}));
}

// The quick option chosen from the main menu by its button (kept on screen in the
// foreground), completed, and chosen again.
void NavTest::ChooseQuickTwice(bool allowRepeat)
{
    const QString lesson =
        Build(NavLesson(allowRepeat ? "NAVREP" : "NAVTICK", {}, {QString("AllowRepeat=") + (allowRepeat ? "-1" : "0")}));
    Start(lesson, false);
    ObjectPtr o = AddButton(KindMainButton, 9100, 3, "Quick");
    auto* button = dynamic_cast<MainButtonClass*>(o.get());
    ASSERT_TRUE(button);
    button->OptionID = 30;
    button->MenuTickImage = "TICK.BMP";
    button->PictureList = QStringList({"QUICK.BMP", "QUICK2.BMP"});
    button->PicturesLoaded = true;
    Run();
    ASSERT_EQ(Engine().CurrentID, 1);

    // The option remembers its button, runs and completes; its button gets the tick.
    log.clear();
    Interact();
    Handle_User_Interaction("9100", KindMainButton);
    Run();
    EXPECT_EQ(log.filter("step:").value(0), "step:11");
    EXPECT_TRUE(log.contains("entity:300"));
    EXPECT_EQ(Engine().CurrentID, 1);
    const OptionPtr quick = OptionList().itemById(30);
    EXPECT_EQ(quick->ButtonID, 9100);
    EXPECT_TRUE(quick->Completed);
    EXPECT_TRUE(OptionList().IsButtonAndCompleted(9100));
    EXPECT_FALSE(button->PicturesLoaded);
    EXPECT_EQ(button->PictureList, QStringList({"TICK.BMP", "QUICK2.BMP"}));

    // Chosen again.
    log.clear();
    Interact();
    Handle_User_Interaction("9100", KindMainButton);
    if (allowRepeat) {
        Run();
        EXPECT_EQ(log.filter("step:").value(0), "step:11");
        EXPECT_TRUE(log.contains("entity:300"));
    } else {
        EXPECT_TRUE(log.filter("step:").isEmpty());
        EXPECT_TRUE(Engine().ButtonsLive);
        EXPECT_FALSE(Engine().EngineBusy);
        EXPECT_EQ(Engine().CurrentID, 1);
    }
}

TEST_F(NavTest, CompletedOptionGetsItsTickAndRefusesToRunAgain) { ChooseQuickTwice(false); }

TEST_F(NavTest, CompletedOptionWithAllowRepeatRunsAgain) { ChooseQuickTwice(true); }

TEST_F(NavTest, ImageButtonShowsItsTickPicture)
{
    const QString lesson = Build(NavLesson("NAVIMG"));
    Start(lesson, false);
    QImage tick(8, 8, QImage::Format_RGB32);
    tick.fill(Qt::green);
    ASSERT_TRUE(tick.save(Settings().LessonFolder + "TICK.PNG"));
    ObjectPtr o = AddButton(KindImageButton, 9200, 3, "Quick");
    auto* button = dynamic_cast<ImageButtonClass*>(o.get());
    ASSERT_TRUE(button);
    button->MenuTickImage = "tick.png";
    CheckForButtonID(9200);
    EXPECT_EQ(button->TemporaryFileName, "tick.png");
    auto* control = qobject_cast<ImageControl*>(button->ActionControl.data());
    ASSERT_TRUE(control);
    EXPECT_TRUE(control->FileName().endsWith("TICK.PNG")) << control->FileName().toStdString();
}
