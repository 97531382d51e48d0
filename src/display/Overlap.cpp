/*
 * Keeps, for each displayed lesson object, its Above and Below lists of overlapping neighbours,
 * and uses them to decide which objects must be repainted. FindAboveandBelow builds the links by
 * walking the object list away from the object's stacking position. FindIntersect splits the
 * uncovered part of the object into pending rectangles until opaque neighbours hide all of it.
 * CheckForIntersection and CheckBelow then prune or extend those links. The repaint helpers switch
 * the redraw flags of neighbours or of everything in a region, and the freeze pair places a
 * snapshot label over the whole lesson window or a part of it until the matching unfreeze. These
 * functions share the part-freeze region, the update region and a deferred background ID held in
 * file-level globals.
 */
#include "display/Overlap.h"

#include "diag/Guarded.h"
#include "diag/Logs.h"
#include "display/Display.h"
#include "display/ObjectList.h"
#include "display/Units.h"
#include "engine/EngineState.h"
#include "objects/controls/ControlRegistry.h"
#include "platform/Services.h"
#include "platform/SxError.h"

#include <QLabel>
#include <QPixmap>
#include <QSet>
#include <optional>

namespace sx {

namespace {

// The overlap walks log their errors under their own names, except a neighbour that is
// already on a list (ErrDuplicateKey): that is expected and not logged.

bool IsVisibleNow(const LessonObject& o)
{
    return IgnoringErrorsOr(false, [&] { return o.Visible(); });
}

// Set only after FreezePart has grabbed its snapshot, and cleared by UnfreezePart.
bool g_partFrozen = false;
TwipRect g_partRegion;
// ID of a background whose activation waits for UnfreezeScreen; -1 means none is waiting.
int32_t g_deferredActivation = -1;
TwipRect g_updateRegion;

// Finds a direct child label of the window by object name, creating it hidden when create is set;
// returns nullptr for a null window or a missing label when create is false.
QLabel* Overlay(QWidget* window, const char* name, bool create)
{
    if (!window)
        return nullptr;
    const QString n = QString::fromLatin1(name);
    auto* l = window->findChild<QLabel*>(n, Qt::FindDirectChildrenOnly);
    if (!l && create) {
        l = new QLabel(window);
        l->setObjectName(n);
        l->setAttribute(Qt::WA_TransparentForMouseEvents, false);
        l->setFrameShape(QFrame::NoFrame);
        l->setMargin(0);
        l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        l->hide();
    }
    return l;
}

} // namespace

// Overlap of two rectangles, or an empty rectangle when they do not meet; for example
// {0,0,100,100} and {50,50,200,200} give {50,50,100,100}.
TwipRect Intersect(const TwipRect& a, const TwipRect& b)
{
    TwipRect r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
               std::min(a.bottom, b.bottom)};
    if (r.IsEmpty())
        return TwipRect{};
    return r;
}

bool Intersects(const TwipRect& a, const TwipRect& b) { return !Intersect(a, b).IsEmpty(); }

TwipRect ObjectRect(const LessonObject& o)
{
    // Coordinates are widened to 64 bits so that left + width cannot overflow.
    const int64_t l = o.oLeft(), t = o.oTop();
    return TwipRect{l, t, l + o.oWidth(), t + o.oHeight()};
}

bool IsSeeThrough(const LessonObject& o)
{
    // Only labels whose BackStyle is 0, 2 or 4 (1 when the property is absent) and images marked
    // Transparent let objects beneath show through.
    if (!o.ActionControl)
        return false;
    if (o.ActionType == KindLabel) {
        const int style = o.ActionControl->Prop(QStringLiteral("BackStyle"), 1).toInt();
        return style == 0 || style == 2 || style == 4;
    }
    if (o.ActionType == KindImage)
        return o.ActionControl->Prop(QStringLiteral("Transparent")).toBool();
    return false;
}

TwipRect& UpdateRegion() { return g_updateRegion; }
bool PartFrozen() { return g_partFrozen; }
int32_t& DeferredActivationID() { return g_deferredActivation; }
TwipRect PartFreezeRegion() { return g_partRegion; }

// ---- the covering walk ----

