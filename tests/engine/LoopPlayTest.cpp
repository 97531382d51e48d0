// Loops played whole by `lessonkit play`: every pass runs the whole body, and a loop that
// the learner leaves is left at once.
#include "LessonFixture.h"

#include <QImage>

using namespace enginetest;

namespace {

// A variable action adding one to the user variable Count (ID 12).
QJsonArray AddOne(int id)
{
    return Record(QStringLiteral("[VARIABLEOBJECT]"), id, QStringLiteral("Add"),
                  {QStringLiteral("ExpressionNumber=1"), QStringLiteral("Expression=[12]=[12]+1"),
                   QStringLiteral("[ENDOFEXPRESSSION]"), QStringLiteral("PropertyString=0")});
}

const QStringList kCountDeclared{QStringLiteral("[STARTUSERVARIABLES]"),
                                 QStringLiteral("|NAME=Count||DESCRIPTION=||TYPE=0||ID=12|"),
                                 QStringLiteral("[ENDUSERVARIABLES]")};

class LoopPlayTest : public LessonTest {
protected:
    // One page (shown without waiting) with the picture file PIC.PNG.
    QJsonObject OnePage(const QString& name, const QJsonArray& list)
    {
        QImage red(40, 30, QImage::Format_RGB32);
        red.fill(Qt::red);
        QDir().mkpath(root + "src");
        EXPECT_TRUE(red.save(root + "src/pic.png"));
        QJsonObject lesson = LessonJson(name, {{0, "Root", 0, 1, {}, {}, {}, {}, kCountDeclared},
                                               {1, "Opt", 10, 3},
                                               {2, "Page", 100, 9, list}});
        lesson.insert("files", QJsonObject{{"PIC.PNG", "pic.png"}});
        return lesson;
    }
    static QJsonArray Picture(int id) { return Image(id, QStringLiteral("Pic"), {QStringLiteral("FileName=PIC.PNG     PIC.PNG")}); }
    static QString Count(const PlayResult& r)
    {
        const auto v = r.Of("vars");
        return v.isEmpty() ? QStringLiteral("?") : v.last().o.value("values").toObject().value("Count").toString();
    }
};

} // namespace

TEST_F(LoopPlayTest, EveryPassRunsTheWholeBody)
{
    // Count loops (mode 1) of 2 and 3 passes. Bodies: the variable action alone; a pause
    // first and the variable action after it. Count is the number of passes run.
    const struct {
        const char* name;
        int times;
        bool pauseFirst;
        int pauses; // "pause" events expected
    } cases[] = {{"LOOPA", 2, false, 0}, {"LOOPB", 3, false, 0}, {"LOOPC", 2, true, 2}, {"LOOPD", 3, true, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QJsonArray body = c.pauseFirst ? Concat({Pause(2, 0, 0.5, 0), AddOne(3)}) : AddOne(3);
        const QJsonArray list =
            Concat({Divider(1, false, true, false, 0, 1, c.times), body, Divider(4, false, false, true), Picture(5)});
        const PlayResult r = Play({Build(OnePage(c.name, list))});
        ASSERT_EQ(r.status, 0) << r.err.constData();
        EXPECT_EQ(Count(r), QString::number(c.times)) << r.Summary().join(' ').toStdString();
        EXPECT_EQ(r.Of("pause").size(), c.pauses);
        EXPECT_TRUE(r.Summary().contains("show:5"));
    }
}

TEST_F(LoopPlayTest, AClickLeavesAPictureAndPauseLoopAtOnce)
{
    // An endless loop (mode 2) that a click leaves (type 1): a picture and a 5 s pause.
    // The click at 12 s leaves it at once: the page goes on to the picture after the loop
    // and its pause (until ended), which the second click ends.
    const QJsonArray list = Concat({Divider(1, false, true, false, 1, 2), Picture(2), Pause(3, 0, 5, 0),
                                    Divider(4, false, false, true), Picture(5), Pause(6, 1, 0, 1)});
    // The hover waits until the loop runs (a wait is carried out at once, even while the
    // lesson is still loading), then rests there for the 12 s.
    const PlayResult r = Play({Build(OnePage("LEAVE", list))}, "hover 5,5 12000\n!click 5,5\nclick 5,5\n", 60);
    ASSERT_EQ(r.status, 0) << r.Summary().join(' ').toStdString();
    // Passes began at 0, 5 and 10 s; after the click at 12 s none more: the next pause is
    // the one after the loop.
    QStringList pauses;
    for (const TraceEvent& e : r.Of("pause"))
        pauses << QString::number(e.num("type"));
    EXPECT_EQ(pauses, QStringList({"0", "0", "0", "1"}));
    EXPECT_EQ(r.Summary({"show"}).count("show:5"), 1);
    EXPECT_EQ(r.Summary({"end"}), QStringList{"end:1"});
}
