#include "display/UndoMasks.h"

#include "diag/Logs.h"
#include "display/ObjectList.h"
#include "objects/LessonObject.h"

namespace sx {

void MaskAllButLastChange(int, int) { LogNotBuilt(QStringLiteral("The undo masks")); }

void RemoveObjectsAddedToForeground(bool)
{
    // Only entities put objects there besides the lesson's own foreground list; without
    // such objects there is nothing to take out.
    if (SegmentCount(FOREGROUND_LIST) == 0)
        return;
    for (int p = SegmentFirst(FOREGROUND_LIST); p <= SegmentLast(FOREGROUND_LIST); ++p) {
        if (ObjectList().item(p)->AddedAtEntity > 0) {
            LogNotBuilt(QStringLiteral("Removing foreground objects of the entities left"));
            return;
        }
    }
}

} // namespace sx
