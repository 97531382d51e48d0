// Possible scores of the lesson and of its options, from the outline and the lesson's
// preferences in a store built in memory.
#include "data/LessonStore.h"
#include "data/Outline.h"
#include "engine/EngineState.h"
#include "shell/PlayerSettings.h"

#include <gtest/gtest.h>

using namespace sx;

namespace {

class PossibleScore : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetEngine();
        ResetSettings();
        struct Line { int level; const char* data; } lines[] = {
            {0, "|ID=0||TYPE=1|"},    // 0 lesson
            {1, "|ID=1||TYPE=2|"},    // 1 main menu
            {2, "|ID=7||TYPE=3|"},    // 2 linear option A, Scoring=1
            {3, "|ID=12||TYPE=5|"},   // 3
            {3, "|ID=8||TYPE=6|"},    // 4 element sharing option B's ID
            {2, "|ID=8||TYPE=3|"},    // 5 linear option B, Scoring=0
            {3, "|ID=14||TYPE=5|"},   // 6
            {3, "|ID=17||TYPE=5|"},   // 7 ELEMENT17 is not a number
            {3, "|TYPE=5|"},          // 8 no ID: passed over
            {2, "|ID=9||TYPE=4|"},    // 9 random option, Scoring=True
            {3, "|ID=15||TYPE=5|"},   // 10 its elements do not count
            {2, "|ID=10||TYPE=2|"},   // 11 a menu with Scoring=1 does not count
            {3, "|ID=16||TYPE=5|"},   // 12
            {2, "|ID=11||TYPE=3|"},   // 13 Scoring=yes is not a number: off
            {3, "|ID=18||TYPE=5|"},   // 14 last item
        };
        LessonOutline& o = Outline();
        o.clear();
        for (const Line& l : lines) {
            OutlineItem it;
            it.level = static_cast<int16_t>(l.level);
            it.data = QString::fromUtf8(l.data);
            o.append(it);
        }
        StoreTable lesson;
        lesson.name = QStringLiteral("Lesson");
        lesson.columns = {QStringLiteral("ID#"), QStringLiteral("Name"), QStringLiteral("Preferences")};
        lesson.rows = {
            {QStringLiteral("0"), QStringLiteral("Lesson"),
             QStringLiteral("ELEMENT12=3\r\nELEMENT8=4\r\nELEMENT14=10\r\nELEMENT17=abc\r\n"
                            "OPTION9=6\r\nELEMENT15=100\r\nELEMENT16=1000\r\nELEMENT18=2.5\r\n"
                            "option7=50\r\n")},
            {QStringLiteral("7"), QStringLiteral("A"), QStringLiteral("Scoring=1\r\n")},
            {QStringLiteral("8"), QStringLiteral("B"), QStringLiteral("Scoring=0\r\n")},
            {QStringLiteral("9"), QStringLiteral("R"), QStringLiteral("Scoring=True\r\n")},
            {QStringLiteral("10"), QStringLiteral("M"), QStringLiteral("Scoring=1\r\n")},
            {QStringLiteral("11"), QStringLiteral("C"), QStringLiteral("Scoring=yes\r\n")},
        };
        QVector<StoreTable> tables;
        tables.append(lesson);
        SetStore(LessonDatabaseClass::FromTables(tables));
        InstallOptionScores(nullptr);
    }
    void TearDown() override
    {
        InstallOptionScores(nullptr);
        SetStore(nullptr);
        Outline().clear();
    }
};

} // namespace

TEST_F(PossibleScore, OptionsSumTheirElementsOrTakeTheirOwnPreference)
{
    EXPECT_DOUBLE_EQ(PossibleOptionScore(7), 3 + 4);
    EXPECT_DOUBLE_EQ(PossibleOptionScore(8), 10);    // the option at 5, not the element at 4
    EXPECT_DOUBLE_EQ(PossibleOptionScore(8, 5), 10);
    EXPECT_DOUBLE_EQ(PossibleOptionScore(9), 6);     // random: OPTION9
    EXPECT_DOUBLE_EQ(PossibleOptionScore(10), 1000);
    EXPECT_DOUBLE_EQ(PossibleOptionScore(11), 2);    // 2.5 rounds to the even 2; runs to the end
    EXPECT_DOUBLE_EQ(PossibleOptionScore(404), 0);   // no such option, no score list
    // A position given is used as it is.
    EXPECT_DOUBLE_EQ(PossibleOptionScore(7, 9), 0);  // type 4 there: OPTION7 is absent
    EXPECT_DOUBLE_EQ(PossibleLessonScore(), 7 + 6);
}

TEST_F(PossibleScore, CompletedRandomOptionsAndUnknownOptionsAskTheScoreList)
{
    // A score list where random option 9 is completed with 42 and option 404 scored 5.
    struct Scores : OptionScoreSource {
        bool CompletedOptionMax(int32_t id, double& max) override
        {
            if (id != 9)
                return false;
            max = 42;
            return true;
        }
        double OptionScore(int32_t id) override { return id == 404 ? 5.0 : -1.0; }
    };
    InstallOptionScores(std::make_unique<Scores>());
    EXPECT_DOUBLE_EQ(PossibleOptionScore(9), 42);
    EXPECT_DOUBLE_EQ(PossibleOptionScore(7), 7);     // linear options do not ask
    EXPECT_DOUBLE_EQ(PossibleOptionScore(404), 5);
    EXPECT_DOUBLE_EQ(PossibleLessonScore(), 7 + 42);
}

TEST_F(PossibleScore, WithoutAStoreEverythingIsZero)
{
    SetStore(nullptr);
    EXPECT_DOUBLE_EQ(PossibleOptionScore(7), 0);
    EXPECT_DOUBLE_EQ(PossibleLessonScore(), 0);
    Outline().clear();
    EXPECT_DOUBLE_EQ(PossibleLessonScore(), 0);
    EXPECT_DOUBLE_EQ(PossibleOptionScore(7, 3), 0);
}
