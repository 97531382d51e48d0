// Whole lessons in this process, worked by real key and mouse events on the offscreen
// lesson window; and lessonkit play scripts whose input reaches the lesson only through
// the window's own handlers.
#include "../engine/InProcess.h"

#include "input/Input.h"
#include "input/KeyNames.h"

#include <QTest>
#include <iostream>

using namespace sx;
using namespace enginetest;

namespace {

QJsonObject Page(const QString& name, const QJsonArray& list, int type = 9, const QStringList& rootPrefs = {})
{
    return LessonJson(name, {{0, "Root", 0, 1, {}, {}, {}, {}, rootPrefs},
                             {1, "Opt", 10, 3},
                             {2, "Page", 100, type, list}});
}

QString KeyLine(const QString& key, int code, int shift = 0) { return key + KeyString(code, shift); }

class LessonInput : public InProcessTest {
protected:
    void Again()
    {
        exits.clear();
        log.clear();
        Settings().ProgramEnded = false;
        CreateForms();
        WirePlayer();
    }
    QWidget* Form() const { return Forms().lesson; }
};

} // namespace

TEST_F(LessonInput, ExitKeyEndsTheLessonAtOnceButShiftF10DoesNot)
{
    const QString svx = Build(Page("EXITKEY", Image(1), 5));
    Start(svx);
    ASSERT_FALSE(Ended());
    ASSERT_TRUE(Settings().ExitKeyEnabled);
    QTest::keyClick(Form(), Qt::Key_F10, Qt::ShiftModifier);
    EXPECT_FALSE(Ended());
    QTest::keyClick(Form(), Qt::Key_F10);
    EXPECT_TRUE(Ended());
    EXPECT_TRUE(Engine().ExitKeyPressed);
    // The objects of the element are gone.
    EXPECT_EQ(SegmentCount(ACTION_LIST), 0);
}

TEST_F(LessonInput, WithoutTheExitKeyF10IsAnOrdinaryKey)
{
    Start(Build(Page("NOEXIT", Image(1), 5, {"UseExitKey=0"})));
    ASSERT_FALSE(Ended());
    ASSERT_FALSE(Settings().ExitKeyEnabled);
    QTest::keyClick(Form(), Qt::Key_F10);
    EXPECT_FALSE(Ended());
    EXPECT_FALSE(Engine().ExitKeyPressed);
}

TEST_F(LessonInput, PausesEndByTheClicksAndKeysTheirTypeAllows)
{
    struct Case {
        int type;
        const char* input; // "click", or a key
        bool ends;
    };
    const Case cases[] = {{1, "click", true}, {1, "A", true},       {2, "click", false}, {2, "A", true},
                          {3, "click", true}, {3, "A", false},      {4, "A", false},     {4, "Return", true},
                          {4, "click", false}, {0, "click", false}, {0, "A", false}};
    QHash<int, QString> lessons;
    for (const Case& c : cases) {
        SCOPED_TRACE(QString("type %1 %2").arg(c.type).arg(c.input).toStdString());
        if (!lessons.contains(c.type))
            lessons[c.type] = Build(Page("PAUSE" + QString::number(c.type),
                                         Concat({Image(1), Pause(2, c.type, 0, 1, {KeyLine("Key1=", VK_RETURN)}),
                                                 Image(3)})));
        Start(lessons[c.type], false);
        RunUntilPause();
        ASSERT_EQ(RunningPauseType(), c.type);
        if (QString(c.input) == "click")
            QTest::mouseClick(Form(), Qt::LeftButton, {}, QPoint(3, 3));
        else
            QTest::keyClick(Form(), QString(c.input) == "A" ? Qt::Key_A : Qt::Key_Return);
        Run();
        EXPECT_EQ(Ended(), c.ends);
        EXPECT_EQ(ObjectList().itemById(3)->Displayed != 0 || Ended(), c.ends);
        StopEngineTimers();
        Again();
    }
}

TEST_F(LessonInput, BusyEngineSwallowsKeysWhenTheExitKeyIsOff)
{
    Start(Build(Page("BUSY", Concat({Pause(2, 1, 0, 1), Image(3)}), 9, {"UseExitKey=0"})), false);
    RunUntilPause();
    ASSERT_EQ(RunningPauseType(), 1);
    Engine().EngineBusy = true;
    QTest::keyClick(Form(), Qt::Key_A);
    QTest::keyClick(Form(), Qt::Key_F10);
    EXPECT_FALSE(EventTimer().Enabled());
    EXPECT_FALSE(Ended());
    Engine().EngineBusy = false;
    QTest::keyClick(Form(), Qt::Key_A);
    Run();
    EXPECT_TRUE(Ended());
}

class PlayInput : public LessonTest {};

TEST_F(PlayInput, ScriptKeysAndClicksReachTheLessonThroughTheWindow)
{
    // A click loop, then a type-4 pause on Ctrl+Return, then a key loop. (A loop that
    // was left goes on after its end at the next divider the handler shows.)
    const QJsonArray list = Concat({Divider(1, false, true, false, 3, 2), Image(2), Pause(3, 0, 0.5, 0),
                                    Divider(13, false), Divider(4, false, false, true), Image(5),
                                    Pause(6, 4, 0, 1, {KeyLine("Key1=", VK_RETURN, CtrlBit)}), Image(7),
                                    Divider(8, false, true, false, 2, 2), Image(9), Pause(10, 0, 0.5, 0),
                                    Divider(14, false), Divider(11, false, false, true), Image(12)});
    const QString svx = Build(Page("SCRIPTED", list));
    const PlayResult r = Play({svx}, "click 5,5\nkey Return\nkey Ctrl+Return\nkey A\n");
    if (qEnvironmentVariableIsSet("INPUT_TRACE"))
        for (const TraceEvent& e : r.events)
            std::cerr << QJsonDocument(e.o).toJson(QJsonDocument::Compact).constData() << "\n";
    ASSERT_EQ(r.status, 0) << r.err.constData();
    EXPECT_EQ(r.Summary({"end"}), QStringList({"end:1"}));
    // Each loop ran its pause once before the input left it; plain Return did not end
    // the pause that waits for Ctrl+Return: the key loop began only after Ctrl+Return.
    QStringList order;
    for (const TraceEvent& e : r.events) {
        if (e.ev() == "pause")
            order << "pause:" + QString::number(e.num("type"));
        else if (e.ev() == "input")
            order << e.o.value("cmd").toString();
    }
    EXPECT_EQ(order, QStringList({"pause:0", "click 5,5", "pause:4", "key Return", "key Ctrl+Return", "pause:0",
                                  "key A"}));
}
