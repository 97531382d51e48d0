#include "objects/WindowEvents.h"

namespace sx {

namespace {
std::unique_ptr<LessonWindowEvents> g_events = std::make_unique<LessonWindowEvents>();
} // namespace

void LessonWindowEvents::Interaction(const QString&, int16_t, const QString*) {}
void LessonWindowEvents::ButtonKey(int, int) {}
bool LessonWindowEvents::FieldKey(int, int) { return false; }
void LessonWindowEvents::MouseOver(const QString&) {}
bool LessonWindowEvents::CancelVideo(int) { return false; }
bool LessonWindowEvents::ClickInterrupts(LessonObject&, int, const QString&) { return false; }

LessonWindowEvents& WindowEvents() { return *g_events; }
void InstallWindowEvents(std::unique_ptr<LessonWindowEvents> events)
{
    g_events = events ? std::move(events) : std::make_unique<LessonWindowEvents>();
}

} // namespace sx
