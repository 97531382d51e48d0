#pragma once
// The drop rules of drag pieces: which drop-target hot spot a dropped piece lies on, and
// how a piece that missed goes home (a glide of 12 steps of 0.05 s, or a jump).
#include "objects/PendingFeatures.h"

#include <QRect>

namespace sx {

class PieceDrops : public DropTargets {
public:
    std::shared_ptr<LessonObject> CurrentTarget(DragDropClass& piece) override;
    void MissedTarget(DragDropClass& piece, bool& selectedImageSet) override;
};

// The rectangle (twips) of a piece that must lie over a target: the whole piece when its
// ActiveArea is -1, else the one-twip square at the point ActiveArea names.
QRect ActiveRectangle(DragDropClass& piece);

// The glide back of a piece that missed: 12 equal steps, each rounded to whole twips.
constexpr int kGlideSteps = 12;
constexpr double kGlideStepSeconds = 0.05;

} // namespace sx
