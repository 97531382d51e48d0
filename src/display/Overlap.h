#pragma once
// Overlap bookkeeping and screen updates. Each displayed object knows the displayed
// objects under it (Below) and over it (Above); these lists decide which neighbours are
// redrawn when an object appears, changes, moves or goes. Rectangles are half-open
// twip rectangles: right and bottom are outside, and touching edges do not overlap.
// The two freezes cover the lesson window (or a region of it) with a snapshot, so that
// changes underneath appear at once when the snapshot is taken away.
#include <QRect>
#include <QVector>
#include <cstdint>

namespace sx {

class LessonObject;

struct TwipRect {
    int64_t left = 0, top = 0, right = 0, bottom = 0;
    bool IsEmpty() const { return right <= left || bottom <= top; }
    bool operator==(const TwipRect& o) const
    {
        return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
    }
};
// IntersectRect: the common part; an empty rectangle when they do not overlap.
TwipRect Intersect(const TwipRect& a, const TwipRect& b);
bool Intersects(const TwipRect& a, const TwipRect& b);
// An object's rectangle from oLeft, oTop, oWidth, oHeight (hot spots included).
TwipRect ObjectRect(const LessonObject& object);
// Whether the covering walk sees through an object (transparent labels and images).
bool IsSeeThrough(const LessonObject& object);

// The last region worked out for a repaint or an animation.
TwipRect& UpdateRegion();

void FindAboveandBelow(LessonObject& object, int position, int mode);
bool FindIntersect(const TwipRect& rect, LessonObject& object, LessonObject& other,
                   QVector<TwipRect>& pending, int direction);
void FindAllAbove(const TwipRect& rect, LessonObject& object, LessonObject& other);
void CheckForIntersection(LessonObject& object);
bool CheckIntersect(LessonObject& middle, LessonObject& lower, LessonObject& upper, int index, int32_t lowerId);
void CheckBelow(int32_t id, int position);
void RemoveItemFromCollection(int which, const QString& key, int32_t id);
void Update_Area(int32_t id, int32_t top1, int32_t left1, int32_t top2, int32_t left2, int32_t width,
                 int32_t height, int skipSelf);
void TurnOnUpdates(LessonObject& object);
void UpdateAbove(LessonObject& object, bool unlink);
void UpdateBelow(LessonObject& object, bool unlink);
void RefreshBelow(LessonObject& object);
void UpdateOn();
void UpdateOff();

// Whole-window freeze (Splash3) and region freeze (Splash2), snapshots over the lesson window.
void FreezeScreen();
void UnfreezeScreen();
void FreezePart(int16_t top, int16_t left, int16_t height, int16_t width);
void UnfreezePart();
bool PartFrozen();
// The background whose Activate runs (with no effect) when the screen is unfrozen; -1 none.
int32_t& DeferredActivationID();
// The region freeze's rectangle in twips relative to the lesson window (for UnfreezePart).
TwipRect PartFreezeRegion();

} // namespace sx
