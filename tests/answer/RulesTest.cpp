// The answer's rules on their own: AnswerKind transitions, attempt ranges, REPEAT and
// LEAVEFEEDBACK values, RESPONSETIME text, and the score list's totals.
#include "engine/Interactions.h"
#include "engine/Responses.h"
#include "engine/Scoring.h"
#include "engine/EngineState.h"

#include <gtest/gtest.h>

using namespace sx;

// Each row is a current kind and the kinds that replace it: every kind in all is offered to
// NextAnswerKind, and the result must be that kind when it is listed in the row and the current
// kind otherwise. For example, 32 offered 25 becomes 25, but 29 offered 25 stays 29.
TEST(AnswerKind, TransitionsFollowTheTable)
{
    const int all[] = {15, 16, 32, 25, 29, 43};
    struct Row {
        int16_t current;
        std::vector<int> changesTo; // kinds that replace the current one
    };
    // Rows 15 and 16 list nothing, so once either is reached every later kind leaves it in place;
    // -1 takes any of the six.
    const Row rows[] = {{-1, {15, 16, 32, 25, 29, 43}}, {43, {15, 16, 32, 25, 29}}, {29, {15, 16, 32}},
                        {32, {15, 16, 25}},              {25, {15, 16, 29}},          {15, {}},
                        {16, {}}};
    for (const Row& r : rows) {
        for (int k : all) {
            const bool changes = std::find(r.changesTo.begin(), r.changesTo.end(), k) != r.changesTo.end();
            EXPECT_EQ(NextAnswerKind(r.current, static_cast<int16_t>(k)), changes ? k : r.current)
                << "current " << r.current << " kind " << k;
        }
    }
    // A kind that never forms an answer changes nothing.
    EXPECT_EQ(NextAnswerKind(-1, 6), -1);
    // 24 is not among the six kinds in all, so even 43, which most kinds replace, stays.
    EXPECT_EQ(NextAnswerKind(43, 24), 43);
}

// The cases show these forms: "ALL" in any case holds for every attempt, "a,b" holds from a to b
// inclusive, "a," holds from a upward, and blanks around the text are ignored. An empty range
// never holds, so "1,3" holds at 2 but not at 4, and "3," fails at 2.
TEST(AttemptRange, FormsOfTheRange)
{
    struct Case {
        const char* range;
        int attempt;
        bool holds;
    } cases[] = {
        {"ALL", 2, true},  {"all", 7, true},  {"2", 2, true},    {"1", 2, false},   {"1,3", 2, true},
        {"1,3", 4, false}, {"3,", 2, false},  {"2,", 2, true},   {"2,", 9, true},   {"3,5", 2, false},
        {"", 0, false},    {"", 1, false},    {" 2 ", 2, true},  {"2,2", 2, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AttemptInRange(c.range, c.attempt), c.holds) << c.range << " @" << c.attempt;
}

// A REPEAT text that is not recognised, including an empty one or lower-case "none", returns the
// code passed in as before, so the match is case-sensitive.
TEST(ResponseFields, RepeatAndLeaveFeedbackValues)
{
    struct Case {
        const char* value;
        int16_t before;
        int16_t code;
    } cases[] = {
        {"NONE", 9, 0},        {"INTERACTION", 0, 9}, {"ACTION", 0, 8}, {"ACTIONS", 3, 8},
        {"DIVIDER 12345", 0, 10}, {"CONTINUE", 9, 9}, {"", 8, 8},       {"none", 9, 9},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RepeatCodeOf(c.value, c.before), c.code) << c.value;

    // Here case does not matter: "true" gives 1 like "TRUE", a number such as "2" is taken as it
    // stands, and an empty text gives 0.
    EXPECT_EQ(LeaveFeedbackOf("TRUE"), 1);
    EXPECT_EQ(LeaveFeedbackOf("true"), 1);
    EXPECT_EQ(LeaveFeedbackOf("FALSE"), 0);
    EXPECT_EQ(LeaveFeedbackOf("2"), 2);
    EXPECT_EQ(LeaveFeedbackOf(""), 0);
}

// The text keeps at most two decimals and drops trailing zeros, the point and a leading zero:
// 4.999 gives "5", 0.5 gives ".5" and 120.101 gives "120.1".
TEST(ResponseTime, PictureWithoutTrailingPoint)
{
    EXPECT_EQ(ResponseTimeText(5.0), "5");
    EXPECT_EQ(ResponseTimeText(4.3), "4.3");
    EXPECT_EQ(ResponseTimeText(12.25), "12.25");
    EXPECT_EQ(ResponseTimeText(4.999), "5");
    EXPECT_EQ(ResponseTimeText(0.5), ".5");
    EXPECT_EQ(ResponseTimeText(120.101), "120.1");
}

TEST(ResponseTime, AnInteractionAcrossMidnightCountsOnFromIt)
{
    // Begun at 23:59:58 (86398 s), answered at 00:00:03.5.
    EXPECT_DOUBLE_EQ(ResponseSeconds(3.5, 86398), 5.5);
    EXPECT_EQ(ResponseTimeText(ResponseSeconds(3.5, 86398)), "5.5");
    // With no wrap this is a plain difference: 100.25 − 96 = 4.25.
    EXPECT_DOUBLE_EQ(ResponseSeconds(100.25, 96), 4.25);
}

namespace {
ScoreClass Entry(int32_t id, int32_t option, int32_t max, int32_t score, bool scoring)
{
    ScoreClass e;
    e.ID = id;
    e.OptionID = option;
    e.MaxScore = max;
    e.Score = score;
    e.Scoring = scoring;
    return e;
}
} // namespace

// Only entries with Scoring set go into TotalScore and PossibleScore, giving 7 + 5 = 12 of 10 + 5
// = 15. The option totals count each entry of the option whatever Scoring says, so option 20 gives
// 3 of 8.
TEST(ScoreList, TotalsCountScoringEntriesAndOptionsCountAll)
{
    ScoreListClass list;
    list.Add(Entry(100, 10, 10, 7, true));
    list.Add(Entry(101, 10, 5, 5, true));
    list.Add(Entry(200, 20, 8, 3, false)); // its option does not score
    EXPECT_DOUBLE_EQ(list.TotalScore(), 12);
    EXPECT_DOUBLE_EQ(list.PossibleScore(), 15);
    EXPECT_DOUBLE_EQ(list.OptionScore(20), 3);
    EXPECT_DOUBLE_EQ(list.OptionMaxScore(20), 8);
    EXPECT_DOUBLE_EQ(list.OptionScore(10), 12);
    EXPECT_DOUBLE_EQ(list.OptionMaxScore(10), 15);

    // Adding a key again takes the new Score and MaxScore and keeps the rest.
    ScoreClass again = Entry(100, 99, 20, 1, false);
    again.Name = "other";
    list.Add(again);
    EXPECT_EQ(list.Count(), 3);
    EXPECT_EQ(list.itemById(100).MaxScore, 20);
    EXPECT_EQ(list.itemById(100).Score, 1);
    EXPECT_EQ(list.itemById(100).OptionID, 10);
    EXPECT_TRUE(list.itemById(100).Scoring);

    // A score for no entry (an option's response) is counted nowhere.
    list.SetScore(-1, 50);
    // An unknown ID adds no entry, so the total is now entry 100's new score of 1 plus 5, which is
    // 6.
    list.SetScore(999, 50);
    EXPECT_EQ(list.Count(), 3);
    EXPECT_DOUBLE_EQ(list.TotalScore(), 6);

    // Missing reads are neutral; a random option drawn again loses its entries.
    EXPECT_EQ(list.Score(555), 0);
    EXPECT_EQ(list.Answer(555), "");
    // Option 10 held entries 100 and 101, so only entry 200 is left.
    list.RemoveOption(10);
    EXPECT_EQ(list.Count(), 1);
    EXPECT_EQ(list.Entries().front().ID, 200);
}

// SetName and SetMaxScore on absent IDs create entries in call order, and item is 1-based, so
// item(1) is 300 and item(2) is 100. SetAnswer then finds 300 and adds nothing.
TEST(ScoreList, WritersMakeMissingEntriesInCreationOrder)
{
    ScoreListClass list;
    list.SetName(300, "Q3");
    list.SetMaxScore(100, 4);
    list.SetAnswer(300, "B");
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list.item(1).ID, 300);
    EXPECT_EQ(list.item(1).Answer, "B");
    EXPECT_EQ(list.item(2).MaxScore, 4);
    EXPECT_EQ(list.item(2).Attempts, 0);
}

