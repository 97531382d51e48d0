// Capture of a region of the lesson window, and the cover window around the special
// actions of a real lesson on the offscreen screen: a program run by the lesson (a small
// shell script written by the test, which waits for the test's word), a document opened by
// the desktop and waited for until the learner comes back; the still picture the cover
// shows, probed pixel by pixel.
#include "engine/InProcess.h"

#include "display/Capture.h"
#include "display/ObjectList.h"
#include "display/Units.h"
#include "engine/FlowControl.h"
#include "shell/PlayerSettings.h"
#include "objects/LessonObject.h"
#include "objects/PendingFeatures.h"
#include "objects/controls/HostedControl.h"
#include "platform/Services.h"
#include "shell/Forms.h"
#include "shell/Splash.h"

#include <QApplication>
#include <QFile>
#include <QTest>
#include <QTimer>

#include <functional>

using namespace sx;

namespace {

const QRgb kRed = qRgb(255, 0, 0);
const QRgb kBlack = qRgb(0, 0, 0);
// The inside of a tile of the built-in frame picture.
const QRgb kFrame = qRgb(0x20, 0x28, 0x40);

// The red picture PIC.PNG (40 x 30) at (60, 40) pixels of the lesson window.
QJsonArray RedPicture(int id)
{
    QString ps(170, u'0');
    auto put = [&](int column, int width, int value) {
        ps.replace(column - 1, width, QString::number(value).rightJustified(width, u' '));
    };
    put(100, 6, 30 * 15);
    put(106, 6, 60 * 15);
    put(112, 6, 40 * 15);
    put(118, 6, 40 * 15);
    return enginetest::Image(id, QStringLiteral("Red"), {"PropertyString=" + ps});
}

QJsonArray RunProgram(int id, const QString& program, const QString& commandLine)
{
    return enginetest::Record(QStringLiteral("[SPECIALOBJECT]"), id, QStringLiteral("Run"),
                              {"SpecialType=1", "FileName=" + QStringLiteral("WAIT.SH").leftJustified(12, u' ') + program, "CommandLine=" + commandLine, "Path="});
}

QJsonArray OpenDocument(int id, const QString& file)
{
    return enginetest::Record(QStringLiteral("[SPECIALOBJECT]"), id, QStringLiteral("Open"),
                              {"FileName=" + file.leftJustified(12, u' ') + file, "SpecialType=3",
                               "SpecialParameter=False"});
}

// Runs `act` on the cover window once it covers the screen (it shows and the lesson
// window is hidden) and `ready` agrees, from inside the lesson's wait; the watch ends
// with its scope.
class CoverWatch {
public:
    explicit CoverWatch(std::function<void(SplashWindow&)> act, std::function<bool()> ready = [] { return true; })
        : act_(std::move(act)), ready_(std::move(ready))
    {
        QObject::connect(&poll_, &QTimer::timeout, [this] {
            auto* cover = dynamic_cast<SplashCover*>(&Cover());
            SplashWindow* w = cover ? cover->Window() : nullptr;
            if (!w || !w->isVisible() || !Forms().lesson || Forms().lesson->isVisible() || !ready_())
                return;
            poll_.stop();
            shown = true;
            act_(*w);
        });
        poll_.start(5);
    }
    bool shown = false;

private:
    std::function<void(SplashWindow&)> act_;
    std::function<bool()> ready_;
    QTimer poll_;
};

class CoverTest : public enginetest::InProcessTest {
protected:
    // A lesson with the frame on the backdrop whose page shows the red picture, runs the
    // special action, and waits.
    void StartLesson(const QJsonArray& special, const QJsonObject& files = {})
    {
        QJsonObject lesson = enginetest::LessonJson(
            "COVER", {{0, "Root", 0, 1, {}, {}, {}, {}, {"UseFrame=-1", "Width=400", "Height=300"}},
                      {1, "Opt", 10, 3},
                      {2, "P1", 100, 5, enginetest::Concat({RedPicture(101), special})}});
        if (!files.isEmpty()) {
            QImage red(40, 30, QImage::Format_RGB32);
            red.fill(Qt::red);
            QDir().mkpath(root + "src");
            red.save(root + "src/pic.png");
            QJsonObject all = files;
            all.insert("PIC.PNG", "pic.png");
            lesson.insert("files", all);
        }
        Start(Build(lesson));
    }
    // The red picture's rectangle on the lesson window (pixels).
    QRect PictureRect()
    {
        const ObjectPtr o = ObjectList().item(ObjectList().PositionOf(101));
        return o && o->ActionControl ? o->ActionControl->geometry() : QRect();
    }
    // A script that waits until the file `go` exists (for at most 20 seconds), then
    // writes `ran`.
    QString WaitingScript()
    {
        const QString script = root + "wait.sh";
        sxtest::WriteFile(script, "#!/bin/sh\ni=0\nwhile [ ! -f \"$1\" ] && [ $i -lt 400 ]; do sleep 0.05; i=$((i+1)); done\n"
                                  "echo ran > \"$2\"\n");
        QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return script;
    }
    void Go() { sxtest::WriteFile(root + "go", "go"); }
    // Waits (yielding) until the script has written its word.
    bool ScriptEnded()
    {
        for (int i = 0; i < 400 && !QFile::exists(root + "ran"); ++i)
            QTest::qWait(50);
        return QFile::exists(root + "ran");
    }
};

} // namespace

