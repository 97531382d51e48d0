// Stores written by the project's Jet writer, in both file formats, read back through the
// reader process field by field; stores that lack a table; damaged copies of a good store.
#include "StoreSamples.h"
#include "StoreTestSupport.h"

#include "data/LessonStore.h"
#include "engine/EngineState.h"

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace sx;
using storetest::FailureRecorder;
using storetest::SampleTables;
using storetest::WriteStore;

namespace {

// A global environment runs once before any test in the binary, so every store opened here goes
// through the reader at `storetest::ReaderPath()`.
class StoreEnv : public ::testing::Environment {
public:
    void SetUp() override { SetStoreReaderPath(storetest::ReaderPath()); }
};
// gtest takes ownership of the environment; the pointer is kept only so the registration runs
// during static initialisation.
[[maybe_unused]] auto* const g_env = ::testing::AddGlobalTestEnvironment(new StoreEnv);

} // namespace

// The parameter is the Jet file format version, 3 or 4.
class BuiltStore : public ::testing::TestWithParam<int> {};

TEST_P(BuiltStore, ReadsBackFieldByField)
{
    const int version = GetParam();
    QTemporaryDir dir;
    QString memo;
    // Writes the sample tables for this version to a store named LESSON, and fills `memo` with the
    // long memo text that was put into it.
    const QString path = WriteStore(dir.path(), "LESSON", SampleTables(version, &memo), version);
    FailureRecorder rec;
    // The open returns 0 on success. On failure the message shows the first recorded report's
    // text, if there is one.
    ASSERT_EQ(OpenLessonStore(path), 0) << (rec.reports.isEmpty() ? "" : rec.reports[0].second.toStdString());
    LessonDatabaseClass* db = Store();
    ASSERT_NE(db, nullptr);
    EXPECT_EQ(db->JetVersion(), version);
    // `status` is overwritten by every `Content` call and checked after each one.
    int status = 0;

    // The memo, longer than 40 KB and full of CR LF, comes back whole.
    const QString got = db->Content(TableElements, 100, "ObjectList", status);
    EXPECT_EQ(status, 0);
    EXPECT_GT(got.size(), 40000);
    // On failure only the two lengths are printed, not the 40 KB texts.
    EXPECT_TRUE(got == memo) << "length " << got.size() << " vs " << memo.size();

    const QString accents = storetest::Accents(version);
    // Record -7 holds empty texts and a zero MultipleUse, and 2147483647 is the largest int32 ID#.
    // Together they check negative and extreme keys. The leading space in Response must survive
    // the read.
    const struct {
        int table;
        int32_t id;
        const char* field;
        QString value;
    } cases[] = {
        {TableElements, 100, "MultipleUse", "-1"},
        {TableElements, 100, "ID#", "100"},
        {TableElements, 100, "Type", "6"},
        {TableElements, 100, "Name", "Question 1"},
        {TableElements, 100, "Interaction", "INT\r\n[STARTPARAMETERS]\r\nTime=30\r\n"},
        {TableElements, 100, "Response", " [START_RESPONSEIDS]"},
        {TableElements, 100, "Notes", accents},
        {TableElements, 100, "Date", "2003-05-01T10:00:00"},
        {TableElements, -7, "MultipleUse", "0"},
        {TableElements, -7, "Name", ""},
        {TableElements, -7, "Interaction", ""},
        {TableElements, -7, "Date", "1899-12-29T06:00:00"},
        {TableElements, 2147483647, "ObjectList", "short"},
        {TableElements, 2147483647, "Date", "2026-12-13T23:59:59"},
        {TableReferencedAction, 1, "Action", "Action\r\n"},
        {TableLesson, 0, "Preferences", "Width=640\r\nHeight=480\r\nAutoScoring=-1\r\n"},
        {TableLesson, 0, "End", "END\r\n"},
        {TableResponse, 6, "Response", "200/1"},
        {TableResponse, 6, "Element_Name", "Question 1"},
        {TableResponse, 6, "Date", "2001-02-03T04:05:06"},
        {TableResponse, 6, "TableType", "2"},
        {TableResponse, 9, "ID#", "-7"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(db->Content(c.table, c.id, c.field, status), c.value) << c.table << " " << c.id << " " << c.field;
        EXPECT_EQ(status, 0);
    }
    // The Response table in the order of ID#, then Sequence#.
    const StoreTable& r = db->Table(TableResponse);
    QStringList order;
    for (const auto& row : r.rows)
        order << row[r.column("Response")];
    // Sorted numerically by ID#, then by Sequence#: "100/10" comes after "100/2", and -7 comes
    // first.
    EXPECT_EQ(order, QStringList({"-7/1", "100/1", "100/2", "100/10", "200/1", "200/2"}));

    // The lesson's preference rules on the real store.
    EXPECT_EQ(GetPreference("AutoScoring", "0", 0), "-1");
    // The third argument picks the Lesson record by ID#. Records 5 and 6 of the sample hold the
    // key in forms the rule rejects, so the default comes back.
    EXPECT_EQ(GetPreference("AutoScoring", "0", 5), "0") << "no final line end";
    EXPECT_EQ(GetPreference("AutoScoring", "0", 6), "0") << "lower-case key";
    // Element 100's Interaction holds "Time=30" after its [STARTPARAMETERS] line, as the table
    // above checks.
    EXPECT_EQ(GetElementParameter("Time", "1", 100), "30");
    // Missing record and missing field: empty, no message.
    EXPECT_EQ(db->Content(TableResponse, 4242, "Response", status), "");
    // A missing record and a missing field both read empty, but only the missing record sets a
    // status.
    EXPECT_EQ(status, StoreStatusNoRecord);
    EXPECT_EQ(db->Content(TableElements, 100, "Nope", status), "");
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(rec.reports.isEmpty());
    // Closing leaves `Store()` null for the next test.
    CloseLessonStore();
}

// The generated test names become Jet3 and Jet4.
INSTANTIATE_TEST_SUITE_P(Jet, BuiltStore, ::testing::Values(3, 4),
                         [](const auto& info) { return "Jet" + std::to_string(info.param); });

TEST(BuiltStoreShape, AStoreWithoutATableCannotBeOpenedAndAnOldResponseTableCan)
{
    QTemporaryDir dir;
    QString memo;
    FailureRecorder rec;
    // Without ReferencedAction: refused, though no field of it is ever read.
    const QString noRef = WriteStore(dir.path(), "NOREF", SampleTables(4, &memo, true, false), 4);
    EXPECT_EQ(OpenLessonStore(noRef), 3011);
    EXPECT_EQ(Store(), nullptr);
    ASSERT_EQ(rec.reports.size(), 1);
    EXPECT_TRUE(rec.reports[0].second.contains("ReferencedAction"));

    // Elements, Lesson and Response are each removed in turn from a Jet 3 sample. A missing
    // Response gives 3078; the others give 3011.
    for (const char* missing : {"Elements", "Lesson", "Response"}) {
        QVector<JetTable> t = SampleTables(3, &memo);
        t.erase(std::remove_if(t.begin(), t.end(), [&](const JetTable& x) { return x.name == QLatin1String(missing); }),
                t.end());
        int status = 0;
        // `Open` is called directly. It adds no report, because the count is still 1 at the end of
        // the test.
        EXPECT_EQ(LessonDatabaseClass::Open(WriteStore(dir.path(), missing, t, 3), status), nullptr) << missing;
        EXPECT_EQ(status, QLatin1String(missing) == QLatin1String("Response") ? 3078 : 3011) << missing;
    }

    // An older store without TableType opens; reading it clears the engine's record.
    ResetEngine();
    const QString old = WriteStore(dir.path(), "OLD", SampleTables(4, &memo, false, true), 4);
    ASSERT_EQ(OpenLessonStore(old), 0);
    int status = 0;
    // Reading the absent TableType gives an empty string with status 0 and clears the flag.
    EXPECT_EQ(Store()->Content(TableResponse, 3, "TableType", status), "");
    EXPECT_EQ(status, 0);
    EXPECT_FALSE(StoreState().ResponseHasTableType);
    EXPECT_EQ(Store()->Content(TableResponse, 3, "Response", status), "100/2");
    CloseLessonStore();
    // Resets again so the cleared flag does not leak into later tests.
    ResetEngine();
    EXPECT_EQ(rec.reports.size(), 1);
}

TEST(BuiltStoreShape, DamagedCopiesOpenOrFailCleanly)
{
    QTemporaryDir dir;
    QString memo;
    for (int version : {3, 4}) {
        // The store is built in memory, so each damaged copy can be derived from the same bytes.
        const QByteArray good = WriteJetDatabase(SampleTables(version, &memo), JetOptions{version});
        const int page = version == 4 ? 4096 : 2048;
        QVector<std::pair<QString, QByteArray>> copies;
        // Cut at page boundaries and in the middle of pages.
        for (int cut : {0, 100, page - 1, page, page + 300, 2 * page, 3 * page + 17, int(good.size()) / 2,
                        int(good.size()) - page, int(good.size()) - 1})
            copies.append({QStringLiteral("cut %1").arg(cut), good.left(cut)});
        // Bytes overwritten: whole pages with junk, and scattered bytes, from a fixed seed.
        QRandomGenerator rng(20261213 + version);
        const int pages = int(good.size() / page);
        // Page 0 is never overwritten by these loops; only the scattered bytes below can hit it.
        for (int p = 1; p < pages; ++p) {
            QByteArray b = good;
            for (int i = 0; i < page; ++i)
                b[p * page + i] = char(rng.bounded(256));
            copies.append({QStringLiteral("junk page %1").arg(p), b});
            QByteArray z = good;
            // Sets offsets 8, 15, 22 and so on in the page to 0xFF, leaving the first 8 bytes of
            // the page intact.
            for (int i = 8; i < page; i += 7)
                z[p * page + i] = char(0xFF);
            copies.append({QStringLiteral("striped page %1").arg(p), z});
        }
        // Forty copies, each with 16 random bytes anywhere in the file; one position may be hit
        // twice.
        for (int n = 0; n < 40; ++n) {
            QByteArray b = good;
            for (int k = 0; k < 16; ++k)
                b[int(rng.bounded(quint32(b.size())))] = char(rng.bounded(256));
            copies.append({QStringLiteral("scattered %1").arg(n), b});
        }
        // The saved limits are restored after this version's copies. Meanwhile the wall-clock
        // limit is 10 s, and each open must take under 15 s.
        StoreReadLimits lim = CurrentStoreReadLimits();
        StoreReadLimits tight = lim;
        tight.wallMs = 10000;
        SetStoreReadLimits(tight);
        for (const auto& [what, bytes] : copies) {
            // Every copy is written over the same BAD.mdb file, which is then opened by its name
            // without the extension.
            sxtest::WriteFile(dir.filePath("BAD.mdb"), bytes);
            FailureRecorder rec;
            QElapsedTimer t;
            t.start();
            const int rc = OpenLessonStore(dir.filePath("BAD"));
            EXPECT_LT(t.elapsed(), 15000) << what.toStdString();
            // Either outcome is accepted. What must hold is consistency: an open with no reports
            // and working reads, or a failure with no store and exactly one report.
            if (rc == 0) {
                // Opened: reads work and nothing was reported.
                int status = 0;
                Store()->Content(TableElements, 100, "ObjectList", status);
                // A damaged copy that still opens may have lost record 100.
                EXPECT_TRUE(status == 0 || status == StoreStatusNoRecord);
                EXPECT_TRUE(rec.reports.isEmpty());
                CloseLessonStore();
            } else {
                EXPECT_EQ(Store(), nullptr);
                EXPECT_EQ(rec.reports.size(), 1) << what.toStdString();
            }
        }
        SetStoreReadLimits(lim);
    }
}
