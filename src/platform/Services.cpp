#include "platform/Services.h"

#include <QApplication>
#include <QCoreApplication>
#include <QMessageBox>
#include <chrono>
#include <cstring>

namespace sx {

namespace {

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
        if (QCoreApplication::instance())
            QCoreApplication::exit(code);
        else
            std::exit(code);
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

struct Registry {
    std::unique_ptr<Clock> clock = std::make_unique<SystemClock>();
    std::unique_ptr<RandomSource> random = std::make_unique<LegacyRandom>();
    std::unique_ptr<MessagePresenter> messages = std::make_unique<WidgetMessages>();
    std::unique_ptr<ProgramExit> exit = std::make_unique<QuitExit>();
    std::unique_ptr<EventPump> events = std::make_unique<QtPump>();
};

Registry& Reg()
{
    static Registry r;
    return r;
}

template <class T>
std::unique_ptr<T> Swap(std::unique_ptr<T>& slot, std::unique_ptr<T> next)
{
    std::swap(slot, next);
    return next;
}

} // namespace

namespace Services {
Clock& clock() { return *Reg().clock; }
RandomSource& random() { return *Reg().random; }
MessagePresenter& messages() { return *Reg().messages; }
ProgramExit& programExit() { return *Reg().exit; }
EventPump& events() { return *Reg().events; }
std::unique_ptr<Clock> setClock(std::unique_ptr<Clock> c) { return Swap(Reg().clock, std::move(c)); }
std::unique_ptr<RandomSource> setRandom(std::unique_ptr<RandomSource> r) { return Swap(Reg().random, std::move(r)); }
std::unique_ptr<MessagePresenter> setMessages(std::unique_ptr<MessagePresenter> m) { return Swap(Reg().messages, std::move(m)); }
std::unique_ptr<ProgramExit> setProgramExit(std::unique_ptr<ProgramExit> e) { return Swap(Reg().exit, std::move(e)); }
std::unique_ptr<EventPump> setEvents(std::unique_ptr<EventPump> e) { return Swap(Reg().events, std::move(e)); }
} // namespace Services

SystemClock::SystemClock() : startNs_(MonotonicNs()) {}
QDateTime SystemClock::now() const { return QDateTime::currentDateTime(); }
qint64 SystemClock::elapsedMs() const { return (MonotonicNs() - startNs_) / 1000000; }

OffsetClock::OffsetClock(const QDateTime& start) : start_(start) {}
QDateTime OffsetClock::now() const { return start_.addMSecs(real_.elapsedMs()); }
qint64 OffsetClock::elapsedMs() const { return real_.elapsedMs(); }

namespace {
// Randomize folds 32 bits into the middle two bytes of the seed: the upper and lower
// halves exclusive-or'ed, the outer bytes of the seed kept.
uint32_t FoldIntoSeed(uint32_t state, uint32_t bits)
{
    const uint32_t folded = ((bits & 0xFFFFu) ^ (bits >> 16)) << 8;
    return ((state & 0xFF0000FFu) | (folded & 0x00FFFF00u)) & 0xFFFFFFu;
}
} // namespace

void LegacyRandom::seed(double value)
{
    // Randomize value: the double's high 32 bits.
    uint64_t bits;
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
    state_ = (state_ * 0x43FD43FDu + 0xC39EC3u) & 0xFFFFFFu;
    return static_cast<float>(state_) / 16777216.0f;
}

} // namespace sx
