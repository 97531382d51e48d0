// Change actions and show/hide actions in whole lessons played by `lessonkit play`: what
// the learner sees (pixels of the screenshots) and the trace's change events, when a
// change is applied, when going back undoes it, and when it must stay.
#include "answer/AnswerLessons.h"

#include <QImage>
#include <QJsonDocument>

using namespace answertest;
using enginetest::Divider;
using enginetest::Pause;
using enginetest::PlayResult;
using enginetest::TraceEvent;

namespace {

const QColor kRed(255, 0, 0), kBlue(0, 0, 255), kGreen(0, 160, 0);

// The picture columns: place and size in pixels.
QString PicturePs(int x, int y, int w = 40, int h = 30)
{
    return Columns(170, {{100, 6, h * kTw}, {106, 6, x * kTw}, {112, 6, y * kTw}, {118, 6, w * kTw}});
}

QString FileField(const QString& name) { return "FileName=" + name.leftJustified(12, u' ') + name; }

// A picture showing a lesson file at x, y.
QJsonArray Pic(int id, const QString& file, int x, int y)
{
    return Record(QStringLiteral("[IMAGEOBJECT]"), id, "Pic" + QString::number(id),
                  {FileField(file), "PropertyString=" + PicturePs(x, y)});
}

QStringList ChangeLines(int id, int original, bool persistent = false)
{
    return {"ActionName=Chg" + QString::number(id), "Reference=",
            persistent ? "PersistentBackground=True" : "PersistentBackground=False",
            "PersistentForeground=False", "ObjectID=" + QString::number(id), "ChangeAction=True",
            "ChangeID=" + QString::number(id), "OriginalID=" + QString::number(original)};
}

// A change action giving picture `original` the file and place given. A change of an
// object of the lesson's background is kept in the background with it (persistent), as
// lesson authors make them: it stays on the list, and with it the record of the change,
// until the learner goes back past the page that made it.
QJsonArray ChangePic(int id, int original, const QString& file, int x, int y, bool persistent = false)
{
    return Record(QStringLiteral("[IMAGEOBJECT]"), id, QString(),
                  ChangeLines(id, original, persistent) + QStringList{FileField(file), "PropertyString=" + PicturePs(x, y)},
                  false);
}

// One hide-list entry: the ID in ten digits, "-1" hides, " 0" shows.
QString Entry(int id, bool hide) { return QString::number(id).rightJustified(10, u'0') + (hide ? "-1" : " 0"); }

QJsonArray ShowHide(int id, const QString& hideList)
{
    return Record(QStringLiteral("[VISIBLEOBJECT]"), id, QString(),
                  ChangeLines(id, 0) + QStringList{"HideList=" + hideList}, false);
}

// A navigation button (ButtonType 2) with its value.
QJsonArray NavButton(int id, const QString& value, int x)
{
    QJsonArray rec = MainButton(id, value, value, x, 420);
    for (qsizetype i = 0; i < rec.size(); ++i) {
        QString line = rec[i].toString();
        if (line.startsWith("PropertyString=")) {
            line.replace(15 + 133, 2, " 2");
            rec[i] = line;
        }
    }
    return rec;
}

struct Page {
    QString caption;
    int id;
    QJsonArray list;
};

class ChangeLessonTest : public enginetest::LessonTest {
protected:
    // Root with the background pictures and the Back and Next buttons, one linear option
    // holding the pages (each waits for the learner).
    QString BuildPages(const QString& name, const QJsonArray& background, const QVector<Page>& pages)
    {
        QVector<Entity> items{{0, "Root", 0, 1, Concat({background, NavButton(901, "BACK", 100), NavButton(902, "NEXT", 400)}),
                               {}, {}, {"Width=640", "Height=480"}},
                              {1, "Opt", 10, 3}};
        for (const Page& p : pages) {
            Entity e{2, p.caption, p.id, 5, p.list};
            e.interaction = Pic(p.id + 90, "GREY.PNG", 600, 10);
            items << e;
        }
        return Build(WithFiles(Lesson(name, items)));
    }
    QJsonObject WithFiles(QJsonObject lesson)
    {
        QDir().mkpath(root + "src");
        const struct {
            const char* file;
            QColor colour;
        } files[] = {{"red.png", kRed}, {"blue.png", kBlue}, {"green.png", kGreen}, {"grey.png", QColor(128, 128, 128)}};
        for (const auto& f : files) {
            QImage img(40, 30, QImage::Format_RGB32);
            img.fill(f.colour);
            EXPECT_TRUE(img.save(root + "src/" + f.file));
        }
        lesson.insert("files", QJsonObject{{"RED.PNG", "red.png"}, {"BLUE.PNG", "blue.png"},
                                           {"GREEN.PNG", "green.png"}, {"GREY.PNG", "grey.png"}});
        return lesson;
    }
    PlayResult PlayShots(const QString& svx, const QString& script)
    {
        return Play({svx, "--shots", root + "shots"}, script);
    }
    QColor At(const QString& shot, int x, int y) const
    {
        const QImage img(root + "shots/" + shot + ".png");
        EXPECT_FALSE(img.isNull()) << shot.toStdString();
        return img.isNull() ? QColor() : img.pixelColor(x, y);
    }
    // The colour of the picture whose top left is at x, y (probed at its centre).
    QString Colour(const QString& shot, int x, int y) const
    {
        const QColor c = At(shot, x + 20, y + 15);
        for (const auto& [name, colour] : {std::pair{"red", kRed}, {"blue", kBlue}, {"green", kGreen}})
            if (qAbs(c.red() - colour.red()) < 8 && qAbs(c.green() - colour.green()) < 8 && qAbs(c.blue() - colour.blue()) < 8)
                return name;
        return "none";
    }
    static QStringList Changes(const PlayResult& r)
    {
        QStringList out;
        for (const TraceEvent& e : r.Of("change"))
            out << QString::number(e.o.value("id").toInteger()) + ">" + QString::number(e.o.value("original").toInteger())
                       + (e.o.value("undo").toBool() ? " undo" : "");
        return out;
    }
    // The run in short, for failure messages.
    static std::string Story(const PlayResult& r)
    {
        QStringList out;
        for (const TraceEvent& e : r.events) {
            const QString ev = e.ev();
            if (ev == "change")
                out << "change:" + QString::number(e.o.value("id").toInteger()) + ">"
                           + QString::number(e.o.value("original").toInteger()) + (e.o.value("undo").toBool() ? "u" : "");
            else if (ev == "entity" || ev == "show" || ev == "hide")
                out << ev + ":" + QString::number(e.o.value("id").toInteger());
            else if (ev == "step" || ev == "input" || ev == "error" || ev == "quality")
                out << ev + ":" + QString::fromUtf8(QJsonDocument(e.o).toJson(QJsonDocument::Compact));
        }
        return out.join('\n').toStdString();
    }
    static QStringList Errors(const PlayResult& r)
    {
        QStringList out;
        for (const TraceEvent& e : r.Of("error"))
            out << e.o.value("proc").toString() + ": " + e.o.value("desc").toString();
        return out;
    }
};

const char* kThreeSteps = "shot a\nclick @NEXT\nshot b\nclick @NEXT\nshot c\nclick @BACK\nshot d\nclick @BACK\nshot e\n"
                          "click @NEXT\nclick @NEXT\nclick @NEXT\n";

} // namespace

