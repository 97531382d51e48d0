// Rich-text objects in whole lessons played by `lessonkit play`: a click on a hypertext
// link answers the interaction with the link's text, the links follow the substituted
// variables, and a transparent box shows the picture beneath it.
#include "answer/AnswerLessons.h"

#include <QImage>

using namespace answertest;
using enginetest::PlayResult;
using enginetest::TraceEvent;

namespace {

struct Link {
    int start, end;
};

// A rich-text object at x, y (pixels), w by h, with its links; backStyle 0 is a
// transparent text back.
QJsonArray RichText(int id, const QString& rtf, const QVector<Link>& links, int x, int y, int w, int h,
                    int backStyle = 1, int borderWidth = 0)
{
    const QString ps = Columns(175, {{1, 10, 0}, {11, 10, 0}, {21, 1, 0}, {22, 3, 0}, {25, 10, 0},
                                     {35, 3, borderWidth}, {38, 10, 0}, {48, 10, 0}, {58, 1, 0}, {59, 3, 0},
                                     {62, 6, h * kTw}, {68, 6, x * kTw}, {74, 6, y * kTw}, {80, 6, w * kTw},
                                     {86, 10, 0xFFFFFF}, {96, 1, backStyle}, {97, 2, 0}, {105, 6, w * kTw},
                                     {111, 2, 0}, {113, 2, 0}, {115, 2, 0}, {149, 3, 80}});
    QString hyper = QString::number(links.size()).rightJustified(4, u'0');
    for (const Link& l : links)
        hyper += QString::number(l.start).rightJustified(6, u'0') + QString::number(l.end).rightJustified(6, u'0');
    return Record(QStringLiteral("[TXTEXTOBJECT]"), id, "Text" + QString::number(id),
                  {"PropertyString=" + ps, "Tag=", "PictureName=", "Text=" + rtf, "Hyper=" + (links.isEmpty() ? QString() : hyper)});
}

QString HypertextIs(const QString& text) { return CondLine("IF", "HYPERTEXT", "0030", "=", text); }

// Three lines of 20-point text: a first line, then "Paris", then "Rome", each about 31
// pixels high. The links are given as the lesson editor counts them in the text as written.
const QString kHead = QStringLiteral("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss DejaVu Sans;}}\\f0\\fs40 ");

class RichTextLessonTest : public enginetest::LessonTest {
protected:
    QStringList Responses(const PlayResult& r) const
    {
        QStringList out;
        for (const TraceEvent& e : r.events)
            if (e.ev() == "response")
                out << QString::number(e.o.value("response_id").toInteger());
        return out;
    }
    QString Question(const QString& name, const QJsonArray& list, const QJsonArray& interaction)
    {
        Entity q{2, "Q1", 100, 8};
        q.list = list;
        q.interaction = interaction;
        q.responses = {{501, "ALL", {HypertextIs("Paris")}, "NONE", "1"},
                       {502, "ALL", {HypertextIs("Rome")}, "INTERACTION"},
                       {503, "ALL", {Else()}, "INTERACTION"}};
        return Build(Lesson(name, {{0, "Root", 0, 1, {}, {}, {}, {"Width=640", "Height=480"}}, {1, "Quiz", 10, 3}, q}));
    }
};

} // namespace

TEST_F(RichTextLessonTest, AClickOnALinkAnswersWithTheLinksText)
{
    // "Pick one:" 1-9, line break 10, "Paris" 11-15, break 16, "Rome" 17-20.
    const QString rtf = kHead + "Pick one:\\par Paris\\par Rome}";
    const QString svx = Question("LINKS", {}, RichText(7, rtf, {{11, 15}, {17, 20}}, 40, 40, 300, 120));
    // A click beside the links answers nothing; Rome is wrong and asks again; Paris is right.
    const PlayResult r = Play({svx}, "click 48,52\nclick 48,112\nclick 48,82\n");
    ASSERT_EQ(r.status, 0) << r.err.constData();
    EXPECT_EQ(Responses(r).mid(0, 2), QStringList({"502", "501"})) << r.Summary().join(' ').toStdString();
}

TEST_F(RichTextLessonTest, SubstitutedVariablesMoveTheLinksAfterThem)
{
    // As written: "Hello [FIRSTNAME]" 1-17, break 18, "Paris" 19-23, break 24, "Rome"
    // 25-28. The first name TRAINEE is four characters shorter than its reference: after
    // the substitution the links lie four characters to the left, and still on their words.
    const QString rtf = kHead + "Hello [FIRSTNAME]\\par Paris\\par Rome}";
    const QString svx = Question("SUBST", {}, RichText(7, rtf, {{19, 23}, {25, 28}}, 40, 40, 300, 120));
    const PlayResult r = Play({svx}, "click 48,82\n");
    ASSERT_EQ(r.status, 0) << r.err.constData();
    EXPECT_EQ(Responses(r).value(0), "501") << r.Summary().join(' ').toStdString();
}

TEST_F(RichTextLessonTest, ATransparentBoxShowsThePictureBeneathIt)
{
    QDir().mkpath(root + "src");
    QImage red(200, 100, QImage::Format_RGB32);
    red.fill(Qt::red);
    ASSERT_TRUE(red.save(root + "src/big.png"));
    const QString ps = Columns(170, {{100, 6, 100 * kTw}, {106, 6, 20 * kTw}, {112, 6, 20 * kTw}, {118, 6, 200 * kTw}});
    const QJsonArray picture = Record(QStringLiteral("[IMAGEOBJECT]"), 1, "Pic",
                                      {"FileName=BIG.PNG     BIG.PNG", "PropertyString=" + ps});
    const QString rtf = kHead + "Paris}";
    // Over the picture: a transparent box (left) and an opaque white one with a border (right).
    Entity q{2, "Q1", 100, 8};
    q.list = Concat({picture, RichText(7, rtf, {{1, 5}}, 30, 30, 80, 80, 0),
                     RichText(8, rtf, {}, 130, 30, 80, 80, 1, 2)});
    q.responses = {{501, "ALL", {HypertextIs("Paris")}, "NONE", "1"}};
    QJsonObject lesson = Lesson("CLEAR", {{0, "Root", 0, 1, {}, {}, {}, {"Width=640", "Height=480"}}, {1, "Quiz", 10, 3}, q});
    lesson.insert("files", QJsonObject{{"BIG.PNG", "big.png"}});
    const QString svx = Build(lesson);
    const PlayResult r = Play({svx, "--shots", root + "shots"}, "shot a\nclick 34,44\n");
    ASSERT_EQ(r.status, 0) << r.err.constData();
    const QImage shot(root + "shots/a.png");
    ASSERT_FALSE(shot.isNull());
    // Below the text of the transparent box the picture shows; the opaque box is white
    // inside its black border; outside the boxes the picture is as it was.
    EXPECT_EQ(shot.pixelColor(100, 100), QColor(Qt::red));
    EXPECT_EQ(shot.pixelColor(190, 100), QColor(Qt::white));
    EXPECT_EQ(shot.pixelColor(131, 100), QColor(Qt::black));
    EXPECT_EQ(shot.pixelColor(215, 110), QColor(Qt::red));
    // The transparent box's link still answers.
    EXPECT_EQ(Responses(r).value(0), "501") << r.Summary().join(' ').toStdString();
}
