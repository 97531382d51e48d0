// Dragging a piece: the learner drags a drag-and-drop piece across a lesson window full of
// pictures, offscreen. 500 scripted pointer moves, each timed from the window's mouse
// event to the end of the redraw it causes; prints the median and the 99th percentile
// per move (the aim: a median of 4 ms or less).
#include "data/StoreRead.h"
#include "BenchPlayer.h"
#include "data/LessonStore.h"
#include "display/ObjectList.h"
#include "engine/EngineState.h"
#include "engine/EngineTimers.h"
#include "input/Mouse.h"
#include "objects/LessonObject.h"
#include "objects/controls/HostedControl.h"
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
#include <QMouseEvent>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

constexpr int kTw = 15;
constexpr int kMoves = 500;

QString Cells(int length, std::initializer_list<std::pair<int, QString>> cells, int width = 6)
{
    QString s(length, u'0');
    for (const auto& [column, text] : cells)
        s.replace(column - 1, width, text.rightJustified(width, u' '));
    return s;
}

void Append(QJsonArray& list, const QStringList& lines)
{
    for (const QString& l : lines)
        list.append(l);
}

QStringList Common(const char* header, int id)
{
    return {"[STARTOFOBJECT]", header, QString("ActionName=O%1").arg(id), "Reference=",
            "PersistentBackground=False", "PersistentForeground=False", QString("ObjectID=%1").arg(id),
            "ChangeAction=False"};
}

// One element: 48 pictures of 80 x 80 pixels cover the 640 x 480 window (8 x 6), with a
// piece (100 x 70) and a drop target over them.
QString BuildLesson(const QString& dir)
{
    QJsonArray interaction;
    int id = 1000;
    for (int row = 0; row < 6; ++row) {
        for (int col = 0; col < 8; ++col) {
            const QString ps = Cells(170, {{100, QString::number(80 * kTw)}, {106, QString::number(col * 80 * kTw)},
                                           {112, QString::number(row * 80 * kTw)}, {118, QString::number(80 * kTw)}});
            Append(interaction, Common("[IMAGEOBJECT]", ++id) +
                                    QStringList{QString("FileName=TILE%1.PNG   TILE%1.PNG").arg((row + col) % 4),
                                                "PropertyString=" + ps, "[ENDOFOBJECT]"});
        }
    }
    QString spot = Cells(78, {{1, QString::number(120 * kTw)}, {7, QString::number(480 * kTw)},
                              {13, QString::number(300 * kTw)}, {19, QString::number(140 * kTw)}});
    spot.replace(46, 2, "-1");
    Append(interaction, Common("[HOTSPOTOBJECT]", 2001) + QStringList{"PropertyString=" + spot, "DummyValue=", "[ENDOFOBJECT]"});
    QString piece = Cells(129, {{39, QString::number(70 * kTw)}, {45, QString::number(40 * kTw)},
                                {51, QString::number(40 * kTw)}, {57, QString::number(100 * kTw)}});
    piece.replace(127, 2, "-1");
    Append(interaction, Common("[DRAGDROPOBJECT]", 2002) +
                            QStringList{"FileName=PIECE.PNG   PIECE.PNG", "PropertyString=" + piece, "value=P",
                                        "[ENDOFOBJECT]"});

    QJsonArray outline{QJsonObject{{"level", 0}, {"caption", "L"}, {"id", 0}, {"type", 1}},
                       QJsonObject{{"level", 1}, {"caption", "Opt"}, {"id", 1}, {"type", 3}},
                       QJsonObject{{"level", 2}, {"caption", "Q"}, {"id", 100}, {"type", 8}}};
    QJsonObject lesson{
        {"name", "DRAG"},
        {"outline", outline},
        {"tables", QJsonObject{{"Lesson", QJsonArray{QJsonObject{{"ID#", 0}, {"Type", "1"}, {"Name", "L"},
                                                                 {"Preferences", QJsonArray{"Width=640", "Height=480"}}},
                                                     QJsonObject{{"ID#", 1}, {"Type", "3"}, {"Name", "Opt"}}}},
                               {"Elements", QJsonArray{QJsonObject{{"ID#", 100}, {"Type", "8"}, {"Name", "Q"},
                                                                   {"Interaction", interaction}}}}}}};
    QJsonObject files;
    const QColor colours[] = {Qt::darkCyan, Qt::darkYellow, Qt::darkMagenta, Qt::darkGreen};
    for (int k = 0; k < 4; ++k) {
        QImage tile(80, 80, QImage::Format_RGB32);
        tile.fill(colours[k]);
        tile.save(QString("%1/tile%2.png").arg(dir).arg(k));
        files.insert(QString("TILE%1.PNG").arg(k), QString("tile%1.png").arg(k));
    }
    QImage pic(100, 70, QImage::Format_RGB32);
    pic.fill(Qt::red);
    pic.save(dir + "/piece.png");
    files.insert("PIECE.PNG", "piece.png");
    lesson.insert("files", files);
    return bench::BuildWithLessonkit(dir, "DRAG", lesson);
}

