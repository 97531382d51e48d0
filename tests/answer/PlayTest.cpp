// Whole lessons played by `lessonkit play --fast`: time-outs answer the elements, the
// trace shows the answers and judgements, the statistics file is read back.
#include "AnswerLessons.h"

#include <QImage>

using namespace answertest;
using enginetest::Divider;
using enginetest::PlayResult;
using enginetest::TraceEvent;

namespace {

class AnswerPlayTest : public enginetest::LessonTest {
protected:
    QStringList Judgements(const PlayResult& r) const
    {
        QStringList out;
        for (const TraceEvent& e : r.events) {
            if (e.ev() == "answer")
                out << "answer:" + e.o.value("answer").toString() + "@" + QString::number(e.num("attempt"));
            else if (e.ev() == "response")
                out << "response:" +
                           (e.o.value("response_id").isNull() ? QString("null")
                                                              : QString::number(e.o.value("response_id").toInteger())) +
                           "/" + QString::number(e.num("repeat")) + "/" +
                           QString::number(e.o.value("score").toDouble());
        }
        return out;
    }
    QString Vars(const PlayResult& r, const QString& name) const
    {
        const auto v = r.Of("vars");
        return v.isEmpty() ? QString("?") : v.last().o.value("values").toObject().value(name).toString();
    }
    // The lesson with the picture file PIC.PNG that Picture objects show.
    QJsonObject WithPicture(QJsonObject lesson)
    {
        QImage red(40, 30, QImage::Format_RGB32);
        red.fill(Qt::red);
        QDir().mkpath(root + "src");
        EXPECT_TRUE(red.save(root + "src/pic.png"));
        lesson.insert("files", QJsonObject{{"PIC.PNG", "pic.png"}});
        return lesson;
    }
    QString Statistics(const QString& name) const { return QString::fromUtf8(sxtest::ReadFile(root + "run/DATA/" + name + ".STA")); }
    bool StatisticsExist(const QString& name) const { return QFile::exists(root + "run/DATA/" + name + ".STA"); }

    // Root (with its preferences), a scoring linear option with an option response, and
    // a Yes/No question answered by its time-out: the first time-out repeats the
    // interaction with the feedback left on screen, the second scores 7.
    QJsonObject TimedLesson(const QString& name, const QStringList& rootPrefs, const QString& leave = "2")
    {
        Entity q{2, "Q1", 100, 8};
        q.interaction = Concat({Image(1)});
        q.params = {"MaxScore=10", "Timeout=True", "TimeoutValue=0.5", "Yes=True"};
        q.responses = {{501, "1", {Else()}, "INTERACTION", "0", leave, {}, Picture(601, "Again")},
                       {502, "2", {CondLine("IF", "TIMEOUT", "0025", "=", "True")}, "NONE", "7"}};
        Entity opt{1, "Part one", 10, 3};
        opt.prefs = {"Scoring=-1"};
        opt.responses = {{901, "ALL", {Else()}, "NONE", "50", "FALSE", {}, Picture(902, "Done")}};
        return WithPicture(Lesson(name, {{0, "Root", 0, 1, {}, {}, {}, rootPrefs}, opt, q}));
    }
};

} // namespace

TEST_F(AnswerPlayTest, TimeOutsAnswerAndTheOptionIsJudgedAtItsEnd)
{
    const QString svx = Build(TimedLesson("TIMED", {"Statistics=1", "StatisticsDelimeter=;"}));
    const PlayResult r = Play({svx});
    ASSERT_EQ(r.status, 0) << r.err.constData();
    EXPECT_EQ(Judgements(r), QStringList({"answer:@1", "response:501/9/0", "answer:@2", "response:502/0/7",
                                          "answer:@1", "response:901/0/50"}));
    // LEAVEFEEDBACK 2: the first feedback stays on screen while the interaction repeats.
    const QStringList s = r.Summary({"show", "hide", "step"});
    const int shown = s.indexOf("show:601");
    ASSERT_GE(shown, 0) << r.Summary().join(QStringLiteral(" ")).toStdString();
    const int repeat = s.indexOf("step:9");
    ASSERT_GT(repeat, shown);
    EXPECT_TRUE(s.indexOf("hide:601") < 0 || s.indexOf("hide:601") > s.indexOf("step:0", repeat)) << s.join(' ').toStdString();
    EXPECT_GE(s.indexOf("show:902"), 0);
    // The option's score belongs to no element; the element's 7 is the lesson's score.
    EXPECT_EQ(Vars(r, "SCORE"), "7");
    EXPECT_EQ(Vars(r, "TIMEOUT"), "True");
    ASSERT_FALSE(r.Of("end").isEmpty());
    EXPECT_TRUE(r.Of("end").last().o.value("completed").toBool());
    // One block when the option's children ran out, one at the end of the lesson.
    const QString line = "TRAINEE;STUDENT;Part one;Q1;Yes;;2;10;7\r\n";
    EXPECT_EQ(Statistics("TIMED"), line + line);
}

