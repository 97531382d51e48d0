#include "display/UndoMasks.h"

#include "diag/Logs.h"
#include "display/ObjectList.h"
#include "engine/EngineState.h"
#include "objects/LessonObject.h"

#include <algorithm>

namespace sx {

void MaskAllButLastChange(int, int) { LogNotBuilt(QStringLiteral("The undo masks")); }

void SetMaskArray(int first, int last, bool)
{
    // The marks matter when the learner goes back or a rewind hides what came after a
    // divider, and only change actions are ever marked: without one in the range there is
    // nothing to mark.
    const EngineState& en = EngineNow();
    if (!en.Navigating && !en.Rewinding)
        return;
    for (int p = std::max(first, 1); p <= last && p <= ObjectList().Count(); ++p) {
        if (ObjectList().item(p)->ChangeAction) {
            LogNotBuilt(QStringLiteral("The undo masks"));
            return;
        }
    }
}

void CheckMaskArray(int, int) {}
void SetHeavyDutyMaskArray(int, int) {}

RemovalDecision RemovalTest(int position, bool)
{
    const ObjectPtr e = ObjectList().item(position);
    const auto entity = static_cast<int16_t>(std::clamp<long>(EngineNow().CurrentEntityPos, -32768, 32767));
    RemovalDecision d;
    d.goes = e->AddedAtEntity >= entity;
    d.addedAtCurrentEntity = e->AddedAtEntity == entity;
    return d;
}

QString RemoveNonExistantChanges(const QString& log, int) { return log; }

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
