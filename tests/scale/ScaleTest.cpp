// The lesson window shown larger on a large screen: the Scale setting read when the window
// is sized (in process, on the test's offscreen screen), and whole lessons played by
// `lessonkit play` on offscreen screens of 1920 x 1080 and 1280 x 1024, their screenshots
// probed at the scaled positions, their text compared for sharpness, and clicks given at
// lesson positions going in at screen pixels.
#include "answer/AnswerLessons.h"
#include "shell/Forms.h"
#include "shell/LessonScale.h"
#include "shell/Preferences.h"

#include <QApplication>
#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QSettings>
#include <QTemporaryDir>
#include <QWidget>
#include <QJsonArray>
#include <algorithm>
#include <cmath>
#include <vector>

using namespace answertest;
using enginetest::PlayResult;
using enginetest::TraceEvent;

namespace {

// A picture filled with PIC.PNG (red) at x, y, w, h lesson pixels.
QJsonArray RedPicture(int id, int x, int y, int w, int h)
{
    const QString ps = Columns(170, {{100, 6, h * kTw}, {106, 6, x * kTw}, {112, 6, y * kTw}, {118, 6, w * kTw},
                                     {124, 10, 0xFFFFFF}});
    return Record(QStringLiteral("[IMAGEOBJECT]"), id, QStringLiteral("Red"),
                  {"PropertyString=" + ps, "FileName=PIC.PNG     PIC.PNG"});
}

// Black text on white at x, y lesson pixels, 300 x 60, in 28-pixel Arial.
QJsonArray Text(int id, int x, int y, const QString& caption)
{
    const QString ps = Columns(320, {{93, 6, 60 * kTw}, {99, 6, x * kTw}, {105, 6, y * kTw}, {111, 6, 300 * kTw},
                                     {169, 6, 28}, {211, 10, 0xFFFFFF}, {235, 10, 0}, {290, 3, 1}});
    return Record(QStringLiteral("[LABELOBJECT]"), id, QStringLiteral("Text"),
                  {"PropertyString=" + ps, "FontName=Arial", "Caption=" + caption, "[ENDOFCAPTION]"});
}

// Screens for the offscreen platform.
struct Screen {
    int width, height;
};

class ScaleTest : public enginetest::LessonTest {
protected:
    // A 640 x 480 question: a red picture, a text, and two buttons; the learner's answer
    // is the button's value.
    QString BuildQuestion()
    {
        Entity q{2, "Q1", 100, 8};
        q.list = Concat({RedPicture(1, 480, 40, 120, 90), Text(2, 40, 200, "Hg Sharp")});
        q.interaction = Concat({MainButton(4, "Left", "Left", 40, 300), MainButton(5, "Right", "Right", 400, 400)});
        q.params = {"MaxScore=1"};
        q.responses = {{501, "ALL", {AnswerIs("Right")}, "NONE", "1"}, {502, "ALL", {Else()}, "NONE"}};
        return Build(Lesson("SCALED", {{0, "Root", 0, 1}, {1, "Quiz", 10, 3}, q}));
    }

    // Plays the lesson on an offscreen screen of that size; scale: "" (none), "1", "2", "fit".
    PlayResult PlayOn(const QString& svx, Screen screen, const QString& scale, const QString& script)
    {
        const QString config = root + QString("screen-%1x%2.json").arg(screen.width).arg(screen.height);
        sxtest::WriteFile(config, QString(R"({"screens": [{"name": "big", "x": 0, "y": 0, "width": %1, "height": %2,)"
                                          R"( "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})")
                                      .arg(screen.width)
                                      .arg(screen.height)
                                      .toUtf8());
        const QByteArray saved = qgetenv("QT_QPA_PLATFORM");
        qputenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + config).toLocal8Bit());
        QStringList args{svx, "--shots", root + "shots"};
        if (!scale.isEmpty())
            args << "--scale" << scale;
        PlayResult r = Play(args, script);
        qputenv("QT_QPA_PLATFORM", saved);
        return r;
    }

    QImage Shot(const QString& name) const { return QImage(root + "shots/" + name + ".png"); }

    static QStringList Answers(const PlayResult& r)
    {
        QStringList out;
        for (const TraceEvent& e : r.events)
            if (e.ev() == "answer")
                out << e.o.value("answer").toString();
        return out;
    }
};

bool Red(QRgb c) { return qRed(c) > 200 && qGreen(c) < 60 && qBlue(c) < 60; }

