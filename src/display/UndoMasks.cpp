/*
 * Works out, before a removal undoes change actions, which object-list positions must stay
 * applied. It records -1 marks in the display state's MaskArray and HeavyDutyMaskArray, and takes
 * out of displayed show/hide actions the hide-list entries that undoing must not give back.
 * RemovalTest decides, position by position, whether an entry goes in the current step, and the
 * mask routines build on it. RemoveObjectsAddedToForeground resets MaskArray and fills it with
 * SetMaskArray (and CheckMaskArray when its flag is set). It then removes the foreground entries
 * that go, working from the end of the segment.
 */
#include "display/UndoMasks.h"

#include "diag/Guarded.h"
#include "diag/Logs.h"
#include "display/ChangeActions.h"
#include "display/Display.h"
#include "display/ObjectList.h"
#include "engine/EngineState.h"
#include "objects/LessonObject.h"
#include "objects/VisibleClass.h"
#include "platform/SxError.h"

#include <algorithm>

namespace sx {

namespace {

// The computation is backward when a navigation step has moved to an entity earlier in
// the outline than the one it started from.
bool Backward()
{
    const EngineState& en = EngineNow();
    // Outside navigation this is never backward, whatever the stamps hold.
    return en.Navigating && CurrentEntityStamp() < en.StepStartPos;
}

// Throws the subscript error rather than growing the array, so the caller must size the array to
// cover every position it marks before any routine here marks it.
int16_t& Mark(QVector<int16_t>& array, int position)
{
    if (position < 0 || position >= array.size())
        throw SxError(ErrSubscript);
    return array[position];
}

int16_t& Mask(int position) { return Mark(DisplayState().MaskArray, position); }

// A change action other than a show/hide action.
bool IsPlainChange(const LessonObject& e) { return e.ChangeAction && e.ActionType != KindVisible; }

// One hide-list entry of a displayed show/hide action.
struct HideRecord {
    int position;      // the action's object-list position
    int32_t id;        // the listed object
    int index;         // the entry's index in the hide list (from 1)
    int16_t addedAt;   // the action's AddedAtEntity
};

VisibleClass& AsShowHide(LessonObject& e) { return static_cast<VisibleClass&>(e); }

void DropHideEntry(const HideRecord& r)
{
    ObjectPtr action = ObjectList().item(r.position);
    if (action->ActionType == KindVisible)
        AsShowHide(*action).SetHideList(r.index, -1);
}

} // namespace

int16_t MaskAt(const QVector<int16_t>& marks, int position)
{
    return position >= 0 && position < marks.size() ? marks[position] : 0;
}

int ListRank(int list)
{
    switch (list) {
    // An unknown list code ranks with the background, so an entry from such a list ranks at or
    // after the current list only when the current list also ranks 0.
    case BACKGROUND_LIST: return 0;
    case INTRODUCTION_LIST: return 1;
    case MENUACTION_LIST: return 2;
    case MENUINTERACTION_LIST: return 3;
    case ACTION_LIST: return 4;
    case INTERACTION_LIST: return 5;
    case RESPONSEACTION_LIST:
    case 2: return 6;
    case END_LIST: return 7;
    case FOREGROUND_LIST: return 8;
    default: return 0;
    }
}

RemovalDecision RemovalTest(int position, bool flag)
{
    const ObjectPtr e = ObjectList().item(position);
    const EngineState& en = EngineNow();
    const int16_t p = CurrentEntityStamp();
    RemovalDecision d;
    // Example: an entry added at the current entity in the foreground list (rank 8) while the
    // action list (rank 4) is current goes, since 8 >= 4. Added from the introduction (rank 1), it
    // stays. On a type-3 entity this case applies only when flag is set.
    if (e->AddedAtEntity == p && (en.CurrentType != 3 || flag)) {
        d.addedAtCurrentEntity = true;
        d.goes = ListRank(e->AddedAtList) >= ListRank(en.CurrentList);
    } else {
        // Entries from earlier entities stay and those from later entities go, which is what a
        // step backward needs.
        d.goes = e->AddedAtEntity > p;
    }
    return d;
}

bool ObjectAddedBeforeCurrentPos(const QString& id)
{
    // Any error, from an ID not on the list or a negative ActionType, is logged and the answer is
    // true.
    return LoggedOr(QStringLiteral("ObjectAddedBeforeCurrentPos"), true, [&] {
        const ObjectPtr e = ObjectList().item(id);
        if (e->ActionType < 0)
            throw SxError(ErrSubscript);
        if (e->AddedAtEntity < CurrentEntityStamp())
            return true;
        return ListRank(e->AddedAtList) < ListRank(EngineNow().CurrentList);
    });
}

void SetMaskArray(int first, int last, bool complete)
{
    LoggedStep(QStringLiteral("SetMaskArray"), [&] {
        const EngineState& en = EngineNow();
        const bool backward = Backward();
        const int16_t p = CurrentEntityStamp();
        // Only last is clamped to the list length; first is not, and every loop still starts no
        // lower than 1.
        last = std::min<int>(last, ObjectList().Count());
        // Going back, the show/hide actions and the earlier objects are scanned from the start of
        // the list, because a position before first can still be involved.
        const int scanFrom = backward ? 1 : first;

        // The entries of the show/hide actions on screen.
        QVector<HideRecord> records;
        for (int r = std::max(scanFrom, 1); r <= last; ++r) {
            ObjectPtr e = ObjectList().item(r);
            if (e->ActionType != KindVisible || !e->Displayed)
                continue;
            VisibleClass& v = AsShowHide(*e);
            for (int i = 1; i <= v.UboundHidelist(); ++i)
                records.append({r, v.GetHideListID(i), i, e->AddedAtEntity});
        }

        // Going back: the change actions that open their segment one after the other, on
        // objects that were there before, are applied again at once.
        if (backward) {
            // count demands consecutive OriginalListPosition values 0, 1, 2 and so on. Example:
            // with positions 0, 1, 3, the first two are marked and the third is not.
            int count = 0;
            for (int r = std::max(first, 1); r <= last; ++r) {
                ObjectPtr e = ObjectList().item(r);
                if (!IsPlainChange(*e))
                    continue;
                // A change whose original is not on the list is reported to the quality log and
                // left unmasked.
                if (ObjectList().PositionOf(e->OriginalID) < 1) {
                    LogQuality(DanglingChangeText(*e, QStringLiteral("SetMaskArray")));
                    continue;
                }
                if (ObjectAddedBeforeCurrentPos(QString::number(e->ChangeID))
                    && ObjectAddedBeforeCurrentPos(QString::number(e->OriginalID)) && e->AddedAtEntity == p
                    && e->Location == en.CurrentList && e->OriginalListPosition == count) {
                    Mask(r) = -1;
                    ++count;
                }
            }
        }

        // Changes whose object goes in the same step are left as they are.
        for (int r = last; r >= std::max(first, 1); --r) {
            ObjectPtr e = ObjectList().item(r);
            if (!IsPlainChange(*e))
                continue;
            // Only earlier positions holding the changed or original object are checked. With
            // complete off, any such match masks the change; with it on, only a match that
            // RemovalTest says goes. A match that is itself masked never counts.
            for (int q = std::max(scanFrom, 1); q <= r - 1; ++q) {
                const int32_t id = ObjectList().item(q)->ID;
                if (id != e->ChangeID && id != e->OriginalID)
                    continue;
                if ((!complete || RemovalTest(q, en.Navigating).goes) && Mask(q) != -1) {
                    Mask(r) = -1;
                    break;
                }
            }
        }

        if (records.isEmpty())
            return;
        // laterEntity means the action's entity comes after the current one. goesToo means the
        // listed object was added by a later entity and is removed anyway.
        auto laterEntity = [&](const HideRecord& t) { return p < t.addedAt; };
        auto goesToo = [&](int32_t id) {
            const ObjectPtr o = ObjectList().itemById(id);
            return o->ActionType >= 0 && o->AddedAtEntity > p;
        };
        if (backward) {
            // Of the actions of later entities that list one object, only the lowest on the
            // list gives it back.
            for (qsizetype t = records.size() - 1; t >= 0; --t) {
                if (records[t].id == -1 || !laterEntity(records[t]))
                    continue;
                qsizetype cur = t;
                // Each earlier match takes over as cur and the previous holder loses its entry, so
                // of the records listing one object, only the one at the lowest list position
                // keeps it.
                for (qsizetype k = t - 1; k >= 0; --k) {
                    if (records[k].id == records[cur].id && laterEntity(records[k])) {
                        DropHideEntry(records[cur]);
                        cur = k;
                    }
                }
            }
            // An object that goes anyway is not given back.
            for (qsizetype t = records.size() - 1; t >= 0; --t) {
                if (records[t].id != -1 && laterEntity(records[t]) && goesToo(records[t].id))
                    DropHideEntry(records[t]);
            }
        } else if (!en.Navigating) {
            // A rewind leaves shown what stays in the foreground.
            for (qsizetype t = records.size() - 1; t >= 0; --t) {
                // On a rewind, only the entries of actions added at the step's starting entity are
                // looked at.
                if (records[t].id == -1 || records[t].addedAt != en.StepStartPos)
                    continue;
                const ObjectPtr o = ObjectList().itemById(records[t].id);
                // An object that is also a persistent background is not exempted.
                if (o->ActionType >= 0 && o->PersistentForeground && !o->PersistentBackground)
                    DropHideEntry(records[t]);
            }
        }
    });
}

void SetHeavyDutyMaskArray(int first, int last)
{
    LoggedStep(QStringLiteral("SetHeavyDutyMaskArray"), [&] {
        if (!Backward())
            return;
        const bool navigating = EngineNow().Navigating;
        auto& heavy = DisplayState().HeavyDutyMaskArray;
        // upper is MaskArray's last index, so originals at or beyond it get no heavy-duty mark.
        const int upper = static_cast<int>(DisplayState().MaskArray.size()) - 1;
        for (int r = std::min<int>(last, ObjectList().Count()); r >= std::max(first, 1); --r) {
            ObjectPtr e = ObjectList().item(r);
            // Only changes already masked in MaskArray are considered, so SetMaskArray must have
            // run first.
            if (!IsPlainChange(*e) || Mask(r) != -1)
                continue;
            const int d = ObjectList().PositionOf(e->OriginalID);
            if (d < 1 || !RemovalTest(d, navigating).goes)
                continue;
            if (d < upper) {
                Mark(heavy, d) = -1;
                Mark(heavy, r) = -1;
            }
        }
    });
}

void CheckMaskArray(int first, int last)
{
    LoggedStep(QStringLiteral("CheckMaskArray"), [&] {
        const int16_t p = CurrentEntityStamp();
        for (int r = std::max(first, 1); r <= std::min<int>(last, ObjectList().Count()); ++r) {
            ObjectPtr e = ObjectList().item(r);
            if (Mask(r) != 0 || e->AddedAtEntity != p || e->Location != ACTION_LIST || !IsPlainChange(*e))
                continue;
            // The first qualifying change not read before the display ends the whole scan, so the
            // changes after it stay unmasked.
            if (!e->AddedBeforeDisplay)
                return;
            Mask(r) = -1;
        }
    });
}

void MaskAllButLastChange(int first, int last)
{
    // The array is reset to last+1 zeros before the logged step runs, so the reset holds even if
    // the step fails. A negative last gives a one-element array.
    DisplayState().MaskArray = QVector<int16_t>(std::max(last, 0) + 1, 0);
    LoggedStep(QStringLiteral("MaskAllButLastChange"), [&] {
        for (int r = std::min<int>(last, ObjectList().Count()); r >= std::max(first, 1); --r) {
            ObjectPtr e = ObjectList().item(r);
            if (Mask(r) != 0 || !e->ChangeAction)
                continue;
            // Each change masks every earlier plain change on the same original, but never the
            // original itself. Scanning from the end therefore leaves only the last change per
            // original unmasked.
            for (int q = r - 1; q >= std::max(first, 1); --q) {
                ObjectPtr c = ObjectList().item(q);
                if (IsPlainChange(*c) && c->OriginalID == e->OriginalID && c->ID != e->OriginalID)
                    Mask(q) = -1;
            }
        }
    });
}

void RemoveObjectsAddedToForeground(bool flag)
{
    LoggedStep(QStringLiteral("RemoveObjectsAddedToForeground"), [&] {
        if (SegmentCount(FOREGROUND_LIST) == 0)
            return;
        const int first = SegmentFirst(FOREGROUND_LIST);
        const int last = SegmentLast(FOREGROUND_LIST);
        DisplayState().MaskArray = QVector<int16_t>(last + 1, 0);
        SetMaskArray(first, last, true);
        if (flag)
            CheckMaskArray(first, last);
        // Removing from the end keeps the positions not yet visited valid. Positions beyond a list
        // shortened by earlier removals are skipped.
        for (int r = last; r >= first; --r) {
            if (r > ObjectList().Count())
                continue;
            const bool goes = RemovalTest(r, flag).goes;
            // The current position follows each entry, except while rewinding.
            if (!EngineNow().Rewinding)
                SetCurrentPos(static_cast<int16_t>(r));
            if (goes)
                RemoveObject(r, FOREGROUND_LIST, Mask(r) == 0, true);
        }
        if (SegmentCount(FOREGROUND_LIST) <= 0)
            return;
        // The segment's bounds are read again after the removals. MaskAt is used because a
        // surviving position past the array reads as unmasked instead of throwing.
        for (int r = SegmentLast(FOREGROUND_LIST); r >= SegmentFirst(FOREGROUND_LIST); --r) {
            ObjectPtr e = ObjectList().item(r);
            if (MaskAt(DisplayState().MaskArray, r) == 0 && !e->ChangedProperties.isEmpty())
                e->ChangedProperties = RemoveNonExistantChanges(e->ChangedProperties, r);
        }
    });
}

} // namespace sx
