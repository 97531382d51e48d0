/*
 * Reads a show/hide action's hide list and carries it out. Read_String parses the list into IDs
 * and hide flags and copies both into the state arrays. ApplyChange walks the list, hiding or
 * showing each listed object that has a place in the object collection, and writes into the state
 * array whether that object was hidden before. UndoChange uses those state flags to put each
 * object back. A process-wide table keyed by (action ID, object ID) keeps the state an action
 * found the first time it acted on an object, until UndoChange removes that pair or
 * ForgetFirstStates clears the table.
 */
#include "objects/VisibleClass.h"

#include "data/ObjectRecords.h"
#include "diag/Guarded.h"
#include "display/ChangeActions.h"
#include "display/Display.h"
#include "display/ObjectList.h"
#include "display/Overlap.h"
#include "display/UndoMasks.h"
#include "engine/EngineState.h"
#include "objects/LabelClass.h"
#include "objects/PendingFeatures.h"
#include "objects/controls/HostedControl.h"
#include "platform/Services.h"
#include "platform/Convert.h"
#include "platform/SxError.h"

#include <QHash>
#include <QPair>

#include <algorithm>

namespace sx {

VisibleClass::VisibleClass() : LessonObject(KindVisible)
{
    ID = 0;
    Hide = 0;
    ChangeAction = -1;
    FreezeTheScreen = 0;
}

QStringList VisibleClass::Members() const
{
    return {QStringLiteral("Read_String"), QStringLiteral("Backup"), QStringLiteral("Restore"),
            QStringLiteral("Update"), QStringLiteral("ApplyChange"), QStringLiteral("UndoChange"),
            QStringLiteral("ActionVisible"), QStringLiteral("OnlyPreviousObjectsInHideList"),
            QStringLiteral("UboundHidelist"), QStringLiteral("GetHideListID"),
            QStringLiteral("GetHideListHide"), QStringLiteral("SetHideList")};
}

// Entries are fixed-width: characters 0 to 9 are the ID and 10 to 11 the flag, which counts as
// hiding only when it reads "-1". Example: "0000000042-1" gives ID 42 with a hide flag, and
// "000000004200" gives ID 42 without one. Both vectors are cleared first, so a malformed value
// leaves an empty list rather than the previous one.
void VisibleClass::ParseHideList(const QString& value)
{
    hideIds_.clear();
    hideFlags_.clear();
    if (value.isEmpty() || value.size() % 12 != 0)
        return;
    for (qsizetype i = 0; i < value.size(); i += 12) {
        hideIds_.append(CLngText(value.mid(i, 10)));
        hideFlags_.append(TruthValue(value.mid(i + 10, 2) == u"-1"));
    }
}

// The persistent key is marked NotRead before the common keys are parsed. The state arrays start
// as copies of the list as read, so GetHideListHide returns the read flag until ApplyChange
// overwrites it.
void VisibleClass::Read_String(QString& actionstr)
{
    CommonKeys keys;
    keys.persistent = CommonKeys::NotRead;
    ReadCommon(actionstr, keys);
    ParseHideList(ReadKey(actionstr, QStringLiteral("HideList=")));
    stateIds_ = hideIds_;
    stateFlags_ = hideFlags_;
}

// Every accessor here takes a 1-based index and throws ErrSubscript outside 1..size of the array
// it reads.
int32_t VisibleClass::GetHideListID(int index) const
{
    if (index < 1 || index > hideIds_.size())
        throw SxError(ErrSubscript);
    return hideIds_[index - 1];
}

int16_t VisibleClass::GetHideListHide(int index) const
{
    if (index < 1 || index > stateFlags_.size())
        throw SxError(ErrSubscript);
    return stateFlags_[index - 1];
}

int16_t VisibleClass::GetHideListHideAsRead(int index) const
{
    if (index < 1 || index > hideFlags_.size())
        throw SxError(ErrSubscript);
    return hideFlags_[index - 1];
}

// Writes the ID of the entry, not its flag. The state array's copy of the ID is left as it was.
void VisibleClass::SetHideList(int index, int16_t value)
{
    if (index < 1 || index > hideIds_.size())
        throw SxError(ErrSubscript);
    hideIds_[index - 1] = value;
}

int32_t VisibleClass::GetStateID(int index) const
{
    if (index < 1 || index > stateIds_.size())
        throw SxError(ErrSubscript);
    return stateIds_[index - 1];
}

void VisibleClass::SetStateHide(int index, int16_t value)
{
    if (index < 1 || index > stateFlags_.size())
        throw SxError(ErrSubscript);
    stateFlags_[index - 1] = value;
}

} // namespace sx

