/*
 * Applies change actions and undoes them over the object list. Apply_Change_Event makes an
 * original take over a change action's properties. HideObject takes an object off the overlap
 * bookkeeping, or undoes a show/hide or change action. For a change action it copies the
 * original's change log, calls ExtractRequiredChanges to cut the log and fill the process-wide
 * undo list, stores the cut log on both objects, and calls SetActionControlProperties to replay
 * that list onto the original. The undo list is shared state, so ExtractRequiredChanges must run
 * before SetActionControlProperties. Most operations run inside LoggedStep, which logs an error
 * under the operation's name and lets the caller go on.
 */
#include "display/ChangeActions.h"

#include "diag/Guarded.h"
#include "diag/Logs.h"
#include "display/Display.h"
#include "display/ObjectList.h"
#include "display/Overlap.h"
#include "display/PropertyChanges.h"
#include "engine/EngineObserver.h"
#include "engine/EngineState.h"
#include "objects/BackgroundClass.h"
#include "objects/LessonObject.h"
#include "objects/VisibleClass.h"
#include "objects/controls/HostedControl.h"
#include "platform/Services.h"
#include "platform/SxError.h"
#include "vars/Conditions.h"

#include <QVector>

namespace sx {

namespace {

// This is the prefix of every record marker. FindChangeRecord, RecordId and
// RemoveNonExistantChanges all measure positions against its length.
const QString kStartChange = QStringLiteral("STARTCHANGE=");

// Where the record of a change action starts in a log ("STARTCHANGE=" + the whole ID,
// followed by a NUL or the end of the log), or -1.
qsizetype FindChangeRecord(const QString& log, int32_t changeId)
{
    // The marker must be followed by a NUL or by the end of the log, so that ID 12 does not match
    // the record "STARTCHANGE=123". After each false hit the search resumes one character further
    // on.
    const QString marker = kStartChange + QString::number(changeId);
    for (qsizetype at = log.indexOf(marker); at >= 0; at = log.indexOf(marker, at + 1)) {
        const qsizetype end = at + marker.size();
        if (end == log.size() || log.at(end) == QChar(0))
            return at;
    }
    return -1;
}

// The change action ID of the record whose marker starts at `at` (the digits up to the
// next NUL or the end), or -1 when they are not a number.
int32_t RecordId(const QString& log, qsizetype at)
{
    // The ID's digits start right after "STARTCHANGE=" and run to the next NUL, or to the end of
    // the log when there is none.
    const qsizetype from = at + kStartChange.size();
    qsizetype end = log.indexOf(QChar(0), from);
    if (end < 0)
        end = log.size();
    bool ok = false;
    // toInt fails on empty or non-numeric text. For example, a bare "STARTCHANGE=" gives -1.
    const int32_t id = log.mid(from, end - from).toInt(&ok);
    return ok ? id : -1;
}

bool ObjectShown(LessonObject& o)
{
    // If Visible() throws, the object counts as not shown.
    return IgnoringErrorsOr(false, [&] { return o.Visible(); });
}

} // namespace

QVector<UndoEntry>& UndoList()
{
    // There is one undo list for the whole process, replaced on each successful
    // ExtractRequiredChanges.
    static QVector<UndoEntry> list;
    return list;
}

QString DanglingChangeText(const LessonObject& change, const QString& where)
{
    return QStringLiteral("The object '") + change.ActionName + QStringLiteral("' from '") + CurrentEntityCaption()
           + QStringLiteral("' is a change action which refers to a non-existant original. (") + where
           + QStringLiteral(")");
}

void NoteChange(int32_t changeId, int32_t original, bool undo)
{
    if (Observer().change)
        Observer().change(changeId, original, undo);
}

int Get_Object_Collection_Pos(const LessonObject& object)
{
    const int pos = ObjectList().PositionOf(object.ID);
    // PositionOf looks up by ID. The pointer comparison then makes sure the item at that position
    // is this very object and not another one with the same ID.
    return pos > 0 && ObjectList().item(pos).get() == &object ? pos : 0;
}

bool ConditionSaysDisplayObj(const QString& key)
{
    return LoggedOr(QStringLiteral("ConditionSaysDisplayObj"), true, [&] {
        // When the lookup or the condition evaluation throws, the error is logged and the answer
        // is true, so the object is shown.
        return ConditionsAllowShowing(ObjectList().item(key)->Conditions);
    });
}

void HideObject(int position)
{
    LoggedStep(QStringLiteral("HideObject"), [&] {
        ObjectPtr e = ObjectList().item(position);
        // A negative ActionType means there is no object at that position. Throwing ErrSubscript
        // makes LoggedStep log the error and end the step.
        if (e->ActionType < 0)
            throw SxError(ErrSubscript);
        const EngineState& en = EngineNow();
        if (!e->ChangeAction) {
            // Non-displayable objects and hot spots have no overlap entries. While the whole
            // screen or a part of it is frozen, the overlap lists are left untouched.
            if (!e->IsDisplayable || e->ActionType == KindHotSpot || DisplayState().ScreenFrozen || PartFrozen())
                return;
            // The objects below draw again and forget that this one lay over them.
            for (int32_t id : QVector<int32_t>(e->Below.Ids())) {
                // Each neighbour gets its own SkipError5 wrapper. Error 5 on one neighbour skips
                // only that neighbour; any other error leaves the loop and ends HideObject through
                // LoggedStep.
                SkipError5([&] {
                    ObjectList().Update(QString::number(id), true);
                    RemoveItemFromCollection(1, QString::number(id), e->ID);
                });
            }
            // The objects above draw again, take over what this one covered, and forget it.
            for (int i = 1; i <= e->Above.Count(); ++i) {
                const int32_t id = e->Above.Item(i);
                SkipError5([&] {
                    ObjectList().Update(QString::number(id), true);
                    CheckBelow(id, position);
                    RemoveItemFromCollection(2, QString::number(id), e->ID);
                });
            }
            return;
        }
        if (e->ActionType == KindVisible) {
            auto& action = static_cast<VisibleClass&>(*e);
            // A show/hide action is undone only during navigation, and then only when rewinding or
            // when its hide list names nothing but earlier objects.
            if (en.Navigating && (en.Rewinding || action.OnlyPreviousObjectsInHideList()))
                action.UndoChange();
            return;
        }
        // When navigating with no current position, the first object that belongs to the current
        // list becomes the current position. ExtractRequiredChanges searches from that position.
        // If no object matches, CurrentPos stays -1 and the check below ends the step.
        if (en.CurrentPos == -1 && en.Navigating) {
            const int count = ObjectList().Count();
            for (int p = 1; p <= count; ++p) {
                if (ObjectList().item(p)->Location == en.CurrentList) {
                    SetCurrentPos(static_cast<int16_t>(p));
                    break;
                }
            }
        }
        // An original that is not on the list comes back with a negative ActionType. It is
        // reported with one quality-log line instead of an error.
        const ObjectPtr original = ObjectList().itemById(e->OriginalID);
        if (original->ActionType < 0) {
            LogQuality(DanglingChangeText(*e, QStringLiteral("HideObject")));
            return;
        }
        if (!en.Navigating || en.CurrentPos == -1)
            return;
        // The work is done on a copy of the original's log. The cut log is then stored on both the
        // change action and the original, and the undo list is replayed onto the original.
        QString log = original->ChangedProperties;
        ExtractRequiredChanges(log, position);
        e->ChangedProperties = log;
        original->ChangedProperties = log;
        SetActionControlProperties(*original);
        NoteChange(e->ID, original->ID, true);
    });
}

void Apply_Change_Event(LessonObject& change, bool& noEffect)
{
    LoggedStep(QStringLiteral("Apply_Change_Event"), [&] {
        if (change.ActionType == KindVisible) {
            static_cast<VisibleClass&>(change).ApplyChange();
            return;
        }
        const ObjectPtr original = ObjectList().itemById(change.OriginalID);
        if (original->ActionType < 0) {
            LogQuality(DanglingChangeText(change, QStringLiteral("Apply_Change_Event")));
            return;
        }
        // -1 is the true value of these flags. The background's NoEffect flag follows the caller's
        // noEffect in the same -1/0 form.
        original->Displayed = -1;
        if (original->ActionType == KindBackground)
            original->NoEffect = noEffect ? -1 : 0;
        TurnOnUpdates(*original);
        // Both Displayed flags are set before original->Change runs. NoteChange tells the trace
        // only if the step gets this far without an error.
        change.Displayed = -1;
        original->Change(change);
        NoteChange(change.ID, original->ID, false);
    });
}

void ExtractRequiredChanges(QString& log, int position)
{
    const ObjectPtr e = ObjectList().item(position);
    // The procedure name is built only if an error is logged. It includes the action name and the
    // original's ID.
    const auto proc = [&] {
        return e->ActionType < 0 ? QStringLiteral("ExtractRequiredChanges: Extracting for NOTANOBJECT")
                                 : QStringLiteral("ExtractRequiredChanges: Extracting for ") + e->ActionName
                                       + u' ' + QString::number(e->OriginalID);
    };
    const bool ok = LoggedStep(proc, [&] {
        if (e->ActionType < 0)
            throw SxError(ErrSubscript);
        const EngineState& en = EngineNow();
        const int32_t originalId = e->OriginalID;
        const ObjectPtr original = ObjectList().itemById(originalId);

        // The nearest change action of the same original whose record is in the log.
        qsizetype at = -1;
        // look answers true for the first change action of the same original whose record is in
        // the log, and leaves that record's start in `at`.
        auto look = [&](int p) {
            const ObjectPtr c = ObjectList().item(p);
            if (c->ActionType < 0 || !c->ChangeAction || c->OriginalID != originalId)
                return false;
            at = FindChangeRecord(log, c->ID);
            return at >= 0;
        };
        const int count = ObjectList().Count();
        // When rewinding, the search runs forward from CurrentPos (at least 1) to RewindEnd.
        // Otherwise it runs backward from CurrentPos to 1; for example, with CurrentPos 7 it tries
        // 7, 6, and so on down to 1.
        if (en.Rewinding) {
            for (int p = std::max<int>(en.CurrentPos, 1); p <= std::min<int>(en.RewindEnd, count); ++p)
                if (look(p))
                    break;
        } else {
            for (int p = std::min<int>(en.CurrentPos, count); p >= 1; --p)
                if (look(p))
                    break;
        }

        QString removed;
        if (at >= 0) {
            // Worked example: for the log "\0STARTCHANGE=3\0Left=10\0STARTCHANGE=8\0Left=40",
            // cutting at record 8 removes "STARTCHANGE=8\0Left=40". It leaves
            // "\0STARTCHANGE=3\0Left=10\0", which gives ChangedBy 3 and then loses its trailing
            // NUL.
            removed = log.mid(at);
            log.truncate(at);
            // The change applied last is now the last one left in the log.
            int32_t changedBy = -1;
            const qsizetype last = log.lastIndexOf(kStartChange);
            if (last >= 0)
                changedBy = RecordId(log, last);
            // ChangedBy becomes the ID of the last record still in the log, or -1 when none is
            // left.
            if (original->ActionType >= 0)
                original->ChangedBy = changedBy;
            if (log.endsWith(QChar(0)))
                log.chop(1);
        } else {
            // When no record is found, the whole log is given back and the log becomes empty.
            removed = log;
            log.clear();
        }

        // The cut-off records, the latest first, each with its properties in order: given
        // back one after the other, they leave every property at its oldest value.
        QVector<QVector<UndoEntry>> records;
        // The removed text is split on NUL, and pieces without "=" are skipped. Each STARTCHANGE
        // piece opens a new record; pieces that come before any STARTCHANGE go into a first record
        // of their own. Each STARTCHANGE entry itself also goes into the undo list.
        for (const QString& piece : removed.split(QChar(0), Qt::SkipEmptyParts)) {
            const qsizetype eq = piece.indexOf(u'=');
            if (eq < 0)
                continue;
            UndoEntry entry{piece.left(eq), piece.mid(eq + 1)};
            if (entry.PropertyName == u"STARTCHANGE" || records.isEmpty())
                records.append(QVector<UndoEntry>());
            records.last().append(entry);
        }
        UndoList().clear();
        // Records are appended latest first. For example, records [Left=10] and then [Left=40]
        // become the list Left=40, Left=10, so the last value set is the oldest one, 10.
        for (qsizetype r = records.size() - 1; r >= 0; --r)
            UndoList() += records[r];
    });
    // After a logged error the caller gets an empty log and an empty undo list, so
    // SetActionControlProperties has nothing to give back.
    if (!ok) {
        UndoList().clear();
        log.clear();
    }
}

QString RemoveNonExistantChanges(const QString& log, int position)
{
    // If an error is raised, the log is returned unchanged.
    return LoggedOr(QStringLiteral("RemoveNonExistantChanges"), log, [&] {
        const ObjectPtr owner = ObjectList().item(position);
        for (qsizetype at = log.indexOf(kStartChange); at >= 0; at = log.indexOf(kStartChange, at + 1)) {
            const int32_t id = RecordId(log, at);
            // The log is cut at the first record whose change action has left the list and whose
            // ID is not the owner's KeepChangeList. Every record after it is dropped as well, even
            // when its action still exists.
            if (ObjectList().PositionOf(id) < 1 && id != owner->KeepChangeList)
                return log.left(at);
        }
        return log;
    });
}

void SetActionControlProperties(LessonObject& original)
{
    LoggedStep(QStringLiteral("SetActionControlProperties"), [&] {
        // Only an original that was shown is hidden while its properties change and shown again
        // afterwards. processEvents lets the hiding take effect first.
        const bool wasVisible = ObjectShown(original);
        if (wasVisible) {
            TurnOnUpdates(original);
            original.Visible(false);
            Services::events().processEvents();
        }
        // The loop runs over a copy, so any change made to the shared list during ChangeProperty
        // does not disturb it.
        const QVector<UndoEntry> entries = UndoList();
        for (const UndoEntry& u : entries)
            ChangeProperty(original, u.PropertyName, u.value);

        HostedControl* control = original.ActionControl.data();
        if (original.ActionType == KindImage && control) {
            // The picture file again, as the settings now say.
            if (auto* image = qobject_cast<ImageControl*>(control); image && !image->FileName().isEmpty())
                IgnoringErrors([&] { image->SetFileName(image->FileName()); });
        } else if (original.ActionType == KindBackground && control) {
            if (static_cast<BackgroundClass&>(original).DisplayImage) {
                control->SetProp(QStringLiteral("TOnly"), false);
                control->SetProp(QStringLiteral("TEnabled"), false);
                control->SetProp(QStringLiteral("FXEnabled"), false);
            } else if (DisplayState().ScreenFrozen) {
                // While the screen is frozen, a background that shows no image has its activation
                // put off: its ID is stored in DeferredActivationID.
                DeferredActivationID() = original.ID;
            }
        }
        // An original named MOUSEOVERTEXT, in any letter case, stays hidden after the changes.
        if (wasVisible && original.ActionName.toUpper() != u"MOUSEOVERTEXT") {
            original.Visible(true);
            Services::events().processEvents();
        }
    });
}

} // namespace sx