void Send(QWidget* window, QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons buttons)
{
    QMouseEvent e(type, QPointF(at), QPointF(window->mapToGlobal(at)), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(window, &e);
}

std::vector<double> g_times;

// Counts the paint events of every widget: a move is timed until what it changed has
// been painted.
class PaintCount : public QObject {
public:
    int paints = 0;
    bool eventFilter(QObject*, QEvent* e) override
    {
        paints += e->type() == QEvent::Paint;
        return false;
    }
};

void BM_DragAcrossPictures(benchmark::State& state)
{
    QTemporaryDir tmp;
    const QString svx = BuildLesson(tmp.path());
    const QString root = tmp.path() + "/run";
    bench::StartPlayer(root, svx);
    QWidget* window = sx::Forms().lesson;
    window->show();
    QApplication::processEvents();

    for (auto _ : state) {
        g_times.clear();
        // Press on the piece (its centre, 90,75), then 500 moves to and fro across the
        // window; the release drops it where it started.
        const QPoint start(90, 75);
        Send(window, QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
        QApplication::processEvents();
        if (!sx::DragState().DragMode || !sx::DragState().CurrentDragObject->ActionControl) {
            state.SkipWithError("the press did not start a drag");
            break;
        }
        const sx::ObjectPtr piece = sx::DragState().CurrentDragObject;
        int followed = 0;
        int painted_ = 0;
        for (int i = 1; i <= kMoves; ++i) {
            const double t = double(i) / kMoves;
            const QPoint at(int(90 + 460 * std::fabs(std::sin(t * 6.283))), int(75 + 330 * t));
            PaintCount painted;
            qApp->installEventFilter(&painted);
            const auto t0 = std::chrono::steady_clock::now();
            const QPoint before = piece->ActionControl->pos();
            Send(window, QEvent::MouseMove, at, Qt::NoButton, Qt::LeftButton);
            // The redraw comes with the window's next update (due at once, see main); a
            // move that leaves the piece where it was draws nothing.
            const bool moved = piece->ActionControl->pos() != before;
            QApplication::processEvents();
            for (int spin = 0; moved && spin < 100000 && painted.paints == 0; ++spin)
                QApplication::processEvents();
            g_times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
            qApp->removeEventFilter(&painted);
            painted_ += painted.paints > 0;
            // The piece's corner follows the pointer (pressed 50,35 inside it).
            followed += piece && piece->ActionControl && piece->ActionControl->pos() == at - QPoint(50, 35);
        }
        state.counters["moves_followed"] = followed;
        state.counters["moves_painted"] = painted_;
        Send(window, QEvent::MouseButtonRelease, start, Qt::LeftButton, Qt::NoButton);
        QApplication::processEvents();
    }
    std::vector<double> sorted = g_times;
    std::sort(sorted.begin(), sorted.end());
    if (!sorted.empty()) {
        state.counters["median_ms"] = sorted[sorted.size() / 2];
        state.counters["p99_ms"] = sorted[std::min(sorted.size() - 1, sorted.size() * 99 / 100)];
    }
    sx::StopEngineTimers();
    sx::CloseAllForms();
    sx::CloseLessonStore();
    sx::ResetObjectList();
    sx::Services::UseRealTime();
    QApplication::processEvents();
}
BENCHMARK(BM_DragAcrossPictures)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The window's updates are delivered as soon as the event loop runs, not after the
    // platform's idle time, so that a move's time is its own work.
    qputenv("QT_QPA_UPDATE_IDLE_TIME", "0");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::vector<double> sorted = g_times;
    std::sort(sorted.begin(), sorted.end());
    if (!sorted.empty())
        std::printf("drag redraw per move over %zu moves: median %.3f ms, 99th percentile %.3f ms (target: median <= 4 ms)\n",
                    sorted.size(), sorted[sorted.size() / 2], sorted[std::min(sorted.size() - 1, sorted.size() * 99 / 100)]);
    return 0;
}