bool FindIntersect(const TwipRect& rect, LessonObject& object, LessonObject& other,
                   QVector<TwipRect>& pending, int direction)
{
    // Direction 1 records other as lying below object, any other value as above. If adding a link
    // fails, the step ends before covered is set, so the call returns false.
    bool covered = false;
    LoggedStepUnless(ErrDuplicateKey, QStringLiteral("FindIntersect"), [&] {
        const TwipRect r = Intersect(rect, ObjectRect(other));
        if (r.IsEmpty())
            return;
        if (direction == 1) {
            object.Below.Add(other.ID);
            other.Above.Add(object.ID);
        } else {
            object.Above.Add(other.ID);
            other.Below.Add(object.ID);
        }
        // A see-through neighbour is linked but hides nothing, so the pending piece is left whole.
        if (IsSeeThrough(other))
            return;
        if (!pending.isEmpty())
            pending.removeFirst();
        // These are the parts of rect outside r. For rect {0,0,100,100} and r {20,30,60,70} they
        // are left {0,30,20,70}, top {0,0,100,30}, right {60,30,100,70} and bottom {0,70,100,100}.
        // Empty strips are dropped.
        const TwipRect strips[4] = {
            {rect.left, r.top, r.left, r.bottom},
            {rect.left, rect.top, rect.right, r.top},
            {r.right, r.top, rect.right, r.bottom},
            {rect.left, r.bottom, rect.right, rect.bottom},
        };
        for (const TwipRect& s : strips)
            if (!s.IsEmpty())
                pending.append(s);
        covered = true;
    });
    return covered;
}

// Links other as above object whenever it meets rect at all, covered or not.
void FindAllAbove(const TwipRect& rect, LessonObject& object, LessonObject& other)
{
    LoggedStepUnless(ErrDuplicateKey, QStringLiteral("FindAllAbove"), [&] {
        if (Intersects(rect, ObjectRect(other)))
            object.Above.Add(other.ID);
    });
}

void FindAboveandBelow(LessonObject& object, int position, int mode)
{
    ObjectListClass& ol = ObjectList();
    const int n = ol.Count();
    const QString proc = ol.PositionOf(object.ID) > 0
                             ? QStringLiteral("FindAboveandBelow ActionName=") + object.ActionName
                             : QStringLiteral("FindAboveandBelow");
    // Mode 0 rebuilds both directions, mode 1 only the objects below, mode 2 only those above.
    if (object.ActionType < 0 || !object.IsDisplayable)
        return;

    // Effective IDs, from the top down: a change action stands for its original.
    QVector<std::optional<int32_t>> eff(n + 1);
    QSet<int32_t> replaced;
    // From the top down, only the highest change action for a given original stands in for it. A
    // change action of kind KindVisible keeps its own ID, a background change action fills no
    // slot, and undisplayed entries are left empty.
    for (int p = n; p >= 1; --p) {
        LoggedStepUnless(ErrDuplicateKey, proc, [&] {
            ObjectPtr e = ol.item(p);
            if (!e->Displayed)
                return;
            if (e->ChangeAction && replaced.contains(e->OriginalID))
                return;
            if (!e->ChangeAction || e->ActionType == KindVisible) {
                eff[p] = e->ID;
            } else if (e->ActionType != KindBackground) {
                eff[p] = e->OriginalID;
                replaced.insert(e->OriginalID);
            }
        });
    }

    // Mode 0 clears Above but keeps the existing Below entries, which the walk adds to.
    if (mode == 0 || mode == 2)
        object.Above.Clear();
    if (mode == 1)
        object.Below.Clear();

    TwipRect full;
    // If the object's own rectangle cannot be read, no links are built.
    if (!LoggedStepUnless(ErrDuplicateKey, proc, [&] { full = ObjectRect(object); }))
        return;

    // The neighbour at a position that the walk looks at, or nullptr to skip it.
    auto candidate = [&](int p) -> ObjectPtr {
        if (p < 1 || p > n || !eff[p] || *eff[p] == object.ID)
            return nullptr;
        ObjectPtr o = ol.itemById(*eff[p]);
        if (o->ActionType < 0 || !o->IsDisplayable || o->ActionType == KindHotSpot || !IsVisibleNow(*o))
            return nullptr;
        return o;
    };
    // A hostile lesson must not make the piece list grow without end.
    constexpr int kMaxSteps = 200000;

    // Each round scans from the nearest position outward for the first candidate that opaquely
    // covers the first pending piece. When none does, that piece has nothing over it or under it
    // in this direction and is dropped. The loop ends when no pieces remain or the step cap is
    // reached.
    auto walk = [&](int from, int to, int step, int direction, bool addThrough) {
        QVector<TwipRect> pending{full};
        int steps = 0;
        while (!pending.isEmpty() && ++steps < kMaxSteps) {
            ObjectPtr found;
            for (int p = from; p != to + step; p += step) {
                LoggedStepUnless(ErrDuplicateKey, proc, [&] {
                    ObjectPtr o = candidate(p);
                    if (o && FindIntersect(pending.first(), object, *o, pending, direction))
                        found = o;
                });
                if (found)
                    break;
            }
            if (found) {
                // Going downward, the objects under a transparent covering neighbour are also
                // counted as lying below this object.
                if (addThrough && found->IsTransparent && found->IsDisplayable)
                    for (int32_t id : found->Below.Ids())
                        object.Below.Add(id);
            } else {
                pending.removeFirst();
            }
        }
    };

    if (mode == 0 || mode == 1) {
        if (position - 1 >= 1)
            walk(position - 1, 1, -1, 1, true);
    }
    if (mode == 0 || mode == 2) {
        if (position + 1 <= n)
            walk(position + 1, n, +1, 0, false);
        // Besides the covering walk, every candidate above that meets the object at all is added
        // to Above.
        for (int p = position + 1; p <= n; ++p) {
            LoggedStepUnless(ErrDuplicateKey, proc, [&] {
                if (ObjectPtr o = candidate(p))
                    FindAllAbove(full, object, *o);
            });
        }
    }
}

