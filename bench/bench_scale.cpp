// Element change on a large screen: the learner continues from one element to the next,
// each with 10 pictures and 10 labels with text, on an offscreen screen of 3840 x 2160,
// with the lesson window shown at its own size and twice as large (Scale=1 and Scale=2)
// in the same run. A change is timed until the new element is painted. Prints both
// medians and their ratio.
#include "display/ObjectList.h"
#include "engine/EngineState.h"
#include "engine/EngineTimers.h"
#include "engine/RunLoop.h"
#include "BenchPlayer.h"
#include "data/LessonStore.h"
#include "data/StoreRead.h"
#include "platform/Services.h"
#include "shell/Forms.h"
#include "shell/LessonScale.h"
#include "shell/PlayerSettings.h"
#include "shell/Startup.h"
#include "shell/Wiring.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <map>
#include <vector>

namespace {

// Every pixel figure written into a property string is multiplied by kTw first, so an x of 160
// goes into its column as 2400.
constexpr int kTw = 15;
// Change starts the lesson over once the current entity position reaches kElements + 1, so the
// timed changes keep cycling through these elements.
constexpr int kElements = 100;

// A property string of `length` columns, numbers right-aligned in their columns.
QString Columns(int length, std::initializer_list<std::array<qint64, 3>> cells)
{
    // The string starts as `length` zeros. Each cell {column counted from 1, width, value}
    // overwrites `width` characters at that column with the number padded on the left with spaces:
    // {169, 6, 16} puts "    16" in columns 169 to 174. A number wider than its column is not cut,
    // so it lengthens the string and shifts every later column.
    QString s(length, u'0');
    for (const auto& c : cells)
        s.replace(int(c[0] - 1), int(c[1]), QString::number(c[2]).rightJustified(int(c[1]), u' '));
    return s;
}

// Builds one object as a flat run of lines: the start marker, the header, the fixed fields, any
// extra lines, then the end marker. Element concatenates these runs into a single object list.
QJsonArray Record(const char* header, int id, const QString& ps, const QStringList& more)
{
    QJsonArray r{"[STARTOFOBJECT]", header, "PropertyString=" + ps, QString("ActionName=O%1").arg(id), "Reference=",
                 "PersistentBackground=False", "PersistentForeground=False", QString("ObjectID=%1").arg(id),
                 "ChangeAction=False"};
    for (const QString& m : more)
        r.append(m);
    r.append("[ENDOFOBJECT]");
    return r;
}

// Pictures down the left half, labels with a line of text down the right half.
QJsonArray Element(int e)
{
    QJsonArray list;
    for (int k = 0; k < 10; ++k) {
        // x alternates between 20 and 160, and y moves down 92 for each pair: k = 3 gives x = 160,
        // y = 102.
        const int x = 20 + (k % 2) * 140, y = 10 + (k / 2) * 92;
        const QString img = Columns(170, {{100, 6, 84 * kTw}, {106, 6, x * kTw}, {112, 6, y * kTw},
                                          {118, 6, 128 * kTw}, {124, 10, 0xFFFFFF}});
        // Picture k of element e gets id 1000 + e*20 + k and its label gets that id plus 10, so
        // element 1 uses ids 1020 to 1039 and no two elements share one.
        for (const auto& v : Record("[IMAGEOBJECT]", 1000 + e * 20 + k, img, {"FileName=PIC.PNG     PIC.PNG"}))
            list.append(v);
        // Labels stack 46 apart from y = 10, so the tenth label (k = 9) sits at 424.
        const QString label = Columns(320, {{93, 6, 40 * kTw}, {99, 6, 330 * kTw}, {105, 6, (10 + k * 46) * kTw},
                                            {111, 6, 290 * kTw}, {169, 6, 16}, {211, 10, 0xFFFFFF}, {235, 10, 0},
                                            {290, 3, 1}});
        for (const auto& v : Record("[LABELOBJECT]", 1000 + e * 20 + 10 + k, label,
                                    {"FontName=Arial", QString("Caption=Element %1, line %2 of the page").arg(e).arg(k),
                                     "[ENDOFCAPTION]"}))
            list.append(v);
    }
    return list;
}

QString BuildLesson(const QString& dir)
{
    // The outline nests the lesson at level 0, one option at level 1 and the elements at level 2.
    // Their ids 100 to 199 match the ID# of the rows in the Elements table.
    QJsonArray outline{QJsonObject{{"level", 0}, {"caption", "L"}, {"id", 0}, {"type", 1}},
                       QJsonObject{{"level", 1}, {"caption", "Opt"}, {"id", 1}, {"type", 3}}};
    QJsonArray rows;
    for (int e = 0; e < kElements; ++e) {
        const int id = 100 + e;
        outline.append(QJsonObject{{"level", 2}, {"caption", QString("E%1").arg(e)}, {"id", id}, {"type", 5}});
        rows.append(QJsonObject{{"ID#", id}, {"Type", "5"}, {"Name", QString("E%1").arg(e)}, {"ObjectList", Element(e)}});
    }
    const QString name = "BENCHSCALE";
    QJsonObject lesson{{"name", name}, {"outline", outline},
                       {"tables", QJsonObject{{"Lesson", QJsonArray{QJsonObject{{"ID#", 0}, {"Type", "1"}, {"Name", "L"}},
                                                                    QJsonObject{{"ID#", 1}, {"Type", "3"}, {"Name", "Opt"}}}},
                                              {"Elements", rows}}}};
    // A photograph-like picture: a gradient with a disc, so that smooth scaling has work.
    QImage pic(160, 120, QImage::Format_RGB32);
    // Integer division keeps each channel within 0..255: x = 159 gives 159*255/160 = 253.
    for (int y = 0; y < pic.height(); ++y)
        for (int x = 0; x < pic.width(); ++x)
            pic.setPixel(x, y, qRgb(x * 255 / 160, y * 255 / 120, 128));
    {
        // The painter is scoped so that it finishes drawing before the picture is saved.
        QPainter p(&pic);
        p.setBrush(Qt::yellow);
        p.drawEllipse(QPoint(80, 60), 30, 30);
    }
    pic.save(dir + "/pic.png");
    // Maps the name PIC.PNG, which every picture record uses, to the file just saved.
    lesson.insert("files", QJsonObject{{"PIC.PNG", "pic.png"}});
    return bench::BuildWithLessonkit(dir, name, lesson);
}

// The player as bench_element_change runs it, with the lesson window painted after each
// change.
struct Player {
    // Null until Start runs, so RunToWait must not be called before Start.
    sx::VirtualTimers* timers = nullptr;

