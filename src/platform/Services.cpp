/*
 * Keeps one process-wide registry of replaceable platform services, built on first use with the
 * Qt-backed defaults, and hands out references to them through the Services functions. Each setter
 * swaps a new object in and gives the old one back to the caller. The Qt defaults check for a
 * running application first and fall back to a quiet answer without one. QtTimers arm real
 * single-shot QTimers, while VirtualTimers keep a queue ordered by due time and id and move a
 * ManualClock forward to each shot. UseVirtualTime and UseRealTime replace the timers before the
 * clock.
 */
#include "platform/Services.h"

#include <QApplication>
#include <QCoreApplication>
#include <QCursor>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPainter>
#include <QPen>
#include <QPixmap>
#include <QPointer>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QTimer>
#include <QUrl>
#include <QWidget>
#include <map>
#include <vector>
#include <algorithm>
#include <chrono>
#include <cstring>

namespace sx {

namespace {

// Nanoseconds from the steady clock, which never goes back when the wall clock is changed;
// SystemClock measures elapsed time as the difference of two readings.
qint64 MonotonicNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

class WidgetMessages : public MessagePresenter {
public:
    MsgAnswer show(const QString& text, const QString& title, MsgButtons buttons,
                   MsgIcon icon) override
    {
        // Without a widget application no box can be shown, so the call answers at once: No for a
        // Yes/No box, Ok for every other set of buttons.
        if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
            return buttons == MsgButtons::YesNo ? MsgAnswer::No : MsgAnswer::Ok;
        QMessageBox box;
        box.setWindowTitle(title);
        box.setText(text);
        switch (icon) {
        case MsgIcon::Critical: box.setIcon(QMessageBox::Critical); break;
        case MsgIcon::Question: box.setIcon(QMessageBox::Question); break;
        case MsgIcon::Exclamation: box.setIcon(QMessageBox::Warning); break;
        case MsgIcon::Information: box.setIcon(QMessageBox::Information); break;
        case MsgIcon::None: break;
        }
        switch (buttons) {
        case MsgButtons::Ok: box.setStandardButtons(QMessageBox::Ok); break;
        case MsgButtons::OkCancel: box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel); break;
        case MsgButtons::YesNoCancel:
            box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
            break;
        case MsgButtons::YesNo: box.setStandardButtons(QMessageBox::Yes | QMessageBox::No); break;
        }
        box.setWindowFlag(Qt::WindowStaysOnTopHint);
        // exec blocks until the box closes; any result other than Cancel, Yes or No, Ok included,
        // answers Ok.
        switch (box.exec()) {
        case QMessageBox::Cancel: return MsgAnswer::Cancel;
        case QMessageBox::Yes: return MsgAnswer::Yes;
        case QMessageBox::No: return MsgAnswer::No;
        default: return MsgAnswer::Ok;
        }
    }
};

class QuitExit : public ProgramExit {
public:
    void exit(int code) override
    {
        // With a Qt application this asks its event loop to end with the code and returns; without
        // one the process ends at once.
        if (QCoreApplication::instance())
            QCoreApplication::exit(code);
        else
            std::exit(code);
    }
};

class PrimaryScreen : public ScreenInfo {
public:
    int colourDepth() const override
    {
        // Only a GUI application has screens; without one, or without a primary screen, the depth
        // falls back to 24 bits.
        if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
            if (QScreen* s = app->primaryScreen())
                return s->depth();
        return 24;
    }
};

class QtPump : public EventPump {
public:
    void processEvents() override
    {
        if (QCoreApplication::instance())
            QCoreApplication::processEvents();
    }
};

// Programs run as QProcess children of the application; each goes when it has finished.
class QtPrograms : public DesktopPrograms {
public:
    qint64 start(const QString& program, const QStringList& args) override
    {
        // The application owns the process object; the finished connection deletes it once the
        // program has ended.
        auto* p = new QProcess(QCoreApplication::instance());
        p->setProgram(program);
        p->setArguments(args);
        // The working folder is the program's own folder: for "/opt/kit/tool" that is "/opt/kit",
        // and a bare name gives the current folder.
        p->setWorkingDirectory(QFileInfo(program).absolutePath());
        QObject::connect(p, &QProcess::finished, p, &QObject::deleteLater);
        p->start();
        // A program not started within five seconds gives 0, which the interface reserves for "did
        // not start".
        if (!p->waitForStarted(5000)) {
            p->deleteLater();
            return 0;
        }
        const qint64 pid = p->processId();
        // Remembered by process ID for running(); the QPointer turns null once the object is
        // deleted after the program finishes.
        live_[pid] = p;
        return pid;
    }
    bool running(qint64 processId) override
    {
        auto it = live_.find(processId);
        if (it == live_.end())
            return false;
        // A finished program's entry is dropped at the first query that sees it ended, so later
        // queries for that ID answer false from the missing entry.
        if (!it->second || it->second->state() == QProcess::NotRunning) {
            live_.erase(it);
            return false;
        }
        return true;
    }
    bool openDocument(const QString& file) override
    {
        if (QDesktopServices::openUrl(QUrl::fromLocalFile(file)))
            return true;
        // A platform without a desktop services plugin (offscreen, bare X): the desktop's
        // opener program, with the file as its one argument.
        return QProcess::startDetached(QStringLiteral("xdg-open"), {file});
    }

private:
    std::map<qint64, QPointer<QProcess>> live_;
};

class QtFileDialogs : public FileDialogs {
public:
    QString chooseLessonFile(QWidget* parent, const QString& startFolder) override
    {
        // Answers an empty string when the user cancels; the first filter matches the lesson
        // extension in either case.
        return QFileDialog::getOpenFileName(parent, QString(), startFolder,
                                            QStringLiteral("Lessons (*.svx *.SVX);;All Files (*)"));
    }
};

// Every slot holds its default from the moment the registry is built; setters replace a slot's
// object and pass ownership of the old one back.
struct Registry {
    std::unique_ptr<Clock> clock = std::make_unique<SystemClock>();
    std::unique_ptr<RandomSource> random = std::make_unique<LegacyRandom>();
    std::unique_ptr<MessagePresenter> messages = std::make_unique<WidgetMessages>();
    std::unique_ptr<ProgramExit> exit = std::make_unique<QuitExit>();
    std::unique_ptr<EventPump> events = std::make_unique<QtPump>();
    std::unique_ptr<TimerService> timers = std::make_unique<QtTimers>();
    std::unique_ptr<DesktopPrograms> programs = std::make_unique<QtPrograms>();
    std::unique_ptr<MousePointer> pointer = std::make_unique<QtMousePointer>();
    std::unique_ptr<FileDialogs> fileDialogs = std::make_unique<QtFileDialogs>();
    std::unique_ptr<ScreenInfo> screen = std::make_unique<PrimaryScreen>();
};

Registry& Reg()
{
    // A function-local static, built on the first Services call and destroyed at program exit.
    static Registry r;
    return r;
}

template <class T>
std::unique_ptr<T> Swap(std::unique_ptr<T>& slot, std::unique_ptr<T> next)
{
    // Puts next into the slot and returns what the slot held, so the caller owns the replaced
    // service and may put it back later.
    std::swap(slot, next);
    return next;
}

} // namespace

