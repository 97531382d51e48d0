// The drop rules of drag pieces, through the lesson window's own mouse events: which
// target a dropped piece takes (the largest overlap, or the point its ActiveArea names),
// the glide or jump back of a piece that missed, and a piece kept inside the window.
#include "InputFixture.h"

#include "input/Drops.h"
#include "objects/PendingFeatures.h"
#include "platform/Services.h"

using namespace sx;
using namespace inputtest;

namespace {

class DropTest : public InputFixture {
protected:
    void SetUp() override
    {
        InputFixture::SetUp();
        InstallDrops(std::make_unique<PieceDrops>());
        Engine().CurrentList = INTERACTION_LIST;
    }
    void TearDown() override
    {
        InstallDrops(nullptr);
        InputFixture::TearDown();
    }
    std::shared_ptr<HotSpotClass> Target(int id, int left, int top, int width, int height)
    {
        auto t = Spot(id, INTERACTION_LIST, left, top, width, height);
        t->IsDropTarget = true;
        t->OriginalValue = t->Value = QStringLiteral("T%1").arg(id);
        Engine().CurrentList = INTERACTION_LIST;
        return t;
    }
    // Presses at `from`, moves in four steps and lets go at `to` (pixels).
    void Drag(QPoint from, QPoint to)
    {
        QTest::mousePress(window.get(), Qt::LeftButton, {}, from);
        for (int i = 1; i <= 4; ++i) {
            QMouseEvent mv(QEvent::MouseMove, QPointF(from + (to - from) * i / 4), QPointF(), Qt::NoButton,
                           Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(window.get(), &mv);
        }
        QTest::mouseRelease(window.get(), Qt::LeftButton, {}, to);
    }
};

} // namespace

TEST_F(DropTest, TheTargetIsTheLargestOverlapOrThePointTheActiveAreaNames)
{
    // Two targets side by side, 3000 twips wide, meeting at x 6000.
    auto left = Target(1, 3000, 3000, 3000, 3000);
    auto right = Target(2, 6000, 3000, 3000, 3000);
    auto piece = Piece(10, INTERACTION_LIST, 0, 0, 1500, 1500);
    piece->OriginalValue = piece->Value = QStringLiteral("P");
    Engine().CurrentList = INTERACTION_LIST;
    // The piece's corner lands at 5700,3300: 300 twips over the left target, 1200 over
    // the right one.
    Drag(Px(300, 300), Px(6000, 3600));
    EXPECT_EQ(piece->oLeft(), 5700);
    EXPECT_EQ(piece->LastTarget, 2);
    EXPECT_EQ(right->DroppedID, 10);
    EXPECT_EQ(right->Value, "P");
    EXPECT_EQ(left->DroppedID, -1);

    // Covering both equally (750 twips each): the earlier in the list wins.
    Drag(Px(5805, 3405), Px(5355, 3405));
    EXPECT_EQ(piece->oLeft(), 5250);
    EXPECT_EQ(piece->LastTarget, 1);
    EXPECT_EQ(left->DroppedID, 10);
    EXPECT_EQ(right->DroppedID, -1);
    EXPECT_EQ(right->Value, "T2");

    // Judged by its centre (ActiveArea 0): its edge over the left target is not enough.
    piece->ActiveArea = 0;
    piece->MissAction = 2; // stays where it was dropped
    Drag(Px(5355, 3405), Px(2115, 3405));
    EXPECT_EQ(piece->oLeft(), 2010);
    EXPECT_EQ(left->DroppedID, -1);
    EXPECT_EQ(left->Value, "T1");
    EXPECT_EQ(piece->Value, "P");
    // Its top right corner (ActiveArea 3) over the left target is.
    piece->ActiveArea = 3;
    Drag(Px(2115, 3405), Px(2205, 3405));
    EXPECT_EQ(piece->oLeft(), 2100);
    EXPECT_EQ(left->DroppedID, 10);
    EXPECT_EQ(ActiveRectangle(*piece), QRect(3600, 3300, 1, 1));
}

TEST_F(DropTest, APieceThatMissedGlidesOrJumpsBackToItsStart)
{
    Target(1, 6000, 0, 3000, 3000);
    auto piece = Piece(10, INTERACTION_LIST, 1500, 1500, 1500, 1500);
    piece->OriginalValue = piece->Value = QStringLiteral("P");
    Engine().CurrentList = INTERACTION_LIST;
    // Each step of the glide is drawn: the places it passes are recorded.
    QVector<int> lefts;
    class Watch : public QObject {
    public:
        Watch(DragDropClass& p, QVector<int>& out) : p_(p), out_(out) {}
        bool eventFilter(QObject*, QEvent* e) override
        {
            // Moving a control sends one event for the left and one for the top.
            if (e->type() == QEvent::Move && (out_.isEmpty() || out_.last() != p_.oLeft()))
                out_.append(p_.oLeft());
            return false;
        }
        DragDropClass& p_;
        QVector<int>& out_;
    } watch(*piece, lefts);
    piece->ActionControl->installEventFilter(&watch);
    Drag(Px(2010, 2010), Px(4410, 6510)); // the corner lands at 3900,6000: no target
    piece->ActionControl->removeEventFilter(&watch);
    EXPECT_EQ(piece->oLeft(), 1500);
    EXPECT_EQ(piece->oTop(), 1500);
    EXPECT_FALSE(piece->Dropped);
    // 12 steps of 200 twips back (2400 / 12), after the four moves of the drag.
    ASSERT_GE(lefts.size(), 12);
    const QVector<int> glide = lefts.mid(lefts.size() - 12);
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(glide[i], 3900 - 200 * (i + 1)) << i;

    // MissAction 1: straight back.
    piece->MissAction = 1;
    Drag(Px(2010, 2010), Px(4410, 6510));
    EXPECT_EQ(piece->oLeft(), 1500);
    EXPECT_EQ(piece->oTop(), 1500);
}

TEST_F(DropTest, APieceStaysInsideTheWindow)
{
    auto piece = Piece(10, INTERACTION_LIST, 1500, 1500, 1500, 1500);
    piece->oLeft(-300);
    EXPECT_EQ(piece->oLeft(), 0);
    piece->oTop(-1);
    EXPECT_EQ(piece->oTop(), 0);
    // The window is 640 x 480 pixels (9600 x 7200 twips).
    piece->oLeft(9000);
    EXPECT_EQ(piece->oLeft(), 9600 - 1500);
    piece->oTop(7000);
    EXPECT_EQ(piece->oTop(), 7200 - 1500);
}
