// A whole lesson with menus and navigation buttons, clicked by a script in lessonkit play.
#include "engine/LessonFixture.h"

using namespace enginetest;

namespace {

// A main button: ButtonType 2 (navigation, the value names the move) or 3 (menu option,
// OptionID), 1500 x 495 twips at (left, top).
QJsonArray Button(int id, const QString& value, int buttonType, int optionId, int left, int top)
{
    QString ps(157, u'0');
    auto put = [&](int col, int width, int v) { ps.replace(col - 1, width, QString::number(v).rightJustified(width, u'0')); };
    put(1, 6, 495);
    put(7, 6, left);
    put(13, 6, top);
    put(19, 6, 1500);
    put(36, 4, 10);
    put(134, 2, buttonType);
    put(136, 6, optionId);
    return Record("[MAINBUTTONOBJECT]", id, "B" + QString::number(id),
                  {"PropertyString=" + ps, "Value=" + value, "PictureArrayLength=0", "Caption=" + value,
                   "[ENDOFCAPTION]"});
}

// The navigation buttons in the lesson's foreground, and a main menu (1) with a sub-menu
// (10, holding option 20 of two waiting pages) and a quick option (30, one page that runs
// through) chosen by menu option buttons.
QJsonObject MenuLesson(const QString& name)
{
    const QJsonArray nav = Concat({Button(901, "NEXT", 2, 0, 300, 6000), Button(902, "BACK", 2, 0, 2000, 6000),
                                   Button(903, "TO MAIN MENU", 2, 0, 3700, 6000),
                                   Button(904, "TO PREVIOUS MENU", 2, 0, 5400, 6000),
                                   Button(905, "EXIT", 2, 0, 7100, 6000)});
    return LessonJson(name, {
                                {0, "Root", 0, 1, Image(1, "Bg"), {}, nav},
                                {1, "Main", 1, 2, Image(2, "MainPic"),
                                 Concat({Button(910, "Sub", 3, 10, 300, 300), Button(911, "Quick", 3, 30, 300, 1000)})},
                                {2, "Sub", 10, 2, Image(11, "SubPic"), Button(920, "Opt", 3, 20, 300, 300)},
                                {3, "Opt", 20, 3, {}, {}, Image(21, "Intro")},
                                {4, "P1", 100, 5, Image(101), Image(102)},
                                {4, "P2", 110, 5, Image(111), Image(112)},
                                {2, "Quick", 30, 3, {}, {}, Image(31, "QIntro")},
                                {3, "Q1", 300, 9, Image(301)},
                            });
}

class MenuPlayTest : public LessonTest {};

} // namespace

TEST_F(MenuPlayTest, MenusAndNavigationButtonsClickedByTheLearner)
{
    const QString svx = Build(MenuLesson("NAVPLAY"));
    const QString script = "click #901\n"  // NEXT is hidden on the main menu: nothing happens
                           "click #911\n"  // the quick option runs and completes
                           "click #911\n"  // completed, no repeat: refused
                           "click #910\n"  // the sub-menu
                           "click #920\n"  // option 20: its first page
                           "click #901\n"  // NEXT: the page is judged "Next" and left
                           "click #902\n"  // BACK
                           "click #904\n"  // TO PREVIOUS MENU: the sub-menu
                           "click #903\n"  // TO MAIN MENU (shown on a sub-menu)
                           "box yes\n"
                           "click #905\n"; // EXIT, confirmed
    const PlayResult r = Play({svx}, script);
    ASSERT_EQ(r.status, 0) << r.err.constData();
    // The quick option is set up again at its end (END_LIST) before the run climbs back.
    EXPECT_EQ(r.Summary({"entity", "message"}).join(' ').toStdString(),
              "entity:1 entity:30 entity:300 entity:30 entity:1 entity:10 entity:20 entity:100 entity:110 entity:100 "
              "entity:10 entity:1 message:12");
    // The moves other than continuing: the three choices, then back, previous menu, main
    // menu and exit; the refused choice and the hidden button sent none.
    QStringList moves = r.Summary({"step"});
    moves.removeAll("step:0");
    EXPECT_EQ(moves.join(' ').toStdString(), "step:11 step:11 step:11 step:2 step:5 step:6 step:7");
    QStringList answers;
    for (const TraceEvent& e : r.Of("answer"))
        answers << e.o.value("answer").toString();
    EXPECT_TRUE(answers.contains("Next"));
    EXPECT_EQ(r.events.last().ev(), "end");
}
