// Reading and laying out a 200 KB RTF document with pictures and tables: the median time
// of reading it into a text document and laying it out at a page's width (target: at most
// 50 ms). The document is made here: paragraphs in two fonts and three colours with bold,
// italic and escapes, a bullet list, a table every few paragraphs and a PNG picture every
// few more.
#include "rtf/RtfReader.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QImage>
#include <QTextDocument>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <ctime>
#include <vector>

namespace {

QString Document(int targetBytes)
{
    QImage picture(64, 48, QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixelColor(x, y, QColor(x * 4, y * 5, (x + y) * 2));
    QByteArray png;
    QBuffer buf(&png);
    buf.open(QIODevice::WriteOnly);
    picture.save(&buf, "PNG");
    const QString pict = QStringLiteral("{\\pict\\pngblip\\picwgoal960\\pichgoal720 ") + QString::fromLatin1(png.toHex()) + u'}';

    QString rtf = QStringLiteral("{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss Arial;}{\\f1\\froman Times New Roman;}}"
                                 "{\\colortbl;\\red0\\green0\\blue0;\\red200\\green0\\blue0;\\red0\\green0\\blue160;}"
                                 "\\margl1440\\margr1440\\viewkind4\\uc1\n");
    for (int n = 0; rtf.size() < targetBytes; ++n) {
        rtf += QStringLiteral("\\pard\\sa120\\qj\\f%1\\fs%2 Paragraph %3: the learner reads {\\b bold words}, "
                              "{\\i italic words} and {\\cf2 coloured caf\\'e9 text \\u8364?} with a\\tab tab and "
                              "a line\\line break, then more plain text to fill the line and the next one.\\par\n")
                   .arg(n % 2)
                   .arg(20 + 2 * (n % 4))
                   .arg(n);
        if (n % 5 == 0)
            rtf += QStringLiteral("{\\pntext\\'b7\\tab}{\\*\\pn\\pnlvlblt{\\pntxtb\\'b7}}\\fi-360\\li720 First point\\par "
                                  "Second point\\par\\pard\n");
        if (n % 7 == 0) {
            for (int row = 0; row < 4; ++row) {
                rtf += QStringLiteral("\\trowd\\trgaph108\\cellx2000\\cellx4000\\cellx6000");
                for (int col = 0; col < 3; ++col)
                    rtf += QStringLiteral("\\pard\\intbl\\cf3 Cell %1/%2\\cell ").arg(row).arg(col);
                rtf += QStringLiteral("\\row\n");
            }
            rtf += QStringLiteral("\\pard\n");
        }
        if (n % 20 == 0)
            rtf += QStringLiteral("\\pard\\qc ") + pict + QStringLiteral("\\par\n");
    }
    rtf += u'}';
    return rtf;
}

double g_median = 0, g_medianCpu = 0;
qsizetype g_bytes = 0;

// The process's CPU time in milliseconds: on a machine shared with other work the wall
// time says more about the others than about the reader.
double CpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

void BM_ReadAndLayOut(benchmark::State& state)
{
    const QString rtf = Document(200 * 1024);
    g_bytes = rtf.size();
    std::vector<double> times, cpu;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        const double cpuStart = CpuMs();
        QTextDocument doc;
        sx::rtf::ReadRtf(rtf, doc);
        doc.setTextWidth(640);
        benchmark::DoNotOptimize(doc.documentLayout()->documentSize());
        times.push_back(t.nsecsElapsed() / 1e6);
        cpu.push_back(CpuMs() - cpuStart);
    }
    std::sort(times.begin(), times.end());
    std::sort(cpu.begin(), cpu.end());
    g_median = times.empty() ? 0 : times[times.size() / 2];
    g_medianCpu = cpu.empty() ? 0 : cpu[cpu.size() / 2];
    state.counters["median_ms"] = g_median;
    state.counters["median_cpu_ms"] = g_medianCpu;
    state.counters["bytes"] = static_cast<double>(g_bytes);
}
BENCHMARK(BM_ReadAndLayOut)->Iterations(21)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::printf("RTF read and layout median: %.3f ms (%.3f ms of CPU) for %lld characters (target 50 ms)\n",
                g_median, g_medianCpu, static_cast<long long>(g_bytes));
    return 0;
}