// ---------------------------------------------------------------- the mouse pointer

namespace {

constexpr int ProgressPictures = 11;

// Picture n (1 to 11): a ring whose inside is filled (n - 1) tenths of the way round,
// clockwise from twelve o'clock, with a dark outline so that it shows on any background.
QCursor DrawProgressPicture(int n)
{
    constexpr int side = 32;
    QPixmap pm(side, side);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF ring(4, 4, side - 8, side - 8);
    p.setPen(QPen(Qt::black, 2));
    p.setBrush(Qt::white);
    p.drawEllipse(ring);
    if (n > 1) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 96, 192));
        const QRectF inner = ring.adjusted(2, 2, -2, -2);
        // Qt angles are sixteenths of a degree from three o'clock, and a negative span turns
        // clockwise, so 90 * 16 is twelve o'clock. For n = 4 the span is -(3 * 360 * 16 / 10) =
        // -1728, that is 108 degrees or three tenths. The last picture fills the whole inner
        // ellipse.
        if (n >= ProgressPictures)
            p.drawEllipse(inner);
        else
            p.drawPie(inner, 90 * 16, -(n - 1) * 360 * 16 / 10);
    }
    p.end();
    // The hot spot is the centre of the 32-pixel picture.
    return QCursor(pm, side / 2, side / 2);
}

