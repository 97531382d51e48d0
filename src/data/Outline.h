#pragma once
// The lesson outline: the tree of the lesson, its menus, options and elements as a
// flat sequence of items in tree order (item 0 is the lesson). Loaded once from the
// outline file; changed afterwards only when a random option is rebuilt.
#include <QString>
#include <QVector>
#include <cstdint>
#include <functional>

namespace sx {

struct OutlineItem {
    int16_t level = 0;
    QString caption;
    QString data;    // "|ID=12||TYPE=5|"
    QString legacy;  // legacy data text, emptied after loading
    bool mark = false;
};

class LessonOutline {
public:
    void clear();
    // Replaces the items by those of the outline file. On a malformed or truncated file
    // the outline is left empty, false is returned and `error` says why.
    bool loadFromFile(const QString& path, QString* error = nullptr);
    bool loadFromBytes(const QByteArray& bytes, QString* error = nullptr);
    QByteArray toBytes() const;
    bool saveToFile(const QString& path) const;
    // Legacy files: when item 0's data text is blank, every data text comes from the
    // legacy text and the legacy texts are emptied.
    void convertLegacy();

    int count() const { return static_cast<int>(items_.size()); }
    const OutlineItem& item(int pos) const;
    QString dataText(int pos) const;
    void setDataText(int pos, const QString& text);
    QString legacyText(int pos) const;
    void setLegacyText(int pos, const QString& text);
    QString caption(int pos) const;
    int16_t level(int pos) const;
    int parentPos(int pos) const;      // -1 for item 0
    int selectedPos() const { return selected_; }
    void setSelectedPos(int pos) { selected_ = pos; }
    void remove(int pos);
    int addChild(int parentPos, const QString& caption);  // returns the new position
    int newPos() const { return newPos_; }
    void mark(int pos);
    QVector<int> children(int pos) const; // direct children of an option
    void append(const OutlineItem& item);

private:
    QVector<OutlineItem> items_;
    int selected_ = 0;
    int newPos_ = -1;
};

// The process-wide outline (the lesson's outline control).
LessonOutline& Outline();

QString ReadItemField(const QString& text, const QString& key);
bool IsContainerType(int16_t type);
bool IsElementType(int16_t type);
bool IsElementType(); // the current entity's type
// Sets EngineState's CurrentID and CurrentType from the item; errors are logged.
void Get_ID_And_Type(int pos);
int32_t Get_ID(int pos);
// TYPE= of the item as a 16-bit integer; 0 when missing, non-numeric or pos == -1.
int16_t ItemType(int pos);
int16_t ItemType(); // the selected item's
// First container item after start whose data holds "|ID=" + id + "|"; start when none.
int Find_Tlist_ID(int32_t id, int start);
int Find_Tlist_ID(int32_t id); // from the current entity's position

// Possible scores (for TOTAL, OPTOTAL and the statistics file). The option list and
// score list live with scoring; until it is there, these hooks answer.
struct PossibleScoreHooks {
    std::function<bool(int32_t id, double& maxScore)> completedOptionMax; // true when option completed
    std::function<double(int32_t id)> optionScore;                       // score list's option score
};
void SetPossibleScoreHooks(PossibleScoreHooks hooks);
double PossibleLessonScore();
double PossibleOptionScore(int32_t id, int pos = -1);

} // namespace sx
