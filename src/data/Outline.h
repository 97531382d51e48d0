#pragma once
// The lesson outline: the tree of the lesson, its menus, options and elements as a
// flat sequence of items in tree order (item 0 is the lesson). Loaded once from the
// outline file; changed afterwards only when a random option is rebuilt.
//
// The outline file layout is described in docs/outline-format.md.
#include <QByteArray>
#include <QString>
#include <QVector>
#include <cstdint>
#include <memory>

namespace sx {

struct OutlineItem {
    int16_t level = 0;
    QString caption;
    QString data;    // "|ID=12||TYPE=5|"
    QString legacy;  // legacy data text, emptied after loading
    bool mark = false;
};

// Limits of the outline file reader: anything beyond them is refused as malformed.
constexpr int OutlineMaxItems = 100000;
constexpr qint64 OutlineMaxFileBytes = 64 * 1024 * 1024;
constexpr int OutlineFormatVersion = 1;

class LessonOutline {
public:
    void clear();
    // Replaces the items by those of the outline file, then applies the legacy rule
    // (convertLegacy). On an unreadable, malformed or truncated file the outline is
    // left empty, false is returned and `error` says why (the caller logs it).
    bool loadFromFile(const QString& path, QString* error = nullptr);
    bool loadFromBytes(const QByteArray& bytes, QString* error = nullptr);
    // The outline file's bytes (UTF-8); the legacy rule is not applied in reverse.
    QByteArray toBytes() const;
    bool saveToFile(const QString& path) const;
    // Legacy files: when item 0's data text is blank, every data text comes from the
    // legacy text and the legacy texts are emptied.
    void convertLegacy();

    // Item accessors. A position outside 0 .. count - 1 throws SxError(ErrSubscript),
    // which the calling operation catches and logs.
    int count() const { return static_cast<int>(items_.size()); }
    const OutlineItem& item(int pos) const;
    QString dataText(int pos) const;
    void setDataText(int pos, const QString& text);
    QString legacyText(int pos) const;
    void setLegacyText(int pos, const QString& text);
    QString caption(int pos) const;
    int16_t level(int pos) const;
    // The nearest earlier item with a lower level; -1 for item 0 (and for an item that
    // has none).
    int parentPos(int pos) const;
    int selectedPos() const { return selected_; }
    void setSelectedPos(int pos) { selected_ = pos; }
    // Removes that one item; the items after it move up by one.
    void remove(int pos);
    // Adds an item (level one below the parent, empty data texts) as the parent's last
    // child, right after the parent's last descendant; returns the new position, which
    // newPos() also gives. A parent at the deepest level throws SxError(ErrOverflow).
    int addChild(int parentPos, const QString& caption);
    int newPos() const { return newPos_; }
    void mark(int pos);
    // Direct children of the item at pos, in order: the items of its subtree whose
    // parent it is. The walk ends at the first later item whose level is not below
    // the item's, or at the end of the outline.
    QVector<int> children(int pos) const;
    // Adds an item at the end as it stands (building outlines in tools and tests).
    void append(const OutlineItem& item);

private:
    void check(int pos) const;

    QVector<OutlineItem> items_;
    int selected_ = 0;
    int newPos_ = -1;
};

// The process-wide outline (the lesson's outline control).
LessonOutline& Outline();

// The value of one "|KEY=value|" field of a data text (key given with its "="; it is
// upper-cased, the text is not). Empty when the field or its closing "|" is missing.
QString ReadItemField(const QString& text, const QString& key);
bool IsContainerType(int16_t type);
bool IsElementType(int16_t type);
// ID= of the item as a 32-bit integer; errors are logged under "Get_ID" and give 0.
int32_t Get_ID(int pos);
// TYPE= of the item as a 16-bit integer; 0 when missing, non-numeric, out of range
// or pos == -1.
int16_t ItemType(int pos);
int16_t ItemType(); // the selected item's
// First container item after start whose data holds "|ID=" + id + "|"; start when none
// (never wraps). Errors are logged under "Find_Tlist_ID" and give 0.
int Find_Tlist_ID(int32_t id, int start);

// Possible scores (for TOTAL, OPTOTAL and the statistics file), over the process-wide
// outline, with preferences read through GetPreference (the lesson store). The option
// list and score list live with scoring, above the outline; they answer through
// OptionScores(), which the wiring installs (the null one: no option completed, option
// score 0).
class OptionScoreSource {
public:
    virtual ~OptionScoreSource() = default;
    // True when the option is completed, with its maximum score from the score list.
    virtual bool CompletedOptionMax(int32_t id, double& maxScore) { (void)id; (void)maxScore; return false; }
    // The score list's score of the option.
    virtual double OptionScore(int32_t id) { (void)id; return 0.0; }
};
OptionScoreSource& OptionScores();
void InstallOptionScores(std::unique_ptr<OptionScoreSource> source); // null: the null one
double PossibleLessonScore();
double PossibleOptionScore(int32_t id, int pos = -1);

} // namespace sx
