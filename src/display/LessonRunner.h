#pragma once
// What the display asks of the run above it: special actions 0 and 12 step the run loop
// or end the lesson, and the flow-control window shows the names of what is displayed and
// loaded. The player's runner is installed by the wiring; the null one does nothing and
// has no flow-control window.
#include <QString>
#include <memory>

namespace sx {

class LessonRunner {
public:
    virtual ~LessonRunner() = default;
    // The end of the lesson (End_Lesson).
    virtual void EndLesson() {}
    // The run loop with a step code (Get_Next_Entity).
    virtual void NextEntity(int code) { (void)code; }
    // The flow-control window: whether it is visible, and its action and file lines (an
    // empty text leaves its line as it is).
    virtual bool FlowControlVisible() { return false; }
    virtual void FlowControlNames(const QString& name, const QString& fileName)
    {
        (void)name;
        (void)fileName;
    }
};

LessonRunner& Runner();
void InstallRunner(std::unique_ptr<LessonRunner> runner);

} // namespace sx
