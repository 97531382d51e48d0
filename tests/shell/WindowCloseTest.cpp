// Closing the backdrop or the lesson window from outside the player (the window
// manager's close, Alt+F4, or close() called on it) while a lesson runs: the lesson ends
// as the exit key ends it, once.
#include "engine/InProcess.h"

#include "shell/Forms.h"
#include "shell/PlayerSettings.h"

#include <QApplication>
#include <QCloseEvent>
#include <QPointer>
#include <QWindow>

using namespace sx;
using namespace enginetest;

namespace {

struct CloseCase {
    const char* name;
    bool backdrop;      // the backdrop, else the lesson window
    bool windowSystem;  // a close event from the window system, else close()
};

class WindowClose : public InProcessTest, public ::testing::WithParamInterface<CloseCase> {};

void CloseFromOutside(QWidget* w, bool windowSystem)
{
    if (windowSystem) {
        // What the window manager's close (Alt+F4) delivers: a close event to the window.
        ASSERT_NE(w->windowHandle(), nullptr);
        QCloseEvent e;
        QCoreApplication::sendEvent(w->windowHandle(), &e);
    } else {
        w->close();
    }
}

} // namespace

TEST_P(WindowClose, EndsTheLessonAsTheExitKeyDoesOnce)
{
    const CloseCase c = GetParam();
    // A page held by a pause nobody can end; results on, pass rate 0.
    const QString svx = Build(LessonJson("CLOSING", {
        {0, "Root", 0, 1, {}, {}, {}, {}, {"Results=-1", "PassRate=0"}},
        {1, "Opt", 10, 3},
        {2, "Page", 100, 9, Concat({Image(101, "Shown"), Pause(102, 0, 0, 1)})},
    }));
    const QString win = root + "learners/ANNE.WIN";
    sxtest::WriteFile(win, ("CLOSING.svx\r\n2\r\nANNE SMITH\r\nANNE\r\nANNE\r\n6\r\n" + root + "lessons/CLOSING/\r\n" +
                            root + "SYSTEM/\r\n").toUtf8());
    const QByteArray before = sxtest::ReadFile(win);
    sxtest::WriteFile(Settings().TempPath + "ANNE.par", "");

    Forms().back->show(); // as the player's entry shows it
    Settings().CommandLine = QString();
    Load_Form(win);
    Run();
    ASSERT_FALSE(Ended());
    ASSERT_TRUE(Forms().lesson && Forms().lesson->isVisible());
    QPointer<QWidget> back = Forms().back;
    QPointer<QWidget> lesson = Forms().lesson;

    QWidget* target = c.backdrop ? static_cast<QWidget*>(back) : static_cast<QWidget*>(lesson);
    CloseFromOutside(target, c.windowSystem);
    CloseFromOutside(target, c.windowSystem); // a second close while the first is on its way
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // The program ended once, through the orderly end.
    EXPECT_EQ(exits, QVector<int>{0});
    EXPECT_TRUE(Settings().ProgramEnded);
    EXPECT_TRUE(Engine().ExitKeyPressed);
    // Results written once, as a lesson left before its end: "N".
    const QByteArray after = sxtest::ReadFile(win);
    ASSERT_TRUE(after.startsWith(before));
    const QList<QByteArray> lines = after.mid(before.size()).split('\n');
    ASSERT_EQ(lines.size(), 7) << after.constData();
    EXPECT_EQ(lines[2], "0\r");
    EXPECT_EQ(lines[5], "N\r");
    // The run's marker file went; both windows are closed.
    EXPECT_FALSE(QFileInfo::exists(Settings().TempPath + "ANNE.par"));
    EXPECT_TRUE(back.isNull());
    EXPECT_TRUE(lesson.isNull());
    EXPECT_EQ(Forms().back, nullptr);
    EXPECT_EQ(Forms().lesson, nullptr);
}

INSTANTIATE_TEST_SUITE_P(Windows, WindowClose,
                         ::testing::Values(CloseCase{"LessonByWindowManager", false, true},
                                           CloseCase{"BackdropByWindowManager", true, true},
                                           CloseCase{"LessonByClose", false, false},
                                           CloseCase{"BackdropByClose", true, false}),
                         [](const ::testing::TestParamInfo<CloseCase>& i) { return std::string(i.param.name); });
