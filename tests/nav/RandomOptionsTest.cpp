// Random options: the draw from candidate lists (by hand with a scripted random source),
// and whole lessons played with a fixed seed, whose expected order is worked out here from
// the platform generator and the drawing rule.
#include "engine/LessonFixture.h"

#include "engine/RandomOptions.h"
#include "platform/Services.h"

#include <cmath>

using namespace sx;
using namespace enginetest;

namespace {

// Hands out the given numbers in turn and counts them.
class ScriptedRandom : public RandomSource {
public:
    explicit ScriptedRandom(QVector<float> values) : values_(std::move(values)) {}
    void seed(double) override {}
    float next() override
    {
        const float v = values_[used % values_.size()];
        ++used;
        return v;
    }
    int used = 0;

private:
    QVector<float> values_;
};

// Six-character right-aligned IDs.
QString Ids(std::initializer_list<int> ids)
{
    QString s;
    for (int id : ids)
        s += QString::number(id).rightJustified(6, u' ');
    return s;
}

struct DrawCase {
    const char* what;
    QVector<CandidateList> lists;
    bool randomiseList;
    QVector<float> numbers;
    QVector<int32_t> expected;
    int used; // random numbers taken
};

} // namespace

TEST(RandomDraw, ChoosesAndPlacesAsTheListsSay)
{
    const QVector<DrawCase> cases = {
        // 0.5 -> k = Int(5 * 0.5 + 1) = 3; 0.5 again is the same place and is drawn again;
        // 0.1 -> 1. The fixed block follows the two chosen places.
        {"random then fixed",
         {{true, 2, Ids({101, 102, 103, 104, 105})}, {false, 3, Ids({201, 202, 203})}},
         false,
         {0.5f, 0.5f, 0.1f},
         {103, 101, 201, 202, 203},
         3},
        // The block's place is drawn: Int((3 - 1) * 0.6 + 1) = 2, so it goes after place 2
        // and keeps its order.
        {"randomised block place",
         {{true, 3, Ids({101, 102, 103, 104, 105})}, {false, 3, Ids({201, 202, 203})}},
         true,
         {0.0f, 0.99f, 0.45f, 0.6f},
         {101, 105, 201, 202, 203, 103},
         4},
        // A block with no chosen places before it goes in front.
        {"block first",
         {{false, 2, Ids({201, 202})}, {true, 2, Ids({301, 302, 303})}},
         false,
         {0.0f, 0.7f},
         {201, 202, 301, 303},
         2},
        // Pick 5 from three: only three draws, each place once.
        {"pick beyond the list",
         {{true, 5, Ids({11, 12, 13})}, {false, 1, Ids({99})}},
         false,
         {0.0f, 0.0f, 0.4f, 0.9f},
         {11, 12, 13, 99},
         4},
        // The same ID at two places can be chosen twice.
        {"same ID twice", {{true, 2, Ids({7, 7, 8})}}, false, {0.0f, 0.5f}, {7, 7}, 2},
        // A block placed beyond the end of the chosen list is appended.
        {"block beyond the end",
         {{false, 4, Ids({11})}, {false, 2, Ids({21, 22})}},
         false,
         {0.5f},
         {11, 21, 22},
         0},
        // Nine characters make 1.5 IDs, two to the nearest even; fifteen make 2.5, also two.
        // A blank ID is left out.
        {"list lengths", {{false, 2, Ids({101}) + " 12"}, {false, 2, Ids({102}) + "      " + "123"}}, false, {0.5f},
         {101, 12, 102}, 0},
        {"no lists", {}, true, {0.5f}, {}, 0},
    };
    for (const DrawCase& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedRandom rnd(c.numbers);
        EXPECT_EQ(ChooseRandomElements(c.lists, c.randomiseList, rnd), c.expected);
        EXPECT_EQ(rnd.used, c.used);
    }
}

