// The variables read the open lesson store and the outline directly: user variables
// from the lesson record, TOTAL and OPTOTAL from the outline, the entity's caption for
// quality-control lines.
#include "VarsFixture.h"

#include "data/LessonStore.h"
#include "data/Outline.h"
#include "vars/Conditions.h"
#include "vars/UserVariables.h"

using namespace sx;
using varstest::VarsTest;

namespace {

// Every test gets an outline of four entries and a store holding one Lesson table, and both are
// removed again in TearDown.
class StoreDefaults : public VarsTest {
protected:
    void SetUp() override
    {
        VarsTest::SetUp();
        struct Line { int level; const char* caption; const char* data; } lines[] = {
            {0, "Lesson", "|ID=0||TYPE=1|"}, {1, "Part A", "|ID=7||TYPE=3|"}, {2, "Page 3", "|ID=12||TYPE=5|"},
            {2, "Page 4", "|ID=13||TYPE=6|"},
        };
        // The outline is shared, so it is cleared first to keep entries left by other tests out.
        Outline().clear();
        for (const Line& l : lines) {
            OutlineItem it;
            it.level = static_cast<int16_t>(l.level);
            it.caption = QString::fromUtf8(l.caption);
            it.data = QString::fromUtf8(l.data);
            Outline().append(it);
        }
        StoreTable lesson;
        lesson.name = QStringLiteral("Lesson");
        lesson.columns = {QStringLiteral("ID#"), QStringLiteral("Name"), QStringLiteral("Preferences")};
        // Row 0 holds the ELEMENT12 and ELEMENT13 entries and the user variable block. Row 7
        // belongs to the outline entry whose ID is 7.
        lesson.rows = {
            {QStringLiteral("0"), QStringLiteral("Lesson"),
             QStringLiteral("ELEMENT12=4\r\nELEMENT13=6\r\n[STARTUSERVARIABLES]\r\n"
                            "|NAME=Count||DESCRIPTION=c||TYPE=0||ID=112|\r\n"
                            "|NAME=Text||DESCRIPTION=t||TYPE=1||ID=113|\r\n"
                            "[ENDUSERVARIABLES]\r\n")},
            {QStringLiteral("7"), QStringLiteral("A"), QStringLiteral("Scoring=1\r\n")},
        };
        SetStore(LessonDatabaseClass::FromTables({lesson}));
        InstallOptionScores(nullptr);
    }
    void TearDown() override
    {
        // Clearing the store keeps later tests from reading this lesson.
        SetStore(nullptr);
        Outline().clear();
        VarsTest::TearDown();
    }
};

TEST_F(StoreDefaults, UserVariablesScoresAndCaption)
{
    ExtractUserVariables(0);
    ASSERT_TRUE(IsVariable(QStringLiteral("112")));
    EXPECT_EQ(FindVariable(QStringLiteral("113"))->VariableType, 1);
    ExtractUserVariables(99); // no such record: nothing more
    // Record 0 declared two user variables, and record 99 added none.
    EXPECT_EQ(VariableList().size(), SystemVariableCount + 2);

    // The expected 10 is 4 + 6, the ELEMENT12 and ELEMENT13 values, whose numbers are the IDs of
    // the two pages.
    EXPECT_EQ(SystemValue(VarTOTAL).toText(), QStringLiteral("10"));
    Engine().OptionID = 7;
    // With option 7, the pages under Part A give the same 10.
    EXPECT_EQ(SystemValue(VarOPTOTAL).toText(), QStringLiteral("10"));

    // Position 2 is the outline entry captioned "Page 3". Its caption names the quality line
    // logged for the missing object "Gone", which yields an empty value and logs no error.
    Engine().CurrentEntityPos = 2;
    EXPECT_EQ(Get_LHS(varstest::ObjLhs(QStringLiteral("Gone"), 5)).value, QString());
    EXPECT_EQ(quality, QStringList{QStringLiteral(
                           "A condition in Page 3' refers to an Interactive object which does not exist. (Get_LHS)")});
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u';').toStdString();
}

} // namespace
