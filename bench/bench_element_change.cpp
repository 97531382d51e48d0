// Element change: the learner continues from one element to the next, each with 20
// pictures and labels, offscreen, in a lesson of 100 and one of 10,000 elements. Prints
// the median time per change, the ratio of the two lesson sizes, and the resident memory
// before and after 1,000 changes. A third lesson of 100 elements also starts, on each
// element, a wave sound, a MIDI sound and a video that play on (into a private PulseAudio
// null sink) while the learner continues: its median beside that of the plain lesson.
#include "support/MediaFiles.h"
#include "support/PrivateAudio.h"

#include "BenchPlayer.h"
#include "data/LessonStore.h"
#include "data/StoreRead.h"
#include "display/ObjectList.h"
#include "engine/EngineObserver.h"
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
#include <set>
#include <vector>

namespace {

// Builds one object record as a flat list of lines. Only image records get a FileName line, and
// each of them names the same PIC.PNG.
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

// Sounds and a video that play until they are stopped, without the list waiting: a wave,
// a MIDI tune and a 160 x 120 video (silent, since a video's own sound stops the others).
QJsonArray MediaRecords(int id)
{
    // The FileName value is the name padded to 12 characters and then the name again; for example,
    // "TONE.WAV" becomes "TONE.WAV    TONE.WAV".
    const auto sound = [](int id, const QString& file) {
        return QJsonArray{"[STARTOFOBJECT]", "[SOUNDOBJECT]", "PropertyString=-1 0 80 0",
                          QString("ActionName=S%1").arg(id), "Reference=", QString("ObjectID=%1").arg(id),
                          "ChangeAction=False", "FileName=" + file.leftJustified(12, u' ') + file, "[ENDOFOBJECT]"};
    };
    // The video's PropertyString is fixed-width, 160 characters, blank by default. put writes a
    // value right-justified at a 1-based column; for example, put(81, 6, "1800") sets characters
    // 80 to 85 to "  1800". Each value must fit its width, or the string grows and every later
    // column shifts.
    QString ps(160, u' ');
    const auto put = [&](int column, int width, const QString& value) {
        ps.replace(column - 1, width, value.rightJustified(width, u' '));
    };
    put(81, 6, "1800"), put(87, 6, "0"), put(93, 6, "0"), put(99, 6, "2400"), put(105, 2, "0");
    put(107, 10, "0"), put(119, 2, "-1"), put(121, 2, "0"), put(123, 6, "0"), put(129, 3, "0");
    put(132, 3, "-1"), put(135, 1, "0"), put(136, 2, "0"), put(138, 2, "0"), put(142, 2, "0");
    QJsonArray out;
    // The three records take the ids id, id + 1 and id + 2, and their lines are appended one after
    // another into a single list.
    for (const auto& record : {sound(id, "TONE.WAV"), sound(id + 1, "TUNE.MID"),
                               QJsonArray{"[STARTOFOBJECT]", "[VIDEOOBJECT]", "PropertyString=" + ps,
                                          QString("ActionName=V%1").arg(id + 2), "Reference=",
                                          "PersistentBackground=False", "PersistentForeground=False",
                                          QString("ObjectID=%1").arg(id + 2), "ChangeAction=False",
                                          "FileName=CLIP.WEBM   CLIP.WEBM", "[ENDOFOBJECT]"}})
        for (const auto& v : record)
            out.append(v);
    return out;
}

// Element e gets outline and table id 100 + e. Its 20 objects get ids 1000 + e * 20 + k, with even
// k as images and odd k as labels; for example, element 3, object 5 is label 1065. With 10,000
// elements the largest is 200,999, so the media ids from 900000 never clash with them.
QString BuildLesson(const QString& dir, int elements, bool media = false)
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
        if (media)
            for (const auto& v : MediaRecords(900000 + e * 3))
                list.append(v);
        rows.append(QJsonObject{{"ID#", id}, {"Type", "5"}, {"Name", QString("E%1").arg(e)}, {"ObjectList", list}});
    }
    // The name is BENCH100, BENCH10000 or MEDIA100, and it is also passed as the lesson's name to
    // the build.
    const QString name = QString(media ? "MEDIA%1" : "BENCH%1").arg(elements);
    QJsonObject lesson{{"name", name}, {"outline", outline},
                       {"tables", QJsonObject{{"Lesson", QJsonArray{QJsonObject{{"ID#", 0}, {"Type", "1"}, {"Name", "L"}},
                                                                    QJsonObject{{"ID#", 1}, {"Type", "3"}, {"Name", "Opt"}}}},
                                              {"Elements", rows}}}};
    // One picture file serves every image record of every element.
    QImage pic(64, 48, QImage::Format_RGB32);
    pic.fill(Qt::darkCyan);
    pic.save(dir + "/pic.png");
    QJsonObject files{{"PIC.PNG", "pic.png"}};
    if (media) {
        const auto write = [&](const QString& file, const QByteArray& bytes) {
            QFile out(dir + "/" + file);
            out.open(QIODevice::WriteOnly);
            out.write(bytes);
        };
        write("tone.wav", sxtest::SineWav(2000));
        write("tune.mid", sxtest::MidiFile({60, 64, 67, 72, 67, 64, 60, 64, 67, 72, 67, 64, 60, 64, 67, 72}, 30));
        // Builds the clip in a single pipeline: an audio test tone encoded as Vorbis and a video
        // test pattern encoded as VP8, both fed into the webmmux named "mux". 30 frames at 15
        // frames a second give 2 seconds of video.
        QProcess encode;
        encode.start("gst-launch-1.0", {"-q", "audiotestsrc", "num-buffers=40", "!", "audioconvert", "!", "vorbisenc",
                                        "!", "mux.", "videotestsrc", "num-buffers=30", "!",
                                        "video/x-raw,width=160,height=120,framerate=15/1", "!", "videoconvert", "!",
                                        "vp8enc", "!", "webmmux", "name=mux", "!", "filesink",
                                        "location=" + dir + "/clip.webm"});
        encode.waitForFinished(120000);
        // The files map pairs each upper-case name that the records use with the lower-case file
        // written into dir.
        files.insert("TONE.WAV", "tone.wav");
        files.insert("TUNE.MID", "tune.mid");
        files.insert("CLIP.WEBM", "clip.webm");
    }
    lesson.insert("files", files);
    return bench::BuildWithLessonkit(dir, name, lesson);
}

