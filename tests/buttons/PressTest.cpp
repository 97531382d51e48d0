// Pressing buttons: real clicks on the offscreen lesson window reach the press in steps
// and raise the interaction; the current pause, loops, busy engine and click mark; the
// mouse-over highlight; image buttons' momentary and toggle pictures; keys.
#include "ButtonFixture.h"

#include "display/Display.h"
#include "engine/Navigation.h"
#include "objects/ButtonEvents.h"
#include "objects/PauseClass.h"
#include "vars/Variables.h"

#include <QFileInfo>
#include <QTest>

using namespace sx;
using namespace objtest;
using namespace buttontest;

namespace {

class ButtonPress : public ButtonFixture {
protected:
    void SetUp() override
    {
        ButtonFixture::SetUp();
        BuildVariableTable();
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        Engine().ButtonsLive = true;
        Engine().EngineBusy = false;
    }
    void TearDown() override
    {
        ClearVariableTable();
        ButtonFixture::TearDown();
    }
    // A main button shown as the display step shows it.
    std::shared_ptr<MainButtonClass> Main(int id, const Columns& cols = {}, const QStringList& more = {})
    {
        Load(INTERACTION_LIST, MainRecord(id, MainPS(cols), more));
        auto b = Get<MainButtonClass>(id);
        EXPECT_TRUE(b);
        if (b) {
            b->ActionControl->SetEnabledControl(true);
            b->Activate();
            b->ActionControl->ZOrder();
        }
        return b;
    }
    std::shared_ptr<ImageButtonClass> Image(int id, const Columns& cols = {}, const QStringList& more = {})
    {
        Load(INTERACTION_LIST, ImageRecord(id, ImagePS(cols), more));
        auto b = Get<ImageButtonClass>(id);
        EXPECT_TRUE(b);
        if (b) {
            b->ActionControl->SetEnabledControl(true);
            b->Activate();
        }
        return b;
    }
    // The list handler waits for the interaction: past the end of its list.
    void Waiting() { Engine().CurrentPos = int16_t(ObjectList().Count() + 1); }
    static void Click(LessonObject& o, Qt::MouseButton button = Qt::LeftButton)
    {
        QTest::mouseClick(o.ActionControl.data(), button, Qt::NoModifier, QPoint(5, 5));
    }
    static QString FileOf(ImageButtonClass& b)
    {
        return QFileInfo(qobject_cast<ImageControl*>(b.ActionControl.data())->FileName()).fileName();
    }
};

} // namespace

TEST_F(ButtonPress, AClickRaisesTheInteractionWithTheButtonsKind)
{
    auto b = Main(1, {{134, {2, "1"}}});
    Waiting();
    ButtonPresses().ClickInProgress = false;
    TimeoutTimer().SetInterval(60000);
    TimeoutTimer().SetEnabled(true);
    Click(*b);
    ASSERT_EQ(raised.size(), 1);
    EXPECT_EQ(raised[0].key, QStringLiteral("1"));
    EXPECT_EQ(raised[0].kind, KindMainButton);
    EXPECT_FALSE(ButtonPresses().ClickInProgress);
    EXPECT_FALSE(TimeoutTimer().Enabled());
    EXPECT_EQ(ValueByName(QStringLiteral("LEFTMOUSE")).toText(), QStringLiteral("True"));
    EXPECT_EQ(ValueByName(QStringLiteral("RIGHTMOUSE")).toText(), QStringLiteral("False"));
    // A frameless button was shown down during the press and is up again after it.
    EXPECT_EQ(b->ActionControl->Prop(QStringLiteral("cc3DDownFrame")).toInt(), 2);
    EXPECT_EQ(ButtonPresses().HoveredButtonIndex, -1);

    // A right press goes on as a release at once.
    Click(*b, Qt::RightButton);
    ASSERT_EQ(raised.size(), 2);
    EXPECT_EQ(ValueByName(QStringLiteral("RIGHTMOUSE")).toText(), QStringLiteral("True"));
}

TEST_F(ButtonPress, BusyEngineClickMarkAndLoadingIgnoreTheClick)
{
    auto b = Main(1);
    Waiting();
    Engine().EngineBusy = true;
    Click(*b);
    Engine().EngineBusy = false;
    ButtonPresses().ClickInProgress = true;
    Click(*b);
    EXPECT_TRUE(raised.isEmpty());
    ButtonPresses().ClickInProgress = false;
    DisplayState().FileLoading = true;
    Click(*b);
    DisplayState().FileLoading = false;
    EXPECT_TRUE(raised.isEmpty());
    Click(*b);
    EXPECT_EQ(raised.size(), 1);
    // An element whose Tag names no listed object does nothing.
    b->ActionControl->SetTag(QStringLiteral("4711"));
    Click(*b);
    EXPECT_EQ(raised.size(), 1);
}

