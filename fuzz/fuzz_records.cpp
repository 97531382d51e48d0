// Fuzzes the object-list reader: a list text (after a control byte choosing the list and
// switches) is cut into records, objects are made and put on the object list with their
// controls on an offscreen lesson window; then the list is walked, overlaps are worked out
// and the list is removed again. The segment counters must always add up to the list's
// length, keys must stay unique and every control must name its object.
#include "data/ObjectRecords.h"
#include "display/ObjectList.h"
#include "display/Overlap.h"
#include "engine/EngineState.h"
#include "engine/ObjectListLoading.h"
#include "objects/LessonObject.h"
#include "objects/controls/ControlRegistry.h"
#include "shell/PlayerSettings.h"

#include <QApplication>
#include <QByteArray>
#include <QSet>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <cstdlib>

using namespace sx;

namespace {

void Check(bool ok)
{
    if (!ok)
        std::abort();
}

void CheckList()
{
    long sum = 0;
    for (int16_t c : SegmentCounts().counts) {
        Check(c >= 0);
        sum += c;
    }
    Check(sum == ObjectList().Count());
    QSet<int32_t> ids;
    for (const auto& o : ObjectList().List()) {
        Check(!ids.contains(o->ID));
        ids.insert(o->ID);
        if (o->ActionControl)
            Check(o->ActionControl->Tag() == QString::number(o->ID));
    }
}

QWidget* Window()
{
    static int argc = 1;
    static char name[] = "fuzz_records";
    static char* argv[] = {name, nullptr};
    static QApplication* app = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return new QApplication(argc, argv);
    }();
    (void)app;
    static QWidget* w = [] {
        auto* widget = new QWidget;
        widget->resize(640, 480);
        return widget;
    }();
    return w;
}

const int16_t kLists[] = {ACTION_LIST, INTERACTION_LIST, INTRODUCTION_LIST, END_LIST, BACKGROUND_LIST,
                          MENUACTION_LIST, MENUINTERACTION_LIST, RESPONSEACTION_LIST, FOREGROUND_LIST};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SetLessonWindow(Window());
    if (size < 1)
        return 0;
    const uint8_t control = data[0];
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1));

    ResetEngine();
    ResetObjectList();
    Settings().SoundDevicePresent = (control & 0x10) == 0;
    Engine().ResponseLeaveFeedback = (control & 0x20) ? 2 : 0;

    // Text helpers on the raw text.
    (void)ReadKey(text, QStringLiteral("ObjectID="));
    (void)NthLine(text, int(control & 7));
    (void)ConditionsBlock(text);
    const QString extracted = ExtractListLine(text);
    Check(extracted.size() <= text.size() + 2);

    // Two lists from the same text: the second sees the first's objects.
    Engine().CurrentList = kLists[control % 9];
    ParseIntoList(text);
    CheckList();
    Engine().CurrentList = kLists[(control / 9) % 9];
    ParseIntoList(text);
    CheckList();

    // Overlaps of everything shown.
    for (const auto& o : ObjectList().List()) {
        o->Displayed = -1;
        if (o->ActionControl)
            o->ActionControl->SetShown(true);
    }
    const int n = ObjectList().Count();
    for (int p = 1; p <= n && p <= 40; ++p)
        FindAboveandBelow(*ObjectList().item(p), p, p % 3);
    Update_Area(-1, 0, 0, 100, 100, 2000, 2000, 0);

    // Remove the lists again, keeping persistent objects.
    for (int16_t list : kLists) {
        Engine().CurrentList = list;
        Remove_List_From_Collection((control & 0x40) != 0, list);
        CheckList();
    }
    ResetObjectList();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return 0;
}
