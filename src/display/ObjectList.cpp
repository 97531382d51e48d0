/*
 * Keeps the lesson's ordered list of objects, indexed by the decimal ID, with 1-based positions
 * for callers and 0-based indexes inside. The list is cut into ten consecutive segments in
 * kSegmentOrder, and only their sizes are stored in SegmentCounts, so a segment's first and last
 * positions are sums of the counts before it. Add and Remove never touch these counts: every
 * caller must adjust the right segment itself, or later segment lookups point at the wrong
 * entries. Removing a list walks its segment from the highest position down. Persistent entries
 * are lifted out and put back into the background or foreground segment, removals are queued while
 * the engine defers them, and everything else is hidden and removed at once. Cursor codes are also
 * mapped to standard shapes or cursor files here.
 */
#include "display/ObjectList.h"

#include "display/ChangeActions.h"
#include "display/UndoMasks.h"

#include "diag/Guarded.h"
#include "diag/Logs.h"
#include "display/Display.h"
#include "engine/EngineState.h"
#include "objects/PendingFeatures.h"
#include "objects/VisibleClass.h"
#include "objects/WindowEvents.h"
#include "objects/controls/ControlRegistry.h"
#include "platform/Convert.h"
#include "platform/Paths.h"
#include "platform/Services.h"
#include "platform/SxError.h"
#include "shell/PlayerSettings.h"

#include <QCursor>
#include <QPixmap>