// Reads VmRSS, in kB, from the Linux process status. For example, "VmRSS:    123456 kB" loses its
// first 6 characters, is trimmed and split on spaces, and gives 123456. It returns 0 when the file
// or the line is missing, which then makes the growth counter 0.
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

// Start must run first: RunToWait and Change use the timers that StartPlayer returns.
struct Player {
    sx::VirtualTimers* timers = nullptr;

    void Start(const QString& root, const QString& svx)
    {
        timers = &bench::StartPlayer(root, svx);
    }
    void RunToWait() { bench::RunToWait(*timers); }
    // One change: continue to the next element and run until it waits. At the option's
    // last element the run starts again at its first element (not timed).
    double Change(int elements)
    {
        sx::EngineState& en = sx::Engine();
        // Reaching position elements + 1 triggers the restart. It runs before t0 is taken, and its
        // deferred deletions are flushed here so that they do not fall into the timed change.
        if (en.CurrentEntityPos >= elements + 1) {
            en.ButtonsLive = false;
            en.TestingFrom = 2;
            sx::Get_Next_Entity(sx::StepStart, 0);
            RunToWait();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        // The time covers the step, the run until the engine waits, and the deletion of the
        // controls it released.
        const auto t0 = std::chrono::steady_clock::now();
        en.ButtonsLive = false;
        sx::Get_Next_Entity(sx::StepContinue, 0);
        RunToWait();
        // What the event loop does between two changes: released controls are deleted.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    }
    void Stop() { bench::StopPlayer(); }
};

// Keyed by element count. BM_ElementChange fills it, and main and the ratio counter read it.
std::map<int, double> g_median;
double g_mediaMedian = 0;

// state.range(0) is 100 or 10000, from the registration below.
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
        // With 100 elements, 50 warm-up changes plus 1,000 timed ones pass the restart about ten
        // times, so restarts happen inside the measured run but stay untimed.
        for (int i = 0; i < 50; ++i) // warm-up
            player.Change(elements);
        // Memory is sampled only around the 1,000 timed changes, not the warm-up.
        rssBefore = ResidentKb();
        for (int i = 0; i < 1000; ++i)
            times.push_back(player.Change(elements));
        rssAfter = ResidentKb();
    }
    std::sort(times.begin(), times.end());
    // This takes the upper middle value: with 1,000 times it is index 500.
    const double median = times.empty() ? 0 : times[times.size() / 2];
    g_median[elements] = median;
    state.counters["median_ms"] = median;
    state.counters["rss_before_kb"] = static_cast<double>(rssBefore);
    state.counters["rss_after_kb"] = static_cast<double>(rssAfter);
    // Growth as a percentage of the starting size; for example, 200,000 kB growing to 210,000 kB
    // gives 5.
    state.counters["rss_growth_pct"] = rssBefore ? 100.0 * (rssAfter - rssBefore) / rssBefore : 0;
    // Both medians exist only on the 10,000-element run, which follows the 100-element run in
    // registration order, so only that run reports the ratio.
    if (g_median.count(100) && g_median.count(10000) && g_median[100] > 0)
        state.counters["ratio_10000_to_100"] = g_median[10000] / g_median[100];
    // Stopping here lets the next Arg start a fresh player on its own lesson.
    player.Stop();
}
BENCHMARK(BM_ElementChange)->Arg(100)->Arg(10000)->Iterations(1)->Unit(benchmark::kMillisecond);

