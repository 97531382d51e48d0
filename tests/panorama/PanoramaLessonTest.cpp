// Lessons with immersive pictures, built with `lessonkit build` and played whole through
// `lessonkit play`: the panorama is the banded picture (PanoramaPictures.h) written by
// the test, and pixel probes of the lesson window's shots say where the view looks: at the
// record's pan, tilt and zoom, after the learner drags it, after change actions, while it
// spins by itself; and files that are missing, unreadable or not panoramas are skipped.
#include "engine/LessonFixture.h"
#include "panorama/PanoramaPictures.h"

using namespace enginetest;
using namespace panotest;

namespace {

// The view sits at (40, 40) pixels, 320 x 240 (twips: 15 a pixel).
const QPoint kCentre(200, 160), kLeft(43, 160), kRight(356, 160), kTop(200, 43);

struct View {
    double pan = 0, tilt = 0, zoom = 90;
    int spin = 0, speed = 0;
};

QString IpixColumns(const View& v)
{
    QString ps(77, u' ');
    auto put = [&](int column, int width, const QString& value) {
        ps.replace(column - 1, width, value.rightJustified(width, u' '));
    };
    put(1, 6, "3600");  // height
    put(7, 6, "600");   // left
    put(13, 6, "600");  // top
    put(19, 6, "4800"); // width
    put(28, 2, QString::number(v.spin));
    put(30, 6, QString::number(v.speed));
    put(36, 12, QString::number(v.pan));
    put(48, 12, QString::number(v.tilt));
    put(60, 12, QString::number(v.zoom));
    put(72, 2, "0");
    put(76, 2, "0");
    return ps;
}

QString FileLine(const QString& file) { return "FileName=" + file.leftJustified(12, u' ') + file; }

QJsonArray Ipix(int id, const QString& file, const View& v = {})
{
    return Record("[IPIXOBJECT]", id, "Pano" + QString::number(id), {FileLine(file), "PropertyString=" + IpixColumns(v)});
}

// A change action giving the immersive picture `original` the file and view given.
QJsonArray IpixChange(int id, int original, const QString& file, const View& v)
{
    return Record("[IPIXOBJECT]", id, QString(),
                  {"ActionName=Chg" + QString::number(id), "Reference=", "PersistentBackground=False",
                   "PersistentForeground=False", "ObjectID=" + QString::number(id), "ChangeAction=True",
                   "ChangeID=" + QString::number(id), "OriginalID=" + QString::number(original), FileLine(file),
                   "PropertyString=" + IpixColumns(v)},
                  false);
}

// A show/hide action: hides (or shows) the objects given.
QJsonArray ShowHide(int id, int target, bool hide)
{
    return Record("[VISIBLEOBJECT]", id, QString(),
                  {"ActionName=Vis" + QString::number(id), "Reference=", "PersistentBackground=False",
                   "PersistentForeground=False", "ObjectID=" + QString::number(id), "ChangeAction=True",
                   "ChangeID=" + QString::number(id), "OriginalID=0",
                   "HideList=" + QString::number(target).rightJustified(10, u'0') + (hide ? "-1" : " 0")},
                  false);
}

class PanoramaLessons : public LessonTest {
protected:
    void SetUp() override
    {
        LessonTest::SetUp();
        QDir().mkpath(root + "src");
        ASSERT_TRUE(BandedPanorama().save(root + "src/pano.png"));
        files.insert("PANO.PNG", "pano.png");
        QImage grey(400, 200, QImage::Format_RGB32);
        grey.fill(QColor(128, 128, 128));
        ASSERT_TRUE(grey.save(root + "src/grey.png"));
        files.insert("GREY.PNG", "grey.png");
    }

    QString BuildPage(const QString& name, const QJsonArray& list)
    {
        QJsonObject lesson = LessonJson(name, {{0, "Root", 0, 1}, {1, "Opt", 10, 3}, {2, "Page", 100, 9, list}});
        lesson.insert("files", files);
        return Build(lesson);
    }

