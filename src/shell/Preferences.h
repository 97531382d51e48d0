#pragma once
// The lesson's own preferences (the Preferences text of Lesson record 0): one typed
// record, read once during start-up after the store is open and kept for the run.
// Keys are matched with their exact case; a key that is absent or empty gives its
// default. Per-entity keys and element parameters are read by the engine as it goes.
#include <QString>
#include <cstdint>
#include <functional>

namespace sx {

struct LessonPreferences {
    bool Results = false;
    bool Statistics = false;
    bool UseExitKey = false;
    QString ExitKeyValue;        // two characters: key code, then modifier state (8 = none)
    bool UseFrame = false;
    QString LessonFrame;         // the first 12 characters, trailing spaces removed
    bool TileFrame = false;
    int16_t Width = 0;           // as stored (pixels below 3000, else twips)
    int16_t Height = 0;
    int32_t WidthTwips = 0;      // the lesson window's size in twips
    int32_t HeightTwips = 0;
    bool ColourWarning = false;
    bool ExitIf = false;
    int16_t ExitValue = 0;
    bool DontShowResponses = false;
    bool ForceAnswer = false;
    QString StatisticsDelimeter;
    int16_t PassRate = 0;
    bool RepeatLesson = false;
    bool Bit32 = false;          // key "32BIT"
    int16_t ExitTimeOn = 0;
    int16_t ExitTimeValue = 0;   // read only when ExitTimeOn is not 0
    bool ShowExitMessage = false;
    // Present in lessons; nothing in the player depends on them.
    QString AutoScoring;
    QString MaxObjectID;
    QString StyleTemplate;
    QString UseStyleTemplate;
};

// The default exit key: F10 (code 121) without modifiers (8).
QString DefaultExitKeyValue();

// Value readings.
bool PrefTruth(const QString& text);                                // not a truth value: false
bool PrefTruthLenient(const QString& text, const QString& fallback); // blank: the default
int16_t PrefInt16(const QString& text);                             // not a number: 0
// Pixels below 3000 become twips; 3000 and above are twips already.
int32_t PrefSizeToTwips(int16_t value);

// Reads every lesson-level key through `get(key, default)` (GetPreference for the
// lesson record in the player).
using PreferenceReader = std::function<QString(const QString& key, const QString& fallback)>;
LessonPreferences ReadLessonPreferences(const PreferenceReader& get);

// The process-wide record, and its loading from the open store (record 0).
LessonPreferences& Preferences();
void LoadPreferences();
void ResetPreferences();

} // namespace sx
