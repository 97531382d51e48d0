/*
 * Default, do-nothing handlers for the lesson window's events, and the installed instance that
 * WindowEvents returns; InstallWindowEvents replaces that instance.
 */
#include "objects/WindowEvents.h"

#include "platform/Installed.h"

namespace sx {

namespace {
Installed<LessonWindowEvents> g_events;
} // namespace

void LessonWindowEvents::Interaction(const QString&, int16_t, const QString*) {}
void LessonWindowEvents::ButtonKey(int, int) {}
// The defaults report that nothing was handled, so callers go on with their own handling.
bool LessonWindowEvents::FieldKey(int, int) { return false; }
void LessonWindowEvents::MouseOver(const QString&) {}
bool LessonWindowEvents::CancelVideo(int) { return false; }
bool LessonWindowEvents::ClickInterrupts(LessonObject&, int, const QString&) { return false; }

LessonWindowEvents& WindowEvents() { return g_events.get(); }
void InstallWindowEvents(std::unique_ptr<LessonWindowEvents> events) { g_events.install(std::move(events)); }

} // namespace sx
