/*
 * Decides which drop target a dropped drag piece lands on, and sends a piece that missed back to
 * where it started. ActiveBox reduces a piece to the box that must overlap a target: either the
 * whole piece or one twip at a point that ActiveArea picks. ActiveRectangle and
 * PieceDrops::CurrentTarget both build on that box, and CurrentTarget scans the object list for
 * hot spots marked as drop targets. MissedTarget restores the piece's value and position, either
 * by a stepped glide or by a jump that may also restore its selected image.
 */
#include "input/Drops.h"

#include "display/Display.h"
#include "display/ObjectList.h"
#include "input/Mouse.h"
#include "objects/DragDropClass.h"
#include "objects/HotSpotClass.h"
#include "objects/controls/HostedControl.h"
#include "platform/Convert.h"
#include "platform/Paths.h"
#include "platform/Services.h"

#include <cmath>

namespace sx {

namespace {

// Rectangles as left, top, right, bottom in twips (64-bit: sums never overflow).
struct Box {
    int64_t left, top, right, bottom;
    // An empty or inverted box has area 0, so a pair of boxes that do not overlap counts as no
    // overlap at all.
    int64_t Area() const { return right > left && bottom > top ? (right - left) * (bottom - top) : 0; }
};

// When the boxes do not overlap, the result is inverted (right below left or bottom above top),
// and Area then reports 0.
Box Intersect(const Box& a, const Box& b)
{
    return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
}

Box BoxOf(LessonObject& o)
{
    const int64_t left = o.oLeft(), top = o.oTop();
    return {left, top, left + o.oWidth(), top + o.oHeight()};
}

// When ActiveArea is -1 this is the whole piece; otherwise it is a 1×1 box at one of nine points.
Box ActiveBox(DragDropClass& piece)
{
    const Box whole = BoxOf(piece);
    if (piece.ActiveArea == -1)
        return whole;
    // Example: with left 100 and width 200, cx is CLng(100 + 100.0) = 200.
    const int64_t cx = CLng(whole.left + (whole.right - whole.left) / 2.0);
    const int64_t cy = CLng(whole.top + (whole.bottom - whole.top) / 2.0);
    int64_t x = cx, y = cy;
    // 1 to 8 run clockwise from the top-left corner: 1, 2, 3 along the top; 4 right middle; 5, 6,
    // 7 along the bottom; 8 left middle.
    switch (piece.ActiveArea) {
    case 1: x = whole.left; y = whole.top; break;
    case 2: y = whole.top; break;
    case 3: x = whole.right; y = whole.top; break;
    case 4: x = whole.right; break;
    case 5: x = whole.right; y = whole.bottom; break;
    case 6: y = whole.bottom; break;
    case 7: x = whole.left; y = whole.bottom; break;
    case 8: x = whole.left; break;
    default: break; // 0: the centre
    }
    // The one-twip box overlaps a target with area 1 when the point lies inside it. A point on a
    // target's right or bottom edge gives area 0, so those edges do not count.
    return {x, y, x + 1, y + 1};
}

void Repaint(HostedControl* c)
{
    if (c)
        c->Refresh();
}

} // namespace

// Converts the active box to a QRect by narrowing its edges to int and turning right and bottom
// into width and height.
QRect ActiveRectangle(DragDropClass& piece)
{
    const Box b = ActiveBox(piece);
    return QRect(int(b.left), int(b.top), int(b.right - b.left), int(b.bottom - b.top));
}

// Walks the object list in order and tests only HotSpotClass objects whose IsDropTarget is set. It
// returns null when none overlaps.
std::shared_ptr<LessonObject> PieceDrops::CurrentTarget(DragDropClass& piece)
{
    const Box test = ActiveBox(piece);
    const bool whole = piece.ActiveArea == -1;
    ObjectPtr best;
    int64_t bestArea = 0;
    for (const ObjectPtr& o : ObjectList().List()) {
        auto* spot = dynamic_cast<HotSpotClass*>(o.get());
        if (!spot || !spot->IsDropTarget)
            continue;
        const int64_t area = Intersect(test, BoxOf(*spot)).Area();
        if (area == 0)
            continue;
        // A one-point test can only overlap by 1, so the first hot spot that contains the point
        // wins.
        if (!whole) {
            best = o;
            break;
        }
        // The largest overlap wins; of equal ones the earlier in the list.
        if (area > bestArea) {
            best = o;
            bestArea = area;
        }
    }
    // LastTarget changes only on a hit; after a miss it keeps its earlier value.
    if (best)
        piece.LastTarget = best->ID;
    return best;
}

// Value is always put back to OriginalValue. MissAction 0 glides the piece home, 1 jumps it home
// and may restore its selected image, and any other value leaves the position as it is.
void PieceDrops::MissedTarget(DragDropClass& piece, bool& selectedImageSet)
{
    piece.Value = piece.OriginalValue;
    HostedControl* c = piece.ActionControl.data();
    if (piece.MissAction == 0) {
        const int32_t left = piece.oLeft(), top = piece.oTop();
        if (left != piece.OriginalLeft || top != piece.OriginalTop) {
            // Example: from left 2000 back to 1000, dx = CLng(-1000 / 12.0) = -83, so after 12
            // steps the piece is at 1004.
            const int32_t dx = CLng((piece.OriginalLeft - left) / double(kGlideSteps));
            const int32_t dy = CLng((piece.OriginalTop - top) / double(kGlideSteps));
            if (c)
                c->SetAutoRedraw(true);
            for (int step = 1; step <= kGlideSteps; ++step) {
                piece.oLeft(left + dx * step);
                piece.oTop(top + dy * step);
                Repaint(c);
                WaitSeconds(kGlideStepSeconds);
            }
        }
        // Snapping to the exact original position absorbs the rounding of the steps and also
        // covers a piece that never moved.
        piece.oLeft(piece.OriginalLeft);
        piece.oTop(piece.OriginalTop);
        Services::events().processEvents();
        Repaint(c);
    } else if (piece.MissAction == 1) {
        if (c) {
            c->SetAutoRedraw(true);
            // The control is hidden while it moves and while its image may change, and it is shown
            // again once both are done.
            c->SetShown(false);
        }
        piece.oLeft(piece.OriginalLeft);
        piece.oTop(piece.OriginalTop);
        if (c && !piece.SelectedImage.isEmpty()) {
            auto* img = qobject_cast<ImageControl*>(c);
            const QString shown = img ? LastComponent(img->FileName()) : QString();
            // Image names are compared by last path component, ignoring case. The image is
            // reloaded, resized and recorded as SelectedDragObject only when it differs from the
            // shown file or the control is not an ImageControl.
            if (LastComponent(piece.SelectedImage).compare(shown, Qt::CaseInsensitive) != 0) {
                Set_File(SetFileName, c, piece.SelectedImage, QStringLiteral("DragDropClass:MissedTarget"));
                Reset_Size(piece);
                DragState().SelectedDragObject = piece.ID;
            }
        }
        // The flag is only ever set to true here, never cleared, so the caller must start it as
        // false.
        if (!piece.SelectedImage.isEmpty())
            selectedImageSet = true;
        if (c) {
            c->SetShown(true);
            Repaint(c);
        }
        Services::events().processEvents();
    }
    // Any other MissAction leaves the piece where it was dropped.
}

} // namespace sx
