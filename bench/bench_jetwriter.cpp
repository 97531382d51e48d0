// The Jet writer on a large lesson: 10,000 elements with about 50 MB of object-list
// text (the size the store benchmarks read), written as Jet 4 and Jet 3.
#include "data/JetWriter.h"

#include <benchmark/benchmark.h>

namespace {

const sx::SyntheticLesson& Lesson()
{
    static const sx::SyntheticLesson lesson = sx::MakeSyntheticLesson(10000, 50'000'000);
    return lesson;
}

void BM_WriteSyntheticStore(benchmark::State& state)
{
    const auto& lesson = Lesson();
    sx::JetOptions opt;
    opt.version = int(state.range(0));
    qint64 bytes = 0;
    for (auto _ : state) {
        const QByteArray file = sx::WriteJetDatabase(lesson.tables, opt);
        bytes = file.size();
        benchmark::DoNotOptimize(file.constData());
    }
    state.counters["file_MB"] = double(bytes) / 1e6;
    state.SetBytesProcessed(state.iterations() * bytes);
}
BENCHMARK(BM_WriteSyntheticStore)->Arg(4)->Arg(3)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

BENCHMARK_MAIN();
