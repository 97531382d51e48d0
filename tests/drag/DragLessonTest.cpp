// Hot spots, drag pieces and mouse-over tips in whole lessons played by `lessonkit play`:
// the answers and judgements of the trace, and what the learner sees (pixels of the
// screenshots) after drops, glides back and tips.
#include "DragLessons.h"

#include <QImage>

using namespace answertest;
using namespace dragtest;
using enginetest::PlayResult;
using enginetest::TraceEvent;

namespace {

const QColor kRed(255, 0, 0), kBlue(0, 0, 255), kTipYellow(255, 255, 192);

class DragLessonTest : public enginetest::LessonTest {
protected:
    // One question (element 100) in a linear option, on a 640 x 480 window.
    QString BuildQuestion(const QString& name, const QJsonArray& interaction, const QVector<Resp>& responses)
    {
        Entity q{2, "Q1", 100, 8};
        q.interaction = interaction;
        q.params = {"MaxScore=1"};
        q.responses = responses;
        QJsonObject lesson = Lesson(name, {{0, "Root", 0, 1, {}, {}, {}, {"Width=640", "Height=480"}}, {1, "Part", 10, 3}, q});
        QDir().mkpath(root + "src");
        for (const auto& [file, colour] : {std::pair{"red.png", kRed}, {"blue.png", kBlue}}) {
            QImage img(60, 40, QImage::Format_RGB32);
            img.fill(colour);
            EXPECT_TRUE(img.save(root + "src/" + file));
        }
        lesson.insert("files", QJsonObject{{"RED.PNG", "red.png"}, {"BLUE.PNG", "blue.png"}});
        return Build(lesson);
    }
    PlayResult PlayShots(const QString& svx, const QString& script) { return Play({svx, "--shots", root + "shots"}, script); }
    QImage Shot(const QString& name) const
    {
        const QImage img(root + "shots/" + name + ".png");
        EXPECT_FALSE(img.isNull()) << name.toStdString();
        return img;
    }
    bool ColourAt(const QString& shot, int x, int y, const QColor& c) const
    {
        const QImage img = Shot(shot);
        return !img.isNull() && Near(img.pixelColor(x, y), c);
    }
    static QStringList Judgements(const PlayResult& r)
    {
        QStringList out;
        for (const TraceEvent& e : r.events) {
            if (e.ev() == "answer")
                out << "answer:" + e.o.value("answer").toString();
            else if (e.ev() == "response")
                out << "response:" + (e.o.value("response_id").isNull() ? QString("null")
                                                                         : QString::number(e.o.value("response_id").toInteger()));
        }
        return out;
    }
    static QStringList Errors(const PlayResult& r)
    {
        QStringList out;
        for (const TraceEvent& e : r.Of("error"))
            out << e.o.value("proc").toString() + ": " + e.o.value("desc").toString();
        return out;
    }
    // Two drop targets (values empty) and two pieces, CAT (red) and DOG (blue), with a
    // Check button. The targets lie at 300,80 and 300,240, 120 by 100 pixels.
    static QJsonArray Board(int catMiss = 0, int dogArea = -1)
    {
        Spot t1(11, "T1", 300, 80, 120, 100);
        t1.target = true;
        Spot t2(12, "T2", 300, 240, 120, 100);
        t2.target = true;
        Piece cat(21, "Cat", "RED.PNG", 40, 100, 60, 40, "CAT");
        cat.missAction = catMiss;
        Piece dog(22, "Dog", "BLUE.PNG", 40, 260, 60, 40, "DOG");
        dog.activeArea = dogArea;
        return Concat({HotSpot(t1), HotSpot(t2), DragPiece(cat), DragPiece(dog), MainButton(30, "Check", "Check", 460, 420)});
    }
    // Right: CAT on the first target and DOG on the second; otherwise the interaction is
    // tried once more (the pieces back at their start), then the lesson goes on.
    static QVector<Resp> Judged()
    {
        return {{501, "ALL", {AnswerIs("CAT,DOG")}, "NONE", "1"},
                {502, "1", {Else()}, "INTERACTION", "0", "FALSE", {"RESETINTERACTION=TRUE"}},
                {503, "ALL", {Else()}, "NONE"}};
    }
};

} // namespace

