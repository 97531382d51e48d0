// Start latency of sounds and videos: a lesson of 20 pages, each opening with a short wave
// sound that the list waits for, and one of 20 pages each opening with a short video,
// played by `lessonkit play` (the sound into a private PulseAudio null sink). For each page
// the time from its action list starting to run (the sound or video is its first object)
// to the play's start (the player plays the decoded sound; the first video frame is shown)
// is read from the trace; prints the median and the largest of the 20 for each.
#include "support/MediaFiles.h"
#include "support/PrivateAudio.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <tuple>
#include <cstdio>
#include <vector>

namespace {

constexpr int kPages = 20;

QJsonArray Sound(int id)
{
    return {"[STARTOFOBJECT]", "[SOUNDOBJECT]", "PropertyString= 1-1 80 0", QString("ActionName=S%1").arg(id),
            "Reference=", QString("ObjectID=%1").arg(id), "ChangeAction=False", "FileName=TONE.WAV    TONE.WAV",
            "[ENDOFOBJECT]"};
}

// A video of 160 x 120 pixels at (0, 0) that the list waits for, played once.
QJsonArray Video(int id)
{
    QString ps(160, u' ');
    auto put = [&](int column, int width, const QString& value) {
        ps.replace(column - 1, width, value.rightJustified(width, u' '));
    };
    for (const auto& [column, width, value] :
         std::vector<std::tuple<int, int, QString>>{{81, 6, "1800"}, {87, 6, "0"}, {93, 6, "0"}, {99, 6, "2400"},
                                                    {105, 2, "-1"}, {107, 10, "0"}, {119, 2, "-1"}, {121, 2, "0"},
                                                    {123, 6, "0"}, {129, 3, "0"}, {132, 3, "1"}, {135, 1, "0"},
                                                    {136, 2, "0"}, {138, 2, "2"}, {142, 2, "1"}})
        put(column, width, value);
    return {"[STARTOFOBJECT]", "[VIDEOOBJECT]", "PropertyString=" + ps, QString("ActionName=V%1").arg(id), "Reference=",
            "PersistentBackground=False", "PersistentForeground=False", QString("ObjectID=%1").arg(id),
            "ChangeAction=False", "FileName=CLIP.WEBM   CLIP.WEBM", "[ENDOFOBJECT]"};
}

std::vector<double> g_sound, g_video;

// Plays a lesson of kPages pages, each opening with the record; the start latencies.
std::vector<double> StartLatencies(QJsonArray (*record)(int), bool video)
{
    std::vector<double> out;
    QTemporaryDir tmp;
    const QString dir = tmp.path();
    const sxtest::PrivateAudio audio;
    QJsonArray outline{QJsonObject{{"level", 0}, {"caption", "L"}, {"id", 0}, {"type", 1}},
                       QJsonObject{{"level", 1}, {"caption", "Opt"}, {"id", 1}, {"type", 3}}};
    QJsonArray rows;
    for (int p = 0; p < kPages; ++p) {
        const int id = 100 + p;
        outline.append(QJsonObject{{"level", 2}, {"caption", QString("P%1").arg(p)}, {"id", id}, {"type", 9}});
        rows.append(QJsonObject{{"ID#", id}, {"Type", "9"}, {"Name", QString("P%1").arg(p)},
                                {"ObjectList", record(1000 + p)}});
    }
    QJsonObject lesson{{"name", "MEDIA"}, {"outline", outline},
                       {"files", video ? QJsonObject{{"CLIP.WEBM", "clip.webm"}} : QJsonObject{{"TONE.WAV", "tone.wav"}}},
                       {"tables", QJsonObject{{"Lesson", QJsonArray{QJsonObject{{"ID#", 0}, {"Type", "1"}, {"Name", "L"}},
                                                                    QJsonObject{{"ID#", 1}, {"Type", "3"}, {"Name", "Opt"}}}},
                                              {"Elements", rows}}}};
    if (video) {
        QProcess encode;
        encode.start("gst-launch-1.0", {"-q", "videotestsrc", "num-buffers=6", "!",
                                        "video/x-raw,width=160,height=120,framerate=15/1", "!", "videoconvert", "!",
                                        "vp8enc", "!", "webmmux", "!", "filesink", "location=" + dir + "/clip.webm"});
        encode.waitForFinished(120000);
    } else {
        QFile wav(dir + "/tone.wav");
        wav.open(QIODevice::WriteOnly);
        wav.write(sxtest::SineWav(150));
    }
    QFile src(dir + "/media.json");
    src.open(QIODevice::WriteOnly);
    src.write(QJsonDocument(lesson).toJson());
    src.close();
    QProcess build;
    build.start(LESSONKIT_PATH, {"build", dir + "/media.json", dir + "/lesson"});
    build.waitForFinished(120000);
    QProcess play;
    play.start(LESSONKIT_PATH, {"play", dir + "/lesson/MEDIA.svx", "--root", dir + "/run", "--trace",
                                dir + "/trace.jsonl", "--timeout", "120"});
    play.waitForFinished(180000);
    QFile trace(dir + "/trace.jsonl");
    trace.open(QIODevice::ReadOnly);
    qint64 listStart = -1;
    for (const QByteArray& line : trace.readAll().split('\n')) {
        const QJsonObject e = QJsonDocument::fromJson(line).object();
        const QString ev = e.value("ev").toString();
        if (ev == "list" && e.value("list").toInt() == 0) {
            listStart = e.value("t").toInteger();
        } else if (ev == "sound" && e.value("event").toString() == "start" && listStart >= 0) {
            out.push_back(static_cast<double>(e.value("t").toInteger() - listStart));
            listStart = -1;
        }
    }
    return out;
}

void BM_SoundStart(benchmark::State& state)
{
    for (auto _ : state)
        g_sound = StartLatencies(&Sound, false);
}
BENCHMARK(BM_SoundStart)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_VideoStart(benchmark::State& state)
{
    for (auto _ : state)
        g_video = StartLatencies(&Video, true);
}
BENCHMARK(BM_VideoStart)->Iterations(1)->Unit(benchmark::kMillisecond);

bool Print(const char* what, std::vector<double> v)
{
    if (v.size() != static_cast<size_t>(kPages)) {
        std::printf("%s start latency: %zu of %d plays started\n", what, v.size(), kPages);
        return false;
    }
    std::sort(v.begin(), v.end());
    std::printf("%s start latency (the list reaches it -> it plays): median %.0f ms, largest %.0f ms (%d plays)\n", what,
                (v[kPages / 2 - 1] + v[kPages / 2]) / 2.0, v.back(), kPages);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    const bool sound = Print("sound", g_sound);
    const bool video = Print("video", g_video);
    return sound && video ? 0 : 1;
}
