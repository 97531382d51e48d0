// The display environment on tables of display modes: which mode the start-up switches
// to on a display of 256 colours, the colour count it keeps, the answers of the platform
// (a restart, a failure and the one switch back) and the restore on the way out.
#include "engine/InProcess.h"

#include "platform/DisplayModes.h"
#include "shell/DisplayEnvironment.h"
#include "shell/Forms.h"
#include "shell/PlayerSettings.h"
#include "shell/Startup.h"
#include "vars/Variables.h"

#include <QGuiApplication>
#include <QScreen>

using namespace sx;

namespace {

DisplayMode M(int bpp, int w, int h) { return DisplayMode{bpp, w, h}; }

QString Text(const DisplayMode& m)
{
    return QStringLiteral("%1@%2x%3").arg(m.bitsPerPixel).arg(m.width).arg(m.height);
}

// What the platform was asked, in order.
struct ModeLog {
    QStringList changes;
    int restarts = 0;
};

// A display with a table of modes; each change gets the next queued answer (success
// when none is queued), and a successful change puts the display in that mode.
class TableModes : public DisplayModes {
public:
    TableModes(QVector<DisplayMode> table, DisplayMode now, ModeLog* log, QVector<int> answers = {})
        : table_(std::move(table)), now_(now), log_(log), answers_(std::move(answers)) {}
    QVector<DisplayMode> modes() const override { return table_; }
    DisplayMode current() const override { return now_; }
    int change(const DisplayMode& m) override
    {
        log_->changes << Text(m);
        const int answer = answers_.isEmpty() ? ModeChanged : answers_.takeFirst();
        if (answer == ModeChanged)
            now_ = m;
        return answer;
    }
    void restartComputer() override { ++log_->restarts; }

private:
    QVector<DisplayMode> table_;
    DisplayMode now_;
    ModeLog* log_;
    QVector<int> answers_;
};

class DisplayModeTest : public enginetest::InProcessTest {
protected:
    void SetUp() override
    {
        InProcessTest::SetUp();
        ResetDisplayEnvironment();
    }
    void TearDown() override
    {
        Services::setDisplayModes(nullptr);
        ResetDisplayEnvironment();
        InProcessTest::TearDown();
    }
    void Display(QVector<DisplayMode> table, DisplayMode now, QVector<int> answers = {})
    {
        Services::setDisplayModes(std::make_unique<TableModes>(std::move(table), now, &modes, std::move(answers)));
    }
    QStringList BoxTexts() const
    {
        QStringList t;
        for (const auto& b : boxes)
            t << b.text;
        return t;
    }
    ModeLog modes;
};

const QVector<DisplayMode> kLowAndHigh{M(8, 640, 480), M(16, 640, 480), M(8, 800, 600), M(16, 800, 600),
                                       M(32, 1024, 768)};

} // namespace

TEST_F(DisplayModeTest, ADisplayWithMoreThan256ColoursIsLeftAloneAndNothingIsRestored)
{
    for (int bpp : {16, 32, 9}) {
        modes = {};
        Display(kLowAndHigh, M(bpp, 800, 600));
        EnsureColourDepth(800, 600);
        EXPECT_EQ(StartingDisplayMode(), 0) << bpp;
        EXPECT_EQ(Settings().ColourCount, 0) << bpp;
        RestoreDisplayMode();
        EXPECT_TRUE(modes.changes.isEmpty()) << bpp;
    }
    EXPECT_TRUE(boxes.isEmpty());
}

TEST_F(DisplayModeTest, The256ColourDisplayTakesTheFirstModeWithMoreColoursThatIsLargeEnough)
{
    // 800 x 600 at 16 bits comes after 640 x 480 at 16 bits: the larger one is taken, not
    // the 640 x 480 fallback, and the mode found (the third) is remembered.
    Display(kLowAndHigh, M(8, 800, 600));
    EnsureColourDepth(800, 600);
    EXPECT_EQ(modes.changes, QStringList({"16@800x600"}));
    EXPECT_EQ(StartingDisplayMode(), 3);
    EXPECT_EQ(Settings().ColourCount, 65536);
    // A screen that is smaller than the mode asked for: the first larger mode with more
    // colours, whatever its depth.
    modes = {};
    ResetDisplayEnvironment();
    Display({M(8, 640, 480), M(24, 1024, 768), M(16, 1280, 1024)}, M(8, 640, 480));
    EnsureColourDepth(1000, 700);
    EXPECT_EQ(modes.changes, QStringList({"24@1024x768"}));
    EXPECT_EQ(StartingDisplayMode(), 1);
    EXPECT_EQ(Settings().ColourCount, 16777216);
    EXPECT_TRUE(boxes.isEmpty());
}