// Removes the direct link between upper and lower when middle covers their whole overlap. For
// example, lower {0,0,100,100} and upper {50,50,150,150} overlap in {50,50,100,100}, and a middle
// of {40,40,120,120} contains all of it. The result is always false.
bool CheckIntersect(LessonObject& middle, LessonObject& lower, LessonObject& upper, int index, int32_t lowerId)
{
    LoggedStepUnless(ErrDuplicateKey, QStringLiteral("CheckIntersect"), [&] {
        const TwipRect i1 = Intersect(ObjectRect(lower), ObjectRect(upper));
        if (!i1.IsEmpty()) {
            const TwipRect i2 = Intersect(ObjectRect(middle), i1);
            if (i2 == i1) {
                upper.Below.RemoveAt(index);
                lower.Above.RemoveId(upper.ID);
            }
        }
    });
    (void)lowerId;
    return false;
}

void CheckForIntersection(LessonObject& object)
{
    // The ID lists are copied first because CheckIntersect removes entries from them while the
    // loops run.
    const QVector<int32_t> aboveIds = object.Above.Ids();
    for (int32_t xid : aboveIds) {
        LoggedStepUnless(ErrDuplicateKey, QStringLiteral("CheckForIntersection Error "), [&] {
            ObjectPtr x = ObjectList().itemById(xid);
            if (x->ActionType < 0)
                return;
            const QVector<int32_t> lowerIds = x->Below.Ids();
            for (int32_t zid : lowerIds) {
                LoggedStepUnless(ErrDuplicateKey, QStringLiteral("CheckForIntersection Error "), [&] {
                    if (!object.Below.Contains(zid))
                        return;
                    ObjectPtr z = ObjectList().itemById(zid);
                    if (z->ActionType < 0)
                        return;
                    const int index = x->Below.IndexOf(zid);
                    // Only pairs where the lower object is also below this object are tested, so
                    // this object lies between them.
                    if (index > 0)
                        CheckIntersect(object, *z, *x, index, zid);
                });
            }
        });
    }
}

// The object with the given ID takes on, as objects below it, the neighbours below the entry at
// the position that it overlaps.
void CheckBelow(int32_t id, int position)
{
    LoggedStepUnless(ErrDuplicateKey, QStringLiteral("CheckBelow"), [&] {
        ObjectPtr u = ObjectList().itemById(id);
        if (u->ActionType < 0)
            return;
        ObjectPtr h = ObjectList().item(position);
        const TwipRect ur = ObjectRect(*u);
        for (int32_t lid : h->Below.Ids()) {
            if (lid == id)
                continue;
            ObjectPtr l = ObjectList().itemById(lid);
            if (l->ActionType < 0)
                continue;
            if (Intersects(ObjectRect(*l), ur)) {
                u->Below.Add(lid);
                l->Above.Add(id);
            }
        }
    });
}

void RemoveItemFromCollection(int which, const QString& key, int32_t id)
{
    LoggedStepUnless(ErrDuplicateKey, QStringLiteral("RemoveItemFromCollection"), [&] {
        ObjectPtr o = ObjectList().item(key);
        if (o->ActionType < 0)
            return;
        (which == 1 ? o->Above : o->Below).RemoveId(id);
    });
}