TEST_F(AnswerPlayTest, FeedbackWithoutLeaveFeedbackGoesWhenTheInteractionRepeats)
{
    const QString svx = Build(TimedLesson("GOES", {}, "FALSE"));
    const PlayResult r = Play({svx});
    ASSERT_EQ(r.status, 0) << r.err.constData();
    const QStringList s = r.Summary({"show", "hide", "step"});
    const int shown = s.indexOf("show:601");
    ASSERT_GE(shown, 0) << r.Summary().join(QStringLiteral(" ")).toStdString();
    const int hidden = s.indexOf("hide:601", shown);
    ASSERT_GT(hidden, shown);
    // Gone before the second judgement's step.
    EXPECT_LT(hidden, s.indexOf("step:0", shown)) << s.join(' ').toStdString();
}

TEST_F(AnswerPlayTest, StatisticsOffWritesNoFile)
{
    const QString svx = Build(TimedLesson("NOSTATS", {"Statistics=0"}));
    const PlayResult r = Play({svx});
    ASSERT_EQ(r.status, 0) << r.err.constData();
    EXPECT_EQ(Judgements(r).size(), 6);
    EXPECT_FALSE(StatisticsExist("NOSTATS"));
}

TEST_F(AnswerPlayTest, ADividerRepeatGoesBackAndAsksAgain)
{
    Entity q{2, "Q1", 100, 5};
    q.list = Concat({Image(1), Divider(2, true), Image(3)});
    q.interaction = Concat({Image(4)});
    q.params = {"Timeout=True", "TimeoutValue=1"};
    q.responses = {{501, "1", {Else()}, "DIVIDER 2"}, {502, "2", {Else()}, "NONE", "1"}};
    const QString svx = Build(Lesson("DIVIDE", {{0, "Root", 0, 1}, {1, "Opt", 10, 3}, q}));
    const PlayResult r = Play({svx});
    ASSERT_EQ(r.status, 0) << r.err.constData();
    EXPECT_EQ(Judgements(r), QStringList({"answer:@1", "response:501/10/0", "answer:@2", "response:502/0/1",
                                          "answer:@1", "response:null/0/0"}));
    EXPECT_TRUE(r.Summary({"step"}).contains("step:10"));
}


TEST_F(AnswerPlayTest, TheLearnersResultLinesCarryTheScores)
{
    // Q1 scores 7 of the 10 the lesson's preferences give it; a pass at 50 %.
    Build(TimedLesson("RESULTS", {"Results=-1", "PassRate=50", "ELEMENT100=10"}));
    const QString folder = root + "lessons/RESULTS/";
    const QString win = root + "learners/ANNE.WIN";
    sxtest::WriteFile(win, ("RESULTS.svx\r\n2\r\nANNE MARIE SMITH\r\nANNE\r\nANNE\r\n6\r\n" + folder + "\r\n" + root +
                            "run/SYSTEM/\r\n")
                               .toUtf8());
    const QByteArray before = sxtest::ReadFile(win);
    const PlayResult r = Play({"--args", "", "--clipboard", win});
    ASSERT_EQ(r.status, 0) << r.err.constData();
    ASSERT_EQ(Judgements(r).size(), 6) << r.Summary().join(QStringLiteral(" ")).toStdString();
    const QByteArray after = sxtest::ReadFile(win);
    ASSERT_TRUE(after.startsWith(before));
    const QList<QByteArray> lines = after.mid(before.size()).split('\n');
    ASSERT_EQ(lines.size(), 7) << after.constData();
    EXPECT_EQ(lines[2], "7\r");  // SCORE
    EXPECT_EQ(lines[3], "10\r"); // TOTAL
    EXPECT_EQ(lines[4], "50\r"); // PassRate
    EXPECT_EQ(lines[5], "P\r");  // 70 % passes
}

TEST_F(AnswerPlayTest, AResponseTimeAcrossMidnightCountsOnFromTheStart)
{
    // The interaction begins in the last second of the day and times out a second later.
    Entity q{2, "Q1", 100, 5};
    q.interaction = Concat({Image(1)});
    q.params = {"Timeout=True", "TimeoutValue=1"};
    q.responses = {{501, "ALL", {Else()}, "NONE"}};
    const QString svx = Build(Lesson("MIDNIGHT", {{0, "Root", 0, 1}, {1, "Opt", 10, 3}, q}));
    const PlayResult r = Play({svx, "--now", "2026-12-13T23:59:59.500"}, QString(), 15);
    ASSERT_EQ(r.status, 0) << r.Summary().join(QStringLiteral(" ")).toStdString();
    ASSERT_FALSE(r.Of("response").isEmpty());
    const double seconds = Vars(r, "RESPONSETIME").toDouble();
    EXPECT_GE(seconds, 1.4) << Vars(r, "RESPONSETIME").toStdString();
    EXPECT_LE(seconds, 1.7) << Vars(r, "RESPONSETIME").toStdString();
}