TEST_F(DisplayModeTest, WithoutALargerModeThe640By480SixteenBitModeIsTheFallback)
{
    Display({M(8, 640, 480), M(16, 640, 480), M(8, 1024, 768), M(32, 800, 600)}, M(8, 1024, 768));
    EnsureColourDepth(1024, 768);
    EXPECT_EQ(modes.changes, QStringList({"16@640x480"}));
    EXPECT_EQ(StartingDisplayMode(), 3);
    EXPECT_EQ(Settings().ColourCount, 65536);
    // Neither a larger mode nor the fallback: nothing is switched; the mode found is still
    // the one the restore goes back to.
    modes = {};
    ResetDisplayEnvironment();
    Settings().ColourCount = 0;
    Display({M(4, 640, 480), M(8, 640, 480), M(24, 320, 200)}, M(8, 640, 480));
    EnsureColourDepth(640, 480);
    EXPECT_TRUE(modes.changes.isEmpty());
    EXPECT_EQ(StartingDisplayMode(), 2);
    EXPECT_EQ(Settings().ColourCount, 0);
}

TEST_F(DisplayModeTest, AModeFoundOnlyAfterTheChosenOneIsNotRemembered)
{
    // The enumeration stops at the mode switched to: a current mode listed later is never
    // met, so there is no starting mode and nothing to restore.
    Display({M(16, 800, 600), M(8, 800, 600)}, M(8, 800, 600));
    EnsureColourDepth(800, 600);
    EXPECT_EQ(modes.changes, QStringList({"16@800x600"}));
    EXPECT_EQ(StartingDisplayMode(), 0);
    RestoreDisplayMode();
    EXPECT_EQ(modes.changes.size(), 1);
}

TEST_F(DisplayModeTest, ARestartAnswerAsksWhetherToRestartNow)
{
    // Answered No: no restart, and the colour count stays unset.
    Display(kLowAndHigh, M(8, 800, 600), {ModeChangeNeedsRestart});
    EnsureColourDepth(800, 600);
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes[0].text, "Need to restart to change to more colours.  Reboot now?");
    EXPECT_EQ(boxes[0].buttons, MsgButtons::YesNo);
    EXPECT_EQ(modes.restarts, 0);
    EXPECT_EQ(Settings().ColourCount, 0);
    // Answered Yes: the computer is asked to restart.
    boxes.clear();
    ResetDisplayEnvironment();
    answers.push_back(MsgAnswer::Yes);
    Display(kLowAndHigh, M(8, 800, 600), {ModeChangeNeedsRestart});
    EnsureColourDepth(800, 600);
    EXPECT_EQ(boxes.size(), 1);
    EXPECT_EQ(modes.restarts, 1);
}

TEST_F(DisplayModeTest, AFailedChangeIsShownAndTheDisplayGoesBackOnce)
{
    // The change fails: its answer is shown, and the display is switched back to the mode
    // found (with the colour count of that mode).
    Display(kLowAndHigh, M(8, 800, 600), {ModeChangeFailed});
    EnsureColourDepth(800, 600);
    EXPECT_EQ(BoxTexts(), QStringList({"Error changing resolution! Returned: -1"}));
    EXPECT_EQ(modes.changes, QStringList({"16@800x600", "8@800x600"}));
    EXPECT_EQ(Settings().ColourCount, 256);
    // The switch back fails too: shown once more, and no further attempt.
    boxes.clear();
    modes = {};
    ResetDisplayEnvironment();
    Settings().ColourCount = 0;
    Display(kLowAndHigh, M(8, 800, 600), {ModeChangeBadMode, ModeChangeFailed, ModeChangeFailed});
    EnsureColourDepth(800, 600);
    EXPECT_EQ(BoxTexts(), QStringList({"Error changing resolution! Returned: -2",
                                       "Error changing resolution! Returned: -1"}));
    EXPECT_EQ(modes.changes, QStringList({"16@800x600", "8@800x600"}));
    EXPECT_EQ(Settings().ColourCount, 0);
    // Without a mode found there is nothing to go back to.
    boxes.clear();
    modes = {};
    ResetDisplayEnvironment();
    Display({M(16, 800, 600), M(8, 800, 600)}, M(8, 800, 600), {ModeChangeFailed});
    EnsureColourDepth(800, 600);
    EXPECT_EQ(boxes.size(), 1);
    EXPECT_EQ(modes.changes, QStringList({"16@800x600"}));
}