TEST_F(ChangeLessonTest, ChangesAreUndoneOneAtATimeWhenTheLearnerGoesBack)
{
    // Picture 1 (red, at 20,20) lies in the lesson's background. Page B makes it blue,
    // page C green and moves it to 120,20; going back gives each look back in turn.
    const QString svx = BuildPages("CHANGES", Pic(1, "RED.PNG", 20, 20),
                                   {{"A", 100, {}},
                                    {"B", 110, ChangePic(111, 1, "BLUE.PNG", 20, 20, true)},
                                    {"C", 120, ChangePic(121, 1, "GREEN.PNG", 120, 20, true)}});
    const PlayResult r = PlayShots(svx, kThreeSteps);
    ASSERT_EQ(r.status, 0) << r.err.constData();
    EXPECT_EQ(Colour("a", 20, 20), "red");
    EXPECT_EQ(Colour("b", 20, 20), "blue");
    EXPECT_EQ(Colour("c", 20, 20), "none");
    EXPECT_EQ(Colour("c", 120, 20), "green");
    EXPECT_EQ(Colour("d", 20, 20), "blue");
    EXPECT_EQ(Colour("d", 120, 20), "none");
    EXPECT_EQ(Colour("e", 20, 20), "red") << Story(r);
    // Going back to B takes both changes out of the background (B's own is read again with
    // its page) and B applies its change again; going back to A undoes it once more.
    EXPECT_EQ(Changes(r).mid(0, 6), QStringList({"111>1", "121>1", "121>1 undo", "111>1 undo", "111>1", "111>1 undo"}))
        << Story(r);
    EXPECT_EQ(Errors(r), QStringList());
}

