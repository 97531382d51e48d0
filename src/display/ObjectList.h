#pragma once
// The object list: the lesson objects that belong to the screen, in stacking order
// (position 1 lowest), keyed by the ID's decimal text and cut into one contiguous segment
// per list code. Segments exist only through their counters (SegmentCounts); whoever adds
// or removes an entry adjusts the counter of its segment in the same step.
#include "objects/LessonObject.h"

#include <QHash>
#include <QVector>
#include <memory>

namespace sx {

using ObjectPtr = std::shared_ptr<LessonObject>;

class ObjectListClass {
public:
    // The entry at a 1-based position, or of a key; a fresh NoClass when there is none.
    ObjectPtr item(int position) const;
    ObjectPtr item(const QString& key) const;
    ObjectPtr itemById(int32_t id) const { return item(QString::number(id)); }
    // Inserts before / after a position (-1: not given) or at the end; false when the
    // insertion fails (an ID already listed). Stamps the entry unless doNotStamp.
    bool Add(const ObjectPtr& entry, int before = -1, int after = -1, bool doNotStamp = false);
    // Stops the entry's sound, hides a text field, then takes it out. Missing positions
    // are ignored.
    void Remove(int position);
    int32_t Count() const { return static_cast<int32_t>(entries_.size()); }
    const QVector<ObjectPtr>& List() const { return entries_; }
    // The control's redraw switch for images, backgrounds, image buttons, drag pieces, labels.
    void Update(const QString& key, bool flag);
    // The lesson window's mouse pointer for a hot spot, drag piece, button or image button.
    void SetMouse(int16_t pointer, int index);
    // Position of an ID (0 when not listed).
    int PositionOf(int32_t id) const;
    // Empties the list (teardown at the end of a run and in tests).
    void Clear();

private:
    void Reindex(int from);
    QVector<ObjectPtr> entries_;
    QHash<QString, int> positions_; // key -> 0-based index
};

ObjectListClass& ObjectList();

// The ten segment counters, in segment order 8, 4, 9, 10, 0, 1, 11, 7, 5, 12.
struct SegmentCountsRecord {
    int16_t counts[10] = {};
};
SegmentCountsRecord& SegmentCounts();
// Empties the object list and zeroes the counters.
void ResetObjectList();

// The segment operations; list UseCurrentList (the default) means CurrentList.
constexpr int UseCurrentList = -2147483647 - 1;
int SegmentIndex(int list);          // 0..9, -1 for a code that names no segment
int16_t SegmentCount(int list = UseCurrentList);
int16_t SegmentFirst(int list = UseCurrentList);
int16_t SegmentLast(int list = UseCurrentList);
int16_t SegmentInsertPosition(int list = UseCurrentList);
void AdjustSegmentCount(int amount, int list = UseCurrentList);
bool IsVisualObject(int position);
bool IsRichTextObject(int position);
int16_t NextControlIndex(int kind);
// The current entity's outline position as the list stamps it into AddedAtEntity (16-bit).
int16_t CurrentEntityStamp();

void Add_To_ObjectCollection(const ObjectPtr& entry, int position);
void RemoveObject(int position, int list = UseCurrentList, bool hide = true, bool unlink = true);
void Remove_List_From_Collection(bool keepPersistent, int list = UseCurrentList);
void Remove_Hotspots(bool keepPersistent, int list);
void ObjectList_Zorder(int list = UseCurrentList);
void RemoveObjectsAddedToBackground(bool flag);

// The cursor file names of pointer numbers 12 to 42 ("" for other numbers).
QString CursorFileName(int pointer);

} // namespace sx
