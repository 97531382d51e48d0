// Lessons with videos, played whole through `lessonkit play` with the sound going into a
// private PulseAudio null sink: the list waiting for a video's plays, the last frame
// staying on screen (pixel probes of the lesson window's shots), a click cutting a video
// short as its cancel type allows, and a missing and an undecodable file. The videos are
// encoded by GStreamer from its own test source.
#include "media/MediaLessons.h"

#include <memory>

using namespace mediatest;

namespace {

// The columns of a video at (left, 100) pixels, 160 x 120: plays, the list waits, the last
// frame stays, cancel type.
QString VideoColumns(int times, bool wait, bool remain, int cancel, int left = 100)
{
    QString ps(160, u' ');
    auto put = [&](int column, int width, const QString& value) {
        ps.replace(column - 1, width, value.rightJustified(width, u' '));
    };
    put(81, 6, "1800");   // height
    put(87, 6, QString::number(left * 15));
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
    return ps;
}

QJsonArray Video(int id, const QString& file, int times, bool wait, bool remain, int cancel)
{
    return Record("[VIDEOOBJECT]", id, "Film" + QString::number(id),
                  {"FileName=" + file.leftJustified(12, u' ') + file,
                   "PropertyString=" + VideoColumns(times, wait, remain, cancel)});
}

// A change action giving the video `original` another file, at (left, 100).
QJsonArray ChangeVideo(int id, int original, const QString& file, int left)
{
    return Record("[VIDEOOBJECT]", id, QString(),
                  {"ActionName=Chg" + QString::number(id), "Reference=", "PersistentBackground=False",
                   "PersistentForeground=False", "ObjectID=" + QString::number(id), "ChangeAction=True",
                   "ChangeID=" + QString::number(id), "OriginalID=" + QString::number(original),
                   "FileName=" + file.leftJustified(12, u' ') + file,
                   "PropertyString=" + VideoColumns(1, false, true, 2, left)},
                  false);
}

class VideoLessons : public MediaLessonTest {};

bool Bluish(const QColor& c) { return c.blue() > 180 && c.red() < 80 && c.green() < 80; }
bool Greenish(const QColor& c) { return c.green() > 180 && c.red() < 80 && c.blue() < 80; }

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

TEST_F(VideoLessons, ChangeActionMovesAVideoAndPlaysItsNewFile)
{
    AddVideo("BLUE.WEBM", 150, "blue");
    AddVideo("GREEN.WEBM", 150, "green");
    const QString svx = BuildPage("VCHANGE", Concat({Video(101, "BLUE.WEBM", 1, false, false, 2), Pause(102, 1, 0, 1),
                                                     ChangeVideo(103, 101, "GREEN.WEBM", 400), Pause(104, 1, 0, 1)}));
    const PlayResult r = Play({svx, "--real", "--shots", root + "shots"},
                              "wait 1500\nshot before\nclick 5,5\nwait 1500\nshot after\nclick 5,5\n");
    ASSERT_EQ(r.status, 0) << r.err.constData();
    const QVector<TraceEvent> changes = r.Of("change");
    ASSERT_EQ(changes.size(), 1);
    EXPECT_EQ(changes[0].o.value("original").toInteger(), 101);
    // The first play was cut short where the change showed the video again with its new file.
    QStringList plays;
    for (const TraceEvent& e : r.Of("sound"))
        plays << e.o.value("file").toString() + ":" + e.o.value("event").toString();
    ASSERT_GE(plays.size(), 3) << plays.join(' ').toStdString();
    EXPECT_EQ(plays.mid(0, 3), QStringList({"BLUE.WEBM:start", "BLUE.WEBM:stop", "GREEN.WEBM:start"}));
    EXPECT_TRUE(Bluish(PixelOf("before", 180, 160)));
    const QColor moved = PixelOf("after", 480, 160);
    EXPECT_TRUE(Greenish(moved)) << moved.name().toStdString();
    EXPECT_EQ(PixelOf("after", 180, 160), PixelOf("after", 600, 20));
    EXPECT_TRUE(Errors(r).isEmpty()) << Errors(r).join('\n').toStdString();
}
