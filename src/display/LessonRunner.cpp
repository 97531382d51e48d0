/*
 * Keeps the lesson runner in one Installed slot; Runner reads it, InstallRunner replaces it.
 */
#include "display/LessonRunner.h"

#include "platform/Installed.h"

namespace sx {

namespace {
Installed<LessonRunner> g_runner;
} // namespace

LessonRunner& Runner() { return g_runner.get(); }
void InstallRunner(std::unique_ptr<LessonRunner> runner) { g_runner.install(std::move(runner)); }

} // namespace sx
