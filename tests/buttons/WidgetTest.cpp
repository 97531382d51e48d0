// The push-button widget on an offscreen lesson window: frames, caption, 3-D look,
// animation, multi-state buttons; activation and change of main buttons.
#include "ButtonFixture.h"

#include "display/Units.h"
#include "platform/SxError.h"

#include <QTest>

using namespace sx;
using namespace objtest;
using namespace buttontest;

namespace {

class ButtonWidget : public ButtonFixture {
protected:
    std::shared_ptr<MainButtonClass> Shown(int id, const Columns& cols, const QStringList& more)
    {
        Load(INTERACTION_LIST, MainRecord(id, MainPS(cols), more));
        auto b = Get<MainButtonClass>(id);
        EXPECT_TRUE(b);
        if (!b)
            return b;
        b->ActionControl->SetEnabledControl(true);
        b->Activate();
        return b;
    }
    static PushButtonWidget& W(MainButtonClass& b) { return *qobject_cast<PushButtonWidget*>(b.ActionControl.data()); }
    static QImage Grab(QWidget& w) { return w.grab().toImage(); }
    static QColor Centre(const QImage& img) { return img.pixelColor(img.width() / 2, img.height() / 2); }
};

} // namespace

TEST_F(ButtonWidget, MainButtonsUseThePushButtonWidget)
{
    Load(INTERACTION_LIST, MainRecord(1, MainPS()));
    auto b = Get<MainButtonClass>(1);
    ASSERT_TRUE(b);
    EXPECT_TRUE(qobject_cast<PushButtonWidget*>(b->ActionControl.data()));
    EXPECT_EQ(b->ActionControl->SetName(), QStringLiteral("MainButton"));
}

TEST_F(ButtonWidget, FramesShowByCycleAndState)
{
    Picture(QStringLiteral("red.png"), Qt::red, QSize(200, 200));
    Picture(QStringLiteral("blue.png"), Qt::blue, QSize(200, 200));
    Picture(QStringLiteral("green.png"), Qt::green, QSize(200, 200));
    const QStringList frames{QStringLiteral("PictureArrayLength=3"), QStringLiteral("Frame1=red.png"),
                             QStringLiteral("Frame2=blue.png"), QStringLiteral("Frame3=green.png")};
    // A still button (cycle 0) shows frame 1, and frame 2 while down.
    auto still = Shown(1, {{54, {1, "1"}}}, frames);
    ASSERT_TRUE(still);
    EXPECT_TRUE(still->PicturesLoaded);
    EXPECT_EQ(W(*still).FrameCount(), 3);
    EXPECT_TRUE(still->Visible());
    EXPECT_EQ(Centre(Grab(W(*still))), QColor(Qt::red));
    W(*still).SetProp(QStringLiteral("cc3DDownFrame"), 1);
    EXPECT_EQ(Centre(Grab(W(*still))), QColor(Qt::blue));
    W(*still).SetProp(QStringLiteral("Font.Bold"), true); // font settings by the font's names
    EXPECT_EQ(W(*still).Prop(QStringLiteral("FontBold")).toInt(), -1);
    W(*still).SetProp(QStringLiteral("Font.Size"), 12.5);
    EXPECT_EQ(W(*still).Prop(QStringLiteral("FontSize")).toDouble(), 12.5);
    W(*still).SetProp(QStringLiteral("DownSwitch"), 2); // the down switch by its other name
    EXPECT_FALSE(W(*still).LooksDown());
    // The control's Picture reads as a handle: not 0 with a picture, 0 without.
    const QString handle = W(*still).Prop(QStringLiteral("Picture")).toString();
    EXPECT_FALSE(handle.isEmpty());
    EXPECT_NE(handle, QStringLiteral("0"));
    auto bare = Shown(9, {}, {QStringLiteral("PictureArrayLength=0")});
    EXPECT_EQ(W(*bare).Prop(QStringLiteral("Picture"), 0).toString(), QStringLiteral("0"));

    // A multi-state button (cycle 5) shows the frame of its state value; Reset goes to 1.
    auto multi = Shown(2, {{54, {1, "1"}}, {70, {1, "5"}}}, frames);
    W(*multi).SetProp(QStringLiteral("Value"), 3);
    EXPECT_EQ(Centre(Grab(W(*multi))), QColor(Qt::green));
    multi->Reset();
    EXPECT_EQ(W(*multi).Prop(QStringLiteral("Value")).toInt(), 1);
    EXPECT_EQ(Centre(Grab(W(*multi))), QColor(Qt::red));

    // A repeating animation (cycle 1) steps through every frame and starts again; cycle 3
    // goes back and forth.
    auto anim = Shown(3, {{70, {1, "1"}}, {65, {5, "50"}}}, frames);
    EXPECT_TRUE(W(*anim).Animating());
    QVector<int> seen;
    for (int i = 0; i < 5; ++i) {
        seen.append(W(*anim).ShownFrame());
        W(*anim).AdvanceAnimation();
    }
    EXPECT_EQ(seen, (QVector<int>{1, 2, 3, 1, 2}));
    auto bounce = Shown(4, {{70, {1, "3"}}}, frames);
    seen.clear();
    for (int i = 0; i < 6; ++i) {
        seen.append(W(*bounce).ShownFrame());
        W(*bounce).AdvanceAnimation();
    }
    EXPECT_EQ(seen, (QVector<int>{1, 2, 3, 2, 1, 2}));
    bounce->Visible(false);
    EXPECT_FALSE(W(*bounce).Animating());
}