    PlayResult PlayWithShots(const QString& svx, const QString& script)
    {
        return Play({svx, "--shots", root + "shots"}, script);
    }

    // The palette colour a shot shows at a point of the lesson window (its hex value when
    // it is none of them).
    std::string Seen(const QString& shot, QPoint at) const
    {
        const QImage image(root + "shots/" + shot + ".png");
        EXPECT_FALSE(image.isNull()) << shot.toStdString();
        if (image.isNull())
            return "no shot";
        const QColor c = image.pixelColor(at);
        const QString name = NameOf(c);
        return (name == u"?" ? c.name() : name).toStdString();
    }

    static QStringList Errors(const PlayResult& r)
    {
        QStringList out;
        for (const TraceEvent& e : r.Of("error"))
            out << e.o.value("proc").toString() + " | " + e.o.value("desc").toString();
        return out;
    }

    QJsonObject files;
};

} // namespace

TEST_F(PanoramaLessons, ViewFollowsTheRecordAndTheLearnersDrag)
{
    // Looking 90 degrees right and a little up: green ahead, yellow and cyan at the sides.
    const QString svx = BuildPage("PDRAG", Concat({Ipix(101, "PANO.PNG", {90, 10, 90}), Pause(102, 1, 0, 1)}));
    // Dragging the picture 160 pixels to the left turns the view 45 degrees to the right;
    // the drag does not end the pause, the click beside the view does.
    const PlayResult r = PlayWithShots(svx, "shot before\ndrag #101 to 40,160\nshot after\nclick 5,5\n");
    ASSERT_EQ(r.status, 0) << r.err.constData();
    EXPECT_EQ(r.Summary({"show", "end"}), QStringList({"show:101", "end:1"}));
    EXPECT_EQ(Seen("before", kCentre), "green");
    EXPECT_EQ(Seen("before", kLeft), "yellow");
    EXPECT_EQ(Seen("before", kRight), "cyan");
    EXPECT_EQ(Seen("after", kCentre), "cyan");
    EXPECT_EQ(Seen("after", kLeft), "green");
    EXPECT_EQ(Seen("after", kRight), "blue");
    // Outside the view the lesson window is untouched.
    EXPECT_EQ(Seen("after", {20, 20}), Seen("before", {20, 20}));
    EXPECT_TRUE(Errors(r).isEmpty()) << Errors(r).join('\n').toStdString();
}

TEST_F(PanoramaLessons, ChangeActionsTurnZoomAndReplaceThePanorama)
{
    const QString svx = BuildPage(
        "PCHANGE", Concat({Ipix(101, "PANO.PNG", {0, 0, 90}), Pause(102, 1, 0, 1),
                           IpixChange(103, 101, "PANO.PNG", {-90, 0, 30}), Pause(104, 1, 0, 1),
                           IpixChange(105, 101, "GREY.PNG", {-90, 0, 30}), Pause(106, 1, 0, 1)}));
    const PlayResult r =
        PlayWithShots(svx, "shot first\nclick 5,5\nshot turned\nclick 5,5\nshot replaced\nclick 5,5\n");
    ASSERT_EQ(r.status, 0) << r.err.constData();
    QStringList changes;
    for (const TraceEvent& e : r.Of("change"))
        changes << QString::number(e.o.value("id").toInteger()) + ">" +
                       QString::number(e.o.value("original").toInteger());
    EXPECT_EQ(changes, QStringList({"103>101", "105>101"}));
    EXPECT_EQ(Seen("first", kCentre), "red");
    EXPECT_EQ(Seen("first", kLeft), "violet");
    // Turned to -90 degrees and zoomed in to 30: orange from edge to edge.
    EXPECT_EQ(Seen("turned", kCentre), "orange");
    EXPECT_EQ(Seen("turned", kLeft), "orange");
    EXPECT_EQ(Seen("turned", kRight), "orange");
    EXPECT_EQ(Seen("replaced", kCentre), "grey");
    EXPECT_EQ(Seen("replaced", kTop), "grey");
    EXPECT_TRUE(Errors(r).isEmpty()) << Errors(r).join('\n').toStdString();
}

