// Lessons with videos, played whole through `lessonkit play` with the sound going into a
// private PulseAudio null sink: the list waiting for a video's plays, the last frame
// staying on screen (pixel probes of the lesson window's shots), a click cutting a video
// short as its cancel type allows, and a missing and an undecodable file. The videos are
// encoded by GStreamer from its own test source.
#include "media/MediaLessons.h"

#include <memory>

using namespace mediatest;

namespace {

// A video record at (100, 100) pixels, 160 x 120: plays, the list waits, the last frame
// stays, cancel type.
QJsonArray Video(int id, const QString& file, int times, bool wait, bool remain, int cancel)
{
    QString ps(160, u' ');
    auto put = [&](int column, int width, const QString& value) {
        ps.replace(column - 1, width, value.rightJustified(width, u' '));
    };
    put(81, 6, "1800");   // height
    put(87, 6, "1500");   // left
    put(93, 6, "1500");   // top
    put(99, 6, "2400");   // width
    put(105, 2, wait ? "-1" : "0");
    put(107, 10, "0");
    put(119, 2, "-1");    // starts by itself
    put(121, 2, "0");
    put(123, 6, "0");
    put(129, 3, "0");
    put(132, 3, QString::number(times));
    put(135, 1, "0");
    put(136, 2, remain ? "-1" : "0");
    put(138, 2, QString::number(cancel));
    put(142, 2, "1");
    return Record("[VIDEOOBJECT]", id, "Film" + QString::number(id),
                  {"FileName=" + file.leftJustified(12, u' ') + file, "PropertyString=" + ps});
}

class VideoLessons : public MediaLessonTest {
protected:

    // A WebM video of `frames` frames at 15 a second in one of videotestsrc's plain colours.
    void AddVideo(const QString& name, int frames, const QString& pattern)
    {
        const QString path = root + "src/" + name.toLower();
        QByteArray err;
        ASSERT_EQ(sxtest::RunProgram("gst-launch-1.0",
                                     {"-q", "videotestsrc", "num-buffers=" + QString::number(frames),
                                      "pattern=" + pattern, "!", "video/x-raw,width=160,height=120,framerate=15/1",
                                      "!", "videoconvert", "!", "vp8enc", "!", "webmmux", "!", "filesink",
                                      "location=" + path},
                                     nullptr, &err),
                  0)
            << err.constData();
        files.insert(name, name.toLower());
    }

    QString BuildPage(const QString& name, const QJsonArray& list)
    {
        QJsonObject lesson = LessonJson(name, {{0, "Root", 0, 1}, {1, "Opt", 10, 3}, {2, "Page", 100, 9, list}});
        lesson.insert("files", files);
        return Build(lesson);
    }

    QColor PixelOf(const QString& shot, int x, int y) const
    {
        const QImage image(root + "shots/" + shot + ".png");
        EXPECT_FALSE(image.isNull()) << shot.toStdString();
        return image.isNull() ? QColor() : image.pixelColor(x, y);
    }

};

bool Bluish(const QColor& c) { return c.blue() > 180 && c.red() < 80 && c.green() < 80; }

} // namespace

TEST_F(VideoLessons, LastFrameStaysAfterThePlaysOnlyWhenAskedFor)
{
    AddVideo("BLUE.WEBM", 8, "blue");
    for (const bool remain : {true, false}) {
        const QString name = remain ? "VREMAIN" : "VGONE";
        const QString svx = BuildPage(name, Concat({Video(101, "BLUE.WEBM", 2, true, remain, 2), Pause(102, 1, 0, 1)}));
        const PlayResult r = Play({svx, "--real", "--shots", root + "shots"}, "shot " + name + "\nclick 5,5\n");
        ASSERT_EQ(r.status, 0) << r.err.constData();
        EXPECT_EQ(Sounds(r), QStringList({"101:start", "101:end", "101:start", "101:end"}));
        const QColor probe = PixelOf(name, 180, 160);
        EXPECT_EQ(Bluish(probe), remain) << name.toStdString() << " " << probe.name().toStdString();
        EXPECT_TRUE(Errors(r).isEmpty()) << Errors(r).join('\n').toStdString();
    }
}

TEST_F(VideoLessons, ClickCutsAVideoShortOnlyWhenItsCancelTypeAllows)
{
    AddVideo("LONG.WEBM", 120, "green");
    // Cancel types 1 and 3 let a click cut the video short; type 2 (a key only) does not.
    for (const int cancel : {1, 2, 3}) {
        const QString svx = BuildPage("VCANCEL" + QString::number(cancel),
                                      Concat({Video(101, "LONG.WEBM", 1, true, false, cancel), Image(102)}));
        const PlayResult r = Play({svx, "--real"}, "wait 2500\n!click 5,5\n");
        ASSERT_EQ(r.status, 0) << r.err.constData();
        EXPECT_EQ(Sounds(r), QStringList({"101:start", cancel == 2 ? "101:end" : "101:stop"})) << cancel;
    }
}

TEST_F(VideoLessons, MissingAndUndecodableVideosAreSkipped)
{
    sxtest::WriteFile(root + "src/broken.webm", QByteArray("not a film\n").repeated(50));
    files.insert("BROKEN.WEBM", "broken.webm");
    const QString svx = BuildPage("VBAD", Concat({Video(101, "GONE.WEBM", 1, true, false, 2),
                                                  Video(102, "BROKEN.WEBM", 1, true, false, 2), Image(103)}));
    const PlayResult r = Play({svx, "--real"});
    ASSERT_EQ(r.status, 0) << r.err.constData();
    EXPECT_EQ(r.Summary({"end"}), QStringList({"end:1"}));
    EXPECT_TRUE(Sounds(r).isEmpty()) << Sounds(r).join(' ').toStdString();
    const QStringList errors = Errors(r);
    ASSERT_EQ(errors.size(), 2) << errors.join('\n').toStdString();
    EXPECT_TRUE(errors[0].contains("GONE.WEBM"));
    EXPECT_TRUE(errors[1].contains("BROKEN.WEBM"));
}