// The edge contrast of the glyphs in a region: the mean of the largest twentieth of the
// brightness steps between neighbouring pixels (across and down).
double EdgeSharpness(const QImage& img, const QRect& region)
{
    std::vector<int> steps;
    for (int y = region.top(); y < region.bottom(); ++y)
        for (int x = region.left(); x < region.right(); ++x) {
            const int g = qGray(img.pixel(x, y));
            steps.push_back(std::abs(g - qGray(img.pixel(x + 1, y))));
            steps.push_back(std::abs(g - qGray(img.pixel(x, y + 1))));
        }
    std::sort(steps.begin(), steps.end(), std::greater<int>());
    const size_t n = std::max<size_t>(1, steps.size() / 20);
    double sum = 0;
    for (size_t i = 0; i < n; ++i)
        sum += steps[i];
    return sum / n;
}

} // namespace

TEST(ScaleChoiceTest, FitFillsTheScreenWithTheAspectKeptAndAFixedFactorIsTaken)
{
    const sx::ScaleChoice fit;
    EXPECT_DOUBLE_EQ(sx::ChooseScale(fit, {1920, 1080}, {640, 480}), 2.25);
    EXPECT_DOUBLE_EQ(sx::ChooseScale(fit, {1280, 1024}, {640, 480}), 2.0);
    EXPECT_DOUBLE_EQ(sx::ChooseScale(fit, {1920, 1080}, {800, 600}), 1.8);
    EXPECT_DOUBLE_EQ(sx::ChooseScale(fit, {3840, 2160}, {640, 480}), 4.5);
    // Never smaller than the lesson's own size.
    EXPECT_DOUBLE_EQ(sx::ChooseScale(fit, {640, 480}, {800, 600}), 1.0);
    EXPECT_DOUBLE_EQ(sx::ChooseScale(sx::ScaleChoice{false, 2}, {1920, 1080}, {640, 480}), 2.0);
    EXPECT_DOUBLE_EQ(sx::ChooseScale(sx::ScaleChoice{false, 1}, {3840, 2160}, {640, 480}), 1.0);

    for (const char* text : {"fit", "FIT", " fit ", ""})
        EXPECT_TRUE(sx::ParseScaleChoice(text).value_or(sx::ScaleChoice{false, 0}).fit) << text;
    EXPECT_DOUBLE_EQ(sx::ParseScaleChoice("2")->factor, 2.0);
    EXPECT_FALSE(sx::ParseScaleChoice("2")->fit);
    for (const char* text : {"0", "0.5", "-2", "big", "nan", "100"})
        EXPECT_FALSE(sx::ParseScaleChoice(text).has_value()) << text;
}

TEST_F(ScaleTest, ShotsClicksAndPicturesLandAtTheScaledPositionsOnEveryScreenAndScale)
{
    const QString svx = BuildQuestion();
    struct Case {
        Screen screen;
        QString scale;
        double factor;
    };
    const Case cases[] = {{{1920, 1080}, "", 1},    {{1920, 1080}, "1", 1},   {{1920, 1080}, "2", 2},
                          {{1920, 1080}, "fit", 2.25}, {{1280, 1024}, "fit", 2}, {{1280, 1024}, "", 1}};
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(QString("%1x%2 --scale '%3'").arg(c.screen.width).arg(c.screen.height).arg(c.scale).toStdString());
        const QString name = "s" + QString::number(++n);
        // The click is at the lesson position of the Right button's centre.
        const PlayResult r = PlayOn(svx, c.screen, c.scale, "shot " + name + "\nclick @Right\n");
        ASSERT_EQ(r.status, 0) << r.err.constData();
        const QStringList answers = Answers(r);
        ASSERT_FALSE(answers.isEmpty()) << r.Summary().join(' ').toStdString();
        EXPECT_EQ(answers.first(), "Right") << r.Summary().join(' ').toStdString();
        const QImage shot = Shot(name);
        ASSERT_FALSE(shot.isNull());
        EXPECT_EQ(shot.size(), QSize(std::lround(640 * c.factor), std::lround(480 * c.factor)));
        auto at = [&](double x, double y) { return shot.pixel(int(x * c.factor), int(y * c.factor)); };
        // The picture covers 480..599 x 40..129 of the lesson.
        EXPECT_TRUE(Red(at(540, 85)));
        EXPECT_TRUE(Red(at(481, 41)));
        EXPECT_TRUE(Red(at(598.5, 128.5)));
        EXPECT_FALSE(Red(at(478, 85)));
        EXPECT_FALSE(Red(at(540, 132)));
        // The text's white box covers 40..339 x 200..259.
        EXPECT_EQ(QColor(at(335, 255)), QColor(Qt::white));
        EXPECT_NE(QColor(at(38, 255)), QColor(Qt::white));
    }
}