const QCursor& ProgressCursor(int n)
{
    // Drawn once, on the first call, and kept; index n - 1 holds picture n, so n must be 1 to 11.
    static const std::vector<QCursor> pictures = [] {
        std::vector<QCursor> all;
        for (int i = 1; i <= ProgressPictures; ++i)
            all.push_back(DrawProgressPicture(i));
        return all;
    }();
    return pictures[static_cast<size_t>(n - 1)];
}

} // namespace

void QtMousePointer::setVisible(QWidget* window, bool visible)
{
    if (!window)
        return;
    // Unsetting the cursor brings back what the window inherits instead of forcing a particular
    // shape.
    if (visible)
        window->unsetCursor();
    else
        window->setCursor(Qt::BlankCursor);
}

void QtMousePointer::moveTo(int x, int y) { QCursor::setPos(x, y); }

void QtMousePointer::showBusy(bool on)
{
    // Repeated calls with the same state return early, so each setOverrideCursor here is matched
    // by one restoreOverrideCursor.
    if (on == busy())
        return;
    // The base records the state even without a GUI application, so busy() follows the calls in
    // tests too.
    MousePointer::showBusy(on);
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return;
    if (on)
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QGuiApplication::restoreOverrideCursor();
}

DesktopPrograms::Run DesktopPrograms::runToEnd(const QString& program, const QStringList& args, int timeoutMs)
{
    Run run;
    // A program counts as present when found on the search path or when the given path is an
    // executable file; otherwise NotFound comes back without starting anything.
    if (QStandardPaths::findExecutable(program).isEmpty() && !QFileInfo(program).isExecutable()) {
        run.outcome = Run::NotFound;
        return run;
    }
    // Owned by the application, so that a program still running at the time limit is
    // left to finish on its own (and the process object goes when it has).
    auto* p = new QProcess(QCoreApplication::instance());
    p->setProgram(program);
    p->setArguments(args);
    // All three standard streams go to the null device: the program gets no input and its output
    // is discarded.
    p->setStandardInputFile(QProcess::nullDevice());
    p->setStandardOutputFile(QProcess::nullDevice());
    p->setStandardErrorFile(QProcess::nullDevice());
    p->start();
    if (!p->waitForStarted(5000)) {
        // It is there but could not be started: out of processes or memory.
        p->deleteLater();
        run.outcome = Run::NoResources;
        return run;
    }
    // Past the time limit the result stays Finished with exit code 0; the process object is
    // deleted once the program ends.
    if (!p->waitForFinished(timeoutMs)) {
        QObject::connect(p, &QProcess::finished, p, &QObject::deleteLater);
        return run;
    }
    // A crash leaves exitCode at 0; a normal end copies the program's own code.
    if (p->exitStatus() == QProcess::CrashExit)
        run.outcome = Run::Crashed;
    else
        run.exitCode = p->exitCode();
    p->deleteLater();
    return run;
}

void QtMousePointer::showProgressPicture(int picture)
{
    // Out-of-range values are clamped: 15 shows picture 11, and -3 returns to the default pointer.
    picture = std::clamp(picture, 0, ProgressPictures);
    if (picture == picture_)
        return;
    const bool gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
    if (gui) {
        // Qt keeps override cursors on a stack: the first picture pushes one, later pictures
        // replace the top in place and 0 pops it, so one entry belongs to this pointer while a
        // picture shows.
        if (picture == 0)
            QGuiApplication::restoreOverrideCursor();
        else if (picture_ == 0)
            QGuiApplication::setOverrideCursor(ProgressCursor(picture));
        else
            QGuiApplication::changeOverrideCursor(ProgressCursor(picture));
    }
    // Recorded even without a GUI application, so progressPicture() reports the last request.
    picture_ = picture;
}