TEST(TimeLimits, WholeMinutesOfTheClockAcrossMidnight)
{
    struct Case {
        const char* start;
        const char* now;
        int minutes;
    };
    for (const Case& c : {Case{"23:50", "00:05", 15}, Case{"10:00", "10:00", 0}, Case{"10:59", "11:00", 1},
                          Case{"00:00", "23:59", 1439}, Case{"23:59", "00:00", 1}, Case{"9:5", "10:15", 70},
                          Case{"12:30", "12:29", 1439}}) {
        SCOPED_TRACE(std::string(c.start) + " -> " + c.now);
        EXPECT_EQ(OptionElapsedMinutes(c.start, c.now), c.minutes);
    }
    EXPECT_ANY_THROW(OptionElapsedMinutes("", "10:00"));
    EXPECT_ANY_THROW(OptionElapsedMinutes("10:00", "later"));
    EXPECT_EQ(HoursMinutesToMinutes("1:30"), 90);
    EXPECT_EQ(HoursMinutesToMinutes("0:0"), 0);
    EXPECT_EQ(HoursMinutesToMinutes("25:10"), 1510);
    EXPECT_ANY_THROW(HoursMinutesToMinutes(""));
    EXPECT_ANY_THROW(HoursMinutesToMinutes("90"));
}

namespace {

// The draw of one random list as the drawing rule gives it: n places, `pick` distinct
// places k = Int(n * r + 1) in drawn order.
QVector<int> DrawPlaces(LegacyRandom& rnd, int n, int pick)
{
    QVector<int> places;
    while (places.size() < pick) {
        const int k = static_cast<int>(std::floor(n * static_cast<double>(rnd.next()) + 1));
        if (!places.contains(k))
            places.append(k);
    }
    return places;
}

const int kCandidates[] = {101, 102, 103, 104, 105};

// Root; a menu (1) never entered; a random option (20) at outline position 2 whose
// children are drawn: two of five pages, then the fixed block 201 202 203. Its outline
// has one page of its own (999) that the draw replaces. Every page runs through (type 9).
QJsonObject RandomLesson(const QString& name, bool rerandomise, const QStringList& extraPrefs = {}, int pick1 = 2)
{
    QStringList prefs{"NumberOfLists=2",
                      "Random(1)=-1",
                      "Pick(1)=" + QString::number(pick1),
                      "List(1)=" + Ids({101, 102, 103, 104, 105}),
                      "Random(2)=0",
                      "Pick(2)=3",
                      "List(2)=" + Ids({201, 202, 203}),
                      QString("Rerandomise=") + (rerandomise ? "-1" : "0")};
    prefs << extraPrefs;
    QVector<Item> items{
        {0, "Root", 0, 1, Image(1, "Bg")},
        {1, "Menu", 1, 2, Image(2, "MenuPic"), Image(3, "MenuItem")},
        {2, "Random", 20, 4, {}, {}, Image(21, "Intro"), {}, prefs},
        {3, "Placeholder", 999, 9, Image(9991)},
    };
    QJsonObject lesson = LessonJson(name, items);
    // The candidate pages live in the Elements table only.
    QJsonObject tables = lesson["tables"].toObject();
    QJsonArray elements = tables["Elements"].toArray();
    for (int id : {101, 102, 103, 104, 105, 201, 202, 203})
        elements.append(QJsonObject{{"ID#", id}, {"Type", "9"}, {"Name", "Page " + QString::number(id)},
                                    {"ObjectList", Image(id * 10, "P" + QString::number(id))},
                                    {"Interaction", QJsonArray()}});
    tables["Elements"] = elements;
    lesson["tables"] = tables;
    return lesson;
}

// The element IDs set up after each set-up of the random option, one list per visit (the
// runs here restart at the option when its pages are done, or end).
QVector<QVector<int>> VisitsOf(const PlayResult& r)
{
    QVector<QVector<int>> visits;
    for (const TraceEvent& e : r.Of("entity")) {
        const int id = static_cast<int>(e.o.value("id").toInteger());
        if (id == 20)
            visits.append(QVector<int>());
        else if (!visits.isEmpty())
            visits.last().append(id);
    }
    return visits;
}

class RandomLessonTest : public LessonTest {};

} // namespace

