/*
 * Turns the lesson record's preference texts into one typed LessonPreferences record and keeps it
 * in a single process-wide instance. ReadLessonPreferences does the reading through a
 * caller-supplied getter, so it can be driven from any source. LoadPreferences feeds it
 * GetPreference for record 0 and replaces the stored record. Preferences() hands out that same
 * record by reference, and ResetPreferences puts back the zeroed defaults.
 */
#include "display/Units.h"

#include "diag/Guarded.h"

#include <cmath>
#include "shell/Preferences.h"

#include "data/LessonStore.h"
#include "platform/Convert.h"
#include "platform/SxError.h"

namespace sx {

QString DefaultExitKeyValue()
{
    return QString(QChar(121)) + QChar(8);
}

bool PrefTruth(const QString& text)
{
    return TextToBool(text, false);
}

bool PrefTruthLenient(const QString& text, const QString& fallback)
{
    // Leading spaces are stripped only to test for blankness, so a text of spaces alone takes the
    // fallback. Any other text goes to PrefTruth untrimmed.
    QString t = text;
    while (t.startsWith(u' '))
        t.remove(0, 1);
    return PrefTruth(t.isEmpty() ? fallback : text);
}

int16_t PrefInt16(const QString& text)
{
    return IgnoringErrorsOr(0, [&] { return CIntText(text); });
}

int32_t PrefSizeToTwips(int16_t value)
{
    // A value below 3000 is taken as pixels and scaled, rounded to the nearest twip. For example,
    // if TwipsPerPixel() gives 15, then 640 becomes 9600. A value of 3000 or more passes through
    // unchanged.
    return value < 3000 ? static_cast<int32_t>(std::lround(value * TwipsPerPixel())) : value;
}

LessonPreferences ReadLessonPreferences(const PreferenceReader& get)
{
    LessonPreferences p;
    auto S = [&](const char* key, const QString& def) { return get(QString::fromLatin1(key), def); };
    auto L = [](const char* s) { return QString::fromLatin1(s); };

    // In the order start-up reads them.
    p.AutoScoring = S("AutoScoring", L("0"));
    p.MaxObjectID = S("MaxObjectID", L("99999"));
    p.StyleTemplate = S("StyleTemplate", QString());
    p.UseStyleTemplate = S("UseStyleTemplate", L("0"));
    p.Results = PrefTruth(S("Results", L("-1")));
    p.Statistics = PrefTruth(S("Statistics", L("0")));
    p.UseExitKey = PrefTruth(S("UseExitKey", L("-1")));
    p.ExitKeyValue = S("ExitKeyValue", DefaultExitKeyValue());
    p.UseFrame = PrefTruth(S("UseFrame", L("0")));
    // Example: "Frame    " is cut to 12 characters and its trailing spaces dropped, giving
    // "Frame".
    QString frame = S("LessonFrame", QString()).left(12);
    while (frame.endsWith(u' '))
        frame.chop(1);
    p.LessonFrame = frame;
    p.TileFrame = PrefTruth(S("TileFrame", L("-1")));
    p.Width = PrefInt16(S("Width", L("640")));
    p.Height = PrefInt16(S("Height", L("480")));
    p.WidthTwips = PrefSizeToTwips(p.Width);
    p.HeightTwips = PrefSizeToTwips(p.Height);
    p.ColourWarning = PrefTruthLenient(S("ColourWarning", L("0")), L("0"));

    p.ExitIf = PrefTruth(S("ExitIf", L("0")));
    p.ExitValue = PrefInt16(S("ExitValue", L("0")));
    p.DontShowResponses = PrefTruth(S("DontShowResponses", L("0")));
    p.ForceAnswer = PrefTruth(S("ForceAnswer", L("0")));
    p.StatisticsDelimeter = S("StatisticsDelimeter", L(","));
    p.PassRate = PrefInt16(S("PassRate", L("100")));
    p.RepeatLesson = PrefTruthLenient(S("RepeatLesson", L("0")), L("0"));
    p.Bit32 = PrefTruthLenient(S("32BIT", L("False")), L("False"));
    p.ExitTimeOn = PrefInt16(S("ExitTimeOn", L("0")));
    // When ExitTimeOn is 0 the ExitTimeValue key is never asked for, and the field keeps its
    // default of 0.
    if (p.ExitTimeOn != 0)
        p.ExitTimeValue = PrefInt16(S("ExitTimeValue", L("0")));
    p.ShowExitMessage = PrefTruthLenient(S("ShowExitMessage", L("1")), L("1"));
    return p;
}

namespace {
LessonPreferences& Instance()
{
    // A function-local static, built on first use. Assigning to it replaces the whole record at
    // once.
    static LessonPreferences p;
    return p;
}
} // namespace

LessonPreferences& Preferences() { return Instance(); }

void LoadPreferences()
{
    Instance() = ReadLessonPreferences(
        [](const QString& key, const QString& fallback) { return GetPreference(key, fallback, 0); });
}

void ResetPreferences() { Instance() = LessonPreferences{}; }

} // namespace sx