namespace Services {
Clock& clock() { return *Reg().clock; }
RandomSource& random() { return *Reg().random; }
MessagePresenter& messages() { return *Reg().messages; }
ProgramExit& programExit() { return *Reg().exit; }
EventPump& events() { return *Reg().events; }
TimerService& timers() { return *Reg().timers; }
DesktopPrograms& programs() { return *Reg().programs; }
MousePointer& pointer() { return *Reg().pointer; }
FileDialogs& fileDialogs() { return *Reg().fileDialogs; }
std::unique_ptr<DesktopPrograms> setPrograms(std::unique_ptr<DesktopPrograms> p) { return Swap(Reg().programs, std::move(p)); }
std::unique_ptr<MousePointer> setPointer(std::unique_ptr<MousePointer> p) { return Swap(Reg().pointer, std::move(p)); }
std::unique_ptr<FileDialogs> setFileDialogs(std::unique_ptr<FileDialogs> d) { return Swap(Reg().fileDialogs, std::move(d)); }
ScreenInfo& screen() { return *Reg().screen; }
std::unique_ptr<ScreenInfo> setScreen(std::unique_ptr<ScreenInfo> s) { return Swap(Reg().screen, std::move(s)); }
std::unique_ptr<TimerService> setTimers(std::unique_ptr<TimerService> t) { return Swap(Reg().timers, std::move(t)); }
ManualClock& UseVirtualTime(const QDateTime& start)
{
    auto clock = std::make_unique<ManualClock>(start);
    // The reference is taken before ownership moves into the registry, which keeps the clock alive
    // until it is replaced.
    ManualClock& c = *clock;
    // The old timer service goes first: its shots refer to nothing of the new clock.
    setTimers(std::make_unique<VirtualTimers>(c));
    setClock(std::move(clock));
    return c;
}
void UseRealTime()
{
    // Same order as UseVirtualTime: virtual timers hold a reference to the manual clock, so they
    // are replaced before that clock is destroyed.
    setTimers(std::make_unique<QtTimers>());
    setClock(std::make_unique<SystemClock>());
}
std::unique_ptr<Clock> setClock(std::unique_ptr<Clock> c) { return Swap(Reg().clock, std::move(c)); }
std::unique_ptr<RandomSource> setRandom(std::unique_ptr<RandomSource> r) { return Swap(Reg().random, std::move(r)); }
std::unique_ptr<MessagePresenter> setMessages(std::unique_ptr<MessagePresenter> m) { return Swap(Reg().messages, std::move(m)); }
std::unique_ptr<ProgramExit> setProgramExit(std::unique_ptr<ProgramExit> e) { return Swap(Reg().exit, std::move(e)); }
std::unique_ptr<EventPump> setEvents(std::unique_ptr<EventPump> e) { return Swap(Reg().events, std::move(e)); }
} // namespace Services

// The start reading is taken at construction, so elapsedMs() counts from when this clock was made.
SystemClock::SystemClock() : startNs_(MonotonicNs()) {}
QDateTime SystemClock::now() const { return QDateTime::currentDateTime(); }
// Integer division truncates: 2,999,999 ns gives 2 ms.
qint64 SystemClock::elapsedMs() const { return (MonotonicNs() - startNs_) / 1000000; }

OffsetClock::OffsetClock(const QDateTime& start) : start_(start) {}
// Start plus the real time since construction: a start of 12:00:00 read 90 s later gives 12:01:30.
QDateTime OffsetClock::now() const { return start_.addMSecs(real_.elapsedMs()); }
qint64 OffsetClock::elapsedMs() const { return real_.elapsedMs(); }

// ---- timers

struct QtTimers::Impl {
    // Ids start at 1 and only grow, so a fired or cancelled id is not handed out again by this
    // service.
    TimerId next = 1;
    std::map<TimerId, QPointer<QTimer>> live;
};

