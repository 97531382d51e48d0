// The lesson store: opening a large store (10,000 elements, about 50 MB of memo text)
// next to mdbtools' own export of the same four tables, and Content reads on a small and
// a large store, which should cost the same.
//
// Stores are written by the project's Jet writer into a temporary folder at start.
#include "data/JetWriter.h"
#include "data/LessonStore.h"
#include "data/StoreRead.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>

using namespace sx;

namespace {

QTemporaryDir* g_dir = nullptr;

JetColumn Col(const char* name, JetType type, int size = 20) { return {QString::fromLatin1(name), type, size}; }

// A lesson of `elements` elements whose object lists together hold about `memoBytes`
// characters, with two responses per element.
QString WriteStore(const QString& name, int elements, qint64 memoBytes)
{
    JetTable el{"Elements",
                {Col("MultipleUse", JetType::YesNo), Col("ID#", JetType::Long), Col("Type", JetType::Text),
                 Col("Name", JetType::Text), Col("ObjectList", JetType::Memo), Col("Interaction", JetType::Memo),
                 Col("Response", JetType::Memo), Col("Notes", JetType::Memo), Col("Date", JetType::DateTime)},
                {}};
    JetTable ref{"ReferencedAction",
                 {Col("ID#", JetType::Long), Col("Type", JetType::Text), Col("Name", JetType::Text),
                  Col("Date", JetType::DateTime), Col("Action", JetType::Memo)},
                 {}};
    JetTable lesson{"Lesson",
                    {Col("ID#", JetType::Long), Col("Date", JetType::DateTime), Col("Type", JetType::Text),
                     Col("Name", JetType::Text), Col("Introduction", JetType::Memo), Col("ObjectList", JetType::Memo),
                     Col("Interaction", JetType::Memo), Col("Preferences", JetType::Memo), Col("End", JetType::Memo)},
                    {}};
    JetTable resp{"Response",
                  {Col("ID#", JetType::Long), Col("Date", JetType::DateTime), Col("Element_Name", JetType::Text, 50),
                   Col("Response_ID", JetType::Long), Col("Sequence#", JetType::Long), Col("Response", JetType::Memo),
                   Col("TableType", JetType::Integer)},
                  {}};
    const QDateTime when(QDate(2003, 5, 1), QTime(10, 0), Qt::UTC);
    const qint64 perElement = memoBytes / elements;
    QString record;
    for (int line = 0; record.size() < perElement; ++line)
        record += QStringLiteral("[STARTOBJECT]\r\nActionName=Picture%1\r\nLeft=%2\r\nTop=%3\r\nFileName=PIC%1.BMP\r\n")
                      .arg(line)
                      .arg(line * 15)
                      .arg(line * 30);
    record.truncate(int(perElement));
    el.rows.reserve(elements);
    for (int i = 0; i < elements; ++i) {
        const int id = 1000 + i;
        el.rows.append({false, id, "6", QStringLiteral("E%1").arg(i), record,
                        QStringLiteral("[STARTPARAMETERS]\r\nTime=%1\r\n").arg(i % 60),
                        QStringLiteral(" [START_RESPONSEIDS]\r\nRESPONSE1=%1\r\n").arg(2 * i), "", when});
        for (int k = 0; k < 2; ++k)
            resp.rows.append({id, when, QStringLiteral("E%1").arg(i), 2 * i + k, k + 1,
                              QStringLiteral("ATTEMPT=1\r\n[STARTOBJECTLIST]\r\n"), 0});
    }
    lesson.rows.append({0, when, "1", "Bench", "", "", "", "Width=640\r\nHeight=480\r\n", ""});
    const QString base = g_dir->filePath(name);
    QFile f(base + QStringLiteral(".mdb"));
    if (!f.open(QIODevice::WriteOnly))
        std::abort();
    f.write(WriteJetDatabase({el, ref, lesson, resp}));
    f.close();
    return base;
}

const QString& LargeStore()
{
    static const QString p = WriteStore(QStringLiteral("LARGE"), 10000, qint64(50) << 20);
    return p;
}

const QString& SmallStore()
{
    static const QString p = WriteStore(QStringLiteral("SMALL"), 100, qint64(500) << 10);
    return p;
}

double MdbExportSeconds(const QString& mdb)
{
    QElapsedTimer t;
    t.start();
    for (const char* table : {"Elements", "ReferencedAction", "Lesson", "Response"}) {
        QProcess p;
        p.setStandardOutputFile(QProcess::nullDevice());
        p.setStandardErrorFile(QProcess::nullDevice());
        p.start(QStringLiteral("mdb-export"), {mdb, QString::fromLatin1(table)});
        if (!p.waitForFinished(600000) || p.exitCode() != 0)
            std::abort();
    }
    return double(t.nsecsElapsed()) / 1e9;
}

// Opening the large store, and in the same run mdb-export of its four tables.
void BM_OpenLargeStoreVsMdbExport(benchmark::State& state)
{
    const QString base = LargeStore();
    double openTotal = 0, exportTotal = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        int status = 0;
        auto db = LessonDatabaseClass::Open(base, status);
        const double open = double(t.nsecsElapsed()) / 1e9;
        if (!db || status != 0) {
            state.SkipWithError("the store did not open");
            return;
        }
        benchmark::DoNotOptimize(db->Table(TableElements).rows.size());
        db.reset();
        state.SetIterationTime(open);
        openTotal += open;
        exportTotal += MdbExportSeconds(base + QStringLiteral(".mdb"));
    }
    state.counters["open_s"] = openTotal / double(state.iterations());
    state.counters["mdb_export_s"] = exportTotal / double(state.iterations());
    state.counters["ratio"] = openTotal / exportTotal;
    state.counters["file_MB"] = double(QFileInfo(base + QStringLiteral(".mdb")).size()) / (1 << 20);
}
BENCHMARK(BM_OpenLargeStoreVsMdbExport)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// Content reads at changing IDs (each one a lookup, not the current-record fast path)
// on a store of range(0) elements. range(1) distinct IDs, spread over the whole store, are
// read in a scrambled order: a lesson works on a few elements at a time, so the main
// pair (64 IDs) compares the lookup itself; the run over 4096 IDs adds the cost of
// memory that is not in the cache.
void BM_Content(benchmark::State& state)
{
    const int elements = int(state.range(0));
    const int distinct = int(state.range(1));
    int status = 0;
    auto db = LessonDatabaseClass::Open(elements == 100 ? SmallStore() : LargeStore(), status);
    if (!db) {
        state.SkipWithError("the store did not open");
        return;
    }
    std::vector<int32_t> spread(static_cast<size_t>(distinct));
    for (int k = 0; k < distinct; ++k)
        spread[size_t(k)] = 1000 + int32_t((int64_t(k) * elements) / distinct);
    std::vector<int32_t> ids(4096);
    uint32_t x = 12345;
    for (auto& id : ids) {
        x = x * 1103515245u + 12345u;
        id = spread[(x >> 8) % uint32_t(distinct)];
    }
    size_t i = 0;
    for (auto _ : state) {
        const int32_t id = ids[i++ & 4095];
        benchmark::DoNotOptimize(db->Content(TableElements, id, QStringLiteral("Interaction"), status));
        benchmark::DoNotOptimize(db->Content(TableResponse, 2 * (id - 1000), QStringLiteral("Response"), status));
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * 2);
}
BENCHMARK(BM_Content)->Args({100, 64})->Args({10000, 64})->Args({10000, 4096});

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    g_dir = &dir;
    SetStoreReaderPath(QFileInfo(QStringLiteral(LESSONKIT_PATH)).absolutePath() + QStringLiteral("/sorvex-storeread"));
    StoreReadLimits lim = CurrentStoreReadLimits();
    lim.wallMs = 600000;
    lim.cpuSeconds = 600;
    SetStoreReadLimits(lim);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
