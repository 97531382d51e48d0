#pragma once
// Services the engine reaches through one seam so that tests and lessonkit can
// replace them: the clock, the random source, message boxes, the end of the
// program, the event pump, the timers, programs and documents of the desktop, the
// mouse pointer, the open-file dialog and the screen. Each has a default that does the
// real thing.
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>

class QWidget;

namespace sx {

// The player's clock. Everything that reads the date or time, or measures a wait,
// asks here.
class Clock {
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const = 0;          // local date and time
    virtual qint64 elapsedMs() const = 0;       // monotonic milliseconds since the clock started
};

// The platform's random generator: a 24-bit linear congruential sequence, seeded
// from a number (the seconds since midnight at start-up unless a test fixes it).
class RandomSource {
public:
    virtual ~RandomSource() = default;
    virtual void seed(double value) = 0;        // Randomize value
    // Randomize without a value: seeded from the timer (seconds since midnight, as the
    // single-precision number the platform's timer gives). Start-up uses this one.
    virtual void seedFromTimer(float timer) { seed(static_cast<double>(timer)); }
    virtual float next() = 0;                   // Rnd: 0 <= r < 1
};

// Buttons and answers of a message box, with the platform's values.
enum class MsgButtons { Ok = 0, OkCancel = 1, YesNoCancel = 3, YesNo = 4 };
enum class MsgIcon { None = 0, Critical = 16, Question = 32, Exclamation = 48, Information = 64 };
enum class MsgAnswer { Ok = 1, Cancel = 2, Yes = 6, No = 7 };

class MessagePresenter {
public:
    virtual ~MessagePresenter() = default;
    virtual MsgAnswer show(const QString& text, const QString& title, MsgButtons buttons,
                           MsgIcon icon) = 0;
};

// How the program ends: the real one quits the application; tests record the code.
class ProgramExit {
public:
    virtual ~ProgramExit() = default;
    virtual void exit(int code) = 0;
};

// Yields to pending window messages (the platform's DoEvents).
class EventPump {
public:
    virtual ~EventPump() = default;
    virtual void processEvents() = 0;
};

// The screen the lesson window shows on. The real one asks the primary screen, and
// answers 24 bits without one.
class ScreenInfo {
public:
    virtual ~ScreenInfo() = default;
    virtual int colourDepth() const = 0;        // bits per pixel (COLOURS = 2 ^ depth)
};

// Timers of the player (EventTimer, TimeoutTimer, the option and lesson timers, the
// tip timers): each call arms one shot that runs on the Qt event loop after `ms`
// milliseconds of the player's clock. The real service uses Qt timers; the virtual one
// (VirtualTimers) lets the clock jump to the next due shot as soon as the event loop
// has nothing else to do, so that a scripted run goes faster than real time.
using TimerId = quint64;
class TimerService {
public:
    virtual ~TimerService() = default;
    virtual TimerId schedule(qint64 ms, std::function<void()> fn) = 0;
    virtual void cancel(TimerId id) = 0;
};

// Programs and documents of the desktop: a program started with an argument list (never
// through a shell) and watched while the lesson waits for it; a document opened with the
// desktop's handler.
class DesktopPrograms {
public:
    virtual ~DesktopPrograms() = default;
    // Starts the program in its own folder; answers its process ID, 0 when it did not start.
    virtual qint64 start(const QString& program, const QStringList& args) = 0;
    // Whether the program of that process ID (started here) still runs.
    virtual bool running(qint64 processId) = 0;
    virtual bool openDocument(const QString& file) = 0;
    // Runs a program with its argument list to its end, for at most `timeoutMs` (a
    // program still running then is left to run and counts as finished with status 0).
    struct Run {
        enum Outcome { Finished, NotFound, NoResources, Crashed } outcome = Finished;
        int exitCode = 0;
    };
    virtual Run runToEnd(const QString& program, const QStringList& args, int timeoutMs);
};

// The mouse pointer: shown or hidden over a window, put at a point of the screen (pixels).
class MousePointer {
public:
    virtual ~MousePointer() = default;
    virtual void setVisible(QWidget* window, bool visible) = 0;
    virtual void moveTo(int x, int y) = 0;
    // The pointer of the whole program while files are fetched: one of the eleven progress
    // pictures (1 to 11, an empty ring filling up to a full one), or 0 for the default
    // pointer again. A pointer without pictures keeps the default one.
    virtual void showProgressPicture(int /*picture*/) {}
    // The progress picture shown now; 0 when it is the default pointer.
    virtual int progressPicture() const { return 0; }
    // The hourglass of the whole program while the desktop runs a document's verb; off:
    // the pointer it replaced.
    virtual void showBusy(bool on) { busy_ = on; }
    bool busy() const { return busy_; }

private:
    bool busy_ = false;
};

// The open-file dialog of start-up: the chosen lesson file, empty when cancelled.
class FileDialogs {
public:
    virtual ~FileDialogs() = default;
    virtual QString chooseLessonFile(QWidget* parent, const QString& startFolder) = 0;
};

class ManualClock;

// The process-wide services. Each setter takes ownership and returns the previous one.
namespace Services {
Clock& clock();
RandomSource& random();
MessagePresenter& messages();
ProgramExit& programExit();
EventPump& events();
TimerService& timers();
DesktopPrograms& programs();
MousePointer& pointer();
FileDialogs& fileDialogs();
ScreenInfo& screen();

std::unique_ptr<Clock> setClock(std::unique_ptr<Clock> c);
std::unique_ptr<RandomSource> setRandom(std::unique_ptr<RandomSource> r);
std::unique_ptr<MessagePresenter> setMessages(std::unique_ptr<MessagePresenter> m);
std::unique_ptr<ProgramExit> setProgramExit(std::unique_ptr<ProgramExit> e);
std::unique_ptr<EventPump> setEvents(std::unique_ptr<EventPump> e);
std::unique_ptr<TimerService> setTimers(std::unique_ptr<TimerService> t);
std::unique_ptr<DesktopPrograms> setPrograms(std::unique_ptr<DesktopPrograms> p);
std::unique_ptr<MousePointer> setPointer(std::unique_ptr<MousePointer> p);
std::unique_ptr<FileDialogs> setFileDialogs(std::unique_ptr<FileDialogs> d);
std::unique_ptr<ScreenInfo> setScreen(std::unique_ptr<ScreenInfo> s);
// Virtual time: a ManualClock starting at `start` becomes the clock and VirtualTimers
// the timer service (both replace what was there). Returns the clock.
ManualClock& UseVirtualTime(const QDateTime& start);
// Back to the real clock and Qt timers.
void UseRealTime();
} // namespace Services

// Default implementations, usable on their own.
class SystemClock : public Clock {
public:
    SystemClock();
    QDateTime now() const override;
    qint64 elapsedMs() const override;
private:
    qint64 startNs_;
};

// The real mouse pointer. The progress pictures are drawn by code the first time one is
// shown and then kept; one is shown as the application's override cursor.
class QtMousePointer : public MousePointer {
public:
    void setVisible(QWidget* window, bool visible) override;
    void moveTo(int x, int y) override;
    void showProgressPicture(int picture) override;
    int progressPicture() const override { return picture_; }
    void showBusy(bool on) override;
private:
    int picture_ = 0;
};

// A clock that starts at a given moment and then runs at the real pace.
class OffsetClock : public Clock {
public:
    explicit OffsetClock(const QDateTime& start);
    QDateTime now() const override;
    qint64 elapsedMs() const override;
private:
    QDateTime start_;
    SystemClock real_;
};

// A clock that moves only when told (tests).
class ManualClock : public Clock {
public:
    explicit ManualClock(const QDateTime& start) : now_(start) {}
    QDateTime now() const override { return now_.addMSecs(elapsed_); }
    qint64 elapsedMs() const override { return elapsed_; }
    void advance(qint64 ms) { elapsed_ += ms; }
private:
    QDateTime now_;
    qint64 elapsed_ = 0;
};

// Timers on the real clock (Qt single-shot timers).
class QtTimers : public TimerService {
public:
    QtTimers();
    ~QtTimers() override;
    TimerId schedule(qint64 ms, std::function<void()> fn) override;
    void cancel(TimerId id) override;
private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

// Timers on a ManualClock: due shots run in order of their due time (then of their
// arming); when the next shot is in the future the clock jumps to it, but only once the
// event loop has processed what was pending. advanceTo() moves the clock by hand and
// runs the shots that fall due on the way.
class VirtualTimers : public TimerService {
public:
    explicit VirtualTimers(ManualClock& clock);
    ~VirtualTimers() override;
    TimerId schedule(qint64 ms, std::function<void()> fn) override;
    void cancel(TimerId id) override;
    // Runs every shot due up to clock + ms, moving the clock to each in turn.
    void advance(qint64 ms);
    int pending() const;
    // Runs the earliest shot, moving the clock to it; false when none is armed.
    bool runNext();
    // Asked before the clock jumps to a future shot; answering true postpones the jump
    // (someone acts first and will arm a shot or call poke()).
    void setBeforeJump(std::function<bool()> f);
    // Re-arms the pump after a postponed jump.
    void poke();
private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

class LegacyRandom : public RandomSource {
public:
    void seed(double value) override;
    void seedFromTimer(float timer) override;
    float next() override;
    uint32_t state() const { return state_; }
private:
    uint32_t state_ = 0x50000; // the platform's initial seed
};

} // namespace sx
