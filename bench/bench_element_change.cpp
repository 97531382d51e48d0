// Element change: the learner continues from one element to the next, each with 20
// pictures and labels, offscreen, in a lesson of 100 and one of 10,000 elements. Prints
// the median time per change, the ratio of the two lesson sizes, and the resident memory
// before and after 1,000 changes.
#include "data/LessonStore.h"
#include "data/StoreRead.h"
#include "display/ObjectList.h"
#include "engine/EngineState.h"
#include "engine/EngineTimers.h"
#include "engine/RunLoop.h"
#include "platform/Services.h"
#include "shell/Forms.h"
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
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <vector>

namespace {

QJsonArray Record(const char* header, int id)
{
    QJsonArray r{"[STARTOFOBJECT]", header, "PropertyString=", QString("ActionName=O%1").arg(id), "Reference=",
                 "PersistentBackground=False", "PersistentForeground=False", QString("ObjectID=%1").arg(id),
                 "ChangeAction=False"};
    if (QByteArray(header) == "[IMAGEOBJECT]")
        r.append("FileName=PIC.PNG     PIC.PNG");
    r.append("[ENDOFOBJECT]");
    return r;
}

QString BuildLesson(const QString& dir, int elements)
{
    QJsonArray outline{QJsonObject{{"level", 0}, {"caption", "L"}, {"id", 0}, {"type", 1}},
                       QJsonObject{{"level", 1}, {"caption", "Opt"}, {"id", 1}, {"type", 3}}};
    QJsonArray rows;
    for (int e = 0; e < elements; ++e) {
        const int id = 100 + e;
        outline.append(QJsonObject{{"level", 2}, {"caption", QString("E%1").arg(e)}, {"id", id}, {"type", 5}});
        QJsonArray list;
        for (int k = 0; k < 20; ++k)
            for (const auto& v : Record(k % 2 == 0 ? "[IMAGEOBJECT]" : "[LABELOBJECT]", 1000 + e * 20 + k))
                list.append(v);
        rows.append(QJsonObject{{"ID#", id}, {"Type", "5"}, {"Name", QString("E%1").arg(e)}, {"ObjectList", list}});
    }
    const QString name = QString("BENCH%1").arg(elements);
    QJsonObject lesson{{"name", name}, {"outline", outline},
                       {"tables", QJsonObject{{"Lesson", QJsonArray{QJsonObject{{"ID#", 0}, {"Type", "1"}, {"Name", "L"}},
                                                                    QJsonObject{{"ID#", 1}, {"Type", "3"}, {"Name", "Opt"}}}},
                                              {"Elements", rows}}}};
    QImage pic(64, 48, QImage::Format_RGB32);
    pic.fill(Qt::darkCyan);
    pic.save(dir + "/pic.png");
    lesson.insert("files", QJsonObject{{"PIC.PNG", "pic.png"}});
    const QString src = dir + "/" + name + ".json";
    QFile f(src);
    f.open(QIODevice::WriteOnly);
    f.write(QJsonDocument(lesson).toJson(QJsonDocument::Compact));
    f.close();
    QProcess p;
    p.start(LESSONKIT_PATH, {"build", src, dir + "/" + name});
    p.waitForFinished(600000);
    return dir + "/" + name + "/" + name + ".svx";
}

long ResidentKb()
{
    QFile f("/proc/self/status");
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    return 0;
}

struct Player {
    sx::VirtualTimers* timers = nullptr;

    void Start(const QString& root, const QString& svx)
    {
        sx::SetStoreReaderPath(QFileInfo(LESSONKIT_PATH).absolutePath() + "/sorvex-storeread");
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, root + "/config");
        QSettings store(QStringLiteral("SORVEX32"), QStringLiteral("LRK"));
        for (const char* k : {"SorvexPath", "SystemPath", "ProjectPath", "TempPath", "DataPath"}) {
            QDir().mkpath(root + "/" + k);
            store.setValue(QString("Paths/") + k, root + "/" + k + "/");
        }
        store.sync();
        sx::Settings() = sx::PlayerSettings{};
        sx::CreateForms();
        sx::Services::UseVirtualTime(QDateTime(QDate(2026, 12, 13), QTime(10, 0)));
        timers = dynamic_cast<sx::VirtualTimers*>(&sx::Services::timers());
        sx::WirePlayer();
        sx::Settings().CommandLine = svx;
        sx::Load_Form(QString());
        RunToWait();
    }
    void RunToWait()
    {
        for (int i = 0; i < 100000; ++i) {
            if (sx::Engine().ButtonsLive && !sx::Engine().EngineBusy)
                return;
            if (!timers->runNext())
                return;
        }
    }
    // One change: continue to the next element and run until it waits. At the option's
    // last element the run starts again at its first element (not timed).
    double Change(int elements)
    {
        sx::EngineState& en = sx::Engine();
        if (en.CurrentEntityPos >= elements + 1) {
            en.ButtonsLive = false;
            en.TestingFrom = 2;
            sx::Get_Next_Entity(sx::StepStart, 0);
            RunToWait();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        const auto t0 = std::chrono::steady_clock::now();
        en.ButtonsLive = false;
        sx::Get_Next_Entity(sx::StepContinue, 0);
        RunToWait();
        // What the event loop does between two changes: released controls are deleted.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    }
    void Stop()
    {
        sx::StopEngineTimers();
        sx::CloseAllForms();
        sx::CloseLessonStore();
        sx::ResetObjectList();
        sx::Services::UseRealTime();
        QApplication::processEvents();
    }
};

std::map<int, double> g_median;

void BM_ElementChange(benchmark::State& state)
{
    const int elements = static_cast<int>(state.range(0));
    QTemporaryDir tmp;
    const QString svx = BuildLesson(tmp.path(), elements);
    Player player;
    player.Start(tmp.path() + "/run", svx);
    std::vector<double> times;
    long rssBefore = 0, rssAfter = 0;
    for (auto _ : state) {
        times.clear();
        for (int i = 0; i < 50; ++i) // warm-up
            player.Change(elements);
        rssBefore = ResidentKb();
        for (int i = 0; i < 1000; ++i)
            times.push_back(player.Change(elements));
        rssAfter = ResidentKb();
    }
    std::sort(times.begin(), times.end());
    const double median = times.empty() ? 0 : times[times.size() / 2];
    g_median[elements] = median;
    state.counters["median_ms"] = median;
    state.counters["rss_before_kb"] = static_cast<double>(rssBefore);
    state.counters["rss_after_kb"] = static_cast<double>(rssAfter);
    state.counters["rss_growth_pct"] = rssBefore ? 100.0 * (rssAfter - rssBefore) / rssBefore : 0;
    if (g_median.count(100) && g_median.count(10000) && g_median[100] > 0)
        state.counters["ratio_10000_to_100"] = g_median[10000] / g_median[100];
    player.Stop();
}
BENCHMARK(BM_ElementChange)->Arg(100)->Arg(10000)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (g_median.count(100) && g_median.count(10000)) {
        std::printf("element change median: %.3f ms (100 elements), %.3f ms (10,000 elements), ratio %.3f\n",
                    g_median[100], g_median[10000], g_median[100] > 0 ? g_median[10000] / g_median[100] : 0.0);
    }
    return 0;
}