TEST_F(ButtonWidget, CaptionBevelAndDownLook)
{
    window->show();
    auto b = Shown(1, {{1, {6, "600"}}, {19, {6, "2400"}}, {44, {10, "255"}}, {55, {10, "16777215"}}, {98, {2, "3"}},
                       {77, {1, "0"}}, {78, {10, "65280"}}, {88, {10, "16711680"}}, {142, {2, "-1"}}},
                   {QStringLiteral("Caption=WWWWWW\r\n[ENDOFCAPTION]"), QStringLiteral("PictureArrayLength=0")});
    ASSERT_TRUE(b);
    QImage up = Grab(W(*b));
    // Bevel: highlight (green) top left, shadow (blue) bottom right while up.
    EXPECT_EQ(up.pixelColor(0, 0), QColor(Qt::green));
    EXPECT_EQ(up.pixelColor(up.width() - 1, up.height() - 1), QColor(Qt::blue));
    // The caption is drawn in the fore colour (red) somewhere on the white face.
    auto countRed = [](const QImage& img) {
        int n = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                if (img.pixelColor(x, y).red() > 150 && img.pixelColor(x, y).green() < 100)
                    ++n;
        return n;
    };
    EXPECT_GT(countRed(up), 10);
    // Down: the bevel colours swap.
    W(*b).SetProp(QStringLiteral("cc3DDownFrame"), 1);
    QImage down = Grab(W(*b));
    EXPECT_EQ(down.pixelColor(0, 0), QColor(Qt::blue));
    EXPECT_EQ(down.pixelColor(down.width() - 1, down.height() - 1), QColor(Qt::green));
    // A press look (SpecialOp 1) shows down for a moment.
    W(*b).SetProp(QStringLiteral("cc3DDownFrame"), 2);
    W(*b).SetProp(QStringLiteral("SpecialOp"), 1);
    EXPECT_TRUE(W(*b).LooksDown());
    QTest::qWait(300);
    EXPECT_FALSE(W(*b).LooksDown());
    // Caption variables are substituted when shown; a blank caption draws no text.
    b->Caption.clear();
    b->Visible(true);
    EXPECT_EQ(countRed(Grab(W(*b))), 0);
}

TEST_F(ButtonWidget, AFrameThatCannotLoadLeavesTheButtonWithoutPictures)
{
    LogRecorder log;
    Picture(QStringLiteral("red.png"), Qt::red);
    auto b = Shown(1, {}, {QStringLiteral("PictureArrayLength=2"), QStringLiteral("Frame1=red.png"),
                           QStringLiteral("Frame2=missing.png")});
    ASSERT_TRUE(b);
    EXPECT_EQ(b->Ubound_PictureList(), 0);
    EXPECT_FALSE(W(*b).HasPicture());
    EXPECT_TRUE(b->PicturesLoaded);
    EXPECT_TRUE(b->Visible());
    bool logged = false;
    for (const auto& e : log.events)
        logged |= e.proc.contains(QStringLiteral("missing.png")) && e.proc.contains(QStringLiteral("MainButtonClass: Activate"));
    EXPECT_TRUE(logged);
}

