// Start-up a learner waits for: `parser` from process start to the first picture on the
// lesson window, offscreen, for the bundled demo lesson and for a lesson of 10,000
// elements with about 50 MB of object-list text (memo fields of the store). The player
// tells the moment itself under its test seam SORVEX_TEST_FIRST_PICTURE ("first picture:
// N ms" on standard error, then it ends); the time measured here runs from starting the
// process to reading that line. Target: 0.5 s for each lesson.
//
// Both lessons are built once by `lessonkit build` into a temporary folder; the player's
// folders, settings and lock live there too.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

namespace {

QTemporaryDir* g_dir = nullptr;
std::map<std::string, double> g_figures; // lesson -> mean seconds to the first picture

QString Path(const QString& name) { return g_dir->filePath(name); }

void Lessonkit(const QStringList& args)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.setStandardOutputFile(QProcess::nullDevice());
    p.start(QStringLiteral(LESSONKIT_PATH), args);
    if (!p.waitForFinished(1800000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        std::fprintf(stderr, "lessonkit %s failed\n", qPrintable(args.join(u' ')));
        std::abort();
    }
}

// A label record: a 320-column property string (place, size, font size 12, black on a
// transparent back) and its caption.
QJsonArray Label(int id, int x, int y, const QString& caption)
{
    QString ps = QStringLiteral("0000000000000000000000005908520   0  0000000000000000000000000000000000000000000000"
                                "000000000750   450   300   7500  0300000000000000000000000 2 2 000         0         12"
                                "    00000000000000000000000090    60    16777215  000000000000000         000         0"
                                "         0  0 0000000000000000000  0 0000000000-100000000000000");
    auto put = [&](int col, int width, int value) {
        ps.replace(col - 1, width, QString::number(value).leftJustified(width, u' '));
    };
    put(93, 6, 30 * 15);
    put(99, 6, x * 15);
    put(105, 6, y * 15);
    put(111, 6, 560 * 15);
    return {QStringLiteral("[STARTOFOBJECT]"), QStringLiteral("[LABELOBJECT]"), QStringLiteral("PropertyString=") + ps,
            QStringLiteral("ActionName=Text%1").arg(id), QStringLiteral("Reference="),
            QStringLiteral("PersistentBackground=False"), QStringLiteral("PersistentForeground=False"),
            QStringLiteral("ObjectID=%1").arg(id), QStringLiteral("ChangeAction=False"), QStringLiteral("Tag="),
            QStringLiteral("FontName=Arial"), QStringLiteral("Caption=") + caption, QStringLiteral("[ENDOFCAPTION]"),
            QStringLiteral("[ENDOFOBJECT]")};
}

// The large lesson: options of 100 pages each, 10,000 pages of eight labels whose records
// come to about 5,200 characters a page.
QString BuildLargeLesson()
{
    const int elements = 10000;
    QJsonArray outline{QJsonObject{{"level", 0}, {"caption", "Large lesson"}, {"id", 0}, {"type", 1}}};
    QJsonArray lesson{QJsonObject{{"ID#", 0}, {"Type", "1"}, {"Name", "Large lesson"},
                                  {"Preferences", QJsonArray{"Width=640", "Height=480"}}}};
    QJsonArray rows;
    const QString words = QStringLiteral("Some words of lesson text to read and think about, and a little more. ");
    for (int e = 0; e < elements; ++e) {
        if (e % 100 == 0) {
            const int option = 1 + e / 100;
            const QString caption = QStringLiteral("Part %1").arg(option);
            outline.append(QJsonObject{{"level", 1}, {"caption", caption}, {"id", option}, {"type", 3}});
            lesson.append(QJsonObject{{"ID#", option}, {"Type", "3"}, {"Name", caption},
                                      {"Preferences", QJsonArray{"Scoring=0"}}});
        }
        const int id = 1000 + e;
        const QString name = QStringLiteral("Page %1").arg(e + 1);
        outline.append(QJsonObject{{"level", 2}, {"caption", name}, {"id", id}, {"type", 9}});
        QJsonArray list;
        for (int k = 0; k < 8; ++k) {
            const QString caption = QStringLiteral("%1, paragraph %2. ").arg(name).arg(k + 1) + words.repeated(2);
            for (const auto& line : Label(id * 10 + k, 40, 20 + 50 * k, caption))
                list.append(line);
        }
        rows.append(QJsonObject{{"ID#", id}, {"Type", "9"}, {"Name", name}, {"ObjectList", list},
                                {"Interaction", QJsonArray{}}, {"Response", QJsonArray{}}, {"Notes", ""}});
    }
    const QJsonObject source{{"name", "LARGE"}, {"outline", outline},
                             {"tables", QJsonObject{{"Lesson", lesson}, {"Elements", rows}}}};
    QFile f(Path(QStringLiteral("large.json")));
    if (!f.open(QIODevice::WriteOnly))
        std::abort();
    f.write(QJsonDocument(source).toJson(QJsonDocument::Compact));
    f.close();
    Lessonkit({QStringLiteral("build"), f.fileName(), Path(QStringLiteral("large"))});
    return Path(QStringLiteral("large/LARGE.svx"));
}

const QString& DemoLesson()
{
    static const QString svx = [] {
        Lessonkit({QStringLiteral("build"), QStringLiteral(SOURCE_DIR "/examples/demo/demo.json"), Path(QStringLiteral("demo"))});
        return Path(QStringLiteral("demo/DEMO.svx"));
    }();
    return svx;
}

const QString& LargeLesson()
{
    static const QString svx = BuildLargeLesson();
    return svx;
}

// The player's environment: offscreen, its folders and settings under the temporary
// folder, message boxes answered at once, and the first-picture seam.
QProcessEnvironment PlayerEnvironment()
{
    const QString root = Path(QStringLiteral("player/"));
    QDir().mkpath(root + QStringLiteral("cfg/SORVEX32"));
    QDir().mkpath(root + QStringLiteral("run"));
    QFile::setPermissions(root + QStringLiteral("run"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QFile conf(root + QStringLiteral("cfg/SORVEX32/LRK.conf"));
    if (!conf.exists() && conf.open(QIODevice::WriteOnly)) {
        const QString p = root + QStringLiteral("sorvex/");
        conf.write(QStringLiteral("[Paths]\nSorvexPath=%1\nSystemPath=%1SYSTEM/\nProjectPath=%1DEVELOP/\nTempPath=%1TEMP/\n"
                                  "DataPath=%1DATA/\nWindowsFolder=%1WIN/\n")
                       .arg(p)
                       .toUtf8());
        conf.close();
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), root + QStringLiteral("cfg"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), root + QStringLiteral("run"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("SORVEX_TEST_MESSAGES"), QStringLiteral("1"));
    env.insert(QStringLiteral("SORVEX_TEST_FIRST_PICTURE"), QStringLiteral("1"));
    env.remove(QStringLiteral("SORVEX_TEST_END"));
    env.remove(QStringLiteral("SORVEX_TEST_CLIPBOARD"));
    return env;
}

// One start of the player: seconds from starting it to its "first picture" line, and the
// milliseconds the player itself gives; false when no picture came.
bool TimeOneStart(const QString& svx, double& seconds, double& playerMs)
{
    QProcess p;
    p.setProcessEnvironment(PlayerEnvironment());
    p.setStandardOutputFile(QProcess::nullDevice());
    p.setReadChannel(QProcess::StandardError);
    QByteArray err;
    QElapsedTimer t;
    t.start();
    p.start(QStringLiteral(PARSER_PATH), {QStringLiteral("|USER=ANNE|LESSON=") + svx});
    qsizetype at = -1;
    while (at < 0 && p.waitForReadyRead(60000)) {
        err += p.readAllStandardError();
        at = err.indexOf("first picture: ");
    }
    seconds = double(t.nsecsElapsed()) / 1e9;
    if (!p.waitForFinished(60000))
        p.kill();
    err += p.readAllStandardError();
    if (at < 0) {
        std::fprintf(stderr, "no first picture; the player said:\n%s\n", err.constData());
        return false;
    }
    playerMs = err.mid(at + 15, err.indexOf(" ms", at) - at - 15).toDouble();
    return true;
}

void StartUp(benchmark::State& state, const char* name, const QString& (*lesson)())
{
    const QString svx = lesson();
    double total = 0, playerTotal = 0;
    for (auto _ : state) {
        double s = 0, ms = 0;
        if (!TimeOneStart(svx, s, ms)) {
            state.SkipWithError("the player showed no picture");
            return;
        }
        state.SetIterationTime(s);
        total += s;
        playerTotal += ms;
    }
    const double n = double(state.iterations());
    state.counters["first_picture_s"] = total / n;
    state.counters["player_ms"] = playerTotal / n;
    g_figures[name] = total / n;
}

void BM_StartUpDemo(benchmark::State& state) { StartUp(state, "demo lesson", DemoLesson); }
BENCHMARK(BM_StartUpDemo)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_StartUpLarge(benchmark::State& state) { StartUp(state, "10,000-element lesson (50 MB)", LargeLesson); }
BENCHMARK(BM_StartUpLarge)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    g_dir = &dir;
    // SORVEX_BENCH_KEEP=1 keeps the lessons and the player's folders for a closer look.
    if (qEnvironmentVariableIntValue("SORVEX_BENCH_KEEP") == 1) {
        dir.setAutoRemove(false);
        std::fprintf(stderr, "keeping %s\n", qPrintable(dir.path()));
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    for (const auto& [name, seconds] : g_figures)
        std::printf("start-up to the first picture, %s: %.3f s (target 0.5 s)\n", name.c_str(), seconds);
    return 0;
}