TEST_F(DragLessonTest, PiecesDroppedOnTheirTargetsAreJudgedCorrect)
{
    const QString svx = BuildQuestion("RIGHT", Board(), Judged());
    const PlayResult r = PlayShots(svx, "drag #21 to #11\ndrag #22 to #12\nshot dropped\nclick @Check\n");
    ASSERT_EQ(r.status, 0) << r.err.constData();
    EXPECT_EQ(Judgements(r).mid(0, 2), QStringList({"answer:CAT,DOG", "response:501"}));
    // Each piece lies where it was dropped (centred on its target), its start place empty.
    EXPECT_TRUE(ColourAt("dropped", 360, 130, kRed));
    EXPECT_TRUE(ColourAt("dropped", 360, 290, kBlue));
    EXPECT_FALSE(ColourAt("dropped", 70, 120, kRed));
    EXPECT_EQ(Errors(r), QStringList());
}

TEST_F(DragLessonTest, APieceThatMissesEveryTargetGoesBackToWhereItStarted)
{
    // CAT glides back (MissAction 0); DOG, judged by its centre only, is dropped with its
    // centre just below the second target though its top edge lies over it, and misses
    // too. A wrong answer gives a second try, where both are dropped right.
    const QString svx = BuildQuestion("MISS", Board(0, 0), Judged());
    const PlayResult r = PlayShots(svx, "drag #21 to 560,200\nshot glided\ndrag #22 to 360,350\nshot centre\n"
                                        "click @Check\nshot again\ndrag #21 to #11\ndrag #22 to #12\nclick @Check\n");
    ASSERT_EQ(r.status, 0) << r.err.constData();
    EXPECT_TRUE(ColourAt("glided", 70, 120, kRed));
    EXPECT_FALSE(ColourAt("glided", 560, 200, kRed));
    EXPECT_TRUE(ColourAt("centre", 70, 280, kBlue));
    EXPECT_FALSE(ColourAt("centre", 360, 350, kBlue));
    EXPECT_TRUE(ColourAt("again", 70, 120, kRed));
    EXPECT_EQ(Judgements(r).mid(0, 4), QStringList({"answer:,", "response:502", "answer:CAT,DOG", "response:501"}));
}

TEST_F(DragLessonTest, ASecondPieceOnATargetSendsTheFirstHome)
{
    const QString svx = BuildQuestion("TWO", Board(), Judged());
    const PlayResult r = PlayShots(svx, "drag #21 to #11\ndrag #22 to #11\nshot both\nclick @Check\nshot again\nclick @Check\n");
    ASSERT_EQ(r.status, 0) << r.err.constData();
    // DOG took the target; CAT is back at its start.
    EXPECT_TRUE(ColourAt("both", 360, 130, kBlue));
    EXPECT_TRUE(ColourAt("both", 70, 120, kRed));
    EXPECT_EQ(Judgements(r).mid(0, 2), QStringList({"answer:DOG,", "response:502"}));
    // The second try starts with both pieces at home.
    EXPECT_TRUE(ColourAt("again", 70, 120, kRed));
    EXPECT_TRUE(ColourAt("again", 70, 280, kBlue));
    EXPECT_FALSE(ColourAt("again", 360, 130, kBlue));
}

TEST_F(DragLessonTest, HotSpotsAnswerByClickDoubleClickAndMouseOverUnlessHidden)
{
    Spot click(41, "Click", 20, 20, 100, 80, "CLICKED");
    click.click = true;
    Spot dbl(42, "Double", 200, 20, 100, 80, "TWICE");
    dbl.dblClick = true;
    Spot over(43, "Over", 380, 20, 100, 80);
    over.over = true;
    over.responseValue = "OVER";
    Spot hidden(44, "Hidden", 20, 200, 100, 80, "HIDDEN");
    hidden.click = true;
    // A show/hide action hides the last hot spot (its Visible flag goes off).
    const QString hideList = QString::number(44).rightJustified(10, u'0') + "-1";
    const QJsonArray hide = ShowHide(45, hideList);
    const QVector<Resp> again{{501, "1,2", {Else()}, "INTERACTION"}, {502, "ALL", {Else()}, "NONE"}};
    const QString svx =
        BuildQuestion("SPOTS", Concat({HotSpot(click), HotSpot(dbl), HotSpot(over), HotSpot(hidden), hide}), again);
    // The click on the hidden spot and the single click on the double-click spot answer
    // nothing; the mouse-over response comes when the spot's delay (0.5 s) is over.
    const PlayResult r = PlayShots(svx, "click #44\nclick #42\nclick #41\ndblclick #42\nhover #43 1000\n");
    ASSERT_EQ(r.status, 0) << r.err.constData();
    EXPECT_EQ(Judgements(r).mid(0, 6), QStringList({"answer:CLICKED", "response:501", "answer:TWICE", "response:501",
                                                    "answer:OVER", "response:502"}));
}