TEST_F(ChangeLessonTest, TwoChangesOfOnePageAreUndoneTogether)
{
    // Page B: blue, then green moved to 120,20. Back on A the picture is red at 20,20 again:
    // the oldest value of each property wins.
    const QString svx = BuildPages("BOTH", Pic(1, "RED.PNG", 20, 20),
                                   {{"A", 100, {}},
                                    {"B", 110, Concat({ChangePic(111, 1, "BLUE.PNG", 20, 20, true),
                                                       ChangePic(112, 1, "GREEN.PNG", 120, 20, true)})}});
    const PlayResult r = PlayShots(svx, "click @NEXT\nshot b\nclick @BACK\nshot a\nclick @NEXT\nclick @NEXT\n");
    ASSERT_EQ(r.status, 0) << r.err.constData();
    EXPECT_EQ(Colour("b", 120, 20), "green");
    EXPECT_EQ(Colour("a", 20, 20), "red");
    EXPECT_EQ(Colour("a", 120, 20), "none");
    EXPECT_EQ(Changes(r).mid(0, 4), QStringList({"111>1", "112>1", "112>1 undo", "111>1 undo"}));
}

TEST_F(ChangeLessonTest, ShowHideActionsGiveBackWhatEachFound)
{
    // Pictures 1, 3 and 5 in the background. Page B hides 3 and 5; page C hides 1 and 5
    // (5 hidden already) and shows 3. Going back from C shows 1 and hides 3 again and
    // leaves 5 hidden; going back from B shows 3 and 5.
    const QString svx = BuildPages(
        "SHOWHIDE", Concat({Pic(1, "RED.PNG", 20, 20), Pic(3, "RED.PNG", 120, 20), Pic(5, "RED.PNG", 220, 20)}),
        {{"A", 100, {}},
         {"B", 110, ShowHide(111, Entry(3, true) + Entry(5, true))},
         {"C", 120, ShowHide(121, Entry(1, true) + Entry(5, true) + Entry(3, false))}});
    const PlayResult r = PlayShots(svx, kThreeSteps);
    ASSERT_EQ(r.status, 0) << r.err.constData();
    const auto row = [&](const QString& shot) {
        return QStringList{Colour(shot, 20, 20), Colour(shot, 120, 20), Colour(shot, 220, 20)};
    };
    EXPECT_EQ(row("a"), QStringList({"red", "red", "red"}));
    EXPECT_EQ(row("b"), QStringList({"red", "none", "none"}));
    EXPECT_EQ(row("c"), QStringList({"none", "red", "none"}));
    EXPECT_EQ(row("d"), QStringList({"red", "none", "none"}));
    EXPECT_EQ(row("e"), QStringList({"red", "red", "red"}));
    // Fewer hide entries than show entries on neither page: both lists are worked from
    // the end.
    EXPECT_EQ(Changes(r).mid(0, 8), QStringList({"111>5", "111>3", "121>3", "121>1", "121>1 undo", "121>3 undo",
                                                  "111>3 undo", "111>5 undo"}));
    const QStringList shownAgain = r.Summary({"show", "hide"});
    EXPECT_TRUE(shownAgain.contains("hide:3")) << shownAgain.join(' ').toStdString();
}

