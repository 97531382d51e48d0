// lessonkit play: the player offscreen under a script, its trace, screenshots, folders,
// clock and exit status.
#include "engine/LessonFixture.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>

using namespace enginetest;

namespace {

// Builds a lesson with a root, entity 10 and three pages (100, 200, 300). Only the second page's
// list and type vary with the arguments, and rootPrefs go to the root entry.
QJsonObject Linear(const QString& name, const QJsonArray& page2, int page2Type = 9, const QStringList& rootPrefs = {})
{
    return LessonJson(name, {
        {0, "Root", 0, 1, Image(1, "Bg"), {}, {}, {}, rootPrefs},
        {1, "Opt", 10, 3},
        {2, "First", 100, 9, Image(101, "One")},
        {2, "Second", 200, page2Type, page2},
        {2, "Third", 300, 9, Image(301, "Three")},
    });
}

// Uses LessonTest's Build, Play and root unchanged.
class PlayTest : public LessonTest {};

} // namespace

// The summary walks entity 10, then pages 100, 200 and 300, then entity 10 again, and ends with
// end:1.
TEST_F(PlayTest, TraceFollowsTheLessonThroughItsPauseOnVirtualTime)
{
    // A pause of 2.5 s appears in the trace as an interval of 2500 ms.
    const QString svx = Build(Linear("PTRACE", Concat({Image(201), Pause(202, 0, 2.5, 0), Image(203)})));
    const PlayResult r = Play({svx});
    ASSERT_EQ(r.status, 0) << r.err.constData();
    EXPECT_EQ(r.Summary({"entity", "list", "step", "end"}),
              QStringList({"step:0", "entity:10", "list:4", "step:0", "entity:100", "list:0", "list:1", "step:0",
                           "entity:200", "list:0", "list:1", "step:0", "entity:300", "list:0", "list:1", "step:0",
                           "entity:10", "list:5", "step:0", "step:0", "end:1"}));
    ASSERT_FALSE(r.events.isEmpty());
    const TraceEvent start = r.events.first();
    EXPECT_EQ(start.ev(), "start");
    EXPECT_EQ(start.o.value("lesson").toString(), "PTRACE");
    EXPECT_EQ(start.o.value("user").toString(), "PARSER");
    const auto pauses = r.Of("pause");
    ASSERT_EQ(pauses.size(), 1);
    EXPECT_EQ(pauses[0].num("interval"), 2500);
    // The pause took 2.5 s of the player's clock.
    const auto lists = r.Of("list");
    // Finds the first list:1 event at or after the pause's clock, which is the step the pause held
    // back; the gap must cover the whole 2500.
    qint64 after = -1;
    for (const auto& e : lists)
        if (e.o.value("clock").toInteger() >= pauses[0].o.value("clock").toInteger() && e.num("list") == 1) {
            after = e.o.value("clock").toInteger();
            break;
        }
    EXPECT_GE(after - pauses[0].o.value("clock").toInteger(), 2500);
    // Every event names its kind and time; vars come once, before the end.
    const auto vars = r.Of("vars");
    // The variables are traced exactly once; TRAINEE is the first name the learner gets in this
    // run.
    ASSERT_EQ(vars.size(), 1);
    EXPECT_EQ(vars[0].o.value("values").toObject().value("FIRSTNAME").toString(), "TRAINEE");
    EXPECT_EQ(r.events.last().ev(), "end");
}

// The first pause ends on a click. The type-4 pause ends only on a key that matches its Key1
// entry, so "key A" is recorded as input but does not end it.
TEST_F(PlayTest, ClickEndsAPauseTheLearnerMayEndAndKeysOfTypeFourMustMatch)
{
    const QString svx = Build(Linear("PCLICK", Concat({Pause(202, 1, 0, 1), Image(203), Pause(204, 4, 0, 1, {QString("Key1=Q") + QChar(8)})})));
    const PlayResult r = Play({svx}, "click 10,10\nkey A\nkey Q\n");
    ASSERT_EQ(r.status, 0) << r.err.constData();
    const auto inputs = r.Of("input");
    ASSERT_EQ(inputs.size(), 3);
    EXPECT_EQ(inputs[0].o.value("cmd").toString(), "click 10,10");
    EXPECT_EQ(r.Summary({"end"}), QStringList({"end:1"}));
    // "key A" did not end the type-4 pause: the third element came only after "key Q".
    int keyQ = -1, third = -1;
    // Records the index of the "key Q" input and of entity 300; the third page must start after
    // the matching key.
    for (int i = 0; i < r.events.size(); ++i) {
        if (r.events[i].ev() == "input" && r.events[i].o.value("cmd").toString() == "key Q")
            keyQ = i;
        if (r.events[i].ev() == "entity" && r.events[i].o.value("id").toInteger() == 300)
            third = i;
    }
    EXPECT_GT(keyQ, 0);
    EXPECT_GT(third, keyQ);
}