QtTimers::QtTimers() : d(std::make_unique<Impl>()) {}
QtTimers::~QtTimers()
{
    // Timers still armed are deleted through the event loop; their callbacks are not run here.
    for (auto& [id, t] : d->live)
        if (t)
            t->deleteLater();
}

TimerId QtTimers::schedule(qint64 ms, std::function<void()> fn)
{
    const TimerId id = d->next++;
    auto* t = new QTimer();
    t->setSingleShot(true);
    t->setTimerType(Qt::PreciseTimer);
    // QTimer takes an int interval, so ms is clamped to 0 to INT_MAX; a negative delay fires on
    // the next event loop pass.
    t->setInterval(static_cast<int>(std::clamp<qint64>(ms, 0, 0x7FFFFFFF)));
    Impl* impl = d.get();
    // The callback drops its own entry and schedules the timer's deletion before calling fn, so fn
    // may schedule or cancel freely, and cancelling its own id finds nothing.
    QObject::connect(t, &QTimer::timeout, [impl, id, t, fn = std::move(fn)] {
        impl->live.erase(id);
        t->deleteLater();
        fn();
    });
    d->live[id] = t;
    t->start();
    return id;
}

void QtTimers::cancel(TimerId id)
{
    auto it = d->live.find(id);
    if (it == d->live.end())
        return;
    // The QPointer is null when the timer is already deleted; the entry is dropped either way.
    if (it->second) {
        it->second->stop();
        it->second->deleteLater();
    }
    d->live.erase(it);
}

struct VirtualTimers::Impl {
    explicit Impl(ManualClock& c) : clock(c) {}
    struct Shot {
        qint64 due;
        std::function<void()> fn;
    };
    ManualClock& clock;
    TimerId next = 1;
    std::map<std::pair<qint64, TimerId>, std::function<void()>> queue; // (due, id)
    // The queue's (due, id) keys make begin() the earliest shot and run shots due together in
    // arming order; dueOf lets cancel() rebuild a key from the id alone.
    std::map<TimerId, qint64> dueOf;
    // A zero-delay single-shot timer whose timeout calls Fire, so a jump happens only after the
    // event loop has handled what was already queued.
    QTimer pump;
    std::function<bool()> beforeJump;
    // True while a shot runs, so a Fire reached from a nested event loop inside that shot returns
    // at once; the Arm after the shot picks the queue up again.
    bool running = false;

    // Runs the first shot when it is due, or jumps the clock to it.
    void Fire()
    {
        if (queue.empty() || running)
            return;
        auto it = queue.begin();
        const qint64 due = it->first.first;
        // beforeJump may run code that schedules or cancels shots, so the queue is checked and its
        // first entry looked up again afterwards.
        if (due > clock.elapsedMs()) {
            if (beforeJump && beforeJump())
                return;
            if (queue.empty())
                return;
            it = queue.begin();
            // The clock moves by the gap: elapsed 1000 and due 1500 advances it 500.
            if (it->first.first > clock.elapsedMs())
                clock.advance(it->first.first - clock.elapsedMs());
        }
        auto fn = std::move(it->second);
        dueOf.erase(it->first.second);
        queue.erase(it);
        running = true;
        // Exceptions from a shot are swallowed so that running is cleared and the queue keeps
        // going.
        try {
            fn();
        } catch (...) {
        }
        running = false;
        Arm();
    }
    void Arm()
    {
        // Does nothing while the pump is already pending, so many schedules in a row arm it once.
        if (!queue.empty() && !pump.isActive())
            pump.start(0);
    }
};

VirtualTimers::VirtualTimers(ManualClock& clock) : d(std::make_unique<Impl>(clock))
{
    d->pump.setSingleShot(true);
    Impl* impl = d.get();
    // The lambda's Impl pointer lives as long as the pump, which is a member of that Impl.
    QObject::connect(&d->pump, &QTimer::timeout, [impl] { impl->Fire(); });
}
VirtualTimers::~VirtualTimers() = default;

