#include "engine/RandomOptions.h"

#include "data/LessonStore.h"
#include "data/Outline.h"
#include "diag/Guarded.h"
#include "diag/Logs.h"
#include "engine/EngineObserver.h"
#include "engine/EngineState.h"
#include "engine/EngineTimers.h"
#include "engine/Options.h"
#include "platform/Convert.h"
#include "platform/Services.h"
#include "platform/SxError.h"
#include "shell/Messages.h"
#include "shell/Preferences.h"
#include "shell/Startup.h"

#include <algorithm>
#include <cmath>

namespace sx {

namespace {

constexpr int kIdWidth = 6;
constexpr int kLimitCheckMs = 60000;

// The k-th six-character ID of a candidate list (1-based) as a number; false when that
// text is no number (blank, cut short into nothing, letters).
bool IdAt(const QString& ids, int k, int32_t& id)
{
    const QString text = ids.mid((k - 1) * kIdWidth, kIdWidth);
    return LoggedOr(QStringLiteral("RandomOptionBuild"), false, [&] {
        id = CLngText(text);
        return true;
    });
}

// The number of IDs a list holds: its length over six, to the nearest whole number.
int IdCount(const QString& ids)
{
    return static_cast<int>(RoundHalfEven(static_cast<double>(ids.size()) / kIdWidth));
}

struct Block {
    QVector<int32_t> ids;
    int pos = 0;
};

// Inserts a fixed block into the chosen list at place q: before place j when q is below
// 1, otherwise after place q + j - 1; a place beyond the end appends.
void InsertBlock(QVector<int32_t>& chosen, const Block& block, int q)
{
    for (int j = 1; j <= block.ids.size(); ++j) {
        qsizetype at = q < 1 ? j - 1 : static_cast<qsizetype>(q) + j - 1;
        if (at > chosen.size())
            at = chosen.size();
        chosen.insert(at, block.ids[j - 1]);
    }
}

// A whole-number option preference; a text that is no number gives the default.
int PrefWhole(const QString& key, int fallback, int32_t id)
{
    const QString text = GetPreference(key, QString::number(fallback), id);
    return IgnoringErrorsOr(fallback, [&] { return CInt(CDbl(text)); });
}

bool PrefBool(const QString& key, bool fallback, int32_t id)
{
    return TextToBool(GetPreference(key, fallback ? QStringLiteral("1") : QStringLiteral("0"), id), fallback);
}

// Message 10, then the end of the lesson. Both limit timers stop first, so that a tick
// that comes while the message is open asks nothing more.
void EndByTimeLimit()
{
    OptionTimer().SetEnabled(false);
    LessonTimer().SetEnabled(false);
    ShowMessage(MSG_TIMESUP, MB_ICONEXCLAMATION, MSGT_INFORMATION);
    End_Lesson();
}

void ReadHoursMinutes(const QString& text, int& hours, int& minutes)
{
    const qsizetype colon = text.indexOf(u':');
    if (colon < 0)
        throw SxError(ErrTypeMismatch);
    hours = CIntText(text.left(colon));
    minutes = CIntText(text.mid(colon + 1));
}

} // namespace

QVector<int32_t> ChooseRandomElements(const QVector<CandidateList>& lists, bool randomiseList, RandomSource& random)
{
    QVector<int32_t> chosen;
    QVector<Block> blocks;
    int places = 0;
    for (const CandidateList& list : lists) {
        if (list.random) {
            const int n = IdCount(list.ids);
            // Never more draws than the list has IDs: a larger Pick would draw forever.
            const int draws = std::min(list.pick, n);
            QVector<bool> drawn(n + 1, false);
            int added = 0;
            for (int d = 0; d < draws; ++d) {
                int k = 0;
                do {
                    const double r = random.next();
                    k = static_cast<int>(std::floor(n * r + 1));
                    k = std::clamp(k, 1, n);
                } while (drawn[k]);
                drawn[k] = true;
                int32_t id = 0;
                if (IdAt(list.ids, k, id)) {
                    chosen.append(id);
                    ++added;
                }
            }
            places += added;
        } else {
            Block b;
            b.pos = places;
            const int n = IdCount(list.ids);
            for (int k = 1; k <= n; ++k) {
                int32_t id = 0;
                if (IdAt(list.ids, k, id))
                    b.ids.append(id);
            }
            blocks.append(b);
            places += list.pick;
        }
    }
    for (const Block& b : blocks) {
        int q = b.pos;
        if (randomiseList) {
            const double r = random.next();
            q = static_cast<int>(std::floor((chosen.size() - 1) * r + 1));
        }
        InsertBlock(chosen, b, q);
    }
    return chosen;
}

void RandomOptionBuild()
{
    LoggedStep(QStringLiteral("RandomOptionBuild"), [&] {
        OptionPtr opt = CurrentOption();
        if (opt->IsNoClass)
            return;
        const int32_t optionId = opt->ID;
        opt->Rerandomise = PrefBool(QStringLiteral("Rerandomise"), false, optionId);
        opt->RandomiseList = PrefBool(QStringLiteral("RandomiseList"), false, optionId);
        opt->NumberofLists = static_cast<int16_t>(PrefWhole(QStringLiteral("NumberOfLists"), 0, optionId));

        QVector<CandidateList> lists;
        for (int i = 1; i <= opt->NumberofLists; ++i) {
            const QString n = QString::number(i);
            CandidateList c;
            c.random = PrefBool(QStringLiteral("Random(") + n + u')', true, optionId);
            c.pick = PrefWhole(QStringLiteral("Pick(") + n + u')', 1, optionId);
            c.ids = GetPreference(QStringLiteral("List(") + n + u')', QStringLiteral("      "), optionId);
            lists.append(c);
        }
        const QVector<int32_t> chosen = ChooseRandomElements(lists, opt->RandomiseList, Services::random());

        // The option's present children make way for the chosen ones.
        LessonOutline& outline = Outline();
        const int pos = opt->ListPos;
        if (pos < 0 || pos >= outline.count())
            throw SxError(ErrSubscript);
        while (pos + 1 < outline.count() && outline.parentPos(pos + 1) == pos)
            outline.remove(pos + 1);

        LessonDatabaseClass* store = Store();
        for (int32_t id : chosen) {
            QString type;
            if (store) {
                int status = 0;
                type = store->Content(TableElements, id, QStringLiteral("Type"), status);
                if (status != StoreStatusOk) {
                    // An ID without an element record would leave a step that shows nothing
                    // and waits for nothing; it is left out.
                    LogQuality(QStringLiteral("RandomOptionBuild: no element ") + QString::number(id) +
                               QStringLiteral(" for option ") + QString::number(optionId));
                    continue;
                }
            }
            const int child = outline.addChild(pos, QString::number(id));
            outline.setDataText(child, QStringLiteral("|ID=") + QString::number(id) + QStringLiteral("||TYPE=") +
                                           type.trimmed() + u'|');
        }
    });
}

int OptionElapsedMinutes(const QString& start, const QString& now)
{
    int h1 = 0, m1 = 0, h2 = 0, m2 = 0;
    ReadHoursMinutes(start, h1, m1);
    ReadHoursMinutes(now, h2, m2);
    int m = m2 - m1;
    int h = h2 - h1;
    if (m < 0)
        h -= 1;
    if (h < 0)
        h += 24;
    if (m < 0)
        m += 60;
    return h * 60 + m;
}

int HoursMinutesToMinutes(const QString& text)
{
    int h = 0, m = 0;
    ReadHoursMinutes(text, h, m);
    return h * 60 + m;
}

void OptionTimerTick()
{
    // A limit that cannot be read now is checked again at the next tick.
    IgnoringErrors([&] {
        const OptionPtr opt = CurrentOption();
        if (opt->IsNoClass || opt->MaxTime == -1)
            return;
        const int elapsed = OptionElapsedMinutes(opt->StartTime, ShortTime(Services::clock().now().time()));
        if (elapsed >= opt->MaxTime)
            EndByTimeLimit();
    });
}

void LessonTimerTick()
{
    // A limit that cannot be read now is checked again at the next tick.
    IgnoringErrors([&] {
        const int16_t limit = Engine().LessonMaxTime;
        if (limit == -1)
            return;
        if (HoursMinutesToMinutes(VariableText(QStringLiteral("ELAPSEDTIME"))) >= limit)
            EndByTimeLimit();
    });
}

void StartLessonTimer()
{
    const LessonPreferences& p = Preferences();
    Engine().LessonMaxTime = p.ExitTimeOn != 0 ? p.ExitTimeValue : int16_t(-1);
    if (Engine().LessonMaxTime == -1)
        return;
    FormTimer& t = LessonTimer();
    t.SetEnabled(false);
    t.SetInterval(kLimitCheckMs);
    t.SetEnabled(true);
}

} // namespace sx