TEST_F(ScaleTest, TextIsDrawnAtTheScreensResolutionNotEnlarged)
{
    const QString svx = BuildQuestion();
    const PlayResult one = PlayOn(svx, {1920, 1080}, "", "shot one\nclick @Right\n");
    ASSERT_EQ(one.status, 0) << one.err.constData();
    const PlayResult two = PlayOn(svx, {1920, 1080}, "2", "shot two\nclick @Right\n");
    ASSERT_EQ(two.status, 0) << two.err.constData();
    const QImage small = Shot("one");
    const QImage crisp = Shot("two");
    ASSERT_EQ(small.size(), QSize(640, 480));
    ASSERT_EQ(crisp.size(), QSize(1280, 960));
    // The scale-1 picture enlarged smoothly is what a scaled-up window would show.
    const QImage enlarged = small.scaled(crisp.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // The glyphs "Hg Sharp" lie inside 40..239 x 200..249 of the lesson (the box's own
    // edges, where the window's black meets the white box, are left out).
    const QRect text(2 * 42, 2 * 202, 2 * 196, 2 * 46);
    const double sharp = EdgeSharpness(crisp, text);
    const double soft = EdgeSharpness(enlarged, text);
    // The same glyphs: about as much ink in both.
    auto ink = [&](const QImage& img) {
        int dark = 0;
        for (int y = text.top(); y <= text.bottom(); ++y)
            for (int x = text.left(); x <= text.right(); ++x)
                dark += qGray(img.pixel(x, y)) < 128;
        return dark;
    };
    ASSERT_GT(ink(crisp), 500);
    EXPECT_NEAR(double(ink(crisp)) / ink(enlarged), 1.0, 0.35);
    // The share of the inked pixels that are half-tones: the width of the glyphs' edges.
    auto halfTones = [&](const QImage& img) {
        int mid = 0, inked = 0;
        for (int y = text.top(); y <= text.bottom(); ++y)
            for (int x = text.left(); x <= text.right(); ++x) {
                const int g = qGray(img.pixel(x, y));
                mid += g > 40 && g < 215;
                inked += g < 215;
            }
        return double(mid) / inked;
    };
    EXPECT_GT(sharp, 1.4 * soft) << "drawn at scale 2: " << sharp << ", enlarged: " << soft;
    EXPECT_LT(halfTones(crisp), 0.6 * halfTones(enlarged));
}

TEST(ScaleSettingTest, TheStoredSettingChoosesTheFactorWhenTheLessonWindowIsSized)
{
    // The player's settings store says Scale=2.
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, home.path());
    {
        QSettings store(QStringLiteral("SORVEX32"), QStringLiteral("LRK"));
        store.setValue(QStringLiteral("Paths/Scale"), QStringLiteral("2"));
        store.sync();
    }
    sx::ResetPreferences();
    sx::Preferences().WidthTwips = 640 * kTw;
    sx::Preferences().HeightTwips = 480 * kTw;
    QScreen* screen = QGuiApplication::primaryScreen();
    const QSize before = screen->geometry().size();
    sx::CreateForms();
    sx::ShellForms& f = sx::Forms();
    f.back->show();
    sx::SizeForm();
    f.lesson->show();
    QApplication::processEvents();
    EXPECT_DOUBLE_EQ(sx::LessonScale(), 2.0);
    // The lesson keeps its own pixels; the screen's logical size halves, and the backdrop
    // covers it with the lesson window on its centre, drawn at twice the resolution.
    EXPECT_EQ(f.lesson->size(), QSize(640, 480));
    EXPECT_EQ(screen->geometry().size(), before / 2);
    EXPECT_EQ(f.back->geometry(), screen->geometry());
    EXPECT_EQ(f.lesson->geometry().center(), f.back->geometry().center());
    EXPECT_DOUBLE_EQ(f.lesson->devicePixelRatioF(), 2.0);
    EXPECT_EQ(f.lesson->grab().size(), QSize(1280, 960));
    sx::CloseAllForms();
    QApplication::processEvents();
}