// ---- repaints ----

namespace {
void SwitchOn(const ObjectPtr& o)
{
    ObjectList().Update(QString::number(o->ID), true);
    if (o->ActionType == KindLabel && o->ActionControl)
        o->ActionControl->SetProp(QStringLiteral("PaintNotify"), true);
}
} // namespace

void Update_Area(int32_t id, int32_t top1, int32_t left1, int32_t top2, int32_t left2, int32_t width,
                 int32_t height, int skipSelf)
{
    LoggedStepUnless(ErrDuplicateKey, QStringLiteral("Update_Area"), [&] {
        // The region spans both the old and the new position. For left1 100, left2 300 and width
        // 50 it runs from 100 to 350 horizontally.
        const TwipRect region{std::min<int64_t>(left1, left2), std::min<int64_t>(top1, top2),
                              std::max<int64_t>(left1, left2) + width,
                              std::max<int64_t>(top1, top2) + height};
        g_updateRegion = region;
        UpdateOff();
        struct Piece {
            TwipRect rect;
            ObjectPtr obj;
            bool kept = true;
        };
        QVector<Piece> pieces;
        for (const ObjectPtr& o : ObjectList().List()) {
            if (!o->Displayed || o->ChangeAction || o->ID == id || !o->IsDisplayable || o->CompletelyObscured)
                continue;
            if (!IsVisibleNow(*o))
                continue;
            const TwipRect piece = Intersect(ObjectRect(*o), region);
            if (!piece.IsEmpty())
                pieces.append({piece, o, true});
        }
        // Pieces are in stacking order. Walking down from the second highest, a piece is dropped
        // when a kept opaque piece above it contains it entirely, because that object cannot show
        // in the region.
        for (qsizetype i = pieces.size() - 2; i >= 0; --i) {
            for (qsizetype j = i + 1; j < pieces.size(); ++j) {
                if (!pieces[j].kept || IsSeeThrough(*pieces[j].obj))
                    continue;
                if (Intersect(pieces[j].rect, pieces[i].rect) == pieces[i].rect) {
                    pieces[i].kept = false;
                    break;
                }
            }
        }
        for (const Piece& p : pieces)
            if (p.kept)
                SwitchOn(p.obj);
        // The object being moved is excluded from the pieces and is switched on only when skipSelf
        // is not -1.
        if (skipSelf != -1)
            ObjectList().Update(QString::number(id), true);
    });
}

void TurnOnUpdates(LessonObject& object)
{
    LoggedStepUnless(ErrDuplicateKey, QStringLiteral("TurnOnUpdates"), [&] {
        if (ObjectList().PositionOf(object.ID) < 1)
            return;
        for (int32_t id : object.Below.Ids())
            ObjectList().Update(QString::number(id), true);
        // Above is read through its 1-based Item accessor.
        for (int i = 1; i <= object.Above.Count(); ++i)
            ObjectList().Update(QString::number(object.Above.Item(i)), true);
    });
}

void UpdateAbove(LessonObject& object, bool unlink)
{
    IgnoringErrors([&] {
        // Each loop runs over a copy of the IDs because unlinking edits neighbours' lists, and the
        // whole loop runs inside one IgnoringErrors.
        for (int32_t id : QVector<int32_t>(object.Above.Ids())) {
            ObjectList().Update(QString::number(id), true);
            if (unlink)
                ObjectList().itemById(id)->Below.RemoveId(object.ID);
        }
    });
}

void UpdateBelow(LessonObject& object, bool unlink)
{
    IgnoringErrors([&] {
        for (int32_t id : QVector<int32_t>(object.Below.Ids())) {
            ObjectList().Update(QString::number(id), true);
            if (unlink)
                ObjectList().itemById(id)->Above.RemoveId(object.ID);
        }
    });
}

void RefreshBelow(LessonObject& object)
{
    // Each neighbour is refreshed in its own guarded step, and events are processed after each
    // one.
    for (int32_t id : QVector<int32_t>(object.Below.Ids())) {
        IgnoringErrors([&] {
            ObjectPtr o = ObjectList().itemById(id);
            if ((o->ActionType == KindLabel || o->ActionType == KindImage) && IsVisibleNow(*o) && o->ActionControl)
                o->ActionControl->Refresh();
        });
        Services::events().processEvents();
    }
}

