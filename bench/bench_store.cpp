// The lesson store: opening a large store (10,000 elements, about 50 MB of memo text)
// next to mdbtools' own export of the same four tables, and Content reads on a small and
// a large store, which should cost the same.
//
// Stores are synthetic lessons written by the project's Jet writer into a temporary folder.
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

// A synthetic lesson (the project's generator) of `elements` elements whose object lists
// together hold about `memoChars` characters, two responses per element.
QString WriteStore(const QString& name, int elements, qint64 memoChars)
{
    const SyntheticLesson lesson = MakeSyntheticLesson(elements, memoChars);
    const QString base = g_dir->filePath(name);
    QFile f(base + QStringLiteral(".mdb"));
    if (!f.open(QIODevice::WriteOnly))
        std::abort();
    f.write(WriteJetDatabase(lesson.tables));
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
    // The keys of the store, and `distinct` of them spread evenly over it.
    auto keys = [&](int table, const QString& field) {
        std::vector<int32_t> all;
        const StoreTable& t = db->Table(table);
        const int col = t.column(field);
        for (const auto& row : t.rows)
            all.push_back(row[col].toInt());
        std::vector<int32_t> some;
        for (int k = 0; k < distinct; ++k)
            some.push_back(all[size_t((int64_t(k) * int64_t(all.size())) / distinct)]);
        return some;
    };
    const std::vector<int32_t> elementIds = keys(TableElements, QStringLiteral("ID#"));
    const std::vector<int32_t> responseIds = keys(TableResponse, QStringLiteral("Response_ID"));
    std::vector<std::pair<int32_t, int32_t>> ids(4096);
    uint32_t x = 12345;
    for (auto& id : ids) {
        x = x * 1103515245u + 12345u;
        const size_t k = (x >> 8) % uint32_t(distinct);
        id = {elementIds[k], responseIds[k]};
    }
    size_t i = 0;
    for (auto _ : state) {
        const auto& [element, response] = ids[i++ & 4095];
        benchmark::DoNotOptimize(db->Content(TableElements, element, QStringLiteral("Interaction"), status));
        benchmark::DoNotOptimize(db->Content(TableResponse, response, QStringLiteral("Response"), status));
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
