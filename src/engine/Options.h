#pragma once
// The records the run loop keeps about the lesson: the options met so far (the option
// list, one of them current) and the current element with its parameters.
#include <QString>
#include <QVector>
#include <cstdint>
#include <memory>

namespace sx {

class OptionClass {
public:
    int32_t ID = 0;
    int16_t EntityType = 0;
    int16_t ListPos = 0;
    int32_t ButtonID = 0;
    bool Completed = false;
    int16_t ShowIntroType = 0;
    bool ShowOnCompletion = false;
    bool ShowOnBack = false;
    bool AllowRepeat = false;
    bool Scoring = false;
    bool Rerandomise = false;
    bool RandomiseList = false;
    int16_t NumberofLists = 0;
    int16_t MaxTime = -1;            // minutes, -1 = no limit
    QString StartTime;               // "short time", empty until set
    bool IsNoClass = false;          // the placeholder a missing key yields
};
using OptionPtr = std::shared_ptr<OptionClass>;

// The keyed list of options (1-based; key = the option ID's decimal text).
class OptionListClass {
public:
    // Adds an option; before/after are 1-based positions (0: not given). A key already
    // listed is refused (false).
    bool Add(const OptionPtr& item, int before = 0, int after = 0);
    bool IsInList(const QString& key) const;
    bool IsInList(int32_t id) const { return IsInList(QString::number(id)); }
    // The option of a key or a 1-based index; a NoClass entry when missing.
    OptionPtr item(const QString& key) const;
    OptionPtr item(int index) const;
    OptionPtr itemById(int32_t id) const { return item(QString::number(id)); }
    int Count() const { return static_cast<int>(items_.size()); }
    // True when the first option chosen by that button is completed.
    bool IsButtonAndCompleted(int32_t buttonId) const;
    void Clear() { items_.clear(); }

private:
    QVector<OptionPtr> items_;
};

OptionListClass& OptionList();
// The current option (a NoClass entry before the first option is set up).
OptionPtr& CurrentOption();

class ElementClass {
public:
    int16_t EntityType = -1;
    int32_t ID = -1;
    int16_t ListPos = -1;
    int32_t MaxScore = 0;
    int32_t OptionID = 0;
    bool Scoring = false;
    bool Timeout = false;
    float TimeoutValue = 0;
    int16_t AnyKey = 0;
    int16_t AnyClick = 0;
    int16_t ElementNumber = 0;
    QString Name;
};
ElementClass& CurrentElement();

// Empties the option list, the current option and element (start of a run).
void ResetEntityRecords();

} // namespace sx
