/*
 * Handles the lesson window's mouse: presses, moves, releases and double-clicks, hit tests against
 * the object list, drag and drop of pieces onto hot spots, mouse-over tips, and cutting short
 * videos, pauses, sounds and media. All handlers share one DragStateRecord from DragState(). That
 * record holds the reentry flags (InPress, InMove, InRelease), the queued release, the drag mode,
 * the grip offsets and the hover ID. A press either goes to a hot spot or makes the piece under
 * the pointer CurrentDragObject and starts a drag. A release that arrives while the press is still
 * being handled is queued and replayed when the press ends. Moves drag the piece or track the
 * hover, and the release drops the piece, clicks a hot spot or judges a click elsewhere.
 */
#include "input/Mouse.h"

#include "diag/Guarded.h"
#include "diag/Logs.h"
#include "display/Capture.h"
#include "display/Display.h"
#include "display/Overlap.h"
#include "display/Units.h"
#include "engine/EngineState.h"
#include "engine/EngineTimers.h"
#include "engine/Interactions.h"
#include "engine/ListHandler.h"
#include "data/Outline.h"
#include "engine/Options.h"
#include "engine/RunLoop.h"
#include "input/Keyboard.h"
#include "objects/ButtonEvents.h"
#include "objects/DragDropClass.h"
#include "objects/HotSpotClass.h"
#include "objects/MainButtonClass.h"
#include "objects/PauseClass.h"
#include "objects/PendingFeatures.h"
#include "objects/controls/ControlRegistry.h"
#include "platform/Convert.h"
#include "platform/Paths.h"
#include "platform/Services.h"
#include "vars/Variables.h"

#include <QCursor>
#include <QGuiApplication>
#include <QPixmap>
#include <QWidget>
#include <cmath>