TEST_F(ButtonWidget, HiddenButtonActivatesHidden)
{
    auto b = Shown(1, {{148, {2, "-1"}}}, {});
    ASSERT_TRUE(b);
    EXPECT_FALSE(b->Visible());
    b->Visible(true);
    EXPECT_TRUE(b->Visible());
}

TEST_F(ButtonWidget, ChangeComparesFieldsAndSettingsInOrder)
{
    Picture(QStringLiteral("a.png"), Qt::red);
    Picture(QStringLiteral("b.png"), Qt::blue);
    auto b = Shown(1, {{70, {1, "1"}}, {44, {10, "0"}}},
                   {QStringLiteral("Value=old"), QStringLiteral("PictureArrayLength=1"), QStringLiteral("Frame1=a.png"),
                    QStringLiteral("Caption=Old\r\n[ENDOFCAPTION]")});
    ASSERT_TRUE(b);
    b->ResponseID = 5;
    Load(ACTION_LIST, MainRecord(2, MainPS({{70, {1, "2"}}, {44, {10, "255"}}, {32, {2, "-1"}}, {7, {6, "2880"}}}),
                                 {QStringLiteral("Value=new"), QStringLiteral("PictureArrayLength=1"),
                                  QStringLiteral("Frame1=b.png"), QStringLiteral("Caption=New\r\n[ENDOFCAPTION]")}));
    auto c = Get<MainButtonClass>(2);
    ASSERT_TRUE(c);
    b->Change(*c);
    const QChar n(0);
    const QString want = QString(n) + QStringLiteral("STARTCHANGE=2") + n + QStringLiteral("Value=old") + n +
                         QStringLiteral("PictureArrayLengthStr=1") + n + QStringLiteral("Frame1=a.png") + n +
                         QStringLiteral("Cycle=1") + n + QStringLiteral("ForeColor=0") + n + QStringLiteral("Font.Bold=False") +
                         n + QStringLiteral("Caption=Old") + n + QStringLiteral("Left=1440");
    EXPECT_EQ(b->ChangedProperties, want);
    EXPECT_EQ(c->ChangedProperties, want);
    EXPECT_EQ(b->ChangedBy, 2);
    EXPECT_EQ(b->ResponseID, -1);
    EXPECT_EQ(b->Value, QStringLiteral("new"));
    EXPECT_EQ(b->PictureList(1), QStringLiteral("b.png"));
    EXPECT_EQ(W(*b).FramePicture(1).pixelColor(0, 0), QColor(Qt::blue));
    EXPECT_EQ(W(*b).Prop(QStringLiteral("Cycle")).toInt(), 2);
    EXPECT_EQ(b->oLeft(), 2880);
    EXPECT_EQ(b->OriginalLeft, 1440);
    EXPECT_EQ(b->SizePositionChange, -1);
    EXPECT_TRUE(b->Visible());

    // A change that alters nothing still writes its marker and keeps the response.
    b->ResponseID = 7;
    Load(ACTION_LIST, MainRecord(3, MainPS({{70, {1, "2"}}, {44, {10, "255"}}, {32, {2, "-1"}}, {7, {6, "2880"}}}),
                                 {QStringLiteral("Value=new"), QStringLiteral("PictureArrayLength=1"),
                                  QStringLiteral("Frame1=b.png"), QStringLiteral("Caption=New\r\n[ENDOFCAPTION]")}));
    b->Change(*Get<MainButtonClass>(3));
    EXPECT_TRUE(b->ChangedProperties.endsWith(QString(n) + QStringLiteral("STARTCHANGE=3")));
    EXPECT_EQ(b->ResponseID, 7);

    // A blank old caption is logged as such; image buttons offer no Change.
    Load(ACTION_LIST, MainRecord(4, MainPS(), {}) + MainRecord(5, MainPS(), {QStringLiteral("Caption=Now\r\n[ENDOFCAPTION]")}));
    Get<MainButtonClass>(4)->Change(*Get<MainButtonClass>(5));
    EXPECT_TRUE(Get<MainButtonClass>(4)->ChangedProperties.contains(QStringLiteral("Caption=[BLANKCAPTION]")));
    Load(ACTION_LIST, ImageRecord(6, ImagePS(), {}));
    EXPECT_FALSE(Get<ImageButtonClass>(6)->Offers(QStringLiteral("Change")));
    EXPECT_THROW(Get<ImageButtonClass>(6)->Change(*Get<ImageButtonClass>(6)), SxError);
}