    void Start(const QString& root, const QString& svx)
    {
        // The first element is painted here, so that its first paint is not counted in the first
        // timed change.
        timers = &bench::StartPlayer(root, svx, true);
        Paint();
    }
    void RunToWait() { bench::RunToWait(*timers); }
    static double ThreadCpuMs()
    {
        // Uses the calling thread's processor time, not the whole process's, so other threads'
        // work is left out.
        timespec ts{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
        return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
    }
    static void Paint()
    {
        // repaint draws at once instead of queueing a paint, so the drawing falls inside the timed
        // interval. Nothing is drawn when no lesson window exists.
        if (QWidget* w = sx::Forms().lesson)
            w->repaint();
    }
    // The change's wall time; cpu: the player thread's processor time for it (the machine
    // is shared, so the wall time holds waits for the processor too).
    double Change(double* cpu = nullptr)
    {
        sx::EngineState& en = sx::Engine();
        // At the end of the lesson the player is stepped back to its start. This happens before c0
        // and t0 are taken, so the restart is never counted as a change.
        if (en.CurrentEntityPos >= kElements + 1) {
            en.ButtonsLive = false;
            en.TestingFrom = 2;
            sx::Get_Next_Entity(sx::StepStart, 0);
            RunToWait();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        const double c0 = ThreadCpuMs();
        const auto t0 = std::chrono::steady_clock::now();
        en.ButtonsLive = false;
        sx::Get_Next_Entity(sx::StepContinue, 0);
        RunToWait();
        Paint();
        // Destroying objects whose deletion was deferred inside the window charges that cost to
        // this change and not to the next one.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (cpu)
            *cpu = ThreadCpuMs() - c0;
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    }
    void Stop() { bench::StopPlayer(); }
};

// Keyed by scale (1 or 2), filled by each run and read by main after all runs.
std::map<int, double> g_median;
std::map<int, double> g_cpuMedian;
std::map<int, QSize> g_painted;

void BM_ElementChangeScaled(benchmark::State& state)
{
    const int scale = static_cast<int>(state.range(0));
    QTemporaryDir tmp;
    const QString svx = BuildLesson(tmp.path());
    // The scale is chosen before the player starts, so the lesson window is created at that scale.
    sx::SetScaleChoice(sx::ScaleChoice{false, double(scale)});
    Player player;
    player.Start(tmp.path() + "/run", svx);
    // The size in device pixels: the widget size times its device pixel ratio, which the screen
    // configuration sets to 1.
    g_painted[scale] = sx::Forms().lesson->size() * sx::Forms().lesson->devicePixelRatioF();
    std::vector<double> times, cpu;
    for (auto _ : state) {
        times.clear();
        cpu.clear();
        // The first 20 changes are not recorded.
        for (int i = 0; i < 20; ++i) // warm-up
            player.Change();
        for (int i = 0; i < 300; ++i) {
            double c = 0;
            times.push_back(player.Change(&c));
            cpu.push_back(c);
        }
    }
    // Sorts in place and takes index size/2: with 300 samples that is index 150, the upper of the
    // two middle values.
    auto median = [](std::vector<double>& v) {
        std::sort(v.begin(), v.end());
        return v.empty() ? 0.0 : v[v.size() / 2];
    };
    g_median[scale] = median(times);
    g_cpuMedian[scale] = median(cpu);
    state.counters["median_ms"] = g_median[scale];
    state.counters["cpu_median_ms"] = g_cpuMedian[scale];
    player.Stop();
}
// Scales 1 and 2 run one after the other in the same process, and each builds its own lesson in
// its own temporary folder.
BENCHMARK(BM_ElementChangeScaled)->Arg(1)->Arg(2)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir screen;
    const QString config = screen.path() + "/screen.json";
    QFile f(config);
    f.open(QIODevice::WriteOnly);
    // Describes a single offscreen screen of 3840 x 2160 at 96 dpi with a device pixel ratio of 1.
    f.write(R"({"screens": [{"name": "uhd", "x": 0, "y": 0, "width": 3840, "height": 2160,)"
            R"( "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
    f.close();
    // Set before QApplication is constructed, because the platform plugin and its screen are
    // chosen during construction.
    qputenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + config).toLocal8Bit());
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Prints only when both scales ran, for example when a filter selected only one of them.
    if (g_median.count(1) && g_median.count(2)) {
        // The ratio is the scale 2 median over the scale 1 median, and 0 when the scale 1 median
        // is 0: 12 ms and 8 ms give 1.5.
        std::printf("element change on 3840 x 2160: median %.3f ms at scale 2 (%dx%d painted), %.3f ms at scale 1 "
                    "(%dx%d), ratio %.3f (budget 16.7 ms, ratio 1.5)\n",
                    g_median[2], g_painted[2].width(), g_painted[2].height(), g_median[1], g_painted[1].width(),
                    g_painted[1].height(), g_median[1] > 0 ? g_median[2] / g_median[1] : 0.0);
        std::printf("processor time of the player's thread per change: median %.3f ms at scale 2, %.3f ms at "
                    "scale 1, ratio %.3f\n",
                    g_cpuMedian[2], g_cpuMedian[1], g_cpuMedian[1] > 0 ? g_cpuMedian[2] / g_cpuMedian[1] : 0.0);
    }
    return 0;
}