// With --args the lesson and TESTINGFROM=4 are passed in one "|"-separated string. The script's
// box answers are used in order for the two "Retest lesson?" messages (number 11), and step:12
// follows each one.
TEST_F(PlayTest, MessageBoxesAreAnsweredFromTheScript)
{
    const QString svx = Build(Linear("PBOX", Image(201)));
    const PlayResult r = Play({"--args", "|LESSON=" + svx + "|TESTINGFROM=4"}, "box yes\nbox no\n");
    ASSERT_EQ(r.status, 0) << r.err.constData();
    const auto msgs = r.Of("message");
    ASSERT_EQ(msgs.size(), 2);
    EXPECT_EQ(msgs[0].num("no"), 11);
    EXPECT_EQ(msgs[0].o.value("text").toString(), "Retest lesson?");
    EXPECT_EQ(msgs[0].o.value("answer").toString(), "yes");
    EXPECT_EQ(msgs[1].o.value("answer").toString(), "no");
    EXPECT_EQ(r.Summary({"step"}).count("step:12"), 2);
}

// The 2 passed to Play limits the run; when it runs out the status is 3 and the last event is an
// end with completed false.
TEST_F(PlayTest, TimeoutEndsTheRunWithStatusThree)
{
    // A pause nobody can end holds the lesson.
    const QString svx = Build(Linear("PTIME", Pause(202, 0, 0, 1)));
    const PlayResult r = Play({svx}, QString(), 2);
    EXPECT_EQ(r.status, 3);
    ASSERT_FALSE(r.events.isEmpty());
    EXPECT_EQ(r.events.last().ev(), "end");
    EXPECT_FALSE(r.events.last().o.value("completed").toBool());

    // Controls still on screen when the time runs out are left to the ending process,
    // not torn down after the window system has gone.
    const QJsonArray withButton = Concat(
        {Record("[MAINBUTTONOBJECT]", 203, "Go",
                {"PropertyString=" + QString(157, u'0'), "Value=GO", "PictureArrayLength=0",
                 "Caption=Go", "[ENDOFCAPTION]"}),
         Pause(202, 0, 0, 1)});
    // Only the exit status is checked: a run that times out with a button still shown must still
    // end with 3.
    EXPECT_EQ(Play({Build(Linear("PTIME2", withButton))}, QString(), 2).status, 3);
}

// Status 2 covers script lines that cannot be carried out, a shot name that would leave its
// folder, a non-numeric --timeout, an unknown option and a bad LESSON in --args.
TEST_F(PlayTest, BadScriptsAndArgumentsExitWithTwo)
{
    const QString svx = Build(Linear("PBAD", Image(201)));
    EXPECT_EQ(Play({svx}, "jump #3\n").status, 2);
    EXPECT_EQ(Play({svx}, "click nowhere\n").status, 2);
    EXPECT_EQ(Play({svx}, "shot ../escape\n").status, 2);
    EXPECT_EQ(Play({svx, "--timeout", "x"}).status, 2);
    EXPECT_EQ(Play({svx, "--bogus"}).status, 2);
    EXPECT_EQ(Play({svx, "--args", "|LESSON=x"}).status, 2);
}

// Unlike "click nowhere", a well-formed target that does not exist is traced as a "script" error
// and the run goes on; "click @Bg" then ends the pause.
TEST_F(PlayTest, UnknownTargetIsTracedAndTheRunGoesOn)
{
    const QString svx = Build(Linear("PTARGET", Pause(202, 1, 0, 1)));
    const PlayResult r = Play({svx}, "click #999\nclick @Bg\n");
    EXPECT_EQ(r.status, 0) << r.err.constData();
    bool traced = false;
    for (const auto& e : r.Of("error"))
        traced = traced || (e.o.value("proc").toString() == "script" && e.o.value("desc").toString().contains("#999"));
    EXPECT_TRUE(traced);
    EXPECT_EQ(r.Summary({"end"}), QStringList({"end:1"}));
}