TEST_F(ChangeLessonTest, BadHideListsAndMissingOriginalsLeaveTheLessonGoingOn)
{
    // Page B: a hide list one character short (nothing happens) and a change action of an
    // object that is not on screen (one quality line). Next ends the option and the lesson.
    const QString svx = BuildPages("DANGLING", Pic(1, "RED.PNG", 20, 20),
                                   {{"A", 100, {}},
                                    {"B", 110, Concat({ShowHide(111, Entry(1, true).left(11)),
                                                       ChangePic(112, 999, "BLUE.PNG", 20, 20)})}});
    const PlayResult r = PlayShots(svx, "click @NEXT\nshot b\nclick @NEXT\n");
    ASSERT_EQ(r.status, 0) << r.err.constData();
    EXPECT_EQ(Colour("b", 20, 20), "red");
    EXPECT_EQ(Changes(r), QStringList());
    // One line when it is applied, one when its page is left.
    QStringList quality;
    for (const TraceEvent& e : r.Of("quality"))
        quality << e.o.value("text").toString();
    const QString line = "The object 'Chg112' from '%1' is a change action which refers to a non-existant original. (%2)";
    ASSERT_EQ(quality.size(), 2) << quality.join('\n').toStdString();
    EXPECT_TRUE(quality[0].contains(line.arg("B", "Apply_Change_Event"))) << quality[0].toStdString();
    EXPECT_TRUE(quality[1].contains(line.arg("Opt", "HideObject"))) << quality[1].toStdString();
    EXPECT_TRUE(r.Summary({"end"}).contains("end:1"));
}

TEST_F(ChangeLessonTest, AChangeWhoseObjectGoesTooIsNotUndone)
{
    // After the divider: picture 7 and a change making it blue. Repeating from the divider
    // hides the picture; its change is masked, so it is not undone (no flash of red when
    // the picture shows again) and no error is met.
    Entity q{2, "Q1", 100, 5};
    q.list = Concat({Divider(2, true), Pic(7, "RED.PNG", 200, 100), ChangePic(701, 7, "BLUE.PNG", 200, 100)});
    q.interaction = Pic(4, "GREY.PNG", 600, 10);
    q.params = {"Timeout=True", "TimeoutValue=1"};
    q.responses = {{501, "1", {Else()}, "DIVIDER 2"}, {502, "2", {Else()}, "NONE", "1"}};
    const QString svx = Build(WithFiles(Lesson("MASKED", {{0, "Root", 0, 1}, {1, "Opt", 10, 3}, q})));
    const PlayResult r = Play({svx});
    ASSERT_EQ(r.status, 0) << r.err.constData();
    EXPECT_EQ(Changes(r), QStringList({"701>7", "701>7"})) << Story(r);
    EXPECT_EQ(Errors(r), QStringList());
}

TEST_F(ChangeLessonTest, ABackgroundThatRemovesActionsHidesThePicturesBeforeIt)
{
    // Page B: picture 8, then a background (a plain fill) with RemoveActions=1: the hidden
    // show/hide action made before the background hides picture 8. Back on A it is gone
    // with its page.
    const QString bgPs = Columns(210, {{100, 6, 480 * kTw}, {106, 6, 0}, {112, 6, 0}, {118, 6, 640 * kTw},
                                       {124, 10, 0xFFFFFF}, {154, 2, 0}, {156, 10, 0xFFFFFF}});
    const QJsonArray background = Record(QStringLiteral("[BACKGROUNDOBJECT]"), 9, "Bg",
                                         {"PropertyString=" + bgPs, "FileName=", "RemoveActions=1"});
    const QString svx = BuildPages("REMOVING", {},
                                   {{"A", 100, {}}, {"B", 110, Concat({Pic(8, "RED.PNG", 200, 100), background})}});
    const PlayResult r = PlayShots(svx, "click @NEXT\nshot b\nclick @NEXT\n");
    ASSERT_EQ(r.status, 0) << r.err.constData();
    EXPECT_EQ(Colour("b", 200, 100), "none");
    const QStringList changes = Changes(r);
    ASSERT_EQ(changes.size(), 1) << changes.join(' ').toStdString();
    EXPECT_TRUE(changes[0].endsWith(">8")) << changes[0].toStdString();
}

