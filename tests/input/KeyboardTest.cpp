// The lesson window's keys on a plain offscreen window: keyed objects, the any-key
// answer, keys that end pauses and leave loops, keys swallowed while the engine is busy,
// and the window previewing keys before its controls.
#include "InputFixture.h"

#include "engine/ListHandler.h"
#include "engine/Options.h"
#include "objects/PauseClass.h"
#include "shell/PlayerSettings.h"

#include <QLineEdit>

using namespace sx;
using namespace inputtest;

namespace {

QString Key(int code, int shift = 0) { return KeyString(code, shift); }

class KeyboardTest : public InputFixture {
protected:
    void SetUp() override
    {
        InputFixture::SetUp();
        Settings().ExitKeyEnabled = false;
        SetKeyPreview(true);
    }
    void TearDown() override
    {
        CurrentElement().AnyKey = 0;
        ClearLoopTable();
        InputFixture::TearDown();
    }
    std::shared_ptr<PauseClass> RunningPause(int type, const QString& key1 = QString())
    {
        ResetObjectList();
        Engine().CurrentList = ACTION_LIST;
        auto p = std::make_shared<PauseClass>();
        p->ID = 50;
        p->PauseType = static_cast<int16_t>(type);
        p->PauseMode = 1;
        p->PauseKey1 = key1;
        Add_To_ObjectCollection(p, SegmentInsertPosition());
        Engine().CurrentPos = static_cast<int16_t>(ObjectList().PositionOf(50));
        Engine().EngineBusy = false;
        EventTimer().SetEnabled(false);
        EventTimer().Tag = QStringLiteral("PAUSE");
        return p;
    }
    bool PauseEnded() const { return EventTimer().Enabled() && Engine().EngineBusy; }
};

} // namespace

TEST_F(KeyboardTest, KeyedObjectsAreFoundInTheForegroundFirstAndOnlyWhenVisible)
{
    auto inter = Spot(1, INTERACTION_LIST, 0, 0, 100, 100);
    inter->Key1 = Key(VK_RETURN);
    auto fg = Spot(2, FOREGROUND_LIST, 0, 0, 100, 100);
    fg->Key2 = Key(VK_RETURN);
    auto menu = Spot(3, MENUINTERACTION_LIST, 0, 0, 100, 100);
    menu->Key1 = Key(65, ShiftBit);
    EXPECT_EQ(FindKeyedObject(Key(VK_RETURN)).id, "2");
    EXPECT_EQ(FindKeyedObject(Key(VK_RETURN)).position, ObjectList().PositionOf(2));
    fg->Visible(false);
    EXPECT_EQ(FindKeyedObject(Key(VK_RETURN)).id, "1");
    inter->HasKey = 0;
    EXPECT_EQ(FindKeyedObject(Key(VK_RETURN)).position, -1);
    EXPECT_EQ(FindKeyedObject(Key(65, ShiftBit)).id, "3");
    EXPECT_EQ(FindKeyedObject(Key(65)).id, QString());
}

TEST_F(KeyboardTest, AKeyWorksItsHotSpotOrButtonAsIfClicked)
{
    auto spot = Spot(1, INTERACTION_LIST, 0, 0, 100, 100);
    spot->Key1 = Key(VK_RETURN);
    spot->RespondToClick = true;
    Engine().CurrentList = INTERACTION_LIST;
    auto button = std::make_shared<MainButtonClass>();
    button->ID = 2;
    button->Create();
    button->Key1 = Key(66, CtrlBit);
    button->Visible(true);
    Add_To_ObjectCollection(button, SegmentInsertPosition());
    Engine().ButtonsLive = true;
    Engine().CurrentPos = 0;

    QTest::keyClick(window.get(), Qt::Key_Return);
    QTest::keyClick(window.get(), Qt::Key_B, Qt::ControlModifier);
    QTest::keyClick(window.get(), Qt::Key_B); // B without Ctrl names no object
    EXPECT_EQ(calls, QStringList({"hotspot:1:32", "button:2"}));
    EXPECT_EQ(button->ActionControl->Prop(QStringLiteral("SpecialOp")).toInt(), 1);
}

TEST_F(KeyboardTest, AnyKeyAnswersWithTheKeyNameButALoneShiftDoesNothing)
{
    Engine().CurrentType = 5;
    Engine().CurrentList = INTERACTION_LIST;
    Engine().ButtonsLive = true;
    CurrentElement().AnyKey = 1;
    QTest::keyClick(window.get(), Qt::Key_A);
    QTest::keyClick(window.get(), Qt::Key_Shift, Qt::ShiftModifier);
    QTest::keyClick(window.get(), Qt::Key_Control, Qt::ControlModifier);
    QTest::keyClick(window.get(), Qt::Key_F1);
    QTest::keyClick(window.get(), Qt::Key_5, Qt::KeypadModifier);
    EXPECT_EQ(calls, QStringList({"anykey:A", "anykey:F1", "anykey:Numpad5"}));
}

TEST_F(KeyboardTest, KeysEndPausesOfKeyTypesAndTypeFourOnlyOnItsKeys)
{
    struct Case {
        int type;
        Qt::Key key;
        bool ends;
    };
    const Case cases[] = {{0, Qt::Key_A, false},      {1, Qt::Key_A, true},  {2, Qt::Key_A, true},
                          {3, Qt::Key_A, false},      {4, Qt::Key_A, false}, {4, Qt::Key_Return, true},
                          {4, Qt::Key_Enter, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(QString("type %1 key %2").arg(c.type).arg(c.key).toStdString());
        RunningPause(c.type, Key(VK_RETURN));
        QTest::keyClick(window.get(), c.key, c.key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
        EXPECT_EQ(PauseEnded(), c.ends);
    }
    // Shift+Return is another key string.
    RunningPause(4, Key(VK_RETURN));
    QTest::keyClick(window.get(), Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_FALSE(PauseEnded());
}

TEST_F(KeyboardTest, KeysAreSwallowedWhileTheEngineIsBusy)
{
    auto p = RunningPause(1);
    Engine().EngineBusy = true;
    auto* edit = new QLineEdit(window.get());
    edit->show();
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_A);
    EXPECT_FALSE(EventTimer().Enabled());
    EXPECT_EQ(edit->text(), QString()); // consumed by the window
    // Without the preview the control has its keys.
    Engine().EngineBusy = false;
    SetKeyPreview(false);
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_A);
    EXPECT_EQ(edit->text(), "a");
    EXPECT_FALSE(EventTimer().Enabled());
    // With it, the pause ends and the control sees nothing.
    SetKeyPreview(true);
    QTest::keyClick(edit, Qt::Key_B);
    EXPECT_EQ(edit->text(), "a");
    EXPECT_TRUE(PauseEnded());
}

TEST_F(KeyboardTest, AKeyLeavesALoopThatKeysMayLeave)
{
    RunningPause(0);
    Engine().EngineBusy = true; // the list handler runs the loop
    for (int type : {3, 2}) {
        ClearLoopTable();
        LoopTable().resize(2);
        LoopRecord& r = LoopTable()[1];
        r.LoopStartPos = 1;
        r.LoopEndPos = 5;
        r.LoopType = static_cast<int16_t>(type);
        r.LoopMode = 2;
        r.LoopIndex = 1;
        Engine().CurrentLoop = 1;
        Engine().LoopJumpPending = false;
        QTest::keyClick(window.get(), Qt::Key_A);
        EXPECT_EQ(Engine().LoopJumpPending, type == 2) << type;
    }
    EXPECT_EQ(Engine().LoopJumpTo, 6);
    EXPECT_EQ(Engine().CurrentLoop, 0);
}