TEST_F(CoverTest, ACaptureIsTheWindowsOwnRenderingOfTheRegion)
{
    StartLesson({});
    ASSERT_FALSE(Ended());
    QWidget* lesson = Forms().lesson;
    const QRect pic = PictureRect();
    ASSERT_FALSE(pic.isEmpty());
    // A region that starts 10 pixels above and left of the picture: the picture's red from
    // (10, 10) on, the window's black before it.
    const QImage part = CaptureWindow(lesson, true, pic.left() - 10, pic.top() - 10, 30, 30);
    ASSERT_EQ(part.size(), QSize(30, 30));
    EXPECT_EQ(part.pixel(15, 15), kRed);
    EXPECT_EQ(part.pixel(29, 29), kRed);
    // Above and left of the picture lies the lesson window (or, off the window, black).
    EXPECT_EQ(part.pixel(5, 15), kBlack);
    EXPECT_EQ(part.pixel(15, 5), kBlack);
    // The whole window: its size, the picture where it stands.
    const QImage whole = CaptureForm(lesson);
    EXPECT_EQ(whole.size(), lesson->size());
    EXPECT_EQ(whole.pixel(pic.center()), kRed);
    EXPECT_EQ(whole.pixel(pic.right() + 2, pic.bottom() + 2), kBlack);
    // A region beyond the window's edge: black there.
    const QImage edge = CaptureWindow(lesson, true, lesson->width() - 4, 0, 8, 4);
    EXPECT_EQ(edge.pixel(6, 1), kBlack);
}

TEST_F(CoverTest, AProgramRunsBehindTheCoverAndTheLessonComesBackWhenItEnds)
{
    const QString script = WaitingScript();
    QRect lessonRect, backRect, coverRect;
    bool lessonHidden = false;
    QImage still;
    CoverWatch watch([&](SplashWindow& w) {
        lessonHidden = !Forms().lesson->isVisible();
        lessonRect = Forms().lesson->geometry();
        backRect = Forms().back->geometry();
        coverRect = w.geometry();
        still = w.grab().toImage();
        Go();
    });
    StartLesson(RunProgram(102, script, root + "go " + root + "ran"));
    ASSERT_TRUE(watch.shown);
    EXPECT_TRUE(QFile::exists(root + "ran"));
    // While the program ran: the cover over the backdrop, the lesson window hidden.
    EXPECT_TRUE(lessonHidden);
    EXPECT_EQ(coverRect, backRect);
    // The still: the frame of the backdrop around the lesson window, and the lesson
    // window's red picture where it stood.
    ASSERT_EQ(still.size(), backRect.size());
    const QPoint lessonAt = lessonRect.topLeft() - backRect.topLeft();
    ASSERT_GT(lessonAt.x(), 12);
    EXPECT_EQ(still.pixel(10, 10), kFrame);
    EXPECT_EQ(still.pixel(lessonAt + PictureRect().center()), kRed);
    EXPECT_EQ(still.pixel(lessonAt + PictureRect().bottomRight() + QPoint(3, 3)), kBlack);
    // Afterwards: the lesson window back, the cover gone, the lesson waiting.
    EXPECT_TRUE(Forms().lesson->isVisible());
    auto* cover = dynamic_cast<SplashCover*>(&Cover());
    ASSERT_TRUE(cover && cover->Window());
    EXPECT_FALSE(cover->Window()->isVisible());
    EXPECT_FALSE(Ended());
    EXPECT_TRUE(boxes.isEmpty());
}

