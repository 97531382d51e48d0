// The store reader child process: real Access files open or are refused cleanly, their
// values match mdbtools' own export, and a reader that hangs, crashes, eats memory or CPU,
// floods or garbles its output is stopped and turned into an open failure.
#include "StoreTestSupport.h"

#include "data/StoreWire.h"

#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace sx;
using storetest::FailureRecorder;

namespace {

class StoreEnv : public ::testing::Environment {
public:
    void SetUp() override { SetStoreReaderPath(storetest::ReaderPath()); }
};
[[maybe_unused]] auto* const g_env = ::testing::AddGlobalTestEnvironment(new StoreEnv);

QString Fixture(const QString& name) { return sxtest::RealMdbFixture(name); }

// Restores the reader and its limits at the end of a test.
struct ReaderGuard {
    StoreReadLimits limits = CurrentStoreReadLimits();
    ~ReaderGuard()
    {
        SetStoreReadLimits(limits);
        SetStoreReaderPath(storetest::ReaderPath());
    }
};

QString Script(QTemporaryDir& dir, const QByteArray& body)
{
    const QString path = dir.filePath(QStringLiteral("reader.sh"));
    sxtest::WriteFile(path, "#!/bin/sh\n" + body + "\n");
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return path;
}

// mdb-export of one table: rows of fields, split on control characters that the
// fixtures' texts do not use.
QVector<QStringList> Export(const QString& file, const QString& table)
{
    QByteArray out;
    const int rc = sxtest::RunProgram(QStringLiteral("mdb-export"),
                                      {"-Q", "-H", "-d", QString(QChar(0x1f)), "-R", QString(QChar(0x1e)), "-b",
                                       "strip", file, table},
                                      &out);
    EXPECT_EQ(rc, 0);
    QVector<QStringList> rows;
    for (const QString& line : QString::fromUtf8(out).split(QChar(0x1e), Qt::SkipEmptyParts))
        rows.append(line.split(QChar(0x1f)));
    return rows;
}

} // namespace

TEST(StoreReader, EveryRealAccessFileIsRefusedCleanlyAsALessonStore)
{
    // None of them is a lesson store: each must end as an open failure with a number.
    const struct {
        const char* file;
        int number;
    } cases[] = {
        {"jackcess-delTestV2003", 3011},     {"jackcess-emptyJet4", 3011},
        {"jackcess-overflowTestV2000", 3011}, {"jackcess-test2V1997", 3011},
        {"jackcess-test2V2000", 3011},        {"jackcess-testV1997", 3011},
        {"mdbreader-V2000-numeric", 3011},    {"mdbreader-V2003_with-password", 3031},
    };
    for (const auto& c : cases) {
        int status = 0;
        QString desc;
        auto db = LessonDatabaseClass::Open(Fixture(QString::fromLatin1(c.file)), status, &desc);
        EXPECT_EQ(db, nullptr) << c.file;
        EXPECT_EQ(status, c.number) << c.file << " " << desc.toStdString();
        EXPECT_FALSE(desc.isEmpty());
    }
}

TEST(StoreReader, ReadsRealJet3AndJet4TablesAsMdbtoolsExportsThem)
{
    // The reader serves any table on request; its texts, memos and numbers must agree with
    // mdb-export (Yes/No and dates differ in form by design and are checked by value).
    const struct {
        const char* file;
        const char* table;
        int jet;
    } cases[] = {
        {"jackcess-test2V1997.mdb", "MSP_PROJECTS", 0}, {"jackcess-test2V2000.mdb", "MSP_PROJECTS", 1},
        {"jackcess-testV1997.mdb", "Table1", 0},         {"jackcess-delTestV2003.mdb", "Table", 1},
        {"jackcess-overflowTestV2000.mdb", "Table1", 1},
    };
    for (const auto& c : cases) {
        const QString file = Fixture(QString::fromLatin1(c.file));
        StoreReadResult r = RunStoreReader(file, {QString::fromLatin1(c.table)});
        ASSERT_EQ(r.number, 0) << c.file << r.description.toStdString();
        EXPECT_EQ(r.jet, c.jet);
        ASSERT_EQ(r.tables.size(), 1);
        const StoreTable& t = r.tables[0];
        const QVector<QStringList> expected = Export(file, QString::fromLatin1(c.table));
        ASSERT_EQ(t.rows.size(), expected.size()) << c.file;
        int compared = 0;
        for (int row = 0; row < t.rows.size(); ++row) {
            ASSERT_EQ(expected[row].size(), t.columns.size()) << c.file;
            for (int col = 0; col < t.columns.size(); ++col) {
                const uint8_t type = t.types[col];
                const QString mine = t.rows[row][col], theirs = expected[row][col];
                if (type == sxwire::TypeText || type == sxwire::TypeMemo || type == sxwire::TypeLong ||
                    type == sxwire::TypeInt || type == sxwire::TypeByte) {
                    EXPECT_EQ(mine, theirs) << c.file << " row " << row << " " << t.columns[col].toStdString();
                    ++compared;
                } else if (type == sxwire::TypeBool) {
                    EXPECT_EQ(mine, theirs == "1" ? "-1" : "0");
                }
            }
        }
        EXPECT_GT(compared, 0);
    }
    // A memo longer than mdbtools' default bind size comes back whole.
    StoreReadResult r = RunStoreReader(Fixture("jackcess-test2V2000.mdb"), {"MSP_PROJECTS"});
    ASSERT_EQ(r.number, 0);
    const int author = r.tables[0].column("PROJ_PROP_AUTHOR");
    EXPECT_GT(r.tables[0].rows[0][author].size(), 100);
}

