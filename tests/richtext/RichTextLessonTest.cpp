// Rich-text objects in whole lessons played by `lessonkit play`: a click on a hypertext
// link answers the interaction with the link's text, the links follow the substituted
// variables, and a transparent box shows the picture beneath it.
#include "answer/AnswerLessons.h"

#include <QDir>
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
                    int backStyle = 1, int borderWidth = 0, int scrollBars = 0)
{
    const QString ps = Columns(175, {{1, 10, 0}, {11, 10, 0}, {21, 1, 0}, {22, 3, 0}, {25, 10, 0},
                                     {35, 3, borderWidth}, {38, 10, 0}, {48, 10, 0}, {58, 1, 0}, {59, 3, 0},
                                     {62, 6, h * kTw}, {68, 6, x * kTw}, {74, 6, y * kTw}, {80, 6, w * kTw},
                                     {86, 10, 0xFFFFFF}, {96, 1, backStyle}, {97, 2, scrollBars}, {105, 6, w * kTw},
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

TEST_F(RichTextLessonTest, ALongTextScrollsToItsLinks)
{
    // Eight lines of 20 points and the link "Paris" in the ninth: a box 100 pixels high
    // with a vertical scroll bar (ScrollBars 2) shows the first three. Before scrolling a
    // click at the box's foot falls on a line without a link; with the bar dragged to its
    // end the link lies there and answers.
    QString rtf = kHead;
    for (int n = 1; n <= 8; ++n)
        rtf += "Line " + QString::number(n) + "\\par ";
    rtf += "Paris}";
    // "Line 1" .. "Line 8" and their breaks take 8 x 7 = 56 characters; Paris is 57-61.
    const QString svx = Question("SCROLL", {}, RichText(7, rtf, {{57, 61}}, 40, 40, 300, 100, 1, 0, 2));
    const PlayResult r = Play({svx, "--shots", root + "shots"},
                              "click 48,125\nshot a\ndrag 330,62 to 330,139\nshot b\nclick 48,125\n");
    ASSERT_EQ(r.status, 0) << r.err.constData();
    EXPECT_EQ(Responses(r).value(0), "501") << r.Summary().join(' ').toStdString();
    // The bar stands in the box's last 20 pixels; the text beside it moved up.
    const QImage a(root + "shots/a.png"), b(root + "shots/b.png");
    ASSERT_FALSE(a.isNull());
    ASSERT_FALSE(b.isNull());
    EXPECT_NE(a.pixelColor(330, 100), QColor(Qt::white));
    EXPECT_NE(a.copy(40, 40, 270, 100), b.copy(40, 40, 270, 100));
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

namespace {

// Windows colour values (blue, green, red from the high byte down).
constexpr qint64 kWinRed = 0x0000FF, kWinBlue = 0xFF0000, kWinGreen = 0x00FF00, kWinWhite = 0xFFFFFF,
                 kWinYellow = 0x00FFFF, kWinMagenta = 0xFF00FF;

struct Frame {
    qint64 gradientTop = kWinRed, gradientBottom = kWinBlue;
    qint64 border = kWinGreen;
    int borderWidth = 2;
    QString picture;     // the frame picture's file
};

// A rich-text object at 40,40, 200 by 120 pixels, with a see-through text over a framed
// box: the frame's fill is a two-band gradient from top to bottom (frame back style 3),
// a raised white and black outer bevel 3 pixels wide, the border, and an inset yellow and
// magenta inner bevel 2 pixels wide; its picture (when it has one) shows 100, 20 pixels
// from the top left. As a change action it changes object `original`.
QJsonArray FramedText(int id, const Frame& f, int original = 0)
{
    const QString ps = Columns(175, {{1, 10, kWinYellow}, {11, 10, kWinMagenta}, {21, 1, 2}, {22, 3, 2},
                                     {25, 10, f.border}, {35, 3, f.borderWidth}, {38, 10, kWinWhite}, {48, 10, 0},
                                     {58, 1, 1}, {59, 3, 3}, {62, 6, 120 * kTw}, {68, 6, 40 * kTw},
                                     {74, 6, 40 * kTw}, {80, 6, 200 * kTw}, {86, 10, kWinWhite}, {96, 1, 0},
                                     {97, 2, 0}, {105, 6, 200 * kTw}, {111, 2, 0}, {113, 2, 0}, {115, 2, 0},
                                     {127, 2, 0}, {129, 10, f.gradientTop}, {139, 10, f.gradientBottom},
                                     {149, 3, 2}, {152, 2, 0}, {154, 2, 0}, {156, 2, 1}, {158, 6, 100 * kTw},
                                     {164, 6, 20 * kTw}, {170, 3, 3}});
    QStringList lines{"PropertyString=" + ps, "Tag=", "PictureName=" + f.picture, "Text=" + kHead + "Hi}", "Hyper="};
    if (original == 0)
        return Record(QStringLiteral("[TXTEXTOBJECT]"), id, "Framed" + QString::number(id), lines);
    const QStringList change{"ActionName=Chg" + QString::number(id), "Reference=", "PersistentBackground=True",
                             "PersistentForeground=False", "ObjectID=" + QString::number(id), "ChangeAction=True",
                             "ChangeID=" + QString::number(id), "OriginalID=" + QString::number(original)};
    return Record(QStringLiteral("[TXTEXTOBJECT]"), id, QString(), change + lines, false);
}

// A navigation button (ButtonType 2).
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

bool Near(const QColor& a, const QColor& b)
{
    return qAbs(a.red() - b.red()) < 8 && qAbs(a.green() - b.green()) < 8 && qAbs(a.blue() - b.blue()) < 8;
}

class RichFrameLessonTest : public enginetest::LessonTest {
protected:
    void SetUp() override
    {
        enginetest::LessonTest::SetUp();
        QDir().mkpath(root + "src");
        QImage cyan(20, 20, QImage::Format_RGB32);
        cyan.fill(Qt::cyan);
        ASSERT_TRUE(cyan.save(root + "src/frame.png"));
    }
    QString Name(const QString& shot, int x, int y) const
    {
        const QImage img(root + "shots/" + shot + ".png");
        if (img.isNull())
            return "no shot";
        const QColor c = img.pixelColor(x, y);
        const std::pair<const char*, QColor> named[] = {{"red", Qt::red},         {"blue", Qt::blue},
                                                        {"green", Qt::green},     {"white", Qt::white},
                                                        {"black", Qt::black},     {"yellow", Qt::yellow},
                                                        {"magenta", Qt::magenta}, {"cyan", Qt::cyan}};
        for (const auto& [name, colour] : named)
            if (Near(c, colour))
                return name;
        return c.name();
    }
    // Across the frame's left and right edges at the height y, and inside.
    QStringList Across(const QString& shot) const
    {
        return {Name(shot, 41, 100), Name(shot, 44, 100), Name(shot, 46, 100), Name(shot, 200, 70),
                Name(shot, 200, 140), Name(shot, 233, 100), Name(shot, 235, 100), Name(shot, 238, 100)};
    }
};

} // namespace

TEST_F(RichFrameLessonTest, TheFrameShowsItsGradientBevelsBorderAndPicture)
{
    Entity page{2, "Page", 100, 5};
    page.list = FramedText(7, Frame{kWinRed, kWinBlue, kWinGreen, 2, "FRAME.PNG"});
    page.interaction = MainButton(4, "OK", "OK", 40, 300);
    page.responses = {{501}};
    QJsonObject lesson = Lesson("FRAME", {{0, "Root", 0, 1, {}, {}, {}, {"Width=640", "Height=480"}}, {1, "Opt", 10, 3}, page});
    lesson.insert("files", QJsonObject{{"FRAME.PNG", "frame.png"}});
    const PlayResult r = Play({Build(lesson), "--shots", root + "shots"}, "shot a\nclick @OK\n");
    ASSERT_EQ(r.status, 0) << r.err.constData();
    // Left to right: the raised outer bevel's light edge, the border, the inset inner
    // bevel's dark edge, the gradient's two bands, then the inner bevel's light edge, the
    // border and the outer bevel's dark edge.
    EXPECT_EQ(Across("a"), QStringList({"white", "green", "magenta", "red", "blue", "yellow", "green", "black"}));
    // The frame picture at 100, 20 inside the box, over the gradient.
    EXPECT_EQ(Name("a", 150, 70), "cyan");
    EXPECT_EQ(Name("a", 139, 70), "red");
    EXPECT_TRUE(r.Of("error").isEmpty());
}

TEST_F(RichFrameLessonTest, AChangedFrameIsGivenBackWhenTheLearnerGoesBack)
{
    // The object lies in the lesson's background: red, green-bordered, without a picture.
    // Page B changes its frame to blue with a black border and gives it the picture; back
    // on page A it is as it was.
    const QJsonArray background = Concat({FramedText(7, Frame{kWinRed, kWinRed, kWinGreen, 2, QString()}),
                                          NavButton(901, "BACK", 100), NavButton(902, "NEXT", 400)});
    Entity a{2, "A", 100, 5}, b{2, "B", 110, 5};
    b.list = FramedText(111, Frame{kWinBlue, kWinBlue, 0, 2, "FRAME.PNG"}, 7);
    // Each page waits for the learner: a small picture is its interaction.
    const QString ps = Columns(170, {{100, 6, 30 * kTw}, {106, 6, 600 * kTw}, {112, 6, 10 * kTw}, {118, 6, 30 * kTw}});
    a.interaction = Record(QStringLiteral("[IMAGEOBJECT]"), 190, "Wait1", {"FileName=FRAME.PNG   FRAME.PNG", "PropertyString=" + ps});
    b.interaction = Record(QStringLiteral("[IMAGEOBJECT]"), 191, "Wait2", {"FileName=FRAME.PNG   FRAME.PNG", "PropertyString=" + ps});
    QJsonObject lesson = Lesson("UNDO", {{0, "Root", 0, 1, background, {}, {}, {"Width=640", "Height=480"}},
                                        {1, "Opt", 10, 3}, a, b});
    lesson.insert("files", QJsonObject{{"FRAME.PNG", "frame.png"}});
    const PlayResult r = Play({Build(lesson), "--shots", root + "shots"},
                              "shot a\nclick @NEXT\nshot b\nclick @BACK\nshot c\nclick @NEXT\nclick @NEXT\n");
    ASSERT_EQ(r.status, 0) << r.err.constData();
    EXPECT_EQ(Across("a"), QStringList({"white", "green", "magenta", "red", "red", "yellow", "green", "black"}));
    EXPECT_EQ(Name("a", 150, 70), "red");
    EXPECT_EQ(Across("b"), QStringList({"white", "black", "magenta", "blue", "blue", "yellow", "black", "black"}));
    EXPECT_EQ(Name("b", 150, 70), "cyan");
    EXPECT_EQ(Across("c"), Across("a"));
    EXPECT_EQ(Name("c", 150, 70), "red");
    EXPECT_TRUE(r.Of("error").isEmpty()) << r.Of("error").value(0).o.value("proc").toString().toStdString() << ": "
                                         << r.Of("error").value(0).o.value("desc").toString().toStdString();
}