TEST_F(CoverTest, TheLearnerReturnsThroughTheCoverWhileTheProgramStillRuns)
{
    const QString script = WaitingScript();
    CoverWatch watch([&](SplashWindow& w) { QTest::mouseClick(&w, Qt::LeftButton, {}, QPoint(50, 50)); });
    StartLesson(RunProgram(102, script, root + "go " + root + "ran"));
    ASSERT_TRUE(watch.shown);
    // The click on the cover brought the lesson back before the program ended.
    EXPECT_FALSE(QFile::exists(root + "ran"));
    EXPECT_TRUE(Forms().lesson->isVisible());
    EXPECT_FALSE(dynamic_cast<SplashCover&>(Cover()).Window()->isVisible());
    EXPECT_FALSE(Ended());
    Go();
    EXPECT_TRUE(ScriptEnded());
}

TEST_F(CoverTest, ADocumentIsWaitedForUntilTheLearnerComesBackToTheCover)
{
    // The desktop opens the document; the lesson waits behind the cover until the learner
    // comes back to it (here: a key on the cover).
    struct Desktop : DesktopPrograms {
        QStringList* log;
        explicit Desktop(QStringList* l) : log(l) {}
        qint64 start(const QString&, const QStringList&) override { return 0; }
        bool running(qint64) override { return false; }
        bool openDocument(const QString& file) override
        {
            *log << "open " + QFileInfo(file).fileName();
            return true;
        }
    };
    QStringList log;
    auto previous = Services::setPrograms(std::make_unique<Desktop>(&log));
    sxtest::WriteFile(root + "src/guide.txt", "A guide\n");
    CoverWatch watch([&](SplashWindow& w) {
        // The wait goes on while nothing happens on the cover.
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
        log << QStringLiteral("waiting %1").arg(w.isVisible() && !Forms().lesson->isVisible());
        QTest::keyClick(&w, Qt::Key_Space);
    }, [&] { return !log.isEmpty(); });
    StartLesson(OpenDocument(102, "GUIDE.TXT"), {{"GUIDE.TXT", "guide.txt"}});
    Services::setPrograms(std::move(previous));
    ASSERT_TRUE(watch.shown);
    EXPECT_EQ(log, QStringList({"open GUIDE.TXT", "waiting 1"}));
    EXPECT_TRUE(Forms().lesson->isVisible());
    EXPECT_FALSE(dynamic_cast<SplashCover&>(Cover()).Window()->isVisible());
    EXPECT_FALSE(Ended());
}

TEST_F(CoverTest, TheNotesOfF7AreWrittenBehindTheCover)
{
    // The tester's notes editor starts behind the cover; the lesson comes back when the
    // learner clicks the cover.
    struct Desktop : DesktopPrograms {
        QStringList* log;
        explicit Desktop(QStringList* l) : log(l) {}
        qint64 start(const QString& program, const QStringList& args) override
        {
            *log << program + u' ' + QFileInfo(args.value(0)).fileName();
            return 77;
        }
        bool running(qint64) override { return true; }
        bool openDocument(const QString&) override { return false; }
    };
    QStringList log;
    auto previous = Services::setPrograms(std::make_unique<Desktop>(&log));
    StartLesson({});
    ASSERT_FALSE(Ended());
    Settings().ExitKeyEnabled = true;
    Settings().TextEditor = QStringLiteral("notes-editor");
    ShowFlowControl();
    CoverWatch watch([&](SplashWindow& w) {
        log << QStringLiteral("covered");
        QTest::mouseClick(&w, Qt::LeftButton, {}, QPoint(20, 20));
    }, [&] { return !log.isEmpty(); });
    QTest::keyClick(Forms().lesson, Qt::Key_F7);
    HideFlowControl();
    Services::setPrograms(std::move(previous));
    ASSERT_TRUE(watch.shown);
    EXPECT_EQ(log, QStringList({"notes-editor QC.TXT", "covered"}));
    EXPECT_TRUE(Forms().lesson->isVisible());
    EXPECT_FALSE(dynamic_cast<SplashCover&>(Cover()).Window()->isVisible());
}
