/*
 * Keeps the run's one score list, a vector of ScoreClass entries found by a linear search on the
 * element ID, and builds the statistics file from it. Element set-up fills entries through
 * ElementScoreEntry. Its writers make a missing entry tagged with the current option, while
 * SetScore and the readers never make one. The totals sum the entries with Scoring, and the option
 * sums take every entry of that option. WriteStatistics appends one delimited line per score entry
 * of each listed option to the lesson's .STA file, and ScoreListOptionScores hands the option sums
 * to the outline.
 */
#include "engine/Scoring.h"

#include "data/LessonStore.h"
#include "data/Outline.h"
#include "diag/Guarded.h"
#include "diag/Logs.h"
#include "engine/EngineObserver.h"
#include "engine/EngineState.h"
#include "engine/Options.h"
#include "platform/Paths.h"
#include "platform/SxError.h"
#include "platform/TextFiles.h"
#include "shell/Messages.h"
#include "shell/PlayerSettings.h"
#include "shell/Preferences.h"
#include "shell/Startup.h"
#include "vars/Variables.h"

namespace sx {

// ---------------------------------------------------------------- the score list

ScoreListClass& ScoreList()
{
    // A function-local static, so the list lives for the whole process and a lesson restart finds
    // the same entries unless Clear is called.
    static ScoreListClass list;
    return list;
}

int ScoreListClass::IndexOf(int32_t id) const
{
    // A linear scan whose 1-based result callers can test as a condition: a match in vector slot 2
    // returns 3, and a miss returns 0.
    for (int i = 0; i < entries_.size(); ++i)
        if (entries_[i].ID == id)
            return i + 1;
    return 0;
}

void ScoreListClass::Add(const ScoreClass& entry)
{
    // A duplicate key updates only Score and MaxScore; the existing entry keeps its Name, Scoring,
    // Answer, Correct, Attempts and OptionID.
    if (const int i = IndexOf(entry.ID)) {
        entries_[i - 1].Score = entry.Score;
        entries_[i - 1].MaxScore = entry.MaxScore;
        return;
    }
    entries_.push_back(entry);
}

void ScoreListClass::Remove(int index)
{
    // RemoveKey on a missing ID arrives here with 0 and so does nothing.
    if (index >= 1 && index <= entries_.size())
        entries_.removeAt(index - 1);
}

void ScoreListClass::RemoveKey(int32_t id) { Remove(IndexOf(id)); }

namespace {

[[noreturn]] void MissingEntry()
{
    // The message is shown and the lesson ended before the throw, so callers of item and itemById
    // never get a reference for a missing entry.
    const SxError err(ErrSubscript);
    ShowMessage(MSG_FATAL, MB_OK, MessageTitle(0), &err);
    End_Lesson();
    throw err;
}

} // namespace

ScoreClass& ScoreListClass::item(int index)
{
    if (index < 1 || index > entries_.size())
        MissingEntry();
    return entries_[index - 1];
}

ScoreClass& ScoreListClass::itemById(int32_t id)
{
    const int i = IndexOf(id);
    if (i == 0)
        MissingEntry();
    return entries_[i - 1];
}

ScoreClass& ScoreListClass::Ensure(int32_t id)
{
    if (const int i = IndexOf(id))
        return entries_[i - 1];
    ScoreClass e;
    e.ID = id;
    const OptionPtr& opt = CurrentOption();
    // With no current option, or one marked IsNoClass, OptionID is 0, so the entry counts in no
    // option's sums except those asked for option 0.
    e.OptionID = opt && !opt->IsNoClass ? opt->ID : 0;
    entries_.push_back(e);
    return entries_.back();
}

void ScoreListClass::SetMaxScore(int32_t id, int32_t value) { Ensure(id).MaxScore = value; }
void ScoreListClass::SetName(int32_t id, const QString& value) { Ensure(id).Name = value; }
void ScoreListClass::SetScoring(int32_t id, bool value) { Ensure(id).Scoring = value; }
void ScoreListClass::SetAnswer(int32_t id, const QString& value) { Ensure(id).Answer = value; }

void ScoreListClass::SetScore(int32_t id, int32_t value)
{
    // Unlike the other writers, this never creates an entry.
    if (const int i = IndexOf(id))
        entries_[i - 1].Score = value;
}

int32_t ScoreListClass::Score(int32_t id) const
{
    const int i = IndexOf(id);
    return i ? entries_[i - 1].Score : 0;
}

int32_t ScoreListClass::MaxScore(int32_t id) const
{
    const int i = IndexOf(id);
    return i ? entries_[i - 1].MaxScore : 0;
}

QString ScoreListClass::Answer(int32_t id) const
{
    const int i = IndexOf(id);
    return i ? entries_[i - 1].Answer : QString();
}

double ScoreListClass::TotalScore() const
{
    double sum = 0;
    for (const ScoreClass& e : entries_)
        if (e.Scoring)
            sum += e.Score;
    return sum;
}

double ScoreListClass::PossibleScore() const
{
    double sum = 0;
    for (const ScoreClass& e : entries_)
        if (e.Scoring)
            sum += e.MaxScore;
    return sum;
}

double ScoreListClass::OptionScore(int32_t optionId) const
{
    double sum = 0;
    // Counts every entry of the option whatever its Scoring, unlike TotalScore.
    for (const ScoreClass& e : entries_)
        if (e.OptionID == optionId)
            sum += e.Score;
    return sum;
}

double ScoreListClass::OptionMaxScore(int32_t optionId) const
{
    double sum = 0;
    for (const ScoreClass& e : entries_)
        if (e.OptionID == optionId)
            sum += e.MaxScore;
    return sum;
}

void ScoreListClass::RemoveOption(int32_t optionId)
{
    entries_.removeIf([optionId](const ScoreClass& e) { return e.OptionID == optionId; });
}

// ---------------------------------------------------------------- statistics

QString StatisticsText(const QString& delimiter)
{
    const QString crlf = QStringLiteral("\r\n");
    const QString first = ValueByName(QStringLiteral("FIRSTNAME")).toText();
    const QString last = ValueByName(QStringLiteral("LASTNAME")).toText();
    const LessonOutline& outline = Outline();
    QString out;
    // Starts at position 1 and keeps only items of type 3 or 4 whose ID is in the option list.
    for (int pos = 1; pos < outline.count(); ++pos) {
        const int16_t type = ItemType(pos);
        if (type != 3 && type != 4)
            continue;
        const int32_t id = Get_ID(pos);
        if (!OptionList().IsInList(id))
            continue;
        QString optionName;
        if (LessonDatabaseClass* store = Store()) {
            int status = 0;
            // Without a store the option name stays empty in every line of this option.
            optionName = store->Content(TableLesson, id, QStringLiteral("Name"), status);
        }
        for (const ScoreClass& e : ScoreList().Entries()) {
            if (e.OptionID != id)
                continue;
            // Nine fields per line: with delimiter "," an entry gives
            // first,last,option,name,correct,answer,attempts,max,score followed by CR LF.
            const QStringList fields{first, last, optionName, e.Name, e.Correct, e.Answer,
                                     QString::number(e.Attempts), QString::number(e.MaxScore),
                                     QString::number(e.Score)};
            out += fields.join(delimiter) + crlf;
        }
    }
    return out;
}

void WriteStatistics()
{
    // The walk over the outline reads items only; the current entity stays where it is
    // (the exit step tests it right after this write).
    EngineState& en = Engine();
    // Saved before the logged step and restored after it, whether the step returned early or wrote
    // the file.
    const int32_t savedId = en.CurrentID;
    const int16_t savedType = en.CurrentType;
    LoggedStep(QStringLiteral("WriteStatistics"), [&] {
        const PlayerSettings& s = Settings();
        // No data folder or no lesson name means no file and no logged error.
        if (s.DataPath.isEmpty() || s.LessonName.isEmpty())
            return;
        // The lesson name comes from outside: the file stays inside the data folder.
        const std::optional<QString> path = JoinInside(s.DataPath, s.LessonName + QStringLiteral(".STA"));
        // An empty result means the joined path would leave the data folder, and then nothing is
        // written.
        if (!path)
            return;
        const QString text = StatisticsText(Preferences().StatisticsDelimeter);
        if (!AppendDurable(*path, text))
            LogError(QStringLiteral("WriteStatistics"), SxError(ErrPathFileAccess));
    });
    en.CurrentID = savedId;
    en.CurrentType = savedType;
}

// ---------------------------------------------------------------- connections

void ElementScoreEntry(const ElementClass& element)
{
    ScoreList().SetMaxScore(element.ID, element.MaxScore);
    ScoreList().SetName(element.ID, element.Name);
    ScoreList().SetScoring(element.ID, element.Scoring);
}

bool ScoreListOptionScores::CompletedOptionMax(int32_t id, double& maxScore)
{
    // Returns false for an option that is not listed or not completed, leaving maxScore as the
    // caller passed it.
    if (!OptionList().IsInList(id) || !OptionList().itemById(id)->Completed)
        return false;
    maxScore = ScoreList().OptionMaxScore(id);
    return true;
}

double ScoreListOptionScores::OptionScore(int32_t id) { return ScoreList().OptionScore(id); }

} // namespace sx