TEST_F(DragLessonTest, ATipAppearsAfterItsDelayBelowThePointerAndGoesWhenThePointerLeaves)
{
    Spot tip(51, "Tipped", 200, 200, 120, 80);
    tip.feedback = "Drop the cat here";
    Spot near(52, "Bottom", 20, 440, 120, 40);
    near.feedback = "Low";
    const QString svx = BuildQuestion("TIPS", Concat({HotSpot(tip), HotSpot(near), MainButton(30, "Done", "Done", 460, 20)}),
                                      {{501, "ALL", {Else()}, "NONE"}});
    const PlayResult r = PlayShots(svx, "hover #51 200\nshot early\nwait 600\nshot shown\nhover 600,300 100\nshot gone\n"
                                        "hover #52 800\nshot low\nclick @Done\n");
    ASSERT_EQ(r.status, 0) << r.err.constData();
    // The pointer rests at the spot's centre, 260,240: the tip's corner is 2 pixels left
    // of it and 20 pixels below.
    EXPECT_FALSE(ColourAt("early", 270, 265, kTipYellow));
    EXPECT_TRUE(ColourAt("shown", 259, 261, kTipYellow)) << Shot("shown").pixelColor(259, 261).name().toStdString();
    EXPECT_TRUE(ColourAt("shown", 300, 261, kTipYellow));
    EXPECT_FALSE(ColourAt("shown", 255, 265, kTipYellow));
    EXPECT_FALSE(ColourAt("gone", 270, 265, kTipYellow));
    // Near the bottom of the window the tip goes above the pointer (80,460): its corner
    // is at 78,440.
    EXPECT_TRUE(ColourAt("low", 79, 441, kTipYellow));
    EXPECT_FALSE(ColourAt("low", 79, 475, kTipYellow));
    EXPECT_EQ(Errors(r), QStringList());
}

TEST_F(DragLessonTest, TheMouseOverTextLabelShowsTheTextOfTheObjectUnderThePointer)
{
    Spot tip(51, "Tipped", 200, 200, 120, 80);
    tip.feedback = "Cat";
    // The label is shown, then a show/hide action shows it again: the texts go into it.
    const QString show = QString::number(60).rightJustified(10, u'0') + " 0";
    const QJsonArray route = ShowHide(61, show);
    const QString svx = BuildQuestion(
        "LABEL", Concat({HotSpot(tip), MouseOverLabel(60, 20, 20, 3), route, MainButton(30, "Done", "Done", 460, 420)}),
        {{501, "ALL", {Else()}, "NONE"}});
    const PlayResult r = PlayShots(svx, "shot before\nhover #51 800\nshot over\nhover 600,300 100\nshot left\nclick @Done\n");
    ASSERT_EQ(r.status, 0) << r.err.constData();
    // Dark text pixels in the label's area: none before, some while the pointer rests on
    // the spot, none after it left (hide type 3 empties the caption). No tip window.
    auto darkIn = [&](const QString& shot) {
        const QImage img = Shot(shot);
        int dark = 0;
        for (int y = 20; y < 60; ++y)
            for (int x = 20; x < 320; ++x)
                dark += !img.isNull() && qGray(img.pixel(x, y)) < 80;
        return dark;
    };
    EXPECT_EQ(darkIn("before"), 0);
    EXPECT_GT(darkIn("over"), 10);
    EXPECT_EQ(darkIn("left"), 0);
    EXPECT_FALSE(ColourAt("over", 270, 265, kTipYellow));
    EXPECT_EQ(Errors(r), QStringList());
}
