/*
 * Keeps one engine state record in a function-local static and hands it out as a writable
 * reference to the engine and a read-only one to everyone else. The small setters are the only
 * ways other parts change fields. ResetEngine replaces the whole record with its defaults, then
 * resets the screen, button-press, log and store records that carry state beside it.
 * Get_ID_And_Type reads the current entity's ID and type from the outline item's data text.
 */
#include "engine/EngineState.h"

#include "data/LessonStore.h"
#include "data/Outline.h"
#include "diag/Guarded.h"
#include "diag/Logs.h"
#include "display/Display.h"
#include "objects/ButtonEvents.h"
#include "platform/Convert.h"

namespace sx {

namespace {
EngineState& Instance()
{
    // Built on first use, so every caller shares this one record.
    static EngineState s;
    return s;
}
} // namespace

EngineState& Engine() { return Instance(); }
const EngineState& EngineNow() { return Instance(); }

void ResetEngine()
{
    // Assigning a default-built record resets every field at once, the pending removals and hidden
    // navigation buttons included.
    Instance() = EngineState{};
    ResetScreenState();
    ResetButtonPresses();
    ResetLogState();
    ResetStoreState();
}

void SetEngineBusy(bool busy) { Instance().EngineBusy = busy; }
void MoveToNextObject() { Instance().CurrentPos += 1; }
void SetCurrentPos(int16_t pos) { Instance().CurrentPos = pos; }
void MarkBackMarkerSeen() { Instance().BackMarkerSeen = true; }
void MarkExitKeyPressed() { Instance().ExitKeyPressed = true; }
void MarkComposedSinceLoad() { Instance().ComposedSinceLoad = true; }
void ClearPendingFrom() { Instance().PendingFrom = -1; }
void SetPauseClockStart(double secondsSinceMidnight) { Instance().PauseClockStart = secondsSinceMidnight; }
void SetJumpTarget(int32_t id) { Instance().JumpTargetID = id; }
void SetDownloading(bool on) { Instance().Downloading = on; }
void AddPendingRemoval(const PendingRemoval& removal) { Instance().PendingRemovals.append(removal); }

bool IsElementType() { return IsElementType(Instance().CurrentType); }

QString CurrentEntityCaption()
{
    const int pos = EngineNow().CurrentEntityPos;
    // A position outside the outline, such as -1 or one past the last item, gives an empty caption
    // instead of reading the outline.
    return pos >= 0 && pos < Outline().count() ? Outline().caption(pos) : QString();
}

void Get_ID_And_Type(int pos)
{
    LoggedStep(QStringLiteral("Get_ID_And_Type"), [pos] {
        const QString data = Outline().dataText(pos);
        Instance().CurrentID = CLngText(ReadItemField(data, QStringLiteral("ID=")));
        Instance().CurrentType = CIntText(ReadItemField(data, QStringLiteral("TYPE=")));
    });
}

int Find_Tlist_ID(int32_t id) { return Find_Tlist_ID(id, Instance().CurrentEntityPos); }

} // namespace sx