// ---- showing and hiding ----

namespace sx {

namespace {

// Compared through upper case, so any letter case of the action name matches.
bool IsMouseOverText(const LessonObject& o) { return o.ActionName.toUpper() == u"MOUSEOVERTEXT"; }

// (action ID, object ID) -> the state flag the action's first application noted.
QHash<QPair<int32_t, int32_t>, int16_t>& FirstStates()
{
    // Function-local static: made on first use and shared by every VisibleClass.
    static QHash<QPair<int32_t, int32_t>, int16_t> states;
    return states;
}

} // namespace

void VisibleClass::ForgetFirstStates() { FirstStates().clear(); }

// Any SxError thrown inside is handed to LoggedOr with false as the fallback result. A negative
// ActionType throws ErrSubscript, and a non-video, non-hotspot object with no control throws
// ErrObjectNotSet. A video counts as shown when either its player or its still picture is shown.
bool VisibleClass::ActionVisible(const QString& key) const
{
    return LoggedOr(QStringLiteral("VisibleClass:ActionVisible"), false, [&] {
        const ObjectPtr o = ObjectList().item(key);
        if (o->ActionType < 0)
            throw SxError(ErrSubscript);
        if (o->ActionType == KindHotSpot)
            return o->Visible();
        if (o->ActionType == KindVideo)
            return (o->ActionControl && o->ActionControl->IsShown()) || (o->PictureControl && o->PictureControl->IsShown());
        if (!o->ActionControl)
            throw SxError(ErrObjectNotSet);
        return o->ActionControl->IsShown();
    });
}

void VisibleClass::ApplyChange()
{
    // Marks the action itself as displayed before any listed object changes.
    Displayed = -1;
    if (FreezeTheScreen && !DisplayState().ScreenFrozen)
        FreezeScreen();
    // The walk runs front to back when fewer entries hide than show, otherwise back to front.
    // Example: with 5 entries and 2 hiding, 2 < 3 holds and i runs 1..5; with 3 hiding, 3 < 2
    // fails and i runs 5..1.
    const int n = UboundHidelist();
    const auto hiding = std::count_if(hideFlags_.begin(), hideFlags_.end(), [](int16_t f) { return f != 0; });
    const bool forward = hiding < n - hiding;
    QVector<ObjectPtr> hidden;
    for (int k = 0; k < n; ++k) {
        const int i = forward ? k + 1 : n - k;
        const QString key = QString::number(hideIds_[i - 1]);
        ObjectPtr o = ObjectList().item(key);
        // An object missing from the list (negative ActionType) or without a collection position
        // is skipped and gets no state or first-state record.
        const int position = o->ActionType < 0 ? 0 : Get_Object_Collection_Pos(*o);
        if (position < 1)
            continue;
        const QPair<int32_t, int32_t> first{ID, o->ID};
        const bool shown = ActionVisible(key);
        // When shown differs from the hide flag, the object already stands as this action leaves
        // it: hidden for a hide entry, shown for a show entry. If a first state exists, the state
        // flag takes that first state instead of recording the action's own result.
        if (FirstStates().contains(first) && shown != bool(hideFlags_[i - 1])) {
            // Still in effect from this action's earlier application.
            stateFlags_[i - 1] = FirstStates().value(first);
        } else if (hideFlags_[i - 1]) {
            // State flag 0 means the object was shown before and -1 that it was already hidden.
            // UndoChange reads the flag that way.
            if (shown) {
                stateFlags_[i - 1] = 0;
                HideObject(position);
                // The hidden object is kept so that what lay beneath it can be redrawn after the
                // loop.
                LoggedStep(QStringLiteral("VisibleClass:ApplyChange"), [&] { o->Visible(false); });
                hidden.append(o);
                NoteChange(ID, o->ID, false);
            } else {
                stateFlags_[i - 1] = -1;
            }
            if (IsMouseOverText(*o))
                Tips().SetMouseOverText(false);
        } else if (ConditionSaysDisplayObj(key)) {
            // A label's Hide is cleared whenever the entry shows it, whether or not it was already
            // shown.
            if (o->ActionType == KindLabel)
                o->Hide = 0;
            if (shown) {
                stateFlags_[i - 1] = 0;
            } else {
                stateFlags_[i - 1] = -1;
                LoggedStep(QStringLiteral("VisibleClass:ApplyChange"), [&] { ShowListed(*o, position); });
                NoteChange(ID, o->ID, false);
            }
            if (IsMouseOverText(*o))
                Tips().SetMouseOverText(true);
        }
        // Only the first application records a state. Later ones leave it alone until UndoChange
        // removes the pair.
        if (!FirstStates().contains(first))
            FirstStates().insert(first, stateFlags_[i - 1]);
        // Any listed object with a persistent background or foreground makes the action persistent
        // too.
        if (o->PersistentBackground || o->PersistentForeground)
            PersistentBackground = -1;
    }
    // Lets pending paint and hide events run before the neighbours are refreshed.
    Services::events().processEvents();
    // What lay below a hidden object draws again.
    for (const ObjectPtr& o : hidden) {
        // Iterates a copy of the ID list, because refreshing and processing events can run other
        // code while the loop is still going.
        for (int32_t id : QVector<int32_t>(o->Below.Ids())) {
            const ObjectPtr b = ObjectList().itemById(id);
            // Only labels and images whose control is shown are repainted.
            if ((b->ActionType == KindLabel || b->ActionType == KindImage) && b->ActionControl
                && b->ActionControl->IsShown()) {
                b->ActionControl->Refresh();
                Services::events().processEvents();
            }
        }
    }
}

// Buttons of button type 2 (main, image or drag-and-drop) get their control enabled and, except
// for main buttons, raised to the top. The object is then entered into the overlap lists, and
// every object above and below it is updated.
void VisibleClass::ShowListed(LessonObject& o, int position)
{
    const int kind = o.ActionType;
    if ((kind == KindMainButton || kind == KindImageButton || kind == KindDragDrop) && o.ButtonTypeOf() == 2
        && o.ActionControl) {
        o.ActionControl->SetEnabledControl(true);
        if (kind != KindMainButton)
            o.ActionControl->ZOrder();
        o.Displayed = -1;
    }
    FindAboveandBelow(o, position, 0);
    CheckForIntersection(o);
    for (int32_t id : QVector<int32_t>(o.Above.Ids()) + o.Below.Ids())
        ObjectList().Update(QString::number(id), true);
    if (kind == KindLabel) {
        auto& label = static_cast<LabelClass&>(o);
        // A label with SpecialType 1 that is not yet displayed is drawn once with SpecialType 0,
        // so Display_Object treats it as ordinary. The type is then set back to 1.
        if (!label.Displayed && label.SpecialType == 1) {
            label.SpecialType = 0;
            Display_Object(position);
            label.SpecialType = 1;
        }
    }
    o.Visible(true);
    // On screen now, as if the display step had shown it.
    o.Displayed = -1;
    Services::events().processEvents();
}

// Walks the list front to back and undoes only what disagrees with the state flag. An object
// flagged as hidden before but shown now is hidden again. One flagged as shown before but hidden
// now is shown again. Objects already in their earlier state are left alone.
void VisibleClass::UndoChange()
{
    for (int i = 1; i <= UboundHidelist(); ++i) {
        Services::events().processEvents();
        const QString key = QString::number(hideIds_[i - 1]);
        ObjectPtr o = ObjectList().item(key);
        if (o->ActionType < 0)
            continue;
        // A mouse-over text entry only gets its tip setting back and keeps its first-state record.
        if (IsMouseOverText(*o)) {
            Tips().SetMouseOverText(!stateFlags_[i - 1]);
            continue;
        }
        // Dropped before the position check, so the next ApplyChange records a fresh first state
        // even for an object without a position.
        FirstStates().remove({ID, o->ID});
        const int position = Get_Object_Collection_Pos(*o);
        if (position < 1)
            continue;
        const bool shown = ActionVisible(key);
        if (stateFlags_[i - 1] && shown) {
            HideObject(position);
            LoggedStep(QStringLiteral("VisibleClass:UndoChange"), [&] { o->Visible(false); });
            NoteChange(ID, o->ID, true);
        } else if (!stateFlags_[i - 1] && !shown) {
            LoggedStep(QStringLiteral("VisibleClass:UndoChange"), [&] { o->Visible(true); });
            NoteChange(ID, o->ID, true);
        }
        Services::events().processEvents();
    }
}

// Example: current entity stamp 5 and current list rank 2. An object added at entity 4 passes, one
// added at entity 6 fails, and one added at entity 5 from a list of rank 3 fails. Listed IDs with
// a negative ActionType are ignored, so an empty list returns true.
bool VisibleClass::OnlyPreviousObjectsInHideList() const
{
    const int16_t p = CurrentEntityStamp();
    const int rank = ListRank(EngineNow().CurrentList);
    for (int32_t id : hideIds_) {
        const ObjectPtr o = ObjectList().itemById(id);
        if (o->ActionType < 0)
            continue;
        if (o->AddedAtEntity > p || (o->AddedAtEntity == p && ListRank(o->AddedAtList) > rank))
            return false;
    }
    return true;
}

} // namespace sx
