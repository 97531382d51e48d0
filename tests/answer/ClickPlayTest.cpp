// Whole lessons answered by a scripted learner's clicks (`lessonkit play --fast --script`).
#include "AnswerLessons.h"

using namespace answertest;
using enginetest::PlayResult;
using enginetest::TraceEvent;

namespace {

class ClickPlayTest : public enginetest::LessonTest {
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
                           "/" + QString::number(e.num("repeat"));
        }
        return out;
    }
};

} // namespace

TEST_F(ClickPlayTest, ButtonClicksAnswerAndAreCounted)
{
    // A Yes/No question whose right answer is Yes; a wrong first try repeats.
    Entity q{2, "Q1", 100, 8};
    q.interaction = Concat({MainButton(4, "Yes", "Yes", 40, 300), MainButton(5, "No", "No", 240, 300)});
    q.params = {"MaxScore=2", "Yes=True"};
    q.responses = {{501, "ALL", {AnswerIs("Yes")}, "NONE", "2"}, {502, "1", {Else()}, "INTERACTION"},
                   {503, "2,", {Else()}, "NONE"}};
    Entity opt{1, "Quiz", 10, 3};
    opt.prefs = {"Scoring=-1"};
    const QString svx =
        Build(Lesson("CLICKS", {{0, "Root", 0, 1, {}, {}, {}, {"Statistics=1", "StatisticsDelimeter=;"}}, opt, q}));
    const PlayResult r = Play({svx}, "click @No\nclick @Yes\n");
    ASSERT_EQ(r.status, 0) << r.err.constData();
    EXPECT_EQ(Judgements(r).mid(0, 4), QStringList({"answer:No@1", "response:502/9", "answer:Yes@2", "response:501/0"}))
        << r.Summary().join(' ').toStdString();
    EXPECT_EQ(r.Of("vars").value(0).o.value("values").toObject().value("SCORE").toString(), "2");
    // When the option's children ran out, and at the end.
    const QString line = "TRAINEE;STUDENT;Quiz;Q1;Yes;Yes;2;2;2\r\n";
    EXPECT_EQ(QString::fromUtf8(sxtest::ReadFile(root + "run/DATA/CLICKS.STA")), line + line);
}

TEST_F(ClickPlayTest, ATypedAnswerIsCorrectUnderTheFiltersOfTheResponseBeingJudged)
{
    // The right answer is "Lyon"; the learner types "ly ON". Each response asks CORRECT
    // under other filter letters: only C (case) and S (spaces) together let it match.
    Entity q{2, "Q1", 100, 10};
    q.interaction = Concat({Field(1, "City"), Button(4, "OK", "Done")});
    q.params = {"MaxScore=1", "Answer1=Lyon"};
    const QStringList correct{CondLine("IF", "CORRECT", "0001", "=", "True")};
    auto judged = [&](int id, const QString& filter) {
        Resp r{id, "ALL", correct, "NONE", "1"};
        r.filter = filter;
        return r;
    };
    q.responses = {judged(501, ""), judged(502, "C"), judged(503, "S"), judged(504, "CS"), {505}};
    const QString svx = Build(Lesson("FILTERS", {{0, "Root", 0, 1}, {1, "Quiz", 10, 3}, q}));
    const PlayResult r = Play({svx}, "click @City\ntype ly ON\nclick @OK\n");
    ASSERT_EQ(r.status, 0) << r.err.constData();
    EXPECT_EQ(Judgements(r).mid(0, 2), QStringList({"answer:ly ON@1", "response:504/0"}))
        << r.Summary().join(' ').toStdString();
}

TEST_F(ClickPlayTest, AClickOnAFieldGivesItTheFocusForTyping)
{
    // Two fields; the engine gives the first one the focus when the wait begins. The
    // answer is the fields' texts in list order, joined by ",".
    Entity q{2, "Q1", 100, 5};
    q.interaction = Concat({Field(1, "First"), Field(2, "Second"), Button(4, "OK", "Done")});
    q.responses = {{501, "ALL", {Else()}, "NONE"}};
    const QString svx = Build(Lesson("FOCUS", {{0, "Root", 0, 1}, {1, "Quiz", 10, 3}, q}));
    struct Case {
        const char* script;
        const char* answer;
    } cases[] = {
        {"click @Second\ntype hello\nclick @OK\n", ",hello"},
        {"click @Second\ntype ab\nclick @First\ntype cd\nclick @OK\n", "cd,ab"},
        {"type xy\nclick @OK\n", "xy,"},  // no click: the engine's focus
        {"click @Second\nclick @Second\ntype z\nclick @OK\n", ",z"},  // a click on the focused field keeps it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        const PlayResult r = Play({svx}, c.script);
        ASSERT_EQ(r.status, 0) << r.err.constData();
        EXPECT_EQ(Judgements(r).mid(0, 2), QStringList({QString("answer:") + c.answer + "@1", "response:501/0"}))
            << r.Summary().join(' ').toStdString();
    }
}
