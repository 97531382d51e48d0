// Possible scores of the lesson and of its options, read from the outline and the
// lesson's preferences. Kept apart from Outline.cpp so that programs which only read
// and write outlines need not link the lesson store.
#include "data/LessonStore.h"
#include "data/Outline.h"
#include "diag/Guarded.h"
#include "platform/Convert.h"
#include "platform/Installed.h"
#include "platform/SxError.h"

#include <optional>

namespace sx {

namespace {

Installed<OptionScoreSource> g_optionScores;

// A whole-number preference; a value that does not convert counts as 0.
double NumberPreference(const QString& key, int32_t id = 0)
{
    return IgnoringErrorsOr(0.0, [&] { return double(CLngText(GetPreference(key, QStringLiteral("0"), id))); });
}

// The option's own "Scoring" preference is a number other than 0 ("True" is -1).
bool ScoringOn(int32_t id)
{
    return IgnoringErrorsOr(false, [&] { return CDbl(GetPreference(QStringLiteral("Scoring"), QStringLiteral("0"), id)) != 0; });
}

// The item's ID= without logging; nullopt when it does not convert.
std::optional<int32_t> QuietId(const LessonOutline& o, int pos)
{
    return IgnoringErrorsOr(std::optional<int32_t>(), [&]() -> std::optional<int32_t> {
        return CLngText(ReadItemField(o.dataText(pos), QStringLiteral("ID=")));
    });
}

double OptionScoreFromList(int32_t id)
{
    return OptionScores().OptionScore(id);
}

} // namespace

OptionScoreSource& OptionScores() { return g_optionScores.get(); }
void InstallOptionScores(std::unique_ptr<OptionScoreSource> source) { g_optionScores.install(std::move(source)); }

double PossibleOptionScore(int32_t id, int pos)
{
    const LessonOutline& o = Outline();
    if (pos < 0) {
        for (int q = 1; q < o.count(); ++q) {
            if (IsContainerType(ItemType(q)) && QuietId(o, q) == id) {
                pos = q;
                break;
            }
        }
        if (pos < 0)
            return OptionScoreFromList(id);
    }
    if (pos >= o.count())
        return OptionScoreFromList(id);
    if (ItemType(pos) == 4) {
        double max = 0;
        if (OptionScores().CompletedOptionMax(id, max))
            return max;
        return NumberPreference(QStringLiteral("OPTION") + QString::number(id));
    }
    double sum = 0;
    for (int q = pos + 1; q < o.count() && IsElementType(ItemType(q)); ++q) {
        if (const auto e = QuietId(o, q))
            sum += NumberPreference(QStringLiteral("ELEMENT") + QString::number(*e));
    }
    return sum;
}

double PossibleLessonScore()
{
    const LessonOutline& o = Outline();
    double sum = 0;
    for (int q = 1; q < o.count(); ++q) {
        const int16_t type = ItemType(q);
        if (type != 3 && type != 4)
            continue;
        const auto id = QuietId(o, q);
        if (!id)
            continue;
        if (ScoringOn(*id))
            sum += PossibleOptionScore(*id, q);
    }
    return sum;
}

} // namespace sx