TEST_F(ButtonWidget, ChangeReadsFlagsAsTruthValuesTextsOrNumbers)
{
    // The bold switch (column 32) of a button and of its change action, which differ in
    // nothing else. A flag is on when it is true, "True" in any case or a number other
    // than 0; the old value is logged as "True" or "False".
    struct Case {
        const char* mine;   // column 32 of the button
        const char* theirs; // column 32 of the change action
        QVariant setting;   // when valid: the change action's setting, written after reading
        const char* logged; // the old value logged, nullptr when the flags are equal
    } cases[] = {
        {"0", "-1", {}, "False"},
        {"-1", "0", {}, "True"},
        {"-1", "1", {}, nullptr}, // both on
        {"1", "2", {}, nullptr},
        {"2", "0", {}, "True"},
        {"0", "0", {}, nullptr},
        {"0", "0", QStringLiteral("True"), "False"},
        {"-1", "0", QStringLiteral("False"), "True"},
        {"-1", "0", QStringLiteral(" true "), nullptr},
        {"-1", "0", QStringLiteral("-1"), nullptr},
        {"0", "0", true, "False"},
        {"0", "0", 0.5, "False"},
        {"-1", "0", QStringLiteral("bold"), "True"}, // neither a truth text nor a number: off
        {"-1", "-1", QVariant(QMetaType(QMetaType::QString)), "True"}, // empty: off
    };
    const QChar n(0);
    int id = 10;
    for (const Case& c : cases) {
        const int mineId = id++, theirsId = id++;
        Load(ACTION_LIST, MainRecord(mineId, MainPS({{32, {2, c.mine}}})) +
                              MainRecord(theirsId, MainPS({{32, {2, c.theirs}}})));
        auto mine = Get<MainButtonClass>(mineId);
        auto theirs = Get<MainButtonClass>(theirsId);
        ASSERT_TRUE(mine && theirs) << c.mine << " " << c.theirs;
        if (c.setting.isValid())
            theirs->ActionControl->SetProp(QStringLiteral("FontBold"), c.setting);
        mine->Change(*theirs);
        QString want = QString(n) + QStringLiteral("STARTCHANGE=") + QString::number(theirsId);
        if (c.logged)
            want += n + QStringLiteral("Font.Bold=") + QLatin1String(c.logged);
        EXPECT_EQ(mine->ChangedProperties, want) << c.mine << " -> " << c.theirs << " " << c.setting.toString();
        // Either way the button now reads as its change action does.
        EXPECT_EQ(ControlFlag(mine->ActionControl->Prop(QStringLiteral("FontBold"))),
                  ControlFlag(theirs->ActionControl->Prop(QStringLiteral("FontBold"))));
    }
}

TEST_F(ButtonWidget, ImageButtonActivationNeedsItsPicture)
{
    LogRecorder log;
    Picture(QStringLiteral("up.png"), Qt::red);
    Load(INTERACTION_LIST, ImageRecord(1, ImagePS(), {QStringLiteral("FileName=up.png")}) +
                               ImageRecord(2, ImagePS(), {QStringLiteral("FileName=gone.png")}) +
                               ImageRecord(3, ImagePS({{93, {2, "-1"}}}), {QStringLiteral("FileName=up.png")}));
    auto ok = Get<ImageButtonClass>(1);
    auto gone = Get<ImageButtonClass>(2);
    auto hidden = Get<ImageButtonClass>(3);
    ok->Activate();
    gone->Activate();
    hidden->Activate();
    EXPECT_TRUE(ok->Visible());
    EXPECT_FALSE(gone->Visible());
    EXPECT_FALSE(hidden->Visible());
    gone->Visible(true); // the picture is still missing: stays hidden
    EXPECT_FALSE(gone->Visible());
    hidden->Visible(true);
    EXPECT_TRUE(hidden->Visible());
    EXPECT_EQ(qobject_cast<ImageControl*>(hidden->ActionControl.data())->Picture().pixelColor(0, 0), QColor(Qt::red));
    bool logged = false;
    for (const auto& e : log.events)
        logged |= e.proc.contains(QStringLiteral("gone.png")) && e.proc.contains(QStringLiteral("ImageButtonClass"));
    EXPECT_TRUE(logged);
}