void UpdateOn()
{
    LoggedStepUnless(ErrDuplicateKey, QStringLiteral("UpdateOn"), [&] {
        const auto entries = ObjectList().List();
        for (const ObjectPtr& o : entries) {
            // Hot spots are switched on even though they are not displayable; change actions and
            // main buttons never are.
            if ((o->ActionType == KindHotSpot || o->IsDisplayable) && !o->ChangeAction
                && o->ActionType != KindMainButton)
                SwitchOn(o);
        }
    });
}

// Update_Area and UnfreezeScreen call this, so it must stay callable.
void UpdateOff()
{
    // Suspending every object's repaint is not done.
}

// ---- freezes ----

void FreezeScreen()
{
    // Repeated calls while frozen do nothing. The flag is set even when there is no lesson window,
    // so a later UnfreezeScreen still runs.
    if (DisplayState().ScreenFrozen)
        return;
    DisplayState().ScreenFrozen = true;
    QWidget* w = LessonWindow();
    if (!w)
        return;
    // The window's current look is shown on a label raised above all its children, hiding redraws
    // behind it.
    const QPixmap snapshot = w->grab();
    QLabel* splash = Overlay(w, "Splash3", true);
    splash->setGeometry(w->rect());
    splash->setPixmap(snapshot);
    splash->show();
    splash->raise();
}

void UnfreezeScreen()
{
    if (!DisplayState().ScreenFrozen)
        return;
    LoggedStepUnless(ErrDuplicateKey, QStringLiteral("UnfreezeScreen"), [&] {
        UpdateOn();
        // The ID is reset before activation, so a nested unfreeze cannot activate the same
        // background twice.
        const int32_t deferred = g_deferredActivation;
        g_deferredActivation = -1;
        if (deferred != -1) {
            ObjectPtr bg = ObjectList().itemById(deferred);
            if (bg->ActionType >= 0) {
                LoggedStepUnless(ErrDuplicateKey, QStringLiteral("UnfreezeScreen"), [&] {
                    bg->Activate(true);
                });
            }
        }
        if (QLabel* splash = Overlay(LessonWindow(), "Splash3", false)) {
            splash->hide();
            splash->setPixmap(QPixmap());
        }
        Services::events().processEvents();
        UpdateOff();
        Services::events().processEvents();
    });
    // Cleared outside the guarded step, so a failure inside it still ends the freeze.
    DisplayState().ScreenFrozen = false;
}

// Arguments are in twips. Non-positive sizes are ignored.
void FreezePart(int16_t top, int16_t left, int16_t height, int16_t width)
{
    if (height <= 0 || width <= 0)
        return;
    LoggedStepUnless(ErrDuplicateKey, QStringLiteral("FreezePart"), [&] {
        QWidget* w = LessonWindow();
        if (!w)
            return;
        const double formW = PixelsToTwips(w->width());
        const double formH = PixelsToTwips(w->height());
        double wTw = width, hTw = height;
        // The part is clipped to the window. With a window 12000 twips wide, left 11000 and width
        // 2000 give 1000.
        if (left + wTw > formW)
            wTw = formW - left;
        if (top + hTw > formH)
            hTw = formH - top;
        if (wTw <= 0 || hTw <= 0)
            return;
        g_partRegion = TwipRect{left, top, left + int64_t(wTw), top + int64_t(hTw)};
        const QRect px(TwipsToPixels(left), TwipsToPixels(top), TwipsToPixels(wTw), TwipsToPixels(hTw));
        const QPixmap snapshot = w->grab(px);
        QLabel* splash = Overlay(w, "Splash2", true);
        splash->setGeometry(px);
        splash->setPixmap(snapshot);
        splash->show();
        splash->raise();
        g_partFrozen = true;
    });
}

void UnfreezePart()
{
    const TwipRect r = g_partRegion;
    // Passing the same old and new position makes the repainted region exactly the frozen part,
    // and skipSelf -1 repaints no extra object.
    Update_Area(-1, int32_t(r.top), int32_t(r.left), int32_t(r.top), int32_t(r.left),
                int32_t(r.right - r.left), int32_t(r.bottom - r.top), -1);
    if (QLabel* splash = Overlay(LessonWindow(), "Splash2", false)) {
        splash->hide();
        splash->setPixmap(QPixmap());
    }
    Services::events().processEvents();
    g_partFrozen = false;
}

} // namespace sx