TEST_F(ButtonPress, AClickCutsAPauseShortOrGoesToTheInteraction)
{
    struct Case {
        int pauseType;
        const char* type;
        const char* value;
        bool advances;
        bool raises;
    } cases[] = {
        {3, "2", "NEXT", true, false},        // NEXT moves the list handler on
        {1, "0", "A", true, false},           // an answer button too
        {3, "2", "BACK", false, true},        // other navigation: the interaction
        {3, "3", "", false, true},            // menu option: the interaction
        {2, "2", "NEXT", false, false},       // a key-only pause: the click does nothing
    };
    int id = 10;
    for (const auto& k : cases) {
        ResetObjectList();
        raised.clear();
        Load(ACTION_LIST, Rec(QStringLiteral("[PAUSEOBJECT]"), {QStringLiteral("ObjectID=") + QString::number(id + 500),
                                                                 QStringLiteral("ChangeAction=False")}));
        auto b = Main(id, {{134, {2, k.type}}}, {QStringLiteral("Value=") + QLatin1String(k.value)});
        const int at = ObjectList().PositionOf(id + 500);
        auto pause = std::dynamic_pointer_cast<PauseClass>(ObjectList().item(at));
        ASSERT_TRUE(pause) << id;
        pause->PauseType = int16_t(k.pauseType);
        Engine().CurrentPos = int16_t(at);
        Engine().EngineBusy = false;
        EventTimer().Tag = QStringLiteral("PAUSE");
        Click(*b);
        EXPECT_EQ(Engine().CurrentPos, k.advances ? at + 1 : at) << id;
        EXPECT_EQ(!raised.isEmpty(), k.raises) << id;
        if (k.advances) {
            EXPECT_TRUE(Engine().EngineBusy) << id;
            EXPECT_TRUE(EventTimer().Enabled()) << id;
            EXPECT_EQ(EventTimer().Interval(), 1) << id;
            EXPECT_TRUE(EventTimer().Tag.isEmpty()) << id;
        }
        EXPECT_FALSE(ButtonPresses().ClickInProgress) << id;
        StopEngineTimers();
        ++id;
    }
}

TEST_F(ButtonPress, ARunningLoopTakesTheClick)
{
    auto b = Main(1);
    Waiting();
    LoopRecord r;
    r.LoopType = 3;
    r.LoopEndPos = 7;
    LoopTable() = {LoopRecord{}, r};
    Engine().CurrentLoop = 1;
    Engine().EngineBusy = true; // busy, but a loop runs
    Click(*b);
    EXPECT_TRUE(raised.isEmpty());
    EXPECT_TRUE(Engine().LoopJumpPending);
    EXPECT_EQ(Engine().LoopJumpTo, 8);
    EXPECT_EQ(Engine().CurrentLoop, 0);
    EXPECT_FALSE(ButtonPresses().ClickInProgress);
}

TEST_F(ButtonPress, MultiStateButtonsStepWithoutAnswering)
{
    Picture(QStringLiteral("a.png"), Qt::red);
    Picture(QStringLiteral("b.png"), Qt::blue);
    const QStringList frames{QStringLiteral("PictureArrayLength=2"), QStringLiteral("Frame1=a.png"), QStringLiteral("Frame2=b.png")};
    auto b = Main(1, {{70, {1, "4"}}}, frames);
    Waiting();
    auto& w = *qobject_cast<PushButtonWidget*>(b->ActionControl.data());
    Click(*b);
    EXPECT_EQ(w.Prop(QStringLiteral("Value")).toInt(), 2);
    EXPECT_EQ(w.ShownFrame(), 2);
    Click(*b);
    EXPECT_EQ(w.Prop(QStringLiteral("Value")).toInt(), 1);
    EXPECT_TRUE(raised.isEmpty());
    // Outside an interaction the state is stepped back.
    Engine().ButtonsLive = false;
    Click(*b);
    EXPECT_EQ(w.Prop(QStringLiteral("Value")).toInt(), 1);

    // Without frames the down switch toggles instead; one that answers clicks answers.
    Engine().ButtonsLive = true;
    auto plain = Main(2, {{70, {1, "6"}}, {154, {2, "-1"}}});
    Click(*plain);
    EXPECT_EQ(plain->ActionControl->Prop(QStringLiteral("cc3DDownFrame")).toInt(), 1);
    Click(*plain);
    EXPECT_EQ(plain->ActionControl->Prop(QStringLiteral("cc3DDownFrame")).toInt(), 2);
    EXPECT_EQ(raised.size(), 2);
}