TEST_F(ChangeLessonTest, RepeatingFromADividerUndoesTheChangesAfterIt)
{
    // The question's list: a divider, then a change making the background picture blue.
    // The first time-out repeats from the divider: the change is undone and applied again.
    Entity q{2, "Q1", 100, 5};
    q.list = Concat({Divider(2, true), ChangePic(21, 1, "BLUE.PNG", 20, 20)});
    q.interaction = Pic(4, "GREY.PNG", 600, 10);
    q.params = {"Timeout=True", "TimeoutValue=1"};
    q.responses = {{501, "1", {Else()}, "DIVIDER 2"}, {502, "2", {Else()}, "NONE", "1"}};
    const QString svx = Build(WithFiles(Lesson("REPEATDIV", {{0, "Root", 0, 1, Pic(1, "RED.PNG", 20, 20)}, {1, "Opt", 10, 3}, q})));
    const PlayResult r = Play({svx});
    ASSERT_EQ(r.status, 0) << r.err.constData();
    EXPECT_EQ(Changes(r), QStringList({"21>1", "21>1 undo", "21>1"}));
    EXPECT_EQ(Errors(r), QStringList());
}

TEST_F(ChangeLessonTest, ALoopLeavesAChangeOfItsOwnPictureApplied)
{
    // A loop of two passes: picture 5 (red), a short pause, a change making it blue, a
    // short pause. The rewind between the passes hides the picture and leaves its change
    // masked: not undone, since the picture goes with it (the step is not a navigation
    // either). The second pass shows the picture again and applies the change once more
    // (nothing differs). After the loop a pause the learner ends shows the last look.
    Entity page{2, "Loop", 100, 9};
    page.list = Concat({Divider(2, false, true, false, 0, 1, 2), Pic(5, "RED.PNG", 200, 100), Pause(6, 0, 0.3, 0),
                        ChangePic(51, 5, "BLUE.PNG", 200, 100), Pause(7, 0, 0.3, 0), Divider(8, false, false, true),
                        Pause(9, 1, 0, 1)});
    const QString svx = Build(WithFiles(Lesson("LOOPLOOK", {{0, "Root", 0, 1, {}, {}, {}, {"Width=640", "Height=480"}},
                                                           {1, "Opt", 10, 3}, page})));
    const PlayResult r = PlayShots(svx, "shot end\nclick 10,10\n");
    ASSERT_EQ(r.status, 0) << r.err.constData() << Story(r);
    EXPECT_EQ(Changes(r), QStringList({"51>5", "51>5"})) << Story(r);
    EXPECT_EQ(Colour("end", 200, 100), "blue");
    EXPECT_EQ(Errors(r), QStringList());
}

TEST_F(ChangeLessonTest, BackDuringAPauseTheLearnerEndsGoesBackWithoutRunningOn)
{
    // Page B unfolds in two steps, each after a back marker: red and a pause the learner
    // ends, then blue and a second such pause. Back pressed during the first pause goes
    // back to page A at once: the pause it cuts short must not let the list run on to
    // the second step (blue never shows, and Back from there would only repeat step one).
    const QString svx = BuildPages(
        "BACKPAUSE", {},
        {{"A", 100, Pic(3, "GREEN.PNG", 200, 100)},
         {"B", 110, Concat({Divider(4, true), Pic(5, "RED.PNG", 200, 100), Pause(6, 1, 0, 1), Divider(7, true),
                            Pic(8, "BLUE.PNG", 300, 100), Pause(9, 1, 0, 1)})}});
    const PlayResult r = PlayShots(svx, "click @NEXT\nshot step-one\nclick @BACK\nshot back\n"
                                           "click @NEXT\nclick 10,10\nclick 10,10\nclick @NEXT\n");
    ASSERT_EQ(r.status, 0) << r.err.constData() << Story(r);
    EXPECT_EQ(Colour("step-one", 200, 100), "red");
    EXPECT_EQ(Colour("back", 200, 100), "green") << Story(r);
    EXPECT_EQ(Colour("back", 300, 100), "none") << Story(r);
    // Blue shows only when the learner ends the first pause on the second visit.
    bool blueBeforeBack = false;
    for (const TraceEvent& e : r.events) {
        if (e.ev() == "input" && e.o.value("cmd").toString() == "shot back")
            break;
        blueBeforeBack = blueBeforeBack || (e.ev() == "show" && e.o.value("id").toInteger() == 8);
    }
    EXPECT_FALSE(blueBeforeBack) << Story(r);
    EXPECT_TRUE(r.Summary({"end"}).contains("end:1")) << Story(r);
}
