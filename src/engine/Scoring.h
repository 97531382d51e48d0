#pragma once
// Scores: one entry per element met (its maximum score, the score the chosen response
// gave, the last answer, the correct answer of the last judgement and the number of
// judged attempts), the totals over them, and the statistics file.
#include "data/Outline.h"

#include <QString>
#include <QVector>
#include <cstdint>

namespace sx {

class ElementClass;

class ScoreClass {
public:
    int32_t ID = 0;          // the element's ID (also the entry's key)
    int32_t OptionID = 0;    // the option current when the entry was made
    QString Name;
    int32_t MaxScore = 0;
    bool Scoring = false;    // the option's Scoring
    int32_t Score = 0;
    QString Answer;
    QString Correct;         // CORRECTANSWER at the last judgement
    int16_t Attempts = 0;
};

// The score list: entries in creation order, keyed by the element ID. One list for the
// whole run (a restart keeps it).
class ScoreListClass {
public:
    // Adds under the entry's ID; when the key is taken, that entry takes the new one's
    // Score and MaxScore.
    void Add(const ScoreClass& entry);
    void Remove(int index);            // 1-based; ignored when out of range
    void RemoveKey(int32_t id);
    int Count() const { return static_cast<int>(entries_.size()); }
    bool Contains(int32_t id) const { return IndexOf(id) > 0; }
    // The entry by 1-based index or by key. A missing entry is fatal for the lesson: the
    // fatal message is shown, the lesson ends and SxError(ErrSubscript) is thrown.
    ScoreClass& item(int index);
    ScoreClass& itemById(int32_t id);
    const QVector<ScoreClass>& Entries() const { return entries_; }

    // Writers by element ID: a missing entry is made (OptionID = the current option).
    void SetMaxScore(int32_t id, int32_t value);
    void SetName(int32_t id, const QString& value);
    void SetScoring(int32_t id, bool value);
    void SetAnswer(int32_t id, const QString& value);
    // Score of an existing entry; a score for no entry (an option's response) is dropped.
    void SetScore(int32_t id, int32_t value);

    // Readers by key: 0 or empty text when missing.
    int32_t Score(int32_t id) const;
    int32_t MaxScore(int32_t id) const;
    QString Answer(int32_t id) const;

    double TotalScore() const;                 // Score over entries with Scoring
    double PossibleScore() const;              // MaxScore over entries with Scoring
    double OptionScore(int32_t optionId) const;
    double OptionMaxScore(int32_t optionId) const;
    // Every entry of that option goes (a random option drawn again).
    void RemoveOption(int32_t optionId);
    void Clear() { entries_.clear(); }

private:
    int IndexOf(int32_t id) const; // 1-based, 0 when missing
    ScoreClass& Ensure(int32_t id);
    QVector<ScoreClass> entries_;
};

ScoreListClass& ScoreList();

// The statistics lines of every met linear or random option, in outline order, with
// the delimiter between the fields (each line ends with CR LF).
QString StatisticsText(const QString& delimiter);
// Appends StatisticsText to DataPath + LessonName + ".STA" in one flushed write. The
// current entity is the same afterwards.
void WriteStatistics();
// The score entry of an element being set up: its maximum, name and scoring switch.
void ElementScoreEntry(const ElementClass& element);

// What the outline's possible scores read from the option list and the score list.
class ScoreListOptionScores : public OptionScoreSource {
public:
    bool CompletedOptionMax(int32_t id, double& maxScore) override;
    double OptionScore(int32_t id) override;
};

} // namespace sx