namespace sx {

namespace {

// Lets pending events run before continuing; called after visible changes so that they paint
// before the next step.
void Pump() { Services::events().processEvents(); }

// Blocks input only outside loops: while CurrentLoop is nonzero this is false even when EngineBusy
// is set.
bool Busy()
{
    const EngineState& en = EngineNow();
    return en.CurrentLoop == 0 && en.EngineBusy;
}

// While a file loads, presses, releases and hover handling are skipped.
bool Loading() { return DisplayState().FileLoading; }

// Gives focus back to the lesson window once a tip is hidden.
void FocusForm()
{
    if (QWidget* w = LessonWindow())
        w->setFocus(Qt::OtherFocusReason);
}

// Does nothing when tips are disabled.
void ClearTip()
{
    if (Tips().Enabled())
        Tips().Clear();
}

void HideTipIfVisible()
{
    if (Tips().Visible()) {
        Tips().Hide();
        FocusForm();
    }
}

// DragPointerShown records whether an override cursor was pushed, so each set is matched by
// exactly one restore. Repeating the same call does nothing, which keeps the application's
// override-cursor stack from growing or being popped twice.
void DragPointer(bool on)
{
    DragStateRecord& ds = DragState();
    if (on && !ds.DragPointerShown) {
        QGuiApplication::setOverrideCursor(QCursor(Qt::ClosedHandCursor));
        ds.DragPointerShown = true;
    } else if (!on && ds.DragPointerShown) {
        QGuiApplication::restoreOverrideCursor();
        ds.DragPointerShown = false;
    }
}

// Input 0 is a key and any other value is a mouse or button action. Cancel type 1 lets both cut
// short, 2 only keys, 3 only other input. For example, type 2 with input 1 gives false.
bool CancelAllows(int cancelType, int input)
{
    return input == 0 ? (cancelType == 1 || cancelType == 2) : (cancelType == 1 || cancelType == 3);
}

// The entry at CurrentPos, or null when the position is outside the list.
ObjectPtr CurrentEntry()
{
    // Positions are 1-based, so 0 also counts as outside.
    const int pos = EngineNow().CurrentPos;
    if (pos < 1 || pos > ObjectList().Count())
        return nullptr;
    return ObjectList().item(pos);
}

// Null when the object is not a drag-and-drop piece, or when the pointer is empty.
DragDropClass* PieceOf(const ObjectPtr& o) { return dynamic_cast<DragDropClass*>(o.get()); }

HostedControl* ControlOf(LessonObject& o) { return o.ActionControl.data(); }

// The picture swaps of a piece.
struct SwapHow {
    bool compare = true;          // only when the file differs from the one shown
    // Events are processed between hiding the control and loading the new file.
    bool pumpAfterHide = false;
    bool onlyWhenVisible = false; // hidden and shown again only when it was visible
    // Reset_Size runs after the file is set.
    bool resetSize = false;
    bool refresh = false;         // Refresh, Paint, messages processed
    // The control is brought to the front.
    bool front = false;
};

// Compares only the last path component, case-insensitively, so the same file name in another
// folder counts as the same picture. An image control's own FileName is preferred over the
// FileName property.
bool SamePicture(HostedControl& c, const QString& file)
{
    const QString shown = c.Prop(QStringLiteral("FileName")).toString();
    auto* img = dynamic_cast<ImageControl*>(&c);
    const QString current = img ? img->FileName() : shown;
    return LastComponent(current).toUpper() == LastComponent(file).toUpper();
}

// Returns false with nothing changed when the piece has no control, the file is empty, or the
// compare finds the same picture. Otherwise the order is: hide, optional pump, set the file, show,
// then size, z-order and refresh. True means the file was set.
bool Swap(DragDropClass& piece, const QString& file, const QString& context, const SwapHow& how)
{
    HostedControl* c = ControlOf(piece);
    if (!c || file.isEmpty())
        return false;
    if (how.compare && SamePicture(*c, file))
        return false;
    const bool wasVisible = c->IsShown();
    const bool hideShow = !how.onlyWhenVisible || wasVisible;
    if (hideShow)
        c->SetShown(false);
    if (how.pumpAfterHide)
        Pump();
    c->SetAutoRedraw(true);
    Set_File(SetFileName, c, file, context);
    if (hideShow)
        c->SetShown(true);
    if (how.resetSize)
        Reset_Size(piece);
    if (how.front)
        c->ZOrder();
    if (how.refresh) {
        c->Refresh();
        Pump();
    }
    return true;
}

// The piece becomes SelectedDragObject only when its picture actually changed.
void SelectedSwap(DragDropClass& piece, const QString& context)
{
    SwapHow how;
    how.pumpAfterHide = true;
    how.resetSize = true;
    how.refresh = true;
    if (Swap(piece, piece.SelectedImage, context, how))
        DragState().SelectedDragObject = piece.ID;
}

// Only pieces that have a drag image are put back to TemporaryFileName. The compare stays on, so
// an unchanged picture is not reloaded.
void BackToNormalSwap(DragDropClass& piece)
{
    if (piece.DragImage.isEmpty())
        return;
    SwapHow how;
    how.onlyWhenVisible = true;
    how.resetSize = true;
    Swap(piece, piece.TemporaryFileName, QStringLiteral("SorvexForm: Form_MouseDown .TemporaryFileName"), how);
}

// End of a drag.
void EndDrag()
{
    // Clears the grip offsets, restores the cursor and leaves drag mode; InRelease is left to the
    // caller.
    DragStateRecord& ds = DragState();
    ds.DragX = 0;
    ds.DragY = 0;
    DragPointer(false);
    ds.DragMode = false;
}

// The piece enters the overlap lists at its new place.
void Reregister(DragDropClass& piece)
{
    // Locked pieces never move, so their overlap entries stay valid; a piece no longer in the list
    // is skipped.
    if (piece.LockPosition)
        return;
    const int pos = ObjectList().PositionOf(piece.ID);
    if (pos < 1)
        return;
    FindAboveandBelow(piece, pos, 0);
    CheckForIntersection(piece);
}

// Steps 4a to 4i of the press: a left press on a piece starts a drag.
void StartDrag(DragDropClass& d, float x, float y)
{
    // DragX and DragY are the grip offsets from the piece's corner to the pointer. Example: a
    // press at 1500,900 on a piece at 1200,800 gives offsets 300,100, so a move to 2000,1000 puts
    // the piece at 1700,900.
    DragStateRecord& ds = DragState();
    HideTipIfVisible();
    // Read before SelectedSwap below, because that call overwrites SelectedDragObject with this
    // piece.
    const int32_t prev = DragState().SelectedDragObject;
    DragPointer(true);
    ds.DragX = x - static_cast<float>(d.oLeft());
    ds.DragY = y - static_cast<float>(d.oTop());
    // The press point is kept so the release can tell a click from a drop.
    ds.PressX = x;
    ds.PressY = y;
    d.Dropped = false;
    HostedControl* c = ControlOf(d);
    if (c) {
        c->ZOrder();
        c->SetEnabledControl(false);
        if (c->Prop(QStringLiteral("Transparent")).toBool() || !d.LockPosition)
            UpdateOn();
    }
    if (d.RemoveOriginalOnDrop && c) {
        SelectedSwap(d, QStringLiteral("SorvexForm: Form_MouseDown CurrentDragObject.SelectedImage"));
        // A place-holder picture of the start place stays behind.
        HostedControl* holder = Controls().Template(QStringLiteral("FXImage"));
        if (holder) {
            holder->SetFocusControl();
            holder->Move(c->Left(), c->Top(), c->Width(), c->Height());
            if (auto* img = dynamic_cast<ImageControl*>(holder)) {
                const QRect r(TwipsToPixels(c->Left()), TwipsToPixels(c->Top()), TwipsToPixels(c->Width()),
                              TwipsToPixels(c->Height()));
                img->SetPicture(CaptureWindow(LessonWindow(), true, r.x(), r.y(), r.width(), r.height()));
            }
            holder->SetShown(true);
            holder->Refresh();
            holder->SetEnabledControl(false);
        }
        // Puts the piece back above the place-holder that was just shown.
        c->ZOrder();
    }
    // A different piece selected earlier gets its TemporaryFileName picture back, loaded without
    // the compare.
    if (prev != -1 && prev != d.ID) {
        if (auto* old = PieceOf(ObjectList().itemById(prev))) {
            SwapHow how;
            how.compare = false;
            how.refresh = true;
            Swap(*old, old->TemporaryFileName, QStringLiteral("SorvexForm: Form_MouseDown .TemporaryFileName"), how);
        }
    }
    // A locked piece does not follow the pointer, so it shows its drag image at once and comes to
    // the front.
    if (d.LockPosition) {
        SwapHow how;
        how.front = true;
        how.refresh = true;
        Swap(d, d.DragImage, QStringLiteral("SorvexForm: Form_MouseDown .DragImage"), how);
    }
    // Set last, so that moves which run while the pictures above are being swapped do not drag
    // yet.
    ds.DragMode = true;
}

// Step 3 of the release for the piece last pressed. True when the release is done.
bool ReleasePiece(DragDropClass& d, int button, float& x, float& y, bool& correct, bool& selectedShown)
{
    // x and y are overwritten so the caller can test the drop at the piece's corner instead of the
    // pointer.
    DragStateRecord& ds = DragState();
    // The drop position is the piece's corner.
    x = static_cast<float>(d.oLeft());
    y = static_cast<float>(d.oTop());
    Pump();
    HostedControl* c = ControlOf(d);
    // Only a left release in drag mode drops the piece; any other release goes straight to the
    // double-click test below.
    if (button == LeftButton && ds.DragMode) {
        if (d.RemoveOriginalOnDrop) {
            if (HostedControl* holder = Controls().Template(QStringLiteral("FXImage"))) {
                holder->SetShown(false);
                holder->update();
            }
            Pump();
        }
        // Click is chosen when the drop corner equals the stored press point. Otherwise a hot spot
        // returned by CurrentTarget is OnTarget, and no target or any other kind is Missed.
        enum { Click, OnTarget, Missed } outcome = Missed;
        ObjectPtr target;
        if (ds.PressX == x && ds.PressY == y) {
            outcome = Click;
        } else {
            target = Drops().CurrentTarget(d);
            outcome = target && target->ActionType == KindHotSpot ? OnTarget : Missed;
        }
        auto* t = outcome == OnTarget ? dynamic_cast<HotSpotClass*>(target.get()) : nullptr;
        // A target whose kind says hot spot but which is not a HotSpotClass is treated as missed.
        if (outcome == OnTarget && !t)
            outcome = Missed;
        if (outcome == OnTarget) {
            d.LastTarget = t->ID;
            // The piece is hidden while it is snapped onto the target.
            if (t->MoveOnDrop && c) {
                c->SetShown(false);
                c->Refresh();
            }
            // A drop counts as correct only when the piece gives feedback and this target is its
            // CorrectHotSpot.
            if (d.FeedbackForCorrect && d.CorrectHotSpot == t->ID) {
                correct = true;
                SwapHow how;
                how.onlyWhenVisible = true;
                how.resetSize = true;
                Swap(d, d.CorrectImage, QStringLiteral("SorvexForm: Form_MouseDown .CorrectImage"), how);
                if (d.ResetCorrectSize && c)
                    c->SetProp(QStringLiteral("AutoSize"), 1);
            }
            // Snaps the piece to the target's corner plus its offsets. Example: a target at
            // 2000,1000 with OnDropMoveX 60 and OnDropMoveY 30 puts the piece at 2060,1030.
            if (t->MoveOnDrop) {
                if (!correct && !selectedShown)
                    BackToNormalSwap(d);
                Pump();
                d.oLeft(CLng(t->oLeft() + static_cast<double>(t->OnDropMoveX)));
                d.oTop(CLng(t->oTop() + static_cast<double>(t->OnDropMoveY)));
                if (c) {
                    c->SetShown(true);
                    c->Refresh();
                    c->ZOrder();
                }
                Pump();
            }
            if (correct && !d.CorrectSound.isEmpty())
                PlayButtonSound(d.CorrectSound);
            if (!t->MoveOnDrop && !correct && !selectedShown)
                BackToNormalSwap(d);
            // Another piece already lying on this target is hidden, sent back to its original
            // place and shown again.
            if (t->DroppedID != -1 && t->DroppedID != d.ID) {
                // The piece that lay there goes home.
                ObjectPtr other = ObjectList().itemById(t->DroppedID);
                if (other->ActionType != KindNone) {
                    if (HostedControl* oc = ControlOf(*other)) {
                        oc->SetShown(false);
                        oc->Refresh();
                    }
                    if (c)
                        c->Refresh();
                    other->oTop(other->OriginalTop);
                    other->oLeft(other->OriginalLeft);
                    if (HostedControl* oc = ControlOf(*other)) {
                        oc->SetShown(true);
                        oc->Refresh();
                    }
                    Pump();
                }
            }
        } else if (outcome == Missed) {
            Drops().MissedTarget(d, correct);
        }
        // Before a new drop is recorded, every hot spot holding this piece releases it and takes
        // back its original value. This includes the target itself when the piece is dropped on it
        // again.
        if (outcome != Click) {
            // Every target that held this piece forgets it.
            for (const ObjectPtr& o : ObjectList().List()) {
                if (auto* hs = dynamic_cast<HotSpotClass*>(o.get()); hs && hs->DroppedID == d.ID) {
                    hs->DroppedID = -1;
                    hs->Value = hs->OriginalValue;
                }
            }
        }
        // The target takes the piece's original value and the piece takes the target's. With
        // ReturnIfNotCorrect, a wrong drop undoes both values and is passed to MissedTarget, but
        // Dropped stays true.
        if (outcome == OnTarget) {
            t->Value = d.OriginalValue;
            d.Value = t->OriginalValue;
            t->DroppedID = d.ID;
            d.Dropped = true;
            if (!correct && d.ReturnIfNotCorrect) {
                t->Value = t->OriginalValue;
                d.Value = d.OriginalValue;
                t->DroppedID = -1;
                Drops().MissedTarget(d, correct);
            }
        }
        // The selected picture is shown after a click or a drop, when feedback is off or neither
        // the selected nor the correct picture is showing yet.
        if (outcome != Missed && (!d.FeedbackForCorrect || (!selectedShown && !correct))) {
            SelectedSwap(d, QStringLiteral("SorvexForm: Form_MouseDown .SelectedImage"));
            selectedShown = true;
        }
        // A target that responds to drops ends the drag and reregisters the piece first, then
        // hands the interaction to the hot spot. The release is then finished.
        if (outcome == OnTarget && t->RespondToDrop) {
            if (c)
                c->ZOrder();
            EndDrag();
            Reregister(d);
            Handle_User_Interaction(QString::number(t->ID), KindHotSpot);
            ds.InRelease = false;
            return true;
        }
        if (outcome != Click)
            Pump();
        Reregister(d);
        // Without RespondClick the release is not finished here, and the caller goes on to the
        // video, hot-spot and click tests.
        const bool respond = d.RespondClick;
        if (respond)
            Process_HotSpot(QString::number(d.ID), KindDragDrop);
        EndDrag();
        if (respond) {
            ds.InRelease = false;
            return true;
        }
    }
    // A double-click flag set by Form_DblClick is taken here: the area is updated from the
    // control, the DblClickImage is swapped in, and the piece responds when RespondDblClick is
    // set.
    if (ds.DoubleClick) {
        ds.DoubleClick = false;
        if (c)
            Update_Area(d.ID, CLng(c->Top()), CLng(c->Left()), CLng(c->Top()), CLng(c->Left()), CLng(c->Width()),
                        CLng(c->Height()), 0);
        SwapHow how;
        how.pumpAfterHide = true;
        if (Swap(d, d.DblClickImage, QStringLiteral("SorvexForm: Form_MouseDown .DblClickImage"), how))
            Pump();
        if (d.RespondDblClick)
            Process_HotSpot(QString::number(d.ID), KindDragDrop);
    }
    return false;
}

// Step 8 of the release: a click on anything but a hot spot, judged on the entry at
// CurrentPos.
void ClickOnOther()
{
    const EngineState& en = EngineNow();
    // The any-click answer applies only when the current element allows it and is of element type.
    const bool anyClickOn = CurrentElement().AnyClick == 1 && IsElementType();
    const int pos = en.CurrentPos;
    // Outside the list only the any-click answer can happen.
    if (pos < 0 || pos > ObjectList().Count()) {
        if (en.ButtonsLive && anyClickOn)
            AnyClickInteraction();
        return;
    }
    ObjectPtr c = ObjectList().item(pos);
    const int kind = c->ActionType;
    // A video that waits until complete with cancel type 0 or 2 ignores the click, since type 2
    // lets only keys cut it short. Any other video is marked completed with -1 before the tests
    // below.
    if (kind == KindVideo) {
        const int ct = Media().CancelType(*c);
        if (c->WaitUntilComplete && (ct == 0 || ct == 2))
            return;
        c->ActionCompleted = -1;
    }
    // A running loop takes the click as its interruption; the event timer is kicked only when the
    // current entry is a pause.
    if (en.CurrentLoop > 0) {
        if (Interrupting_Loop(0, QString()) && kind == KindPause)
            KickEventTimer();
        ButtonPresses().ClickInProgress = false;
        return;
    }
    // Only pause types 1 and 3 end on a click.
    if (kind == KindPause) {
        auto* p = dynamic_cast<PauseClass*>(c.get());
        if (p && (p->PauseType == 1 || p->PauseType == 3))
            Interrupting_Pause(0, QString());
        return;
    }
    // Media that waits until complete is finished by the click when its cancel type is 1 or 3.
    if (kind == KindMedia) {
        const int ct = Media().CancelType(*c);
        if (c->WaitUntilComplete && (ct == 1 || ct == 3))
            Media().MediaCompleted(*c, true);
        return;
    }
    if (kind == KindSound) {
        if (c->WaitUntilComplete)
            Media().SoundNotify();
        return;
    }
    // The any-click answer is not given in the menu-interaction list or while buttons are not
    // live.
    if (anyClickOn && en.CurrentList != MENUINTERACTION_LIST && en.ButtonsLive)
        AnyClickInteraction();
}

} // namespace

// One record for the whole process, made on first use and shared by every mouse handler.
DragStateRecord& DragState()
{
    static DragStateRecord s;
    return s;
}

void ResetDragState()
{
    // The cursor is restored before the record is reset, because the reset clears DragPointerShown
    // and the override cursor could then never be popped.
    DragPointer(false);
    DragState() = DragStateRecord{};
}

bool PointOnObject(LessonObject& entry, float x, float y)
{
    // Coordinates are rounded with CLng. The left and top edges are inside and the right and
    // bottom edges are not. Example: left 100 with width 50 gives a hit for 100 and 149 and a miss
    // for 150 and 99. The 64-bit sums keep left plus width from overflowing.
    const int64_t px = CLng(x);
    const int64_t py = CLng(y);
    const int64_t left = entry.oLeft();
    const int64_t top = entry.oTop();
    const int64_t right = left + entry.oWidth();
    const int64_t bottom = top + entry.oHeight();
    // The one-twip rectangle at the point intersects the entry's rectangle.
    return std::max(left, px) < std::min(right, px + 1) && std::max(top, py) < std::min(bottom, py + 1);
}

ObjectPtr Which_Object_Clicked(float x, float y, int lookFor, int priorityKind)
{
    // -1 asks for drag-and-drop pieces.
    if (lookFor == -1)
        lookFor = KindDragDrop;
    const auto proc = [&] { return QStringLiteral("Which_Object_Clicked ObjectToLookFor=") + QString::number(lookFor); };
    return LoggedOr(proc, ObjectPtr(), [&]() -> ObjectPtr {
        const EngineState& en = EngineNow();
        if (SegmentCount(en.CurrentList) < 1)
            return nullptr;
        ObjectPtr remembered;
        // Scans the current segment from last to first. The first visible object of lookFor under
        // the point is returned at once, so it wins over any priority kind. Without one, the
        // priority object lowest in the list is returned, or null. Errors are logged and give
        // null.
        for (int p = SegmentLast(en.CurrentList); p >= SegmentFirst(en.CurrentList); --p) {
            ObjectPtr o = ObjectList().item(p);
            const int k = o->ActionType;
            const bool target = k == lookFor;
            const bool priority = priorityKind != -1 && k == priorityKind;
            if (!target && !priority)
                continue;
            if (!o->Visible() || !PointOnObject(*o, x, y))
                continue;
            if (target)
                return o;
            remembered = o; // a lower one replaces it
        }
        return remembered;
    });
}

QString Which_Object_Over(float x, float y)
{
    return LoggedOr(QStringLiteral("Which_Object_Over"), QString(), [&]() -> QString {
        // The foreground, interaction and menu-interaction segments are searched in that order,
        // each from last to first. The ID of the first visible hot spot or piece under the point
        // is returned; none, or an error, gives an empty string.
        for (int list : {FOREGROUND_LIST, INTERACTION_LIST, MENUINTERACTION_LIST}) {
            if (SegmentCount(list) < 1)
                continue;
            for (int p = SegmentLast(list); p >= SegmentFirst(list); --p) {
                ObjectPtr o = ObjectList().item(p);
                if (o->ActionType != KindHotSpot && o->ActionType != KindDragDrop)
                    continue;
                if (o->Visible() && PointOnObject(*o, x, y))
                    return QString::number(o->ID);
            }
        }
        return QString();
    });
}

void Form_MouseDown(int button, int shift, float x, float y)
{
    DragStateRecord& ds = DragState();
    if (Loading())
        return;
    // While InPress is set, a release that arrives during this handler is queued instead of run.
    ds.InPress = true;
    bool onHotSpot = false;
    LoggedStep(QStringLiteral("Form: MouseDown"), [&] {
        ObjectPtr hit = Which_Object_Clicked(x, y, KindDragDrop, KindHotSpot);
        // A drag piece under the point is found before a hot spot, so a hot spot is handled only
        // when no piece lies there. InPress is cleared first, so its release runs directly.
        if (hit && hit->ActionType == KindHotSpot) {
            onHotSpot = true;
            ds.InPress = false;
            HotSpot_MouseDown(QString::number(hit->ID), button, shift, x, y);
            return;
        }
        if (button == LeftButton) {
            // A left press replaces CurrentDragObject, with null when no piece is hit; other
            // buttons keep the previous piece.
            ds.CurrentDragObject = Which_Object_Clicked(x, y, KindDragDrop, -1);
            if (auto* d = PieceOf(ds.CurrentDragObject))
                StartDrag(*d, x, y);
        }
    });
    if (onHotSpot)
        return;
    ds.InPress = false;
    // A release that came while the press was handled is handled now (also after a
    // failure, so that the drag does not outlive the button).
    if (ds.PendingRelease) {
        ds.PendingRelease = false;
        // The queued release is always replayed as the left button.
        Form_MouseUp(LeftButton, 0, ds.PendingX, ds.PendingY);
    }
}

void Form_MouseMove(int button, int shift, float x, float y)
{
    Q_UNUSED(button);
    Q_UNUSED(shift);
    DragStateRecord& ds = DragState();
    // Pump inside the drag can deliver another move; InMove drops it so that moves do not nest.
    if (ds.InMove)
        return;
    ds.InMove = true;
    bool moved = false;
    // A move that fails is not logged (the rule of the window's move): the error is
    // ignored and the drag ends.
    IgnoringErrors([&] {
        // A tip is hidden on a move unless its own hide timer is already running.
        if (Tips().Visible() && !Tips().HideTimerRunning()) {
            Tips().Hide();
            FocusForm();
        }
        if (!Loading()) {
            // The main button that a mouse-over showed pressed looks up again (the same
            // index the buttons' own mouse handling keeps).
            if (ButtonPresses().HoveredButtonIndex != -1) {
                const int index = ButtonPresses().HoveredButtonIndex;
                ButtonPresses().HoveredButtonIndex = -1;
                if (HostedControl* b = Controls().Element(QStringLiteral("MainButton"), index))
                    b->SetProp(QStringLiteral("cc3DDownFrame"), 2);
            }
            // No drag or hover work while a release is being handled.
            if (!ds.InRelease) {
                if (ds.DragMode) {
                    if (auto* d = PieceOf(ds.CurrentDragObject)) {
                        SwapHow how;
                        how.refresh = true;
                        // Swap compares file names, so the drag image is loaded only on the first
                        // move that needs it.
                        Swap(*d, d->DragImage, QStringLiteral("SorvexForm: Form_MouseMove .DragImage"), how);
                        if (HostedControl* c = ControlOf(*d)) {
                            if (!d->LockPosition) {
                                // The piece follows the pointer minus the grip offsets.
                                c->SetLeft(x - ds.DragX);
                                c->SetTop(y - ds.DragY);
                            } else {
                                c->SetShown(true);
                                c->Refresh();
                                c->ZOrder();
                            }
                        }
                    }
                    Pump();
                } else {
                    const QString id = Which_Object_Over(x, y);
                    if (!id.isEmpty())
                        MouseOverObject(id);
                    else
                        MouseExit();
                }
            }
        }
        moved = true;
    });
    // When the step fails, moved stays false and the drag mode ends.
    if (!moved)
        ds.DragMode = false;
    ds.InMove = false;
}

// Only sets the flag; the next release acts on it.
void Form_DblClick() { DragState().DoubleClick = true; }

void Form_MouseUp(int button, int shift, float x, float y)
{
    Q_UNUSED(shift);
    DragStateRecord& ds = DragState();
    // A release during a press is queued with its point and replayed by Form_MouseDown.
    if (ds.InPress) {
        ds.PendingRelease = true;
        ds.PendingX = x;
        ds.PendingY = y;
        return;
    }
    if (Loading())
        return;
    ds.InRelease = true;
    ds.PendingRelease = false;
    bool correct = false;
    bool selectedShown = false;
    QString hotSpot;
    // done stays true for every return inside the step; only ClickOnOther sets it back to false.
    bool done = false; // the release ended inside (no double-click follows)
    const bool ok = LoggedStep(QStringLiteral("Form_MouseUp"), [&] {
        done = true;
        if (auto* d = PieceOf(ds.CurrentDragObject)) {
            // The piece's corner stands for the pointer only when this release ends a drag;
            // another release (after a press on a hot spot or with the right button) keeps
            // the pointer's place for the tests below.
            const bool dragging = ds.DragMode;
            float cx = x, cy = y;
            if (ReleasePiece(*d, button, cx, cy, correct, selectedShown))
                return;
            if (dragging) {
                x = cx;
                y = cy;
            }
        }
        ds.InRelease = false;
        // A release that cuts a video short is used up by that.
        if (CancelVideoByInput(1))
            return;
        // Drag mode still on here, as after a right release during a drag, ends the handling.
        if (Busy() || ds.DragMode)
            return;
        const QString id = Which_Object_Over(x, y);
        // The hot spot's click runs, then its double-click when the flag was set.
        if (!id.isEmpty() && ObjectList().item(id)->ActionType == KindHotSpot) {
            hotSpot = id;
            HotSpot_Click(id);
            if (ds.DoubleClick)
                HotSpot_DblClick1(id);
            ds.DoubleClick = false;
            return;
        }
        ClickOnOther();
        done = false;
    });
    // On failure the drag state is cleared by hand, the same way EndDrag does.
    if (!ok) {
        ds.DragX = 0;
        ds.DragY = 0;
        ds.DragMode = false;
        DragPointer(false);
        ds.InRelease = false;
    } else if (done) {
        return;
    }
    // Reached after a failure or after ClickOnOther. The hot-spot double-click runs only when a
    // failure came after the hot spot was recorded, and the flag is cleared in every case.
    if (ds.DoubleClick && !hotSpot.isEmpty())
        HotSpot_DblClick1(hotSpot);
    ds.DoubleClick = false;
}

void HotSpot_MouseDown(const QString& id, int button, int shift, float x, float y)
{
    Q_UNUSED(shift);
    Q_UNUSED(x);
    Q_UNUSED(y);
    // While the engine is busy outside a loop, the press is ignored.
    if (Busy())
        return;
    const bool ok = LoggedStep(QStringLiteral("HotSpot_MouseDown"), [&] {
        ButtonPresses().ClickInProgress = true;
        ClearTip();
        ObjectPtr o = ObjectList().item(id);
        // An entry of kind none only clears the busy and click flags.
        if (o->ActionType == KindNone) {
            SetEngineBusy(false);
            ButtonPresses().ClickInProgress = false;
            return;
        }
        // The button is stored in system values before any response runs, so the lesson can test
        // which button was used.
        SetSystemValue(VarLEFTMOUSE, VarValue::Boolean(button == LeftButton));
        SetSystemValue(VarRIGHTMOUSE, VarValue::Boolean(button == RightButton));
        auto* hs = dynamic_cast<HotSpotClass*>(o.get());
        // A hot spot that answers on mouse-down stops the timeout timer and is processed at once.
        if (hs && hs->RespondToMouseDown) {
            TimeoutTimer().SetEnabled(false);
            Process_HotSpot(id);
        }
    });
    if (!ok)
        ButtonPresses().ClickInProgress = false;
}

void HotSpot_Click(const QString& id)
{
    const bool ok = LoggedStep(QStringLiteral("HotSpot_Click"), [&] {
        if (CancelVideoByInput(1))
            return;
        if (Busy())
            return;
        ClearTip();
        ButtonPresses().ClickInProgress = true;
        ObjectPtr o = ObjectList().item(id);
        auto* hs = dynamic_cast<HotSpotClass*>(o.get());
        // Only hot spots that answer clicks but not mouse-down are processed here, so a hot spot
        // with both is not processed twice. Every other case clears busy and the click flag.
        if (hs && hs->RespondToClick && !hs->RespondToMouseDown) {
            TimeoutTimer().SetEnabled(false);
            Process_HotSpot(id);
            return;
        }
        SetEngineBusy(false);
        ButtonPresses().ClickInProgress = false;
    });
    if (!ok)
        ButtonPresses().ClickInProgress = false;
}

void HotSpot_DblClick1(const QString& id)
{
    // Ignored while busy outside a loop.
    if (Busy())
        return;
    LoggedStep(QStringLiteral("HotSpot_DblClick1"), [&] {
        ClearTip();
        ButtonPresses().ClickInProgress = true;
        ObjectPtr o = ObjectList().item(id);
        if (o->ActionType == KindNone) {
            SetEngineBusy(false);
            return;
        }
        auto* hs = dynamic_cast<HotSpotClass*>(o.get());
        // Processed only when the hot spot answers double-clicks; the timeout timer stops first.
        if (hs && hs->RespondToDblClick) {
            TimeoutTimer().SetEnabled(false);
            Process_HotSpot(id);
        }
    });
}

void Process_HotSpot(const QString& id, int16_t kind, const QString* value)
{
    // Routes an action from a hot spot or piece according to the current entry. A running loop
    // takes it as an interruption. A pause, sound, video or media entry that Interrupting_Pause
    // cuts short either moves on or hands over the action. A sound or pause that is not cut short
    // swallows the action. Anything else goes to Handle_User_Interaction.
    const EngineState& en = EngineNow();
    LoggedStep(QStringLiteral("Process_HotSpot"), [&] {
        const int pos = en.CurrentPos;
        if (pos >= 1 && pos <= ObjectList().Count()) {
            ObjectPtr c = ObjectList().item(pos);
            // A running loop takes the action as a click.
            if (en.CurrentLoop > 0) {
                if (Interrupting_Loop(0, QString()) && c->ActionType == KindPause)
                    KickEventTimer();
                ButtonPresses().ClickInProgress = false;
                return;
            }
            // A pause, sound, video or media object that the action cuts short.
            ObjectPtr used = ObjectList().item(id);
            const int16_t buttonType = used->ButtonTypeOf();
            // Without a value, the used object's own Value is the button text.
            const QString usedValue = value ? *value : used->Value;
            if (Interrupting_Pause(*c, 1, buttonType, usedValue)) {
                SetEngineBusy(true);
                EventTimer().SetEnabled(false);
                // Type-2 buttons whose text is not NEXT, and every type-3 button, are handled as
                // interactions. The rest move to the next object with the timer tag cleared.
                // Example: a type-2 button with text "Next" moves on.
                if ((buttonType == 2 && usedValue.toUpper() != u"NEXT") || buttonType == 3) {
                    Handle_User_Interaction(id, kind, value);
                } else {
                    MoveToNextObject();
                    EventTimer().Tag.clear();
                    KickEventTimer();
                }
                ButtonPresses().ClickInProgress = false;
                return;
            }
            // A sound or pause that was not cut short swallows the action; a sound is notified
            // first.
            if (c->ActionType == KindSound || c->ActionType == KindPause) {
                if (c->ActionType == KindSound)
                    Media().SoundNotify();
                ButtonPresses().ClickInProgress = false;
                return;
            }
        }
        Handle_User_Interaction(id, kind, value);
        ButtonPresses().ClickInProgress = false;
    });
}

void MouseOverObject(const QString& id)
{
    const EngineState& en = EngineNow();
    DragStateRecord& ds = DragState();
    // A repeat for the same ID does nothing. The ID is recorded before the MouseOverBusy test, so
    // a nested call only records it.
    if (id == DragState().MouseOverID)
        return;
    DragState().MouseOverID = id;
    if (ds.MouseOverBusy)
        return;
    LoggedStep(QStringLiteral("MouseOverObject"), [&] {
        ObjectPtr o = ObjectList().item(id);
        const int pos = ObjectList().PositionOf(o->ID);
        int16_t pointer = 0;
        if (auto* hs = dynamic_cast<HotSpotClass*>(o.get()))
            pointer = hs->ButtonMousePointer;
        else if (auto* d = dynamic_cast<DragDropClass*>(o.get()))
            pointer = d->ButtonMousePointer;
        const bool feedback = o->ActionType != KindNone && o->HasFeedback;
        // The pointer is set for any entry with feedback, even when the engine is busy or tips are
        // pending.
        if (feedback)
            ObjectList().SetMouse(pointer, pos);
        if (!en.ButtonsLive || en.EngineBusy || Loading())
            return;
        if (Tips().ShowTimerRunning())
            return;
        ds.MouseOverBusy = true;
        // A main button that the press showed down is let up: its caption and image moves go to
        // zero and it gets SpecialOp 2. Its original cycle and speed are restored after events are
        // pumped.
        if (!ButtonPresses().PressedButtonID.isEmpty()) {
            if (auto* b = dynamic_cast<MainButtonClass*>(ObjectList().item(ButtonPresses().PressedButtonID).get())) {
                if (HostedControl* bc = b->ActionControl.data()) {
                    for (const char* p : {"CaptionMoveX", "CaptionMoveY", "ImageMoveX", "ImageMoveY"})
                        bc->SetProp(QString::fromLatin1(p), 0);
                    bc->SetProp(QStringLiteral("SpecialOp"), 2);
                    Pump();
                    bc->SetProp(QStringLiteral("Cycle"), b->OriginalCycle);
                    bc->SetProp(QStringLiteral("Speed"), b->OriginalSpeed);
                }
            }
            ButtonPresses().PressedButtonID.clear();
        }
        ClearTip();
        if (feedback) {
            ObjectList().SetMouse(pointer, pos);
            // The show timer: the entry's feedback delay in milliseconds, 50 when that is 0.
            int32_t ms = CLng(1000.0 * Tips().FeedbackDelay(*o));
            if (ms == 0)
                ms = 50;
            Tips().Start(ms, id, QCursor::pos());
        }
    });
    // Cleared even when the step returned early or failed.
    ds.MouseOverBusy = false;
}

void MouseExit()
{
    // "-1" marks no hovered object, so repeated exits do nothing.
    if (DragState().MouseOverID == u"-1")
        return;
    DragState().MouseOverID = QStringLiteral("-1");
    LoggedStep(QStringLiteral("MouseExit"), [&] {
        Tips().UndoMouseOverText();
        ClearTip();
        // Unlike a mouse-over, an exit also gives the pressed main button back its original image
        // and caption moves.
        if (!ButtonPresses().PressedButtonID.isEmpty()) {
            if (auto* b = dynamic_cast<MainButtonClass*>(ObjectList().item(ButtonPresses().PressedButtonID).get())) {
                if (HostedControl* bc = b->ActionControl.data()) {
                    bc->SetProp(QStringLiteral("SpecialOp"), 2);
                    bc->SetProp(QStringLiteral("Cycle"), b->OriginalCycle);
                    bc->SetProp(QStringLiteral("Speed"), b->OriginalSpeed);
                    bc->SetProp(QStringLiteral("ImageMoveX"), b->OriginalIX);
                    bc->SetProp(QStringLiteral("ImageMoveY"), b->OriginalIY);
                    bc->SetProp(QStringLiteral("CaptionMoveX"), b->OriginalTX);
                    bc->SetProp(QStringLiteral("CaptionMoveY"), b->OriginalTY);
                }
                ButtonPresses().PressedButtonID.clear();
            }
        }
        // The window's cursor goes back to its default.
        if (QWidget* w = LessonWindow())
            w->unsetCursor();
    });
}

// Cuts short only the current entry, when it is a video that is not completed, is notifying, and
// whose cancel type allows this input. The video is stopped and marked completed with -1. Errors
// are ignored, so the result is false unless the cut came first.
bool CancelVideoByInput(int input)
{
    bool cut = false;
    // A video that cannot answer is not cut short: the error is ignored.
    IgnoringErrors([&] {
        ObjectPtr c = CurrentEntry();
        if (!c || c->ActionType != KindVideo || c->ActionCompleted)
            return;
        if (!Media().VideoNotifying(*c))
            return;
        if (!CancelAllows(Media().CancelType(*c), input))
            return;
        Media().StopVideo(*c);
        c->ActionCompleted = -1;
        cut = true;
    });
    return cut;
}

// Applies only to a current video or media entry. A type-2 button with one of the listed
// navigation texts, matched exactly and case-sensitively, always interrupts; otherwise the cancel
// type decides. A failure gives false.
bool InterruptVideo(int input, int buttonType, const QString& buttonText)
{
    return LoggedOr(QStringLiteral("InterruptVideo"), false, [&]() -> bool {
        ObjectPtr c = CurrentEntry();
        if (!c || (c->ActionType != KindVideo && c->ActionType != KindMedia))
            return false;
        if (buttonType == 2) {
            for (const char* t : {"PREVIOUS", "BACK", "TO PREVIOUS MENU", "TO MAIN MENU"})
                if (buttonText == QLatin1String(t))
                    return true;
        }
        return CancelAllows(Media().CancelType(*c), input);
    });
}

// Drops only the piece reference; drag mode and offsets stay as they are.
void RemoveCurrentDragObject() { DragState().CurrentDragObject.reset(); }

// AutoSize is set back to DragAutoSize. The stored width and height are restored only when
// positive and different from the rounded current size; events are pumped after.
void Reset_Size(DragDropClass& piece)
{
    HostedControl* c = ControlOf(piece);
    if (!c)
        return;
    if (c->Prop(QStringLiteral("AutoSize")).toInt() != piece.DragAutoSize)
        c->SetProp(QStringLiteral("AutoSize"), piece.DragAutoSize);
    if (piece.OriginalWidth > 0 && CLng(c->Width()) != piece.OriginalWidth)
        c->SetWidth(static_cast<float>(piece.OriginalWidth));
    if (piece.OriginalHeight > 0 && CLng(c->Height()) != piece.OriginalHeight)
        c->SetHeight(static_cast<float>(piece.OriginalHeight));
    Pump();
}

} // namespace sx