// The run's folders are created under root, and "shot second" is saved as second.png in the folder
// given by --shots.
TEST_F(PlayTest, RootHoldsTheRunsFoldersAndShotsAreSaved)
{
    const QString svx = Build(Linear("PROOT", Concat({Image(201), Pause(202, 1, 0, 1)})));
    const PlayResult r = Play({svx, "--shots", root + "shots"}, "shot second\nclick 5,5\n");
    ASSERT_EQ(r.status, 0) << r.err.constData();
    for (const char* d : {"run/SYSTEM", "run/DEVELOP", "run/TEMP", "run/DATA"})
        EXPECT_TRUE(QFileInfo(root + d).isDir()) << d;
    QImage shot(root + "shots/second.png");
    ASSERT_FALSE(shot.isNull());
    EXPECT_GT(shot.width(), 0);
}

// --now fixes the player's date and time, so YEAR and DAY are known exactly; TIME is checked only
// to the minute.
TEST_F(PlayTest, NowSetsThePlayersClock)
{
    const QString svx = Build(Linear("PNOW", Image(201)));
    const PlayResult r = Play({svx, "--now", "2026-12-13T23:59:30", "--seed", "7"});
    ASSERT_EQ(r.status, 0) << r.err.constData();
    const QJsonObject values = r.Of("vars").value(0).o.value("values").toObject();
    EXPECT_EQ(values.value("YEAR").toString(), "2026");
    EXPECT_EQ(values.value("DAY").toString(), "13");
    EXPECT_TRUE(values.value("TIME").toString().startsWith("23:59")) << values.value("TIME").toString().toStdString();
}

// The picture written under src is mapped to PIC.PNG by the lesson's "files". Each image is shown
// on its page and hidden before the next page's entity starts.
TEST_F(PlayTest, ShownAndHiddenObjectsAreTracedInOrder)
{
    QImage red(40, 30, QImage::Format_RGB32);
    red.fill(Qt::red);
    QDir().mkpath(root + "src");
    ASSERT_TRUE(red.save(root + "src/pic.png"));
    const QStringList file{"FileName=PIC.PNG     PIC.PNG"};
    QJsonObject lesson = LessonJson("PSHOW", {
        {0, "Root", 0, 1},
        {1, "Opt", 10, 3},
        {2, "A", 100, 9, Image(101, "First", file)},
        {2, "B", 200, 9, Image(201, "Second", file)},
    });
    lesson.insert("files", QJsonObject{{"PIC.PNG", "pic.png"}});
    const PlayResult r = Play({Build(lesson)});
    ASSERT_EQ(r.status, 0) << r.err.constData();
    EXPECT_EQ(r.Summary({"entity", "show", "hide"}),
              QStringList({"entity:10", "entity:100", "show:101", "hide:101", "entity:200", "show:201", "hide:201",
                           "entity:10"}));
    const auto shows = r.Of("show");
    ASSERT_EQ(shows.size(), 2);
    EXPECT_EQ(shows[0].num("kind"), 0);
    EXPECT_EQ(shows[0].o.value("name").toString(), "First");
}

TEST_F(PlayTest, WaitLetsTimePassBeforeTheNextCommandOnRealAndVirtualTime)
{
    // A pause nobody can end holds the lesson while the script waits and then clicks.
    const QString svx = Build(Linear("PWAIT", Concat({Image(201), Pause(202, 1, 0, 1)})));
    // The "--fast" pass adds no option and runs on the default clock; only "--real" is passed on.
    for (const char* mode : {"--real", "--fast"}) {
        QStringList args{svx};
        if (QString::fromLatin1(mode) == "--real")
            args << "--real";
        // The clock gaps between the recorded inputs must be at least the 700 ms wait and the 300
        // ms hover, in both modes.
        const PlayResult r = Play(args, "wait 700\nhover @Bg 300\nclick @Bg\n");
        ASSERT_EQ(r.status, 0) << mode << r.err.constData();
        const auto inputs = r.Of("input");
        ASSERT_EQ(inputs.size(), 3) << mode;
        const qint64 wait = inputs[0].o.value("clock").toInteger();
        const qint64 hover = inputs[1].o.value("clock").toInteger();
        const qint64 click = inputs[2].o.value("clock").toInteger();
        EXPECT_GE(hover - wait, 700) << mode;
        EXPECT_GE(click - hover, 300) << mode;
    }
}