TEST(StoreReader, DatesAreDecodedFromTheStoredDays)
{
    StoreReadResult r = RunStoreReader(Fixture("jackcess-testV1997.mdb"), {"Table1"});
    ASSERT_EQ(r.number, 0);
    const StoreTable& t = r.tables[0];
    EXPECT_EQ(t.rows[0][t.column("G")], "1981-12-12T00:00:00");
    EXPECT_EQ(t.rows[1][t.column("G")], "1974-09-21T00:00:00");
    EXPECT_EQ(t.rows[1][t.column("I")], "-1");
}

TEST(StoreReader, AMissingFileOrMissingReaderIsAnOpenFailure)
{
    ReaderGuard guard;
    FailureRecorder rec;
    QTemporaryDir dir;
    EXPECT_EQ(OpenLessonStore(dir.filePath("NOPE")), ErrFileNotFoundDb);
    ASSERT_EQ(rec.reports.size(), 1);
    EXPECT_EQ(rec.reports[0].first, ErrFileNotFoundDb);
    EXPECT_EQ(Store(), nullptr);

    sxtest::WriteFile(dir.filePath("X.mdb"), QByteArray(8192, 'x'));
    SetStoreReaderPath(dir.filePath("no-such-reader"));
    int status = 0;
    EXPECT_EQ(LessonDatabaseClass::Open(dir.filePath("X"), status), nullptr);
    EXPECT_EQ(status, ErrCantOpenDatabase);
    SetStoreReaderPath(storetest::ReaderPath());
    EXPECT_EQ(LessonDatabaseClass::Open(dir.filePath("X"), status), nullptr);
    EXPECT_EQ(status, 3343) << "not a Jet file";
}

TEST(StoreReader, TheReaderOpensOnlyRegularFiles)
{
    // The reader is given these names directly (the player checks the name before it
    // runs the reader; something may take the file's place meanwhile). A pipe must not
    // hold the reader until its time limit: "Couldn't find file" at once.
    ReaderGuard guard;
    StoreReadLimits limits = CurrentStoreReadLimits();
    limits.wallMs = 5000;
    SetStoreReadLimits(limits);
    QTemporaryDir dir;
    ASSERT_EQ(::mkfifo(QFile::encodeName(dir.filePath("PIPE.mdb")).constData(), 0600), 0);
    QDir().mkpath(dir.filePath("DIR.mdb"));
    for (const QString& path : {dir.filePath("PIPE.mdb"), dir.filePath("DIR.mdb"), QStringLiteral("/dev/null")}) {
        SCOPED_TRACE(path.toStdString());
        const StoreReadResult r = RunStoreReader(path);
        EXPECT_EQ(r.number, 3024) << r.description.toStdString();
        EXPECT_TRUE(r.tables.isEmpty());
    }
    // The player itself refuses a pipe in the store's place before the reader runs.
    FailureRecorder rec;
    EXPECT_EQ(OpenLessonStore(dir.filePath("PIPE")), ErrFileNotFoundDb);
    EXPECT_EQ(Store(), nullptr);
}