TEST_F(RandomLessonTest, SeededDrawGivesTheChosenPagesThenTheFixedBlock)
{
    const QString svx = Build(RandomLesson("RND1", false));
    for (int seed : {7, 12345}) {
        SCOPED_TRACE(seed);
        // The answer "no" to "Retest lesson?" ends the run after one pass.
        const PlayResult r =
            Play({"--args", "|LESSON=" + svx + "|TESTINGFROM=2", "--seed", QString::number(seed)}, "box no\n");
        ASSERT_EQ(r.status, 0) << r.err.constData();
        LegacyRandom rnd;
        rnd.seed(seed);
        QVector<int> expected;
        for (int k : DrawPlaces(rnd, 5, 2))
            expected.append(kCandidates[k - 1]);
        expected << 201 << 202 << 203;
        const auto visits = VisitsOf(r);
        ASSERT_EQ(visits.size(), 1);
        EXPECT_EQ(visits[0], expected);
        EXPECT_FALSE(r.Summary({"entity"}).contains("entity:999"));
        EXPECT_EQ(r.Summary({"message"}), QStringList({"message:11"}));
    }
}

TEST_F(RandomLessonTest, RerandomiseDrawsAgainAtEveryVisitElseTheFirstDrawStays)
{
    for (bool rerandomise : {true, false}) {
        SCOPED_TRACE(rerandomise ? "Rerandomise" : "kept");
        const QString svx = Build(RandomLesson(rerandomise ? "RNDRE" : "RNDKEEP", rerandomise));
        // Yes restarts at the option twice; the third answer ends the run.
        const PlayResult r =
            Play({"--args", "|LESSON=" + svx + "|TESTINGFROM=2", "--seed", "4242"}, "box yes\nbox yes\nbox no\n");
        ASSERT_EQ(r.status, 0) << r.err.constData();
        LegacyRandom rnd;
        rnd.seed(4242);
        QVector<QVector<int>> expected;
        for (int visit = 0; visit < 3; ++visit) {
            if (visit > 0 && !rerandomise) {
                expected.append(expected.first());
                continue;
            }
            QVector<int> order;
            for (int k : DrawPlaces(rnd, 5, 2))
                order.append(kCandidates[k - 1]);
            order << 201 << 202 << 203;
            expected.append(order);
        }
        EXPECT_EQ(VisitsOf(r), expected);
        EXPECT_EQ(r.Summary({"message"}), QStringList({"message:11", "message:11", "message:11"}));
    }
}

TEST_F(RandomLessonTest, RandomisedBlockStaysTogetherAfterADrawnPlace)
{
    const QString svx = Build(RandomLesson("RNDLIST", false, {"RandomiseList=-1"}, 4));
    const PlayResult r = Play({"--args", "|LESSON=" + svx + "|TESTINGFROM=2", "--seed", "99"}, "box no\n");
    ASSERT_EQ(r.status, 0) << r.err.constData();
    LegacyRandom rnd;
    rnd.seed(99);
    QVector<int> expected;
    for (int k : DrawPlaces(rnd, 5, 4))
        expected.append(kCandidates[k - 1]);
    // The block goes after place Int((4 - 1) * r + 1).
    const int q = static_cast<int>(std::floor(3 * static_cast<double>(rnd.next()) + 1));
    const QVector<int> block{201, 202, 203};
    for (int j = 0; j < 3; ++j)
        expected.insert(q + j, block[j]);
    const auto visits = VisitsOf(r);
    ASSERT_EQ(visits.size(), 1);
    EXPECT_EQ(visits[0], expected);
}