TEST_F(DisplayModeTest, TheLessonSeesTheSwitchedModeAndTheEndSwitchesBackOnce)
{
    // The start-up's check, then the lesson: COLOURS is the colour count of the mode
    // switched to, RESOLUTION the display's size now; no colour warning.
    Display(kLowAndHigh, M(8, 640, 480));
    EnsureColourDepth(640, 480);
    EXPECT_EQ(modes.changes, QStringList({"16@640x480"}));
    const QJsonObject lesson = enginetest::LessonJson(
        "MODES", {{0, "Root", 0, 1, enginetest::Image(1, "Bg"), {}, {}, {}, {"ColourWarning=-1"}},
                  {1, "Opt", 10, 3},
                  {2, "P1", 100, 5, enginetest::Image(101)}});
    Start(Build(lesson));
    ASSERT_FALSE(Ended());
    EXPECT_EQ(ValueByName(QStringLiteral("COLOURS")).toText(), "65536");
    EXPECT_EQ(ValueByName(QStringLiteral("RESOLUTION")).toText(), "640x480");
    EXPECT_TRUE(boxes.isEmpty()) << boxes[0].text.toStdString();
    // The orderly end goes back to the mode found, with the colour count left as it was.
    End_Lesson();
    EXPECT_EQ(modes.changes, QStringList({"16@640x480", "8@640x480"}));
    EXPECT_EQ(Settings().ColourCount, 65536);
    // Every other way out restores too, but once only.
    EndIt();
    RestoreDisplayMode();
    EXPECT_EQ(modes.changes.size(), 2);
}

TEST_F(DisplayModeTest, TheAbruptEndRestoresTheModeFound)
{
    Display(kLowAndHigh, M(8, 800, 600));
    EnsureColourDepth(800, 600);
    EndIt();
    EXPECT_EQ(modes.changes, QStringList({"16@800x600", "8@800x600"}));
}

TEST_F(DisplayModeTest, OnThisPlatformTheTableHoldsTheScreenAsItIsAndNothingSwitches)
{
    // The real service: one mode, the screen's depth and size; a change to it does
    // nothing and succeeds, any other is refused.
    Services::setDisplayModes(nullptr);
    DisplayModes& real = Services::displayModes();
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const DisplayMode now = real.current();
    EXPECT_EQ(now.bitsPerPixel, Services::screen().colourDepth());
    EXPECT_EQ(now.width, screen.width());
    EXPECT_EQ(now.height, screen.height());
    EXPECT_EQ(real.modes(), QVector<DisplayMode>({now}));
    EXPECT_EQ(real.change(now), ModeChanged);
    EXPECT_NE(real.change(M(now.bitsPerPixel, now.width + 1, now.height)), ModeChanged);
    EnsureColourDepth(screen.width(), screen.height());
    EXPECT_EQ(StartingDisplayMode(), 0);
    EXPECT_EQ(Settings().ColourCount, 0);
    // The lesson reads the truth: COLOURS from the screen's depth, RESOLUTION its size.
    const QJsonObject lesson = enginetest::LessonJson(
        "REAL", {{0, "Root", 0, 1, enginetest::Image(1, "Bg")}, {1, "Opt", 10, 3},
                 {2, "P1", 100, 5, enginetest::Image(101)}});
    Start(Build(lesson));
    EXPECT_EQ(ValueByName(QStringLiteral("COLOURS")).toText(),
              QString::number(std::ldexp(1.0, Services::screen().colourDepth()), 'f', 0));
    EXPECT_EQ(ValueByName(QStringLiteral("RESOLUTION")).toText(),
              QStringLiteral("%1x%2").arg(screen.width()).arg(screen.height()));
}