TEST_F(ButtonPress, MouseOverHighlightAndItsEnd)
{
    auto one = Main(1, {{70, {1, "0"}}, {65, {5, "10"}}, {130, {1, "1"}}, {131, {3, "80"}}, {71, {3, "2"}}});
    auto two = Main(2, {{70, {1, "2"}}, {65, {5, "30"}}, {130, {1, "3"}}, {131, {3, "90"}}});
    Waiting();
    PressButton(QStringLiteral("1"));
    EXPECT_EQ(ButtonPresses().PressedButtonID, QStringLiteral("1"));
    EXPECT_EQ(one->ActionControl->Prop(QStringLiteral("Cycle")).toInt(), 1);
    EXPECT_EQ(one->ActionControl->Prop(QStringLiteral("Speed")).toInt(), 80);
    EXPECT_EQ(one->ActionControl->Prop(QStringLiteral("SpecialOp")).toInt(), 2);
    // Another button takes the highlight and the first gets its own animation back.
    PressButton(QStringLiteral("2"));
    EXPECT_EQ(ButtonPresses().PressedButtonID, QStringLiteral("2"));
    EXPECT_EQ(one->ActionControl->Prop(QStringLiteral("Cycle")).toInt(), 0);
    EXPECT_EQ(one->ActionControl->Prop(QStringLiteral("Speed")).toInt(), 10);
    EXPECT_EQ(two->ActionControl->Prop(QStringLiteral("Cycle")).toInt(), 3);
    two->ActionControl->SetProp(QStringLiteral("Cycle"), 5);
    PressButton(QStringLiteral("2")); // already highlighted: nothing
    EXPECT_EQ(two->ActionControl->Prop(QStringLiteral("Cycle")).toInt(), 5);
    // A click ends the highlight; a button that resets on click gets its look back.
    two->ActionControl->SetProp(QStringLiteral("ImageMoveX"), 9);
    Click(*one);
    EXPECT_TRUE(ButtonPresses().PressedButtonID.isEmpty());
    EXPECT_EQ(two->ActionControl->Prop(QStringLiteral("Cycle")).toInt(), 2);
    EXPECT_EQ(two->ActionControl->Prop(QStringLiteral("Speed")).toInt(), 30);
    EXPECT_EQ(two->ActionControl->Prop(QStringLiteral("ImageMoveX")).toInt(), 0);
    EXPECT_EQ(raised.size(), 1);
    // An ID that names no main button is ignored.
    PressButton(QStringLiteral("99"));
    EXPECT_TRUE(ButtonPresses().PressedButtonID.isEmpty());
}

TEST_F(ButtonPress, KeysClickButtonsAndMoveHandsOn)
{
    auto b = Main(1, {{134, {2, "2"}}}, {QStringLiteral("Value=TO PREVIOUS MENU")});
    Waiting();
    ButtonClick(*b);
    ASSERT_EQ(raised.size(), 1);
    EXPECT_EQ(raised[0].kind, KindMainButton);
    EXPECT_EQ(b->ActionControl->Prop(QStringLiteral("SpecialOp")).toInt(), 1);
    Picture(QStringLiteral("up.png"), Qt::red);
    auto img = Image(2, {}, {QStringLiteral("FileName=up.png")});
    ButtonClick(*img);
    ASSERT_EQ(raised.size(), 2);
    EXPECT_EQ(raised[1].key, QStringLiteral("2"));
    EXPECT_EQ(raised[1].kind, KindImageButton);

    // Key presses and mouse moves on a main button go to the lesson window's handling.
    const QVector<int>& keys = events->keys;
    const QStringList& overs = events->overs;
    // (The key comes as the control's event: the lesson window may preview keys itself.)
    ControlEvent key;
    key.kind = ControlEvent::KeyDown;
    key.key = Qt::Key_A;
    emit b->ActionControl->ControlEventRaised(b->ActionControl.data(), key);
    QTest::mouseMove(b->ActionControl.data(), QPoint(3, 3));
    QTest::mouseMove(b->ActionControl.data(), QPoint(6, 4));
    EXPECT_EQ(keys, (QVector<int>{Qt::Key_A}));
    ASSERT_FALSE(overs.isEmpty());
    EXPECT_EQ(overs.first(), QStringLiteral("1"));
}