// ---------------------------------------------------------------- time limits

namespace {

qint64 ClockOf(const TraceEvent& e) { return e.o.value("clock").toInteger(); }

} // namespace

TEST_F(RandomLessonTest, OptionLimitCountsClockMinutesFromTheEndOfItsIntroductionAcrossMidnight)
{
    // The option's timer starts at its set-up (23:55:40); its start time is taken when the
    // 30 s introduction ends ("23:56"). The page then waits for ever.
    const QString svx = Build(LessonJson(
        "OPTLIMIT", {
                        {0, "Root", 0, 1, Image(1, "Bg")},
                        {1, "Limited", 10, 3, {}, {}, Concat({Image(11), Pause(12, 0, 30, 0)}), {},
                         {"ExitTimeOn=-1", "ExitTimeValue=10"}},
                        {2, "Wait", 100, 5, Image(101), Image(102)},
                    }));
    const PlayResult r = Play({svx, "--now", "2026-12-13T23:55:40"});
    ASSERT_EQ(r.status, 0) << r.err.constData();
    const auto messages = r.Of("message");
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0].num("no"), 10);
    EXPECT_EQ(messages[0].o.value("title").toString(), "Information");
    EXPECT_TRUE(messages[0].o.value("text").toString().startsWith("The timelimit has expired."));
    // Ticks at 00:05:40 give "00:05" - "23:56" = 9 minutes; the one at 00:06:40 ends it.
    EXPECT_GE(ClockOf(messages[0]), 11 * 60000);
    EXPECT_LT(ClockOf(messages[0]), 12 * 60000);
    EXPECT_EQ(r.events.last().ev(), "end");
}

TEST_F(RandomLessonTest, LessonLimitEndsTheLessonByElapsedTimeAcrossMidnight)
{
    const QString svx = Build(LessonJson("LESSLIMIT", {
                                                          {0, "Root", 0, 1, Image(1, "Bg"), {}, {}, {},
                                                           {"ExitTimeOn=-1", "ExitTimeValue=3"}},
                                                          {1, "Opt", 10, 3},
                                                          {2, "Wait", 100, 5, Image(101), Image(102)},
                                                      }));
    // STARTTIME "23:58"; ticks at 23:59:30, 00:00:30 and 00:01:30 (3 minutes).
    const PlayResult r = Play({svx, "--now", "2026-12-13T23:58:30"});
    ASSERT_EQ(r.status, 0) << r.err.constData();
    const auto messages = r.Of("message");
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0].num("no"), 10);
    EXPECT_GE(ClockOf(messages[0]), 3 * 60000);
    EXPECT_LT(ClockOf(messages[0]), 4 * 60000);
}

TEST_F(RandomLessonTest, AnUnlimitedOptionInsideALimitedOneIsNotEndedByTheOptionTimer)
{
    // Option 10 has a 2-minute limit; its child option 20 has none and holds the waiting page.
    // Only the lesson's own 20-minute limit ends the run.
    const QString svx = Build(LessonJson(
        "NESTLIMIT", {
                         {0, "Root", 0, 1, Image(1, "Bg"), {}, {}, {}, {"ExitTimeOn=-1", "ExitTimeValue=20"}},
                         {1, "Limited", 10, 3, {}, {}, Image(11), {}, {"ExitTimeOn=-1", "ExitTimeValue=2"}},
                         {2, "Free", 20, 3, {}, {}, Image(21)},
                         {3, "Wait", 100, 5, Image(101), Image(102)},
                     }));
    const PlayResult r = Play({svx, "--now", "2026-12-13T10:00:00"});
    ASSERT_EQ(r.status, 0) << r.err.constData();
    const auto messages = r.Of("message");
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0].num("no"), 10);
    EXPECT_GE(ClockOf(messages[0]), 20 * 60000);
    EXPECT_LT(ClockOf(messages[0]), 21 * 60000);
}