TimerId VirtualTimers::schedule(qint64 ms, std::function<void()> fn)
{
    const TimerId id = d->next++;
    // Negative delays count as 0: elapsed 200 and ms -5 give due 200.
    const qint64 due = d->clock.elapsedMs() + std::max<qint64>(ms, 0);
    d->queue.emplace(std::make_pair(due, id), std::move(fn));
    d->dueOf[id] = due;
    d->Arm();
    return id;
}

void VirtualTimers::cancel(TimerId id)
{
    auto it = d->dueOf.find(id);
    if (it == d->dueOf.end())
        return;
    // An id already fired or cancelled is not in dueOf and is ignored.
    d->queue.erase(std::make_pair(it->second, id));
    d->dueOf.erase(it);
}

void VirtualTimers::advance(qint64 ms)
{
    // Example: elapsed 0, shots at 100 and 400; advance(250) runs the first with the clock at 100
    // and leaves the clock at 250. Shots armed on the way run too when due by the target. Unlike
    // Fire, beforeJump is not asked.
    const qint64 target = d->clock.elapsedMs() + std::max<qint64>(ms, 0);
    while (!d->queue.empty() && d->queue.begin()->first.first <= target) {
        auto it = d->queue.begin();
        if (it->first.first > d->clock.elapsedMs())
            d->clock.advance(it->first.first - d->clock.elapsedMs());
        auto fn = std::move(it->second);
        d->dueOf.erase(it->first.second);
        d->queue.erase(it);
        try {
            fn();
        } catch (...) {
        }
    }
    if (target > d->clock.elapsedMs())
        d->clock.advance(target - d->clock.elapsedMs());
    d->Arm();
}

bool VirtualTimers::runNext()
{
    if (d->queue.empty())
        return false;
    auto it = d->queue.begin();
    // Shots already due run without moving the clock; unlike Fire, runNext neither asks beforeJump
    // nor re-arms the pump.
    if (it->first.first > d->clock.elapsedMs())
        d->clock.advance(it->first.first - d->clock.elapsedMs());
    auto fn = std::move(it->second);
    d->dueOf.erase(it->first.second);
    d->queue.erase(it);
    try {
        fn();
    } catch (...) {
    }
    return true;
}

int VirtualTimers::pending() const { return static_cast<int>(d->queue.size()); }
void VirtualTimers::setBeforeJump(std::function<bool()> f) { d->beforeJump = std::move(f); }
// After beforeJump answered true, Fire returned without re-arming; this restarts the pump.
void VirtualTimers::poke() { d->Arm(); }

namespace {
// Randomize folds 32 bits into the middle two bytes of the seed: the upper and lower
// halves exclusive-or'ed, the outer bytes of the seed kept.
uint32_t FoldIntoSeed(uint32_t state, uint32_t bits)
{
    // Example: bits 0x12345678 fold to 0x1234 ^ 0x5678 = 0x444C, shifted to 0x444C00; the final
    // mask keeps the state within 24 bits.
    const uint32_t folded = ((bits & 0xFFFFu) ^ (bits >> 16)) << 8;
    return ((state & 0xFF0000FFu) | (folded & 0x00FFFF00u)) & 0xFFFFFFu;
}
} // namespace

void LegacyRandom::seed(double value)
{
    // Randomize value: the double's high 32 bits.
    uint64_t bits;
    // memcpy copies the double's bit pattern; its top 32 bits hold the sign, exponent and high
    // mantissa.
    std::memcpy(&bits, &value, sizeof bits);
    state_ = FoldIntoSeed(state_, static_cast<uint32_t>(bits >> 32));
}

void LegacyRandom::seedFromTimer(float timer)
{
    // Randomize alone: the 32 bits of the single-precision timer value.
    uint32_t bits;
    std::memcpy(&bits, &timer, sizeof bits);
    state_ = FoldIntoSeed(state_, bits);
}

float LegacyRandom::next()
{
    // Every 24-bit state is exact in a float, so dividing by 2^24 stays below 1: state 8388608
    // gives 0.5.
    state_ = (state_ * 0x43FD43FDu + 0xC39EC3u) & 0xFFFFFFu;
    return static_cast<float>(state_) / 16777216.0f;
}

} // namespace sx