TEST_F(PanoramaLessons, PictureChangedWhileHiddenComesBackInItsPlace)
{
    // Changed while a show/hide action hides it, then shown again by another: it shows
    // the change, where it was.
    const QString svx = BuildPage(
        "PHIDDEN", Concat({Ipix(101, "PANO.PNG", {0, 0, 90}), Pause(102, 1, 0, 1), ShowHide(103, 101, true),
                           IpixChange(104, 101, "PANO.PNG", {90, 0, 90}), ShowHide(105, 101, false),
                           Pause(106, 1, 0, 1)}));
    const PlayResult r = PlayWithShots(svx, "shot first\nclick 5,5\nshot again\nclick 5,5\n");
    ASSERT_EQ(r.status, 0) << r.err.constData();
    EXPECT_EQ(Seen("first", kCentre), "red");
    EXPECT_EQ(Seen("again", kCentre), "green");
    EXPECT_EQ(Seen("again", kLeft), "yellow");
    EXPECT_TRUE(Errors(r).isEmpty()) << Errors(r).join('\n').toStdString();
}

TEST_F(PanoramaLessons, AutoSpinTurnsTheViewUntilTheLearnerDrags)
{
    // 90 degrees a second to the right.
    const QString svx =
        BuildPage("PSPIN", Concat({Ipix(101, "PANO.PNG", {0, 0, 90, -1, 90}), Pause(102, 1, 0, 1)}));
    const PlayResult r = PlayWithShots(
        svx, "shot s1\nwait 1000\nshot s2\ndrag #101 to 200,170\nshot s3\nwait 1000\nshot s4\nclick 5,5\n");
    ASSERT_EQ(r.status, 0) << r.err.constData();
    EXPECT_EQ(Seen("s1", kCentre), "red");
    EXPECT_EQ(Seen("s2", kCentre), "green");
    // A drag (here a small one) stops the spin: the view stays where the learner left it.
    EXPECT_EQ(Seen("s3", kCentre), "green");
    EXPECT_EQ(Seen("s4", kCentre), "green");
    const QImage s3(root + "shots/s3.png"), s4(root + "shots/s4.png");
    EXPECT_EQ(s3, s4);
}

TEST_F(PanoramaLessons, MissingUnreadableAndNonPanoramaFilesAreSkipped)
{
    QImage square(300, 300, QImage::Format_RGB32);
    square.fill(Qt::white);
    ASSERT_TRUE(square.save(root + "src/square.png"));
    files.insert("SQUARE.PNG", "square.png");
    sxtest::WriteFile(root + "src/broken.jpg", QByteArray("not a picture\n").repeated(40));
    files.insert("BROKEN.JPG", "broken.jpg");
    const QString svx = BuildPage("PBAD", Concat({Ipix(101, "GONE.PNG"), Ipix(102, "SQUARE.PNG"),
                                                  Ipix(103, "BROKEN.JPG"), Ipix(104, "PANO.PNG")}));
    const PlayResult r = Play({svx});
    ASSERT_EQ(r.status, 0) << r.err.constData();
    // Only the panorama shows; the lesson runs to its end.
    EXPECT_EQ(r.Summary({"show", "end"}), QStringList({"show:104", "end:1"}));
    const QStringList errors = Errors(r);
    ASSERT_EQ(errors.size(), 3) << errors.join('\n').toStdString();
    EXPECT_TRUE(errors[0].startsWith("Set_File File does not exist:  GONE.PNG in Display_Object")) << errors[0].toStdString();
    EXPECT_TRUE(errors[1].contains("square.png", Qt::CaseInsensitive) && errors[1].contains("300 x 300"))
        << errors[1].toStdString();
    EXPECT_TRUE(errors[2].contains("broken.jpg", Qt::CaseInsensitive)) << errors[2].toStdString();
}