namespace sx {

namespace {

// Segment order on the list; counts[k] holds the size of the segment kSegmentOrder[k], and
// SegmentIndex maps a list code to k.
constexpr int kSegmentOrder[10] = {BACKGROUND_LIST, INTRODUCTION_LIST, MENUACTION_LIST,
                                   MENUINTERACTION_LIST, ACTION_LIST, INTERACTION_LIST,
                                   RESPONSEACTION_LIST, CODE7_LIST, END_LIST, FOREGROUND_LIST};

// UseCurrentList stands for the list the engine is running now; the public functions resolve it
// before any segment lookup.
int Resolve(int list) { return list == UseCurrentList ? EngineNow().CurrentList : list; }

// Saturates to the int16_t range, since stored positions, stamps and counts are 16-bit: 40000
// gives 32767 and -40000 gives -32768.
int16_t Clamp16(long v)
{
    if (v > 32767)
        return 32767;
    if (v < -32768)
        return -32768;
    return static_cast<int16_t>(v);
}

} // namespace

// ---- the list ----

ObjectListClass& ObjectList()
{
    // A single program-wide list, built on first use.
    static ObjectListClass list;
    return list;
}

SegmentCountsRecord& SegmentCounts()
{
    static SegmentCountsRecord counts;
    return counts;
}

// Entries and segment counts are cleared together so the counts never describe entries that are
// gone.
void ResetObjectList()
{
    ObjectList().Clear();
    SegmentCounts() = SegmentCountsRecord{};
    VisibleClass::ForgetFirstStates();
}

// An out-of-range position yields a fresh NoClass object rather than null; code in this file
// detects it by a negative ActionType.
ObjectPtr ObjectListClass::item(int position) const
{
    if (position < 1 || position > entries_.size())
        return std::make_shared<NoClass>();
    return entries_[position - 1];
}

// positions_ maps the ID's decimal text to a 0-based index into entries_.
ObjectPtr ObjectListClass::item(const QString& key) const
{
    auto it = positions_.constFind(key);
    if (it == positions_.constEnd())
        return std::make_shared<NoClass>();
    return entries_[*it];
}

// Gives the 1-based position of an ID, or 0 when the ID is not listed.
int ObjectListClass::PositionOf(int32_t id) const
{
    auto it = positions_.constFind(QString::number(id));
    return it == positions_.constEnd() ? 0 : *it + 1;
}

// After an insert or removal at index `from`, every later entry has shifted by one, so their
// stored indexes are rewritten; earlier entries keep theirs.
void ObjectListClass::Reindex(int from)
{
    for (int i = from; i < entries_.size(); ++i)
        positions_[QString::number(entries_[i]->ID)] = i;
}

// `before` inserts at that 1-based position when it is at most Count, so with 5 entries before=3
// makes the entry position 3. A larger `before` falls through to `after` or to the end, so
// before=9 appends at 6. `after` inserts behind its position. Rejected cases are a null entry, a
// negative ActionType, a duplicate ID, a `before` below 1 other than -1, and an `after` outside
// 1..Count.
bool ObjectListClass::Add(const ObjectPtr& entry, int before, int after, bool doNotStamp)
{
    if (!entry || entry->ActionType < 0)
        return false;
    const QString key = QString::number(entry->ID);
    if (positions_.contains(key))
        return false; // a key is listed once
    int at;
    if (before != -1 && before <= Count()) {
        if (before < 1)
            return false;
        at = before - 1;
    } else if (after != -1) {
        if (after < 1 || after > Count())
            return false;
        at = after;
    } else {
        at = Count();
    }
    if (Count() >= 32767)
        return false; // positions are 16-bit
    entries_.insert(at, entry);
    Reindex(at);
    // Reinsert passes doNotStamp so moved entries keep their entity stamp; it sets their list and
    // position itself. The recorded segment position is the count before the caller's +1, so the
    // third entry of a segment records 2.
    if (!doNotStamp) {
        const EngineState& en = EngineNow();
        entry->AddedAtEntity = CurrentEntityStamp();
        entry->AddedAtList = en.CurrentList;
        entry->AddedAtObjectListPosition = SegmentCount(en.CurrentList);
        entry->OriginalListPosition = entry->AddedAtObjectListPosition;
    }
    return true;
}

void ObjectListClass::Remove(int position)
{
    if (position < 1 || position > entries_.size())
        return;
    // An entry whose sound or field cannot be stopped stays on the list, silently.
    const bool stopped = IgnoringErrorsOr(false, [&] {
        ObjectPtr e = entries_[position - 1];
        if (Media().CurrentSound() == e.get())
            Media().StopSound(false);
        if (Media().CurrentMidi() == e.get() && !e->PersistentSound)
            Media().StopMidi(false);
        if (IsVisualObject(position) && e->ActionType == KindFieldText && e->ActionControl)
            e->ActionControl->SetShown(false);
        return true;
    });
    if (!stopped)
        return;
    // The entry is read again after the guarded block. Its key and slot go, and the entries behind
    // it are reindexed; the segment counts are left to the caller.
    ObjectPtr e = entries_[position - 1];
    positions_.remove(QString::number(e->ID));
    entries_.remove(position - 1);
    Reindex(position - 1);
}

void ObjectListClass::Clear()
{
    entries_.clear();
    positions_.clear();
}

// Switches AutoRedraw on the control of picture, button, drag-drop and label entries. An unknown
// key gives a NoClass entry that falls to the default branch, and any error is swallowed.
void ObjectListClass::Update(const QString& key, bool flag)
{
    IgnoringErrors([&] {
        ObjectPtr e = item(key);
        switch (e->ActionType) {
        case KindBackground: case KindImage: case KindImageButton: case KindDragDrop: case KindLabel:
            if (e->ActionControl)
                e->ActionControl->SetAutoRedraw(flag);
            break;
        default:
            break;
        }
    });
}

// Codes 12 to 42 index the 31 names from code minus 12 (12 gives "boy", 42 gives "whatis"); other
// codes give an empty name.
QString CursorFileName(int pointer)
{
    static const char* const names[] = {
        "boy",     "pen",     "push",    "clock",   "cuphand", "cuphand",  "girl",
        "hand01",  "hand02",  "hand03",  "hand04",  "hand05",  "hand06",   "hand07",
        "help01",  "help02",  "key",     "lightng", "magnify", "mouse",    "help03",
        "help03",  "help03",  "pencil01", "pencil02", "phone", "help03",   "help03",
        "wand",    "working", "whatis"};
    if (pointer < 12 || pointer > 42)
        return {};
    return QString::fromLatin1(names[pointer - 12]);
}

// Applies only to hot spot, drag-drop and button entries, and sets the cursor of the whole lesson
// window, not of the entry's control.
void ObjectListClass::SetMouse(int16_t pointer, int index)
{
    ObjectPtr e = item(index);
    switch (e->ActionType) {
    case KindHotSpot: case KindDragDrop: case KindMainButton: case KindImageButton: break;
    default: return;
    }
    QWidget* w = LessonWindow();
    if (!w)
        return;
    static const Qt::CursorShape shapes[12] = {
        Qt::ArrowCursor,   Qt::ArrowCursor,    Qt::CrossCursor,   Qt::IBeamCursor,
        Qt::ArrowCursor,   Qt::SizeAllCursor,  Qt::SizeBDiagCursor, Qt::SizeVerCursor,
        Qt::SizeFDiagCursor, Qt::SizeHorCursor, Qt::UpArrowCursor, Qt::WaitCursor};
    // Codes 0 to 11 choose a standard shape directly.
    if (pointer >= 0 && pointer <= 11) {
        w->setCursor(shapes[pointer]);
        return;
    }
    if (pointer < 12 || pointer > 42)
        return;
    // Clearing first means that a path that cannot be formed, or a picture that fails to load,
    // leaves the default cursor rather than an earlier custom one.
    w->unsetCursor(); // custom picture cleared first
    const auto path = JoinInside(Settings().SystemPath, CursorFileName(pointer) + QStringLiteral(".cur"));
    if (!path)
        return;
    const QImage img = LoadPictureFile(*path);
    if (img.isNull())
        return;
    w->setCursor(QCursor(QPixmap::fromImage(img)));
}

// ---- segments ----

int16_t CurrentEntityStamp() { return Clamp16(EngineNow().CurrentEntityPos); }

// Gives the index into kSegmentOrder after resolving the list, or -1 for a code that names no
// segment.
int SegmentIndex(int list)
{
    list = Resolve(list);
    for (int i = 0; i < 10; ++i)
        if (kSegmentOrder[i] == list)
            return i;
    return -1;
}

// -1 marks a code that names no segment, so it cannot be confused with an empty segment's count of
// 0.
int16_t SegmentCount(int list)
{
    const int k = SegmentIndex(list);
    return k < 0 ? -1 : SegmentCounts().counts[k];
}

namespace {
// Entries in all segments before k; with counts 2, 3, 0, SumBefore(2) is 5.
long SumBefore(int k)
{
    long s = 0;
    for (int i = 0; i < k; ++i)
        s += SegmentCounts().counts[i];
    return s;
}
} // namespace

// With background 2 and introduction 3 entries, SegmentFirst(INTRODUCTION_LIST) is 3; an empty
// segment gives -1.
int16_t SegmentFirst(int list)
{
    const int k = SegmentIndex(list);
    if (k < 0 || SegmentCounts().counts[k] == 0)
        return -1;
    return Clamp16(SumBefore(k) + 1);
}

// With the same counts, SegmentLast(INTRODUCTION_LIST) is 5. An empty segment gives -1, except an
// empty menu-interaction segment, which gives 0.
int16_t SegmentLast(int list)
{
    const int k = SegmentIndex(list);
    if (k < 0)
        return -1;
    if (SegmentCounts().counts[k] == 0)
        return kSegmentOrder[k] == MENUINTERACTION_LIST ? 0 : -1;
    return Clamp16(SumBefore(k + 1));
}

// The position just behind the segment, valid even when it is empty: with 5 entries in the
// segments before it, this is 6 whether the segment holds 0 or 4 entries.
int16_t SegmentInsertPosition(int list)
{
    const int k = SegmentIndex(list);
    if (k < 0)
        return -1;
    return Clamp16(SumBefore(k + 1) + 1);
}

// The count saturates at the int16_t limits instead of wrapping.
void AdjustSegmentCount(int amount, int list)
{
    const int k = SegmentIndex(list);
    if (k < 0)
        return; // a code that names no segment changes nothing
    SegmentCounts().counts[k] = Clamp16(long(SegmentCounts().counts[k]) + amount);
}

bool IsVisualObject(int position)
{
    if (position < 1 || position > ObjectList().Count())
        return false;
    return IsVisualKind(ObjectList().item(position)->ActionType);
}

bool IsRichTextObject(int position) { return ObjectList().item(position)->ActionType == KindTXText; }

// Gives 1 when there is no lesson window, otherwise the registry's next index for this kind,
// clamped to 16 bits.
int16_t NextControlIndex(int kind)
{
    QWidget* w = LessonWindow();
    if (!w)
        return 1;
    return Clamp16(ControlRegistry::For(w).NextControlIndex(kind));
}

// ---- adding and removing ----

void Add_To_ObjectCollection(const ObjectPtr& entry, int position)
{
    // The log label is built only when the step needs it.
    const auto proc = [&] { return QStringLiteral("Add_To_ObjectCollection ") + (entry ? entry->ActionName : QString()); };
    LoggedStep(proc, [&] {
        bool added;
        // A position outside 1..Count appends; any other inserts before that position.
        if (position > ObjectList().Count() || position <= 0)
            added = ObjectList().Add(entry);
        else
            added = ObjectList().Add(entry, position);
        // Only a successful add grows the current list's segment.
        if (added)
            AdjustSegmentCount(+1);
        // The requested position is recorded even when it was out of range or the add failed.
        DisplayState().LastAddPosition = Clamp16(position);
    });
}

namespace {

// Queues the removal for later instead of unlinking now; the entry stays on the list, and while
// rewinding the queued position is -1.
void DeferRemoval(const LessonObject& e, bool hide, int position)
{
    PendingRemoval row;
    row.ID = e.ID;
    row.Hide = TruthValue(hide);
    row.Position = EngineNow().Rewinding ? int16_t(-1) : Clamp16(position);
    AddPendingRemoval(row);
}

// Puts the entries taken out for the background and the foreground back (steps 7 and 8 of
// removing a list). Both vectors hold the entries in the order they were collected (from
// the highest position down).
void Reinsert(const QVector<ObjectPtr>& toBackground, const QVector<ObjectPtr>& toForeground,
              bool adjustForActionList)
{
    ObjectListClass& ol = ObjectList();
    if (!toBackground.isEmpty()) {
        // The background insertion point is just behind the background's last entry. An empty
        // background gives -1 + 1 = 0, which the check below turns into 1.
        int p = SegmentLast(BACKGROUND_LIST) + 1;
        if (p > ol.Count() + 1)
            p = ol.Count();
        if (SegmentCount(BACKGROUND_LIST) == 0)
            p = 1;
        // Only for the action list. The scan goes down from just below p and passes over entries
        // of the first moved entry's entity that are not response entries. Once a run of that
        // entity's response-action entries ends at some other entry, p becomes the run's lowest
        // position, so the moved entries go beneath the run.
        if (adjustForActionList) {
            const int16_t entity = toBackground.first()->AddedAtEntity;
            bool inRun = false;
            int runLow = -1;
            for (int i = p - 1; i >= 1; --i) {
                ObjectPtr e = ol.item(i);
                const bool sameEntity = e->AddedAtEntity == entity;
                const bool response = e->Location == RESPONSEACTION_LIST;
                if (sameEntity && response) {
                    inRun = true;
                    runLow = i;
                    continue;
                }
                if (inRun) {
                    p = runLow; // an entry outside the run lies below it
                    break;
                }
                if (!sameEntity)
                    break;
            }
        }
        // The vectors were filled from the highest position down, so walking them backwards and
        // advancing p keeps the moved entries in their former ascending order.
        for (qsizetype i = toBackground.size() - 1; i >= 0; --i) {
            const ObjectPtr& e = toBackground[i];
            e->AddedAtObjectList = BACKGROUND_LIST;
            bool ok;
            // On an empty list the entry is appended and its recorded position is 1.
            if (ol.Count() == 0) {
                p = ol.Count() + 1;
                e->AddedAtObjectListPosition = Clamp16(p);
                ok = ol.Add(e, -1, -1, true);
            } else {
                e->AddedAtObjectListPosition = Clamp16(p);
                ok = ol.Add(e, p, -1, true);
            }
            // p and the count advance only for entries actually added, so a rejected one, such as
            // a duplicate ID, leaves no gap.
            if (ok) {
                AdjustSegmentCount(+1, BACKGROUND_LIST);
                ++p;
            }
        }
    }
    if (!toForeground.isEmpty()) {
        // Foreground entries go at the segment's first position, or at its insertion position when
        // it is empty. q never advances, so each entry lands in front of those inserted before it.
        int q = SegmentFirst(FOREGROUND_LIST);
        if (SegmentCount(FOREGROUND_LIST) == 0)
            q = SegmentInsertPosition(FOREGROUND_LIST);
        for (qsizetype i = toForeground.size() - 1; i >= 0; --i) {
            const ObjectPtr& e = toForeground[i];
            e->AddedAtObjectList = FOREGROUND_LIST;
            bool ok;
            if (ol.Count() == 0) {
                e->AddedAtObjectListPosition = 1;
                ok = ol.Add(e, -1, -1, true);
            } else {
                e->AddedAtObjectListPosition = Clamp16(q);
                ok = ol.Add(e, q, -1, true);
            }
            if (ok)
                AdjustSegmentCount(+1, FOREGROUND_LIST);
        }
    }
}

} // namespace

void RemoveObject(int position, int list, bool hide, bool unlink)
{
    list = Resolve(list);
    // The entry is taken by position here but found again by ID before removal.
    ObjectPtr e = ObjectList().item(position);
    const auto proc = [&] {
        return e->ActionType < 0 ? QStringLiteral("RemoveObject") : QStringLiteral("RemoveObject ActionName=") + e->ActionName;
    };
    LoggedStep(proc, [&] {
        if (e->ActionType < 0)
            throw SxError(ErrSubscript);
        // The entry is hidden only when unlinking, when it is displayed or is a change action, and
        // when the screen is frozen or hiding was asked for.
        const bool hid = (e->ChangeAction || e->Displayed) && (DisplayState().ScreenFrozen || hide) && unlink;
        if (hid) {
            HideObject(position);
            // Its controls go with it, even while something still holds the object.
            if (e->ActionControl)
                e->ActionControl->SetShown(false);
            if (e->PictureControl)
                e->PictureControl->SetShown(false);
        }
        // Marking a sound or video finished and processing events lets its finish handling run
        // first; that handling can change the list.
        if (e->ActionType == KindSound || e->ActionType == KindVideo) {
            e->ActionCompleted = -1;
            Services::events().processEvents();
        }
        const int pos = ObjectList().PositionOf(e->ID); // events may have moved it
        if (pos < 1)
            throw SxError(ErrSubscript);
        ObjectList().Remove(pos);
        // The count drops for the list passed in, which the caller must make the entry's own
        // segment.
        AdjustSegmentCount(-1, list);
        // After a hide, each displayable FXImage or FXShape control that is not a change action is
        // redrawn, with events processed after each one.
        if (hid) {
            const auto entries = ObjectList().List(); // copy: events may change the list
            for (const ObjectPtr& o : entries) {
                if (!o->IsDisplayable || o->ChangeAction || !o->ActionControl)
                    continue;
                const QString type = o->ActionControl->TypeName();
                if (type != u"FXImage" && type != u"FXShape")
                    continue;
                IgnoringErrors([&] {
                    o->Update(false);
                });
                Services::events().processEvents();
            }
        }
    });
}

namespace {

// Takes hot spots of an interaction segment out (kept ones into the two collections).
void HotspotsOut(bool keepPersistent, int list, QVector<ObjectPtr>& toBackground,
                 QVector<ObjectPtr>& toForeground)
{
    // Walking from high to low keeps the positions still to be visited valid after each removal.
    const int first = SegmentFirst(list);
    const int last = SegmentLast(list);
    if (first < 1 || last < first)
        return;
    for (int pos = last; pos >= first; --pos) {
        ObjectPtr e = ObjectList().item(pos);
        if (e->ActionType != KindHotSpot)
            continue;
        // A kept hot spot goes to the background collection when PersistentBackground is set,
        // otherwise to the foreground; it is unlinked without being hidden.
        if (keepPersistent && (e->PersistentBackground || e->PersistentForeground)) {
            (e->PersistentBackground ? toBackground : toForeground).append(e);
            ObjectList().Remove(pos);
            AdjustSegmentCount(-1, list);
        } else if (EngineNow().DeferRemovals) {
            // A queued hot spot is hidden later unless the engine is navigating.
            DeferRemoval(*e, !EngineNow().Navigating, pos);
        } else {
            RemoveObject(pos, list, true, true);
        }
    }
}

} // namespace

void Remove_Hotspots(bool keepPersistent, int list)
{
    list = Resolve(list);
    // Only the two interaction segments hold hot spots handled here; any other list is left alone.
    if (list != INTERACTION_LIST && list != MENUINTERACTION_LIST)
        return;
    LoggedStep(QStringLiteral("Remove_Hotspots"), [&] {
        QVector<ObjectPtr> toBackground, toForeground;
        HotspotsOut(keepPersistent, list, toBackground, toForeground);
        Reinsert(toBackground, toForeground, false);
    });
}

void Remove_List_From_Collection(bool keepPersistent, int list)
{
    list = Resolve(list);
    LoggedStep(QStringLiteral("Remove_List_From_Collection"), [&] {
        const EngineState& en = EngineNow();
        // A drag still in progress on an interaction segment is dropped before its entries go.
        if (list == INTERACTION_LIST || list == MENUINTERACTION_LIST)
            WindowEvents().ForgetDrag();
        Remove_Hotspots(keepPersistent, list);
        // First and last are read after the hot spots are gone, because that step can shrink the
        // segment.
        const int first = SegmentFirst(list);
        const int last = SegmentLast(list);
        if (first == -1)
            return;
        // Each video control in the segment gets Notify off and Command 11 before any entry is
        // removed.
        for (int pos = first; pos <= last; ++pos) {
            ObjectPtr e = ObjectList().item(pos);
            if (e->ActionType == KindVideo && e->ActionControl) {
                e->ActionControl->SetProp(QStringLiteral("Notify"), false);
                e->ActionControl->SetProp(QStringLiteral("Command"), 11);
            }
        }
        // The masks are indexed by position, hence last + 1 zeroed slots; only navigation marks
        // first..last.
        DisplayState().MaskArray = QVector<int16_t>(std::max(0, last) + 1, 0);
        if (en.Navigating)
            SetMaskArray(first, last, true);

        QVector<ObjectPtr> toBackground, toForeground;
        // Persistent entries move only out of the middle segments, never out of the background or
        // foreground themselves.
        const bool canMove = list != BACKGROUND_LIST && list != FOREGROUND_LIST && keepPersistent;
        for (int pos = last; pos >= first; --pos) {
            ObjectPtr e = ObjectList().item(pos);
            if (e->ActionType < 0)
                continue; // the list shrank under us
            if (e->ActionType == KindHotSpot)
                continue;
            // Response-action entries added at the current entity with LeaveFeedback 2 stay.
            if (list == RESPONSEACTION_LIST && e->AddedAtEntity == CurrentEntityStamp()
                && e->LeaveFeedback == 2)
                continue;
            if (canMove && (e->PersistentBackground || e->PersistentForeground)) {
                (e->PersistentBackground ? toBackground : toForeground).append(e);
                ObjectList().Remove(pos);
                AdjustSegmentCount(-1, list);
                continue;
            }
            // A zero mask always hides; otherwise the entry is hidden only when not navigating.
            const bool hide = MaskAt(DisplayState().MaskArray, pos) == 0 ? true : !en.Navigating;
            if (en.DeferRemovals) {
                DeferRemoval(*e, hide, pos);
                continue;
            }
            // The position being removed is published to the engine, except while rewinding.
            if (!en.Rewinding)
                SetCurrentPos(Clamp16(pos));
            RemoveObject(pos, list, hide, true);
        }
        // The response-run placement in Reinsert applies only when the action list was removed.
        Reinsert(toBackground, toForeground, list == ACTION_LIST);
    });
}

// Runs from the segment's first position to the end of the whole list, not only of the segment,
// calling ZOrder on each visual control in list order. A rich text entry's extra control follows
// its main control.
void ObjectList_Zorder(int list)
{
    list = Resolve(list);
    LoggedStep(QStringLiteral("ObjectList_Zorder"), [&] {
        const int first = SegmentFirst(list);
        if (first < 1)
            return;
        const EngineState& en = EngineNow();
        const auto entries = ObjectList().List();
        for (int pos = first; pos <= entries.size(); ++pos) {
            const ObjectPtr& e = entries[pos - 1];
            if (!IsVisualKind(e->ActionType) || e->ActionType == KindMainButton || e->ActionType == KindHotSpot)
                continue;
            // While a response is running, entries tied to another response are skipped;
            // ResponseID -1 ties an entry to none.
            if (en.CurrentList == RESPONSEACTION_LIST && e->ResponseID != -1
                && e->ResponseID != en.CurrentResponseID)
                continue;
            if (e->ActionControl)
                e->ActionControl->ZOrder();
            if (e->ActionType == KindTXText && e->ExtraControl)
                e->ExtraControl->ZOrder();
        }
    });
}

void RemoveObjectsAddedToBackground(bool flag)
{
    LoggedStep(QStringLiteral("RemoveObjectsAddedToBackground"), [&] {
        const EngineState& en = EngineNow();
        if (SegmentCount(BACKGROUND_LIST) == 0)
            return;
        const int first = SegmentFirst(BACKGROUND_LIST);
        const int last = SegmentLast(BACKGROUND_LIST);
        // Both masks are indexed by position, hence last + 1 zeroed slots.
        DisplayState().MaskArray = QVector<int16_t>(last + 1, 0);
        DisplayState().HeavyDutyMaskArray = QVector<int16_t>(last + 1, 0);
        SetMaskArray(first, last, true);
        // With the flag set, the mask is also checked and the heavy-duty mask filled, which can
        // keep an entry linked below.
        if (flag) {
            CheckMaskArray(first, last);
            SetHeavyDutyMaskArray(first, last);
        }
        for (int r = last; r >= first; --r) {
            ObjectPtr e = ObjectList().item(r);
            if (e->ActionType < 0)
                continue;
            const RemovalDecision d = RemovalTest(r, flag);
            // When a change action of the current entity goes, and it was added at a list of the
            // same rank as the current one, its original entry records this entry's ID in
            // KeepChangeList.
            if (d.goes && d.addedAtCurrentEntity && e->ChangeAction && e->ActionType != KindVisible
                && ListRank(e->AddedAtList) == ListRank(en.CurrentList)) {
                ObjectPtr original = ObjectList().itemById(e->OriginalID);
                if (original->ActionType >= 0)
                    original->KeepChangeList = e->ID;
            }
            // The current position follows every visited entry, kept ones included, except while
            // rewinding.
            if (!en.Rewinding)
                SetCurrentPos(Clamp16(r));
            if (!d.goes)
                continue;
            const bool hide = MaskAt(DisplayState().MaskArray, r) == 0;
            if (en.DeferRemovals) {
                DeferRemoval(*e, hide, r);
            } else {
                // A heavy-duty mask of -1 removes the entry without unlinking its display.
                const bool unlink = MaskAt(DisplayState().HeavyDutyMaskArray, r) != -1;
                RemoveObject(r, BACKGROUND_LIST, hide, unlink);
            }
        }
        // Afterwards, surviving background entries with a zero mask have their ChangedProperties
        // pruned by RemoveNonExistantChanges; this is skipped while removals are deferred.
        if (!en.DeferRemovals && SegmentCount(BACKGROUND_LIST) > 0) {
            const int f = SegmentFirst(BACKGROUND_LIST);
            for (int r = SegmentLast(BACKGROUND_LIST); r >= f; --r) {
                ObjectPtr e = ObjectList().item(r);
                if (MaskAt(DisplayState().MaskArray, r) == 0 && !e->ChangedProperties.isEmpty())
                    e->ChangedProperties = RemoveNonExistantChanges(e->ChangedProperties, r);
            }
        }
    });
}

} // namespace sx
