// The windows offscreen, and one player per user.
#include "ShellFixture.h"

#include "shell/Forms.h"
#include "shell/SingleInstance.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLocalSocket>
#include <QScreen>
#include <QTest>

using namespace sx;
using sxtest::ShellTest;

TEST_F(ShellTest, LessonWindowHasThePreferenceSizeCentredOnTheBackdrop)
{
    CreateForms();
    ShellForms& f = Forms();
    ASSERT_TRUE(f.back && f.lesson && f.outline);
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    EXPECT_EQ(f.back->geometry(), screen);
    EXPECT_EQ(f.lesson->windowTitle(), "SORVEX Lesson");
    EXPECT_TRUE(f.lesson->windowFlags() & Qt::FramelessWindowHint);

    struct Case {
        int w, h;      // preference values
        int pw, ph;    // pixels
    } cases[] = {{640, 480, 640, 480}, {320, 200, 320, 200}, {6000, 4500, 400, 300}};
    // Without a frame the backdrop takes the lesson window's place before it is sized:
    // at that point the lesson window still covers the screen.
    ApplyLessonFrame();
    EXPECT_EQ(f.back->geometry(), screen);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.w);
        Preferences().WidthTwips = PrefSizeToTwips(static_cast<int16_t>(c.w));
        Preferences().HeightTwips = PrefSizeToTwips(static_cast<int16_t>(c.h));
        SizeForm();
        f.lesson->show();
        f.back->show();
        QApplication::processEvents();
        EXPECT_EQ(f.lesson->size(), QSize(c.pw, c.ph));
        EXPECT_EQ(f.lesson->geometry().center(), f.back->geometry().center());
        // Shown larger on a larger screen, the window keeps its size in lesson pixels and
        // the screen's logical size shrinks: the backdrop still covers it.
        EXPECT_EQ(f.back->geometry(), QGuiApplication::primaryScreen()->geometry());
    }
    CloseAllForms();
    QApplication::processEvents();
    EXPECT_EQ(Forms().back, nullptr);
}

TEST_F(ShellTest, FramePictureDrawnOrTiled)
{
    CreateForms();
    ShellForms& f = Forms();
    Preferences().UseFrame = true;
    Preferences().TileFrame = true;
    ApplyLessonFrame();
    EXPECT_EQ(f.back->FXImage1->drawMode(), 3);
    EXPECT_FALSE(f.back->FXImage1->picture().isNull());
    EXPECT_EQ(f.back->FXImage1->size(), f.back->size());
    EXPECT_FALSE(f.back->isEnabled());

    // A frame picture from the lesson folder, named in any case.
    Settings().LessonFolder = root;
    QPixmap pm(8, 8);
    pm.fill(Qt::red);
    ASSERT_TRUE(pm.save(root + "MYFRAME.png"));
    Preferences().LessonFrame = "myframe.PNG";
    Preferences().TileFrame = false;
    ApplyLessonFrame();
    EXPECT_EQ(f.back->FXImage1->drawMode(), 2);
    EXPECT_EQ(f.back->FXImage1->picture().size(), QSize(8, 8));
    // Outside the lesson folder: refused (logged), the picture stays.
    Preferences().LessonFrame = "../x.png";
    ApplyLessonFrame();
    EXPECT_EQ(f.back->FXImage1->picture().size(), QSize(8, 8));
    CloseAllForms();
    QApplication::processEvents();
}

TEST(SingleInstance, SecondOneAsksTheFirstAndEnds)
{
    const QString name = QStringLiteral("sorvex-test-%1").arg(QCoreApplication::applicationPid());
    SingleInstance first(name);
    ASSERT_FALSE(first.AnotherIsRunning());
    int activations = 0;
    first.onActivate = [&] { ++activations; };

    // Anything but "activate" is ignored.
    for (const QByteArray junk : {QByteArray("hello"), QByteArray("activatex"), QByteArray("ACTIVATE")}) {
        QLocalSocket s;
        s.connectToServer(first.socketPath());
        ASSERT_TRUE(s.waitForConnected(2000));
        s.write(junk);
        s.waitForBytesWritten(1000);
        QTest::qWait(100);
        s.disconnectFromServer();
    }
    QTest::qWait(100);
    EXPECT_EQ(activations, 0);

    // The second one: another is running; the first is asked to come to the front. It
    // connects from this thread, so the first one's answer is pumped while it waits.
    SingleInstance second(name);
    EXPECT_TRUE(second.AnotherIsRunning());
    QElapsedTimer t;
    t.start();
    while (activations == 0 && t.elapsed() < 3000)
        QTest::qWait(20);
    EXPECT_EQ(activations, 1);
}

TEST(SingleInstance, OnceTheFirstHasEndedTheNextIsFirst)
{
    const QString name = QStringLiteral("sorvex-test-gone-%1").arg(QCoreApplication::applicationPid());
    {
        SingleInstance a(name);
        ASSERT_FALSE(a.AnotherIsRunning());
    }
    SingleInstance b(name);
    EXPECT_FALSE(b.AnotherIsRunning());
}