TEST(ResponseFields, TheChosenRecordsFlowFieldsAreReadByLine)
{
    // The record lists as many ELSE lines as its CONDITIONS count says, and the LESSONFLOW,
    // REPEAT, SCORE and LEAVEFEEDBACK lines come after them.
    auto record = [](int n, const QString& flow, const QString& repeat, const QString& leave, const QString& more) {
        QString t = "R\r\nLISTLINE=\r\nFILTER=C\r\nATTEMPT=ALL\r\nCONDITIONS=" + QString::number(n) + "\r\n";
        for (int i = 0; i < n; ++i)
            t += "ELSE\r\n";
        t += "LESSONFLOW=" + flow + "\r\nREPEAT=" + repeat + "\r\nSCORE=3\r\nLEAVEFEEDBACK=" + leave + "\r\n" + more;
        return t + "[STARTOBJECTLIST]\r\n ";
    };
    EngineState& en = Engine();
    // The engine state is shared, so it is reset here and again at the end so that other tests do
    // not see these fields.
    ResetEngine();
    Set_Response_Information(record(2, "CONTIN", "DIVIDER 12345", "2", "RESETINTERACTION=True\r\n"));
    EXPECT_EQ(en.RepeatCode, 10);
    EXPECT_EQ(en.RepeatDividerID, 12345);
    EXPECT_EQ(en.ResponseLeaveFeedback, 2);
    EXPECT_TRUE(en.ResetInteraction);
    // A jump with two targets does not jump; an unknown REPEAT keeps the code.
    Set_Response_Information(record(0, "JUMPTO 100, 200", "ELSEWHERE", "TRUE", ""));
    EXPECT_EQ(en.RepeatCode, 10);
    EXPECT_EQ(en.ResponseLeaveFeedback, 1);
    EXPECT_FALSE(en.ResetInteraction);
    Set_Response_Information(record(1, "CONTIN", "INTERACTION", "FALSE", ""));
    EXPECT_EQ(en.RepeatCode, 9);
    EXPECT_EQ(en.ResponseLeaveFeedback, 0);
    // An empty text changes nothing.
    Set_Response_Information(QString());
    EXPECT_EQ(en.RepeatCode, 9);
    ResetEngine();
}
