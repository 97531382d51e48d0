// The random build in-process: what it writes into the outline under the option.
#include "engine/InProcess.h"

#include "data/Outline.h"
#include "diag/Logs.h"
#include "engine/Navigation.h"
#include "engine/RandomOptions.h"

using namespace sx;
using namespace enginetest;

namespace {

// Fixture that records log events while each test runs: texts of quality events go to `quality`,
// and the proc names of every other kind go to `errors`.
class RandomBuildTest : public InProcessTest {
protected:
    // The base set-up runs first, so the listener is added only after the in-process engine is
    // prepared.
    void SetUp() override
    {
        InProcessTest::SetUp();
        // The lambda captures `this`, so the handle is kept and the listener is removed in
        // TearDown before the fixture goes away.
        listener = AddLogListener([this](const LogEvent& e) {
            if (e.kind == LogEvent::Quality)
                quality << e.text;
            else
                errors << e.proc;
        });
    }
    void TearDown() override
    {
        // The listener is removed before the base teardown, so events raised while the engine
        // shuts down no longer reach this fixture's lists.
        RemoveLogListener(listener);
        InProcessTest::TearDown();
    }
    // Handle returned by AddLogListener; it stays 0 until SetUp runs.
    int listener = 0;
    QStringList quality, errors;
};

} // namespace

// With Random(1)=0 the single list is placed as it stands, so 101 and 205 become the option's
// children and 777, which has no record in Elements, is dropped. The outline goes from 8 entries
// to 7: Root, Menu, Random, 101, 205, Next option, Q. The three old children Old, Older and Old2
// are removed.
TEST_F(RandomBuildTest, ChildrenAreRewrittenWithTheTypesOfTheirRecords)
{
    // One fixed list: 101 (a type 9 page), 777 (no such element), 205 (a type 5 page).
    const QStringList prefs{"NumberOfLists=1", "Random(1)=0", "Pick(1)=3", "List(1)=   101   777   205"};
    // The option sits at level 2, so the written children are expected at level 3, which is the
    // level of the children they replace.
    QJsonObject lesson = LessonJson("RBUILD", {
                                                  {0, "Root", 0, 1, Image(1, "Bg")},
                                                  {1, "Menu", 1, 2, Image(2), Image(3)},
                                                  {2, "Random", 20, 4, {}, {}, Image(21), {}, prefs},
                                                  {3, "Old", 999, 9, Image(9991)},
                                                  {4, "Older", 998, 9, Image(9981)},
                                                  {3, "Old2", 997, 9, Image(9971)},
                                                  {2, "Next option", 30, 3, {}, {}, Image(31)},
                                                  {3, "Q", 300, 9, Image(301)},
                                              });
    // toObject and toArray return copies, so the changed array is written back into `tables`, and
    // `tables` is written back into `lesson`.
    QJsonObject tables = lesson["tables"].toObject();
    QJsonArray elements = tables["Elements"].toArray();
    // Candidate pages exist only in the Elements table. The expected TYPE values 9 and 5 in the
    // outline come from these records.
    elements.append(QJsonObject{{"ID#", 101}, {"Type", "9"}, {"Name", "A"}, {"ObjectList", Image(1011)}});
    elements.append(QJsonObject{{"ID#", 205}, {"Type", "5"}, {"Name", "B"}, {"ObjectList", Image(2051)},
                                {"Interaction", Image(2052)}});
    tables["Elements"] = elements;
    lesson["tables"] = tables;

    // The outline is checked straight after Start; Run is only called later, for the walk.
    Start("|LESSON=" + Build(lesson) + "|TESTINGFROM=2", false);
    const LessonOutline& o = Outline();
    ASSERT_EQ(o.count(), 7);
    // The option's own entry keeps its ID and type; only the entries below it change.
    EXPECT_EQ(o.dataText(2), "|ID=20||TYPE=4|");
    EXPECT_EQ(o.caption(3), "101");
    EXPECT_EQ(o.dataText(3), "|ID=101||TYPE=9|");
    EXPECT_EQ(o.caption(4), "205");
    EXPECT_EQ(o.dataText(4), "|ID=205||TYPE=5|");
    EXPECT_EQ(o.level(3), 3);
    EXPECT_EQ(o.level(4), 3);
    // The next option and its page are untouched.
    EXPECT_EQ(o.dataText(5), "|ID=30||TYPE=3|");
    EXPECT_EQ(o.dataText(6), "|ID=300||TYPE=9|");
    EXPECT_EQ(o.level(6), 3);
    // The unknown 777 produces exactly one quality line, and that line names the ID.
    ASSERT_EQ(quality.size(), 1);
    EXPECT_TRUE(quality[0].contains("777"));

    // The run walks the written children: 101, then 205 waits.
    Run();
    EXPECT_TRUE(log.contains("entity:101"));
    EXPECT_EQ(Engine().CurrentID, 205);
    // The old child 999 was replaced in the outline, so the run never reaches it.
    EXPECT_FALSE(log.contains("entity:999"));
}

// Rerandomise given as -1 and RandomiseList given as True are both expected to read as set.
TEST_F(RandomBuildTest, OptionFieldsComeFromItsPreferences)
{
    const QStringList prefs{"NumberOfLists=2", "Rerandomise=-1", "RandomiseList=True", "List(1)=   101",
                            "Random(2)=0", "List(2)=   102"};
    QJsonObject lesson = LessonJson("RFIELDS", {
                                                   {0, "Root", 0, 1},
                                                   {1, "Menu", 1, 2, Image(2), Image(3)},
                                                   {2, "Random", 20, 4, {}, {}, Image(21), {}, prefs},
                                                   {3, "A", 101, 9, Image(1011)},
                                                   {1, "B", 102, 5, Image(1021), Image(1022)},
                                               });
    Start("|LESSON=" + Build(lesson) + "|TESTINGFROM=2", false);
    // The option is looked up by its ID, 20, rather than by its outline position.
    const OptionPtr opt = OptionList().itemById(20);
    // IsNoClass must be false; otherwise the flag checks below would be made on an entry that is
    // not a random option.
    ASSERT_FALSE(opt->IsNoClass);
    EXPECT_TRUE(opt->Rerandomise);
    EXPECT_TRUE(opt->RandomiseList);
    EXPECT_EQ(opt->NumberofLists, 2);
    // Random(1) and Pick(1) default to a draw of one; the fixed block goes after place 1.
    EXPECT_EQ(Outline().dataText(3), "|ID=101||TYPE=9|");
    // Element 102 sits at level 1 in the lesson, yet it is written at level 3 under the option,
    // with the type 5 taken from its record.
    EXPECT_EQ(Outline().dataText(4), "|ID=102||TYPE=5|");
    EXPECT_EQ(Outline().level(4), 3);
}
