// Turning an immersive picture: frames of a 640 x 480 view of a 4096 x 2048 panorama,
// rendered as the control draws them while the learner drags or the view spins. Two
// runs: turning round the horizon (the usual case, interpolated in blocks) and turning
// with a pole in view (more pixels mapped exactly). Prints the median and the slowest
// frame in wall and CPU time (the aim: a median of 16 ms or less, 60 frames a second).
#include "objects/controls/PanoramaProjection.h"

#include <QElapsedTimer>
#include <QImage>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <vector>

namespace {

constexpr int kFrames = 120;

double CpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

// A panorama with detail everywhere (so that no sampling shortcut hides the cost).
const QImage& Panorama()
{
    static const QImage p = [] {
        QImage img(4096, 2048, QImage::Format_RGB32);
        for (int y = 0; y < img.height(); ++y) {
            auto* row = reinterpret_cast<QRgb*>(img.scanLine(y));
            for (int x = 0; x < img.width(); ++x)
                row[x] = qRgb((x * 7) & 255, (y * 5) & 255, ((x ^ y) * 3) & 255);
        }
        return img;
    }();
    return p;
}

struct Figures {
    double median = 0, slowest = 0, medianCpu = 0;
};
Figures g_horizon, g_pole;

Figures Turn(benchmark::State& state, double tilt)
{
    QImage view(640, 480, QImage::Format_RGB32);
    std::vector<double> wall, cpu;
    for (auto _ : state) {
        for (int f = 0; f < kFrames; ++f) {
            const sx::PanoramaAngles a{f * 3.0, tilt, 90};
            QElapsedTimer t;
            t.start();
            const double c0 = CpuMs();
            sx::RenderPanorama(Panorama(), a, view);
            benchmark::DoNotOptimize(view.constBits());
            wall.push_back(t.nsecsElapsed() / 1e6);
            cpu.push_back(CpuMs() - c0);
        }
    }
    std::sort(wall.begin(), wall.end());
    std::sort(cpu.begin(), cpu.end());
    Figures fig;
    fig.median = wall[wall.size() / 2];
    fig.slowest = wall.back();
    fig.medianCpu = cpu[cpu.size() / 2];
    state.counters["median_ms"] = fig.median;
    state.counters["median_cpu_ms"] = fig.medianCpu;
    return fig;
}

void BM_TurnAlongTheHorizon(benchmark::State& state) { g_horizon = Turn(state, 0); }
void BM_TurnWithAPoleInView(benchmark::State& state) { g_pole = Turn(state, 75); }
BENCHMARK(BM_TurnAlongTheHorizon)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TurnWithAPoleInView)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    Panorama();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::printf("Panorama frame 640x480, along the horizon: median %.2f ms (%.2f ms of CPU), slowest %.2f ms\n",
                g_horizon.median, g_horizon.medianCpu, g_horizon.slowest);
    std::printf("Panorama frame 640x480, a pole in view:    median %.2f ms (%.2f ms of CPU), slowest %.2f ms\n",
                g_pole.median, g_pole.medianCpu, g_pole.slowest);
    std::printf("(target: a median of 16 ms or less)\n");
    return 0;
}