TEST(StoreReader, AReaderThatMisbehavesIsStoppedAndTheOpenFails)
{
    ReaderGuard guard;
    QTemporaryDir dir;
    sxtest::WriteFile(dir.filePath("L.mdb"), QByteArray(4096, '\0'));
    const struct {
        const char* name;
        QByteArray body;
        StoreReadLimits limits;
        int maxMs;
    } cases[] = {
        {"hangs", "exec sleep 60", {qint64(1) << 30, 60, 1500, 0}, 8000},
        {"hangs after some output", "printf SXSTORE1; exec sleep 60", {qint64(1) << 30, 60, 1500, 0}, 8000},
        {"crashes", "kill -SEGV $$", {qint64(1) << 30, 60, 20000, 0}, 15000},
        {"spins on the CPU", "while :; do :; done", {qint64(1) << 30, 1, 30000, 0}, 15000},
        {"floods its output", "exec yes SXSTORE1", {qint64(1) << 30, 60, 30000, 1 << 20}, 15000},
        {"wants too much memory", "exec awk 'BEGIN { s = \"x\"; while (1) s = s s }'",
         {qint64(256) << 20, 60, 10000, 0}, 8000},
        // The limits reach the reader: it ends at once only when it sees them.
        {"checks its limits", "[ \"$(ulimit -v)\" = 262144 ] && [ \"$(ulimit -t)\" = 7 ] && exit 7; exec sleep 60",
         {qint64(256) << 20, 7, 20000, 0}, 15000},
        {"garbles", "printf 'SXSTORE1garbage'", {qint64(1) << 30, 60, 20000, 0}, 15000},
        {"reports success without data", "exit 0", {qint64(1) << 30, 60, 20000, 0}, 15000},
        {"exits oddly", "exit 7", {qint64(1) << 30, 60, 20000, 0}, 15000},
    };
    for (const auto& c : cases) {
        SetStoreReaderPath(Script(dir, c.body));
        SetStoreReadLimits(c.limits);
        FailureRecorder rec;
        QElapsedTimer t;
        t.start();
        EXPECT_NE(OpenLessonStore(dir.filePath("L")), 0) << c.name;
        EXPECT_LT(t.elapsed(), c.maxMs) << c.name;
        EXPECT_EQ(Store(), nullptr) << c.name;
        ASSERT_EQ(rec.reports.size(), 1) << c.name;
        EXPECT_EQ(rec.reports[0].first, ErrCantOpenDatabase) << c.name;
    }
}

TEST(StoreReader, TheStreamDecoderRefusesEveryDamagedStream)
{
    // A well-formed stream with the four tables...
    std::string s(sxwire::kMagicTables, 8);
    sxwire::PutU32(s, 1);
    sxwire::PutU32(s, 4);
    const char* names[] = {"Elements", "ReferencedAction", "Lesson", "Response"};
    for (const char* n : names) {
        sxwire::PutStr(s, std::string(n));
        sxwire::PutU32(s, 2);
        sxwire::PutStr(s, std::string("ID#"));
        s.push_back(char(sxwire::TypeLong));
        sxwire::PutStr(s, std::string("Name"));
        s.push_back(char(sxwire::TypeText));
        for (int i = 0; i < 3; ++i) {
            s.push_back(char(1));
            sxwire::PutStr(s, std::to_string(i));
            sxwire::PutStr(s, std::string("n\xC3\xA4me"));
        }
        s.push_back(char(0));
    }
    s.append(sxwire::kMagicEnd, 8);
    const QByteArray good = QByteArray::fromStdString(s);
    StoreReadResult r = DecodeStoreStream(good);
    ASSERT_EQ(r.number, 0);
    ASSERT_EQ(r.tables.size(), 4);
    EXPECT_EQ(r.tables[3].rows[2], QStringList({"2", QStringLiteral("näme")}));

    // ...refused when cut anywhere, or followed by anything.
    for (int n = 0; n < good.size(); ++n)
        EXPECT_EQ(DecodeStoreStream(good.left(n)).number, ErrCantOpenDatabase) << n;
    EXPECT_EQ(DecodeStoreStream(good + "x").number, ErrCantOpenDatabase);
    // Absurd counts do not make it allocate.
    QByteArray absurd = good.left(16);
    absurd.append(QByteArray::fromStdString([] {
        std::string a;
        sxwire::PutStr(a, std::string("Elements"));
        sxwire::PutU32(a, 0x7FFFFFFF);
        return a;
    }()));
    EXPECT_EQ(DecodeStoreStream(absurd).number, ErrCantOpenDatabase);

    // A failure record, alone or after a partial stream.
    std::string f(sxwire::kMagicError, 8);
    sxwire::PutU32(f, 3011);
    sxwire::PutStr(f, std::string("Could not find the object 'Lesson'."));
    StoreReadResult e = DecodeStoreStream(QByteArray::fromStdString(f));
    EXPECT_EQ(e.number, 3011);
    EXPECT_EQ(e.description, "Could not find the object 'Lesson'.");
    EXPECT_EQ(DecodeStoreStream(good.left(60) + QByteArray::fromStdString(f)).number, 3011);
    EXPECT_EQ(DecodeStoreStream(QByteArray::fromStdString(f).chopped(1)).number, ErrCantOpenDatabase);
}
