// The lesson window's mouse: hit tests in list order, hot-spot presses and clicks, the
// drag of a piece and its drop rules, the release held back while a press runs, and
// clicks that end pauses or answer an any-click interaction.
#include "InputFixture.h"

#include "engine/ListHandler.h"
#include "engine/Options.h"
#include "objects/ButtonEvents.h"
#include "objects/PauseClass.h"
#include "objects/PendingFeatures.h"
#include "platform/Services.h"

#include <utility>

using namespace sx;
using namespace inputtest;

namespace {

class MouseTest : public InputFixture {
protected:
    void TearDown() override
    {
        InstallDrops(nullptr);
        InstallTips(nullptr);
        InputFixture::TearDown();
    }
    // A click while the engine waits for the learner; what it answered.
    QString ClickAnswer(Qt::MouseButton button, QPoint at)
    {
        Engine().ButtonsLive = true;
        SetEngineBusy(false);
        QTest::mouseClick(window.get(), button, {}, at);
        return Answered();
    }
};

// Drop rules standing in for the drag pieces' own: the target a test names, and the
// misses counted.
class TestDrops : public DropTargets {
public:
    std::function<ObjectPtr(DragDropClass&)> target;
    int asked = 0;
    int missed = 0;
    ObjectPtr CurrentTarget(DragDropClass& piece) override
    {
        ++asked;
        return target ? target(piece) : nullptr;
    }
    void MissedTarget(DragDropClass&, bool&) override { ++missed; }
};

TestDrops& UseTestDrops()
{
    auto drops = std::make_unique<TestDrops>();
    TestDrops& d = *drops;
    InstallDrops(std::move(drops));
    return d;
}

// Runs a function the first time the player yields to pending messages.
class YieldOnce : public EventPump {
public:
    explicit YieldOnce(std::function<void()> f) : f_(std::move(f)) {}
    void processEvents() override
    {
        if (auto f = std::exchange(f_, nullptr))
            f();
    }

private:
    std::function<void()> f_;
};

} // namespace

TEST_F(MouseTest, PressHitTestPrefersTheTopmostPieceElseTheLowestHotSpot)
{
    auto low = Spot(1, INTERACTION_LIST, 0, 0, 3000, 3000);
    auto high = Spot(2, INTERACTION_LIST, 1500, 1500, 3000, 3000);
    auto bg = Spot(3, BACKGROUND_LIST, 6000, 0, 1500, 1500);
    Engine().CurrentList = INTERACTION_LIST;
    // Overlapping hot spots: the earlier (lower) one in the list takes the press.
    EXPECT_EQ(Which_Object_Clicked(2000, 2000, 24, 32), low);
    EXPECT_EQ(Which_Object_Clicked(4000, 4000, 24, 32), high);
    // The rectangle's right and bottom edges are outside it.
    EXPECT_EQ(Which_Object_Clicked(2999, 100, 24, 32), low);
    EXPECT_EQ(Which_Object_Clicked(3000, 100, 24, 32), nullptr);
    // A hot spot of another list is not found by the press; the release and move test
    // finds only the foreground, interaction and menu-interaction segments.
    EXPECT_EQ(Which_Object_Clicked(6500, 500, 24, 32), nullptr);
    EXPECT_EQ(Which_Object_Over(6500, 500), QString());
    // Over: the topmost entry wins.
    EXPECT_EQ(Which_Object_Over(2000, 2000), "2");
    // A piece over a hot spot takes the press; a hidden one does not.
    auto piece = Piece(4, INTERACTION_LIST, 1000, 1000, 1500, 1500);
    EXPECT_EQ(Which_Object_Clicked(1200, 1200, -1, 32), piece);
    piece->Visible(false);
    EXPECT_EQ(Which_Object_Clicked(1200, 1200, -1, 32), low);
    // The foreground comes before the interaction list in the release test.
    auto fg = Spot(5, FOREGROUND_LIST, 0, 0, 1000, 1000);
    Engine().CurrentList = INTERACTION_LIST;
    EXPECT_EQ(Which_Object_Over(100, 100), "5");
}