TEST_F(ButtonPress, ImageButtonPicturesFollowTheClickType)
{
    Picture(QStringLiteral("up.png"), Qt::red);
    Picture(QStringLiteral("down.png"), Qt::blue);
    const QStringList files{QStringLiteral("FileName=up.png"), QStringLiteral("MouseClickImage=down.png")};
    auto momentary = Image(1, {}, files);
    auto toggle = Image(2, {{123, {2, "1"}}}, files);
    Waiting();
    HostedControl* m = momentary->ActionControl.data();
    QTest::mousePress(m, Qt::LeftButton, Qt::NoModifier, QPoint(3, 3));
    EXPECT_EQ(FileOf(*momentary), QStringLiteral("down.png"));
    EXPECT_EQ(momentary->ButtonFrame, 2);
    QTest::mouseRelease(m, Qt::LeftButton, Qt::NoModifier, QPoint(3, 3));
    EXPECT_EQ(FileOf(*momentary), QStringLiteral("up.png"));
    ASSERT_EQ(raised.size(), 1); // the click after the list: the interaction, code 16
    EXPECT_EQ(raised[0].kind, KindImageButton);
    Click(*momentary, Qt::RightButton); // a right click is no click
    EXPECT_EQ(raised.size(), 1);

    // A toggle button shows its pressed picture after one press, the normal after the next.
    Click(*toggle);
    EXPECT_EQ(FileOf(*toggle), QStringLiteral("down.png"));
    EXPECT_EQ(toggle->ButtonFrame, 2);
    Click(*toggle);
    EXPECT_EQ(FileOf(*toggle), QStringLiteral("up.png"));
    EXPECT_EQ(toggle->ButtonFrame, 1);
    // Past the list, toggle buttons raise the interaction as well.
    EXPECT_EQ(raised.size(), 3);
    // Within the list (a current object), a toggle button does not answer.
    Engine().CurrentPos = 1;
    Click(*toggle);
    EXPECT_EQ(raised.size(), 3);
    // Reset brings the normal picture back.
    EXPECT_EQ(toggle->ButtonFrame, 2);
    EXPECT_EQ(FileOf(*toggle), QStringLiteral("down.png"));
    toggle->Reset();
    EXPECT_EQ(toggle->ButtonFrame, 1);
    EXPECT_EQ(FileOf(*toggle), QStringLiteral("up.png"));
    // While the engine is busy the pictures stay.
    Engine().EngineBusy = true;
    Click(*toggle);
    EXPECT_EQ(toggle->ButtonFrame, 1);
}

TEST_F(ButtonPress, MenuTickPutsTheTickOnAShownButton)
{
    Picture(QStringLiteral("plain.png"), Qt::red);
    Picture(QStringLiteral("tick.png"), Qt::green);
    auto b = Main(1, {{134, {2, "3"}}, {54, {1, "1"}}},
                  {QStringLiteral("PictureArrayLength=1"), QStringLiteral("Frame1=plain.png"), QStringLiteral("MenuTickImage=tick.png")});
    ShowMenuTick(*b);
    auto& w = *qobject_cast<PushButtonWidget*>(b->ActionControl.data());
    EXPECT_EQ(b->PictureList(1), QStringLiteral("tick.png"));
    EXPECT_EQ(w.FramePicture(1).pixelColor(0, 0), QColor(Qt::green));
}

TEST_F(ButtonPress, AHighlightedButtonThatKeepsItsLookReloadsItsFramesOnPress)
{
    Picture(QStringLiteral("a.png"), Qt::red);
    Picture(QStringLiteral("b.png"), Qt::blue);
    const QStringList frames{QStringLiteral("PictureArrayLength=2"), QStringLiteral("Frame1=a.png"), QStringLiteral("Frame2=b.png")};
    // Does not reset on click; mouse-over animation cycle 1.
    auto b = Main(1, {{156, {2, "0"}}, {130, {1, "1"}}, {131, {3, "40"}}}, frames);
    Waiting();
    PressButton(QStringLiteral("1"));
    auto& w = *qobject_cast<PushButtonWidget*>(b->ActionControl.data());
    QTest::mousePress(&w, Qt::LeftButton, Qt::NoModifier, QPoint(4, 4));
    EXPECT_FALSE(w.IsEnabledControl()); // disabled while its frames reload
    EXPECT_EQ(w.FrameCount(), 2);
    QTest::mouseRelease(&w, Qt::LeftButton, Qt::NoModifier, QPoint(4, 4));
    EXPECT_TRUE(w.IsEnabledControl());
    EXPECT_EQ(w.Prop(QStringLiteral("Value")).toInt(), 2);
    EXPECT_EQ(w.FramePicture(2).pixelColor(0, 0), QColor(Qt::blue));
    EXPECT_TRUE(ButtonPresses().PressedButtonID.isEmpty());
    EXPECT_EQ(raised.size(), 1);

    // A multi-state button that keeps its look ends the press at its own highlight.
    auto multi = Main(2, {{156, {2, "0"}}, {70, {1, "4"}}, {154, {2, "-1"}}}, frames);
    PressButton(QStringLiteral("2"));
    Click(*multi);
    EXPECT_TRUE(ButtonPresses().PressedButtonID.isEmpty());
    EXPECT_EQ(raised.size(), 1);
}
