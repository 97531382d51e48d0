// Screen freezes: a snapshot over the lesson window (or a region) that hides changes
// underneath until it is lifted, and the background activation deferred to the lift.
#include "../objects/ObjectFixture.h"
#include "display/Display.h"

#include <QLabel>
#include <QPainter>

using namespace sx;
using namespace objtest;

class Freeze : public ObjectFixture {
protected:
    ObjectPtr Shown(int id, int kind, int colour)
    {
        Engine().CurrentList = ACTION_LIST;
        auto o = CreateObjectOfKind(kind);
        QString body = QStringLiteral("[X]\r\n") + Common(id, QStringLiteral("F%1").arg(id)).join(QStringLiteral("\r\n")) +
                       QStringLiteral("\r\n");
        o->Read_String(body);
        o->ActionControl->Move(0, 0, 1500, 1500); // 100 x 100 pixels
        o->ActionControl->SetProp(QStringLiteral("BackColor"), colour);
        o->ActionControl->SetShown(true);
        o->Displayed = -1;
        Add_To_ObjectCollection(o, SegmentInsertPosition());
        return o;
    }
    QColor At(int x, int y) { return window->grab().toImage().pixelColor(x, y); }
};

TEST_F(Freeze, TheSnapshotHidesChangesUntilLifted)
{
    window->show();
    auto img = Shown(1, KindImage, 0x0000FF); // red
    QCoreApplication::processEvents();
    EXPECT_EQ(At(50, 50), QColor(Qt::red));
    FreezeScreen();
    EXPECT_TRUE(DisplayState().ScreenFrozen);
    auto* splash = window->findChild<QLabel*>(QStringLiteral("Splash3"));
    ASSERT_TRUE(splash);
    EXPECT_TRUE(splash->isVisible());
    EXPECT_EQ(splash->geometry(), window->rect());
    img->ActionControl->SetProp(QStringLiteral("BackColor"), 0xFF0000); // blue underneath
    // A control brought to the front stays under the snapshot.
    auto other = Shown(2, KindImage, 0x00FF00);
    ObjectList_Zorder(ACTION_LIST);
    QCoreApplication::processEvents();
    EXPECT_EQ(At(50, 50), QColor(Qt::red));
    FreezeScreen(); // a second freeze changes nothing
    UnfreezeScreen();
    QCoreApplication::processEvents();
    EXPECT_FALSE(DisplayState().ScreenFrozen);
    EXPECT_FALSE(splash->isVisible());
    EXPECT_TRUE(splash->pixmap().isNull());
    EXPECT_EQ(At(50, 50), QColor(Qt::green));
    other->ActionControl->SetShown(false);
    QCoreApplication::processEvents();
    EXPECT_EQ(At(50, 50), QColor(Qt::blue));
    UnfreezeScreen(); // not frozen: nothing
}

TEST_F(Freeze, UnfreezingRunsTheDeferredBackgroundActivation)
{
    window->show();
    auto bg = Shown(5, KindBackground, 0xFFFFFF);
    bg->ActionControl->SetShown(false);
    FreezeScreen();
    DeferredActivationID() = 5;
    UnfreezeScreen();
    EXPECT_EQ(DeferredActivationID(), -1);
    EXPECT_TRUE(bg->ActionControl->IsShown());
    EXPECT_EQ(bg->NoEffect, -1);
    // An ID that is no longer listed is dropped quietly.
    FreezeScreen();
    DeferredActivationID() = 77;
    UnfreezeScreen();
    EXPECT_EQ(DeferredActivationID(), -1);
    EXPECT_FALSE(DisplayState().ScreenFrozen);
}

TEST_F(Freeze, RegionFreeze)
{
    window->show();
    auto img = Shown(1, KindImage, 0x0000FF);
    QCoreApplication::processEvents();
    FreezePart(0, 0, 0, 1500); // no height: nothing
    EXPECT_FALSE(PartFrozen());
    FreezePart(0, 0, 1500, -1);
    EXPECT_FALSE(PartFrozen());
    // Reaching past the right edge (640 px = 9600 twips): cut at the edge.
    FreezePart(300, 9000, 1500, 3000);
    EXPECT_TRUE(PartFrozen());
    auto* splash = window->findChild<QLabel*>(QStringLiteral("Splash2"));
    ASSERT_TRUE(splash);
    EXPECT_EQ(splash->geometry(), QRect(600, 20, 40, 100));
    EXPECT_EQ(PartFreezeRegion(), (TwipRect{9000, 300, 9600, 1800}));
    UnfreezePart();
    EXPECT_FALSE(PartFrozen());
    EXPECT_FALSE(splash->isVisible());

    FreezePart(0, 0, 750, 750); // the top-left 50 x 50 pixels
    img->ActionControl->SetProp(QStringLiteral("BackColor"), 0xFF0000);
    QCoreApplication::processEvents();
    EXPECT_EQ(At(10, 10), QColor(Qt::red));  // under the snapshot
    EXPECT_EQ(At(80, 80), QColor(Qt::blue)); // outside the region
    img->ActionControl->SetAutoRedraw(false);
    UnfreezePart();
    EXPECT_TRUE(img->ActionControl->AutoRedraw()); // the region was repainted
    QCoreApplication::processEvents();
    EXPECT_EQ(At(10, 10), QColor(Qt::blue));
}
