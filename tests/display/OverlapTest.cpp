// Overlap bookkeeping: half-open rectangles, the covering walk, change actions standing in
// for their originals, trimming and repaint decisions.
#include "../objects/ObjectFixture.h"

using namespace sx;
using namespace objtest;

class Overlap : public ObjectFixture {
protected:
    ObjectPtr Place(int list, int id, int kind, int left, int top, int width, int height)
    {
        Engine().CurrentList = static_cast<int16_t>(list);
        auto o = CreateObjectOfKind(kind);
        QString body = QStringLiteral("[X]\r\n") + Common(id, QStringLiteral("O%1").arg(id)).join(QStringLiteral("\r\n")) +
                       QStringLiteral("\r\n");
        o->Read_String(body);
        o->ActionControl->Move(left, top, width, height);
        o->ActionControl->SetShown(true);
        o->Displayed = -1;
        Add_To_ObjectCollection(o, SegmentInsertPosition());
        return o;
    }
    int Pos(const ObjectPtr& o) { return ObjectList().PositionOf(o->ID); }
};

TEST(TwipRects, HalfOpenArithmetic)
{
    const TwipRect a{0, 0, 100, 100};
    EXPECT_FALSE(Intersects(a, TwipRect{100, 0, 200, 100})); // touching edges
    EXPECT_FALSE(Intersects(a, TwipRect{0, 100, 100, 200}));
    EXPECT_TRUE(Intersects(a, TwipRect{99, 99, 200, 200}));
    EXPECT_EQ(Intersect(a, TwipRect{50, 20, 150, 80}), (TwipRect{50, 20, 100, 80}));
    EXPECT_TRUE(Intersect(a, TwipRect{200, 200, 300, 300}).IsEmpty());
    EXPECT_TRUE((TwipRect{5, 5, 5, 10}).IsEmpty());
    // Far-off values do not wrap.
    EXPECT_FALSE(Intersects(TwipRect{2147483000, 0, int64_t(2147483000) + 5000, 10}, TwipRect{-2147483647, 0, 0, 10}));
}

TEST_F(Overlap, OpaqueBackgroundEndsTheWalk)
{
    auto deep = Place(BACKGROUND_LIST, 1, KindImage, 0, 0, 3000, 3000);
    auto bg = Place(BACKGROUND_LIST, 2, KindBackground, 0, 0, 9600, 7200);
    auto img = Place(ACTION_LIST, 3, KindImage, 1000, 1000, 500, 500);
    FindAboveandBelow(*img, Pos(img), 0);
    EXPECT_EQ(img->Below.Ids(), (QVector<int32_t>{2}));
    EXPECT_EQ(bg->Above.Ids(), (QVector<int32_t>{3}));
    EXPECT_EQ(deep->Above.Count(), 0);
    // The background sees the image above it.
    FindAboveandBelow(*bg, Pos(bg), 2);
    EXPECT_EQ(bg->Above.Ids(), (QVector<int32_t>{3}));
}

TEST_F(Overlap, SeeThroughLabelDoesNotStopTheWalk)
{
    auto bg = Place(BACKGROUND_LIST, 1, KindBackground, 0, 0, 9600, 7200);
    auto label = Place(ACTION_LIST, 2, KindLabel, 500, 500, 2000, 2000);
    label->ActionControl->SetProp(QStringLiteral("BackStyle"), 0);
    auto img = Place(ACTION_LIST, 3, KindImage, 1000, 1000, 500, 500);
    FindAboveandBelow(*img, Pos(img), 1);
    EXPECT_EQ(img->Below.Ids(), (QVector<int32_t>{2, 1}));
    // An opaque label hides the background under it.
    label->ActionControl->SetProp(QStringLiteral("BackStyle"), 1);
    FindAboveandBelow(*img, Pos(img), 1);
    EXPECT_EQ(img->Below.Ids(), (QVector<int32_t>{2}));
    // Partly covered: the rest of the rectangle reaches the background.
    img->ActionControl->Move(2000, 2000, 1000, 1000);
    FindAboveandBelow(*img, Pos(img), 1);
    EXPECT_EQ(img->Below.Ids(), (QVector<int32_t>{2, 1}));
}

TEST_F(Overlap, TouchingObjectsDoNotOverlap)
{
    auto a = Place(ACTION_LIST, 1, KindImage, 0, 0, 1000, 1000);
    auto b = Place(ACTION_LIST, 2, KindImage, 1000, 0, 1000, 1000);
    auto c = Place(ACTION_LIST, 3, KindImage, 0, 1000, 1000, 1000);
    FindAboveandBelow(*b, Pos(b), 0);
    FindAboveandBelow(*c, Pos(c), 0);
    EXPECT_EQ(b->Below.Count(), 0);
    EXPECT_EQ(c->Below.Count(), 0);
    EXPECT_EQ(a->Above.Count(), 0);
}

