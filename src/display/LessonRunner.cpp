#include "display/LessonRunner.h"

namespace sx {

namespace {
std::unique_ptr<LessonRunner> g_runner = std::make_unique<LessonRunner>();
} // namespace

LessonRunner& Runner() { return *g_runner; }
void InstallRunner(std::unique_ptr<LessonRunner> runner)
{
    g_runner = runner ? std::move(runner) : std::make_unique<LessonRunner>();
}

} // namespace sx
