// Lessons with media clips, played whole through `lessonkit play` into the private null
// sink: a clip that stops the other audio clips (or, told not to, leaves them playing), an
// audio clip without controls that plays unseen, a video clip in its bevelled box leaving
// its last picture, and a missing and an undecodable clip.
#include "media/MediaLessons.h"

using namespace mediatest;

namespace {

struct Clip {
    int id = 101;
    QString file;
    int left = 100, top = 100, width = 160, height = 120; // pixels
    bool wait = true;
    bool stopsOthers = true;
    bool remain = false;
    bool bevel = false;
    bool controls = false;
};

QJsonArray MediaRecord(const Clip& c)
{
    QString ps(97, u' ');
    auto put = [&](int column, int width, const QString& value) {
        ps.replace(column - 1, width, value.rightJustified(width, u' '));
    };
    put(1, 2, c.controls ? "-1" : "0");        // ShowControls
    put(9, 2, "0");                             // ShowStatusBar
    put(33, 6, QString::number(c.height * 15));
    put(39, 6, QString::number(c.left * 15));
    put(45, 6, QString::number(c.top * 15));
    put(51, 6, QString::number(c.width * 15));
    put(57, 2, c.wait ? "-1" : "0");
    put(59, 10, "0");
    put(69, 2, "-1");                           // AutoPlay
    put(71, 3, "1");
    put(74, 2, c.remain ? "-1" : "0");
    put(76, 2, "2");
    put(78, 2, "1");
    put(92, 2, c.bevel ? "-1" : "0");
    put(94, 2, c.stopsOthers ? "-1" : "0");
    return Record("[MEDIAOBJECT]", c.id, "Clip" + QString::number(c.id),
                  {"FileName=" + c.file.leftJustified(12, u' ') + c.file, "PropertyString=" + ps});
}

bool Bluish(const QColor& c) { return c.blue() > 180 && c.red() < 80 && c.green() < 80; }

class MediaClipLessons : public MediaLessonTest {};

} // namespace

TEST_F(MediaClipLessons, ClipThatStopsOtherAudioStopsTheAudioClipsPlaying)
{
    AddFile("LONG.WAV", SineWav(4000));
    AddFile("SHORT.WAV", SineWav(400, 660));
    for (const bool stops : {true, false}) {
        // The long clip plays on under a timed pause of a second; then the short one starts.
        Clip first;
        first.file = "LONG.WAV";
        first.wait = false;
        Clip second;
        second.id = 103;
        second.file = "SHORT.WAV";
        second.stopsOthers = stops;
        const QString name = stops ? "MSTOPS" : "MMIXES";
        const QString svx = BuildPage(name, Concat({MediaRecord(first), Pause(102, 0, 1, 0), MediaRecord(second),
                                                   Pause(104, 1, 0, 1)}));
        const PlayResult r = Play({svx, "--real"}, "click 5,5\n");
        ASSERT_EQ(r.status, 0) << r.err.constData();
        const int secondStarts = IndexOf(r, "sound", 103, "start");
        const int secondEnds = IndexOf(r, "sound", 103, "end");
        ASSERT_GT(secondStarts, IndexOf(r, "sound", 101, "start")) << Sounds(r).join(' ').toStdString();
        ASSERT_GT(secondEnds, secondStarts);
        const int firstStopped = IndexOf(r, "sound", 101, "stop");
        if (stops) {
            EXPECT_GT(firstStopped, 0) << Sounds(r).join(' ').toStdString();
            EXPECT_LT(firstStopped, secondStarts);
            EXPECT_EQ(IndexOf(r, "sound", 101, "end"), -1) << Sounds(r).join(' ').toStdString();
        } else {
            EXPECT_TRUE(firstStopped == -1 || firstStopped > secondEnds) << Sounds(r).join(' ').toStdString();
        }
        EXPECT_TRUE(Errors(r).isEmpty()) << Errors(r).join('\n').toStdString();
    }
}

TEST_F(MediaClipLessons, AudioClipWithoutControlsPlaysUnseenAndAVideoClipLeavesItsPicture)
{
    AddFile("TONE.MPA", SineWav(300));
    AddVideo("BLUE.WEBM", 8, "blue");
    Clip audio;
    audio.file = "TONE.MPA"; // audio by its extension
    Clip video;
    video.id = 102;
    video.file = "BLUE.WEBM";
    video.left = 300;
    video.remain = true;
    video.bevel = true;
    const QString svx = BuildPage("MSEEN", Concat({MediaRecord(audio), MediaRecord(video), Pause(103, 1, 0, 1)}));
    const PlayResult r = Play({svx, "--real", "--shots", root + "shots"}, "shot MSEEN\nclick 5,5\n");
    ASSERT_EQ(r.status, 0) << r.err.constData();
    // Both played through, one after the other, the list waiting on each.
    EXPECT_EQ(Sounds(r), QStringList({"101:start", "101:end", "102:start", "102:end"}));
    const QColor background = PixelOf("MSEEN", 600, 20);
    // The audio clip's box was never shown.
    EXPECT_EQ(PixelOf("MSEEN", 180, 160), background);
    // The video clip's last picture stays inside its bevel: blue within, the bevel's
    // shadow at the box's top left edge.
    EXPECT_TRUE(Bluish(PixelOf("MSEEN", 380, 160))) << PixelOf("MSEEN", 380, 160).name().toStdString();
    EXPECT_EQ(PixelOf("MSEEN", 301, 140), QColor(0x40, 0x40, 0x40));
    EXPECT_TRUE(Errors(r).isEmpty()) << Errors(r).join('\n').toStdString();
}

TEST_F(MediaClipLessons, MissingAndUndecodableClipsAreSkipped)
{
    AddFile("BROKEN.WEBM", QByteArray("not a film\n").repeated(50));
    Clip gone;
    gone.file = "GONE.WEBM";
    Clip broken;
    broken.id = 102;
    broken.file = "BROKEN.WEBM";
    const QString svx = BuildPage("MBAD", Concat({MediaRecord(gone), MediaRecord(broken), Image(103)}));
    const PlayResult r = Play({svx, "--real"});
    ASSERT_EQ(r.status, 0) << r.err.constData();
    EXPECT_EQ(r.Summary({"end"}), QStringList({"end:1"}));
    EXPECT_TRUE(Sounds(r).isEmpty()) << Sounds(r).join(' ').toStdString();
    const QStringList errors = Errors(r);
    ASSERT_EQ(errors.size(), 2) << errors.join('\n').toStdString();
    EXPECT_TRUE(errors[0].contains("GONE.WEBM"));
    EXPECT_TRUE(errors[1].contains("BROKEN.WEBM"));
}