TEST_F(MouseTest, HotSpotPressAndClickGoThroughTheirRespondFlags)
{
    // Each answer is judged and the run steps on (the objects go): each click on a new page.
    auto page = [this] {
        ResetObjectList();
        auto down = Spot(1, INTERACTION_LIST, 0, 0, 1500, 1500);
        down->RespondToMouseDown = true;
        down->RespondToClick = true;
        auto click = Spot(2, INTERACTION_LIST, 3000, 0, 1500, 1500);
        click->RespondToClick = true;
        Spot(3, INTERACTION_LIST, 6000, 0, 1500, 1500);
        Engine().CurrentList = INTERACTION_LIST;
        Engine().CurrentPos = 0;
    };
    page();

    // Pressing answers at once; the click after it does not answer a second time.
    EXPECT_EQ(ClickAnswer(Qt::RightButton, Px(700, 700)), "spot1=");
    EXPECT_EQ(SystemValue(VarLEFTMOUSE).toText(), "False");
    EXPECT_EQ(SystemValue(VarRIGHTMOUSE).toText(), "True");
    EXPECT_FALSE(ButtonPresses().ClickInProgress);
    page();
    EXPECT_EQ(ClickAnswer(Qt::LeftButton, Px(3700, 700)), "spot2=");
    EXPECT_EQ(SystemValue(VarLEFTMOUSE).toText(), "True");
    page();
    EXPECT_EQ(ClickAnswer(Qt::LeftButton, Px(6700, 700)), QString());
    EXPECT_FALSE(ButtonPresses().ClickInProgress);
    // While the engine is busy (and no loop runs) nothing is taken.
    SetEngineBusy(true);
    QTest::mouseClick(window.get(), Qt::LeftButton, {}, Px(3700, 700));
    EXPECT_EQ(Answered(), QString());
}

TEST_F(MouseTest, DoubleClickOnAHotSpotRaisesItsDoubleClickAfterTheClick)
{
    auto s = Spot(1, INTERACTION_LIST, 0, 0, 1500, 1500);
    s->RespondToDblClick = true;
    Engine().CurrentList = INTERACTION_LIST;
    // The platform's order: press, release, double click, release.
    EXPECT_EQ(ClickAnswer(Qt::LeftButton, Px(700, 700)), QString());
    QTest::mouseDClick(window.get(), Qt::LeftButton, {}, Px(700, 700));
    QTest::mouseRelease(window.get(), Qt::LeftButton, {}, Px(700, 700));
    EXPECT_EQ(Answered(), "spot1=");
    EXPECT_FALSE(DragState().DoubleClick);
}