TEST_F(Overlap, ChangeActionStandsInForItsOriginal)
{
    // The original lies far away; its latest change action sits above the new object's place.
    auto original = Place(BACKGROUND_LIST, 1, KindImage, 0, 0, 1000, 1000);
    auto target = Place(ACTION_LIST, 5, KindImage, 200, 200, 500, 500);
    auto earlier = Place(ACTION_LIST, 6, KindImage, 0, 0, 10, 10);
    earlier->ChangeAction = -1;
    earlier->OriginalID = 1;
    auto later = Place(ACTION_LIST, 7, KindImage, 0, 0, 10, 10);
    later->ChangeAction = -1;
    later->OriginalID = 1;
    FindAboveandBelow(*target, Pos(target), 0);
    // The original counts above the target at the later change's position; the earlier
    // change counts as nothing (the original's own entry still counts where it is).
    EXPECT_EQ(target->Above.Ids(), (QVector<int32_t>{1}));
    EXPECT_EQ(target->Below.Ids(), (QVector<int32_t>{1}));
    earlier->Displayed = 0;
    later->Displayed = 0;
    FindAboveandBelow(*target, Pos(target), 2);
    EXPECT_EQ(target->Above.Count(), 0); // without a shown change action nothing stands in
    earlier->Displayed = -1;
    later->Displayed = -1;
    EXPECT_EQ(original->Below.Ids(), (QVector<int32_t>{5}));
    // A background change action counts as nothing.
    auto bgChange = Place(ACTION_LIST, 8, KindBackground, 0, 0, 9000, 9000);
    bgChange->ChangeAction = -1;
    bgChange->OriginalID = 1;
    FindAboveandBelow(*target, Pos(target), 2);
    EXPECT_EQ(target->Above.Ids(), (QVector<int32_t>{1}));
}

TEST_F(Overlap, CheckIntersectionAndCheckBelow)
{
    auto low = Place(ACTION_LIST, 1, KindImage, 0, 0, 1000, 1000);
    auto high = Place(ACTION_LIST, 3, KindImage, 100, 100, 300, 300);
    high->Below.Add(1);
    low->Above.Add(3);
    // A middle object that covers the whole overlap of the two comes in between.
    auto mid = Place(ACTION_LIST, 2, KindImage, 0, 0, 500, 500);
    mid->Above.Add(3);
    mid->Below.Add(1);
    high->Below.Add(2);
    CheckForIntersection(*mid);
    EXPECT_FALSE(high->Below.Contains(1));
    EXPECT_FALSE(low->Above.Contains(3));
    // Hiding the middle one: what lay under it now lies under the upper one.
    CheckBelow(3, Pos(mid));
    EXPECT_TRUE(high->Below.Contains(1));
    EXPECT_TRUE(low->Above.Contains(3));
}

TEST_F(Overlap, UpdateAreaSkipsPiecesUnderOpaqueObjects)
{
    auto label = Place(ACTION_LIST, 1, KindLabel, 0, 0, 1000, 1000);
    auto cover = Place(ACTION_LIST, 2, KindImage, 0, 0, 2000, 2000);
    auto side = Place(ACTION_LIST, 3, KindImage, 3000, 0, 1000, 1000);
    for (auto& o : {label, cover, side})
        o->ActionControl->SetAutoRedraw(false);
    Update_Area(-1, 0, 0, 0, 500, 1000, 1000, -1);
    EXPECT_EQ(UpdateRegion(), (TwipRect{0, 0, 1500, 1000}));
    EXPECT_FALSE(label->ActionControl->AutoRedraw()); // wholly under the opaque image
    EXPECT_TRUE(cover->ActionControl->AutoRedraw());
    EXPECT_FALSE(side->ActionControl->AutoRedraw());  // outside the region
    // A see-through cover lets the label repaint.
    cover->ActionControl->SetProp(QStringLiteral("Transparent"), true);
    Update_Area(-1, 0, 0, 0, 0, 1000, 1000, -1);
    EXPECT_TRUE(label->ActionControl->AutoRedraw());
    EXPECT_TRUE(label->ActionControl->Prop(QStringLiteral("PaintNotify")).toBool());
    // The object itself, unless told to skip it.
    side->ActionControl->SetAutoRedraw(false);
    Update_Area(3, 0, 0, 0, 0, 10, 10, 0);
    EXPECT_TRUE(side->ActionControl->AutoRedraw());
}

TEST_F(Overlap, UpdateOffLeavesSwitchesAlone)
{
    auto a = Place(ACTION_LIST, 1, KindImage, 0, 0, 100, 100);
    auto b = Place(ACTION_LIST, 2, KindImage, 0, 0, 100, 100);
    a->ActionControl->SetAutoRedraw(false);
    UpdateOff();
    EXPECT_FALSE(a->ActionControl->AutoRedraw());
    EXPECT_TRUE(b->ActionControl->AutoRedraw());
    UpdateOn();
    EXPECT_TRUE(a->ActionControl->AutoRedraw());
}
