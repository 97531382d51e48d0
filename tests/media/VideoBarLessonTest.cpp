// Lessons with a video's controller bar, played whole through `lessonkit play`: where the
// bar sits and how wide it is (pixel probes of the shots), its Pause, Play and Stop buttons
// pressed by scripted clicks, and a video that waits for Play. The bars here have the Play,
// Pause and Stop buttons, each 40 pixels wide, so that a button's centre is known.
#include "media/MediaLessons.h"

using namespace mediatest;

namespace {

struct BarVideo {
    int id = 101;
    QString file;
    int top = 100;             // pixels; left 100, 160 x 120
    bool wait = true;
    bool autoPlay = true;
    bool remain = false;
    int buttons = 4 | 8 | 64;  // Play, Pause, Stop
};

QJsonArray VideoWithBar(const BarVideo& v)
{
    QString ps(160, u' ');
    auto put = [&](int column, int width, const QString& value) {
        ps.replace(column - 1, width, value.rightJustified(width, u' '));
    };
    put(81, 6, "1800");                        // height
    put(87, 6, "1500");                        // left
    put(93, 6, QString::number(v.top * 15));   // top
    put(99, 6, "2400");                        // width
    put(105, 2, v.wait ? "-1" : "0");
    put(107, 10, "0");
    put(119, 2, v.autoPlay ? "-1" : "0");
    put(121, 2, "-1");
    put(123, 6, "600");                        // one button: 40 pixels
    put(129, 3, QString::number(v.buttons));
    put(132, 3, "1");
    put(135, 1, "1");                          // the bar is as wide as its buttons
    put(136, 2, v.remain ? "-1" : "0");
    put(138, 2, "2");
    put(140, 2, "0");
    put(142, 2, "1");
    return Record("[VIDEOOBJECT]", v.id, "Film" + QString::number(v.id),
                  {"FileName=" + v.file.leftJustified(12, u' ') + v.file, "PropertyString=" + ps});
}

// The bar under a video at (100, top): Play, Pause and Stop from x 100, 140 and 180, 24
// pixels high. A bar above the video ends at its top. Each button's symbol is dark 16
// pixels in from its left, half-way down (the left bar of Pause's two).
QString Button(int x, int barTop) { return QString::number(x + 20) + "," + QString::number(barTop + 12); }
const int kPlay = 100, kPause = 140, kStop = 180;
const int kSymbol = 16;

bool Dark(const QColor& c) { return c.red() < 70 && c.green() < 70 && c.blue() < 70; }
bool Bluish(const QColor& c) { return c.blue() > 180 && c.red() < 80 && c.green() < 80; }

class VideoBarLessons : public MediaLessonTest {};

} // namespace

TEST_F(VideoBarLessons, BarSitsUnderTheVideoOrAboveItAtTheWindowsBottom)
{
    AddVideo("BLUE.WEBM", 150, "blue");
    // The lesson window is 480 pixels high: a video from 360 down ends at its bottom edge.
    for (const int top : {100, 360}) {
        const QString name = top == 100 ? "VBARMID" : "VBARLOW";
        BarVideo v;
        v.file = "BLUE.WEBM";
        v.top = top;
        v.wait = false;
        const QString svx = BuildPage(name, Concat({VideoWithBar(v), Pause(102, 1, 0, 1)}));
        const PlayResult r = Play({svx, "--real", "--shots", root + "shots"}, "shot " + name + "\nclick 5,5\n");
        ASSERT_EQ(r.status, 0) << r.err.constData();
        const int barTop = top == 100 ? 220 : 336;
        const QColor background = PixelOf(name, 600, 20);
        // The symbols of the three buttons, where the bar belongs.
        for (const int x : {kPlay, kPause, kStop})
            EXPECT_TRUE(Dark(PixelOf(name, x + kSymbol, barTop + 12))) << name.toStdString() << " " << x;
        // The bar is three buttons wide, narrower than the video.
        EXPECT_EQ(PixelOf(name, 240, barTop + 12), background) << name.toStdString();
        // Nothing on the other side of the video.
        if (top == 100)
            EXPECT_EQ(PixelOf(name, 120, 88), background);
        EXPECT_TRUE(Errors(r).isEmpty()) << Errors(r).join('\n').toStdString();
    }
}