TEST_F(MouseTest, AReleaseDuringThePressIsHeldAndReplayedAfterIt)
{
    auto piece = Piece(7, INTERACTION_LIST, 1500, 1500, 1500, 1500);
    piece->LockPosition = true;
    piece->DragImage = QStringLiteral("DRAG.BMP"); // the swap yields to pending messages
    Engine().CurrentList = INTERACTION_LIST;
    TestDrops& drops = UseTestDrops();
    bool heldWhilePressing = false;
    bool dragDuringPress = true;
    auto old = Services::setEvents(std::make_unique<YieldOnce>([&] {
        // The learner lets go while the press is still being handled.
        QMouseEvent up(QEvent::MouseButtonRelease, QPointF(Px(2000, 2000)), QPointF(Px(2000, 2000)),
                       Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(window.get(), &up);
        heldWhilePressing = DragState().PendingRelease && drops.missed == 0;
        dragDuringPress = DragState().DragMode;
    }));
    QMouseEvent down(QEvent::MouseButtonPress, QPointF(Px(2000, 2000)), QPointF(Px(2000, 2000)), Qt::LeftButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window.get(), &down);
    Services::setEvents(std::move(old));
    EXPECT_TRUE(heldWhilePressing);
    EXPECT_FALSE(dragDuringPress);
    // Replayed at the end of the press: the drag started and ended with it.
    EXPECT_FALSE(DragState().PendingRelease);
    EXPECT_FALSE(DragState().InPress);
    EXPECT_FALSE(DragState().InRelease);
    EXPECT_FALSE(DragState().DragMode);
    EXPECT_EQ(drops.missed, 1);
    EXPECT_EQ(DragState().CurrentDragObject, piece);
}

TEST_F(MouseTest, DragFollowsThePointerAndADropRecordsWhatLiesOnTheTarget)
{
    auto target = Spot(1, INTERACTION_LIST, 6000, 3000, 3000, 3000);
    target->IsDropTarget = true;
    target->MoveOnDrop = true;
    target->OnDropMoveX = 100;
    target->OnDropMoveY = 50;
    target->OriginalValue = target->Value = QStringLiteral("EMPTY");
    auto first = Piece(10, INTERACTION_LIST, 0, 0, 1500, 1500);
    first->OriginalValue = first->Value = QStringLiteral("P1");
    auto second = Piece(11, INTERACTION_LIST, 0, 3000, 1500, 1500);
    second->OriginalValue = second->Value = QStringLiteral("P2");
    Engine().CurrentList = INTERACTION_LIST;
    // The drop target is the hot spot under the piece's corner.
    UseTestDrops().target = [](DragDropClass& p) -> ObjectPtr {
        for (const ObjectPtr& o : ObjectList().List())
            if (o->ActionType == KindHotSpot && PointOnObject(*o, p.oLeft(), p.oTop()))
                return o;
        return nullptr;
    };

    auto drag = [this](QPoint from, QPoint to) {
        QTest::mousePress(window.get(), Qt::LeftButton, {}, from);
        for (int i = 1; i <= 4; ++i) {
            QMouseEvent mv(QEvent::MouseMove, QPointF(from + (to - from) * i / 4), QPointF(), Qt::NoButton,
                           Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(window.get(), &mv);
        }
        QTest::mouseRelease(window.get(), Qt::LeftButton, {}, to);
    };
    // Pressed at (300, 300) twips inside the piece, released at (6600, 3600): the
    // corner lands at (6300, 3300) on the target, then moves to the target's corner + (100, 50).
    drag(Px(300, 300), Px(6600, 3600));
    EXPECT_FALSE(DragState().DragMode);
    EXPECT_EQ(first->oLeft(), 6100);
    EXPECT_EQ(first->oTop(), 3050);
    EXPECT_EQ(target->DroppedID, 10);
    EXPECT_EQ(target->Value, "P1");
    EXPECT_EQ(first->Value, "EMPTY");
    EXPECT_TRUE(first->Dropped);
    EXPECT_EQ(first->LastTarget, 1);

    // A second piece on the occupied target sends the first one home.
    drag(Px(300, 3300), Px(6600, 3900));
    EXPECT_EQ(target->DroppedID, 11);
    EXPECT_EQ(target->Value, "P2");
    EXPECT_EQ(first->oLeft(), 0);
    EXPECT_EQ(first->oTop(), 0);
    EXPECT_EQ(second->oLeft(), 6100);
    EXPECT_EQ(second->oTop(), 3050);
}

TEST_F(MouseTest, AWrongDropWithReturnIfNotCorrectLeavesTheValuesAsTheyWere)
{
    auto target = Spot(1, INTERACTION_LIST, 6000, 0, 3000, 3000);
    target->IsDropTarget = true;
    target->OriginalValue = target->Value = QStringLiteral("T");
    auto piece = Piece(10, INTERACTION_LIST, 0, 0, 1500, 1500);
    piece->OriginalValue = piece->Value = QStringLiteral("P");
    piece->FeedbackForCorrect = true;
    piece->CorrectHotSpot = 99;
    piece->ReturnIfNotCorrect = true;
    Engine().CurrentList = INTERACTION_LIST;
    TestDrops& drops = UseTestDrops();
    drops.target = [target](DragDropClass&) -> ObjectPtr { return target; };
    QTest::mousePress(window.get(), Qt::LeftButton, {}, Px(150, 150));
    QMouseEvent mv(QEvent::MouseMove, QPointF(Px(6300, 300)), QPointF(), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window.get(), &mv);
    QTest::mouseRelease(window.get(), Qt::LeftButton, {}, Px(6300, 300));
    EXPECT_EQ(target->Value, "T");
    EXPECT_EQ(piece->Value, "P");
    EXPECT_EQ(target->DroppedID, -1);
    EXPECT_EQ(drops.missed, 1);
}

TEST_F(MouseTest, ReleasingAPieceWhereItWasPressedIsAClickOnIt)
{
    auto piece = Piece(10, INTERACTION_LIST, 1500, 1500, 1500, 1500);
    piece->RespondClick = true;
    piece->Value = QStringLiteral("P");
    Engine().CurrentList = INTERACTION_LIST;
    TestDrops& drops = UseTestDrops();
    // Pressed exactly on the corner: the corner is where it was pressed.
    EXPECT_EQ(ClickAnswer(Qt::LeftButton, Px(1500, 1500)), "piece10=P");
    EXPECT_EQ(drops.asked, 0);
    EXPECT_FALSE(DragState().DragMode);
}

TEST_F(MouseTest, ClicksEndPausesOfClickTypesOnly)
{
    for (int type : {0, 1, 2, 3, 4}) {
        SCOPED_TRACE(type);
        ResetObjectList();
        Engine().CurrentList = ACTION_LIST;
        auto p = std::make_shared<PauseClass>();
        p->ID = 50;
        p->PauseType = static_cast<int16_t>(type);
        p->PauseMode = 1;
        Add_To_ObjectCollection(p, SegmentInsertPosition());
        Engine().CurrentPos = static_cast<int16_t>(ObjectList().PositionOf(50));
        SetEngineBusy(false);
        EventTimer().Tag = QStringLiteral("PAUSE");
        EventTimer().SetEnabled(false);
        QTest::mouseClick(window.get(), Qt::LeftButton, {}, QPoint(5, 5));
        const bool ended = type == 1 || type == 3;
        EXPECT_EQ(EventTimer().Enabled(), ended);
        EXPECT_EQ(Engine().EngineBusy, ended);
        EventTimer().SetEnabled(false);
    }
}

TEST_F(MouseTest, AnyClickAnswersTheInteractionButNotInAMenu)
{
    // Each answer is judged and the run steps on: each click on a new element.
    auto element = [](int list, int pos) {
        Engine().CurrentType = 5;
        CurrentElement().AnyClick = 1;
        Engine().CurrentList = static_cast<int16_t>(list);
        Engine().CurrentPos = static_cast<int16_t>(pos);
    };
    element(INTERACTION_LIST, 0);
    EXPECT_EQ(ClickAnswer(Qt::LeftButton, QPoint(5, 5)), "=");
    element(MENUINTERACTION_LIST, 0);
    EXPECT_EQ(ClickAnswer(Qt::LeftButton, QPoint(5, 5)), QString());
    // Past the end of the list the any-click answers whatever the list.
    element(MENUINTERACTION_LIST, 40);
    EXPECT_EQ(ClickAnswer(Qt::LeftButton, QPoint(5, 5)), "=");
    CurrentElement().AnyClick = 0;
}

TEST_F(MouseTest, MovingBetweenHotSpotsEntersEachOnceAndLeavingResets)
{
    Spot(1, INTERACTION_LIST, 0, 0, 1500, 1500);
    Spot(2, INTERACTION_LIST, 1500, 0, 1500, 1500);
    Engine().CurrentList = INTERACTION_LIST;
    // Tips standing in for the tip window: the delays asked for, and the show timers started.
    struct TipWindow : MouseOverTips {
        QStringList started;
        double FeedbackDelay(const LessonObject& o) override { return o.ID == 2 ? 0.5 : 0.0; }
        void Start(int ms, const QString& id, QPoint) override { started << id + ":" + QString::number(ms); }
    };
    auto owned = std::make_unique<TipWindow>();
    TipWindow& tipWindow = *owned;
    InstallTips(std::move(owned));
    const QStringList& tips = tipWindow.started;
    Engine().ButtonsLive = true;
    auto move = [this](QPoint p) {
        QMouseEvent mv(QEvent::MouseMove, QPointF(p), QPointF(), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(window.get(), &mv);
    };
    move(Px(300, 300));
    move(Px(600, 600)); // the same hot spot: nothing new
    EXPECT_EQ(DragState().MouseOverID, "1");
    move(Px(1800, 300)); // straight onto the next one
    EXPECT_EQ(DragState().MouseOverID, "2");
    EXPECT_EQ(tips, QStringList({"1:50", "2:500"}));
    move(Px(6000, 6000));
    EXPECT_EQ(DragState().MouseOverID, "-1");
}