// Fewer changes than above: each starts three real players, and the learner continues only
// once all three play (or after 5 s).
void BM_ElementChangeWithMedia(benchmark::State& state)
{
    // The private daemon lives as long as this object, which covers the whole benchmark; without
    // it the run is skipped before anything is built.
    const sxtest::PrivateAudio audio;
    if (!audio.Running()) {
        state.SkipWithError("no private PulseAudio daemon");
        return;
    }
    constexpr int elements = 100;
    QTemporaryDir tmp;
    const QString svx = BuildLesson(tmp.path(), elements, true);
    Player player;
    player.Start(tmp.path() + "/run", svx);
    // Which plays really started, by kind of file.
    std::map<QString, int> started;
    std::set<QString> kinds; // of the plays started on the current element
    int playing = 0;
    // Upper-cases the suffix of each started play; for example, ".../tone.wav" counts as "WAV".
    // The lambda captures locals by reference, which is why it is cleared before they go out of
    // scope.
    sx::Observer().sound = [&](int32_t, const QString& file, const QString& event) {
        if (event == u"start") {
            ++started[QFileInfo(file).suffix().toUpper()];
            kinds.insert(QFileInfo(file).suffix().toUpper());
        }
    };
    std::vector<double> times;
    for (auto _ : state) {
        times.clear();
        for (int i = 0; i < 5; ++i) // warm-up
            player.Change(elements);
        for (int i = 0; i < 40; ++i) {
            // The learner continues once the element's three plays have started.
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
            // Each round waits at most 20 ms for events, so the 5 s deadline is checked often. The
            // loop stops once three distinct suffixes have started.
            while (kinds.size() < 3 && std::chrono::steady_clock::now() < deadline)
                QApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
            // A change still happens after a timeout; it just does not count towards
            // changes_with_all_three_playing.
            playing += kinds.size() == 3;
            // kinds is cleared before each change, so the next wait sees only plays started by the
            // new element.
            kinds.clear();
            times.push_back(player.Change(elements));
        }
    }
    std::sort(times.begin(), times.end());
    // With 40 times the median is index 20.
    g_mediaMedian = times.empty() ? 0 : times[times.size() / 2];
    state.counters["median_ms"] = g_mediaMedian;
    for (const auto& [kind, count] : started)
        state.counters["started_" + kind.toStdString()] = count;
    state.counters["changes_with_all_three_playing"] = playing;
    sx::Observer().sound = nullptr;
    player.Stop();
}
BENCHMARK(BM_ElementChangeWithMedia)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // The platform has to be set before QApplication is constructed, and the application has to
    // exist before any benchmark creates windows.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // A filter may run only one size, and then nothing is printed.
    if (g_median.count(100) && g_median.count(10000)) {
        std::printf("element change median: %.3f ms (100 elements), %.3f ms (10,000 elements), ratio %.3f\n",
                    g_median[100], g_median[10000], g_median[100] > 0 ? g_median[10000] / g_median[100] : 0.0);
    }
    // Stays 0 when the media run was skipped or filtered out.
    if (g_mediaMedian > 0)
        std::printf("element change median with a wave, a MIDI sound and a video playing: %.3f ms "
                    "(100 elements; without them %.3f ms; the frame budget is 16.7 ms)\n",
                    g_mediaMedian, g_median.count(100) ? g_median[100] : 0.0);
    return 0;
}