TEST_F(VideoBarLessons, PauseHoldsTheVideoUntilPlayAndStopEndsIt)
{
    AddVideo("LONG.WEBM", 90, "blue");
    // A pause the learner ends comes first, so that the video is on screen once the script
    // goes on; the list then waits on the video.
    BarVideo v;
    v.file = "LONG.WEBM";
    const QJsonArray page = Concat({Pause(100, 1, 0, 1), VideoWithBar(v), Image(102), Pause(103, 1, 0, 1)});
    {
        const QString svx = BuildPage("VPAUSE", page);
        const QString pause = "click " + Button(kPause, 220), play = "click " + Button(kPlay, 220);
        const PlayResult r = Play({svx, "--real"}, "click 5,5\nwait 1000\n!" + pause + "\nwait 7000\n!" + play +
                                                       "\nclick 5,5\n");
        ASSERT_EQ(r.status, 0) << r.err.constData();
        // Paused for longer than the whole video: it ended only after Play, and then the
        // list went on.
        const int played = IndexOf(r, "input", 0, play);
        ASSERT_GT(played, IndexOf(r, "input", 0, pause));
        EXPECT_GT(IndexOf(r, "sound", 101, "end"), played);
        EXPECT_GT(IndexOf(r, "show", 102), IndexOf(r, "sound", 101, "end"));
        EXPECT_EQ(r.Summary({"end"}), QStringList({"end:1"}));
    }
    {
        const QString svx = BuildPage("VSTOP", page);
        const QString stop = "click " + Button(kStop, 220);
        const PlayResult r = Play({svx, "--real", "--shots", root + "shots"},
                                  "click 5,5\nwait 1500\n!" + stop + "\nshot VSTOP\nclick 5,5\n");
        ASSERT_EQ(r.status, 0) << r.err.constData();
        // Cut short: no end of its own; the list went on at once; video and bar are gone.
        EXPECT_EQ(IndexOf(r, "sound", 101, "end"), -1) << Sounds(r).join(' ').toStdString();
        EXPECT_GT(IndexOf(r, "show", 102), IndexOf(r, "input", 0, stop));
        const QColor background = PixelOf("VSTOP", 600, 20);
        EXPECT_EQ(PixelOf("VSTOP", 230, 160), background);
        EXPECT_EQ(PixelOf("VSTOP", kPlay + 20, 232), background);
        EXPECT_EQ(r.Summary({"end"}), QStringList({"end:1"}));
    }
}

TEST_F(VideoBarLessons, VideoWithoutAutoPlayWaitsForPlay)
{
    AddVideo("BLUE.WEBM", 15, "blue");
    BarVideo v;
    v.file = "BLUE.WEBM";
    v.autoPlay = false;
    v.remain = true;
    const QString svx = BuildPage("VWAIT", Concat({Pause(100, 1, 0, 1), VideoWithBar(v), Image(102), Pause(103, 1, 0, 1)}));
    const QString play = "click " + Button(kPlay, 220);
    const PlayResult r = Play({svx, "--real", "--shots", root + "shots"},
                              "click 5,5\nwait 2000\n!" + play + "\nshot VWAIT\nclick 5,5\n");
    ASSERT_EQ(r.status, 0) << r.err.constData();
    // Nothing played before Play; then one play, and the list went on after its end.
    EXPECT_EQ(Sounds(r), QStringList({"101:start", "101:end"}));
    EXPECT_GT(IndexOf(r, "sound", 101, "start"), IndexOf(r, "input", 0, play));
    EXPECT_GT(IndexOf(r, "show", 102), IndexOf(r, "sound", 101, "end"));
    // With a bar and RemainAfterPlay the video stays on screen with its last frame.
    EXPECT_TRUE(Bluish(PixelOf("VWAIT", 230, 160))) << PixelOf("VWAIT", 230, 160).name().toStdString();
    EXPECT_TRUE(Dark(PixelOf("VWAIT", kPlay + kSymbol, 232)));
    EXPECT_EQ(r.Summary({"end"}), QStringList({"end:1"}));
}
