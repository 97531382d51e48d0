// Fuzzes the outline file reader and the lookups the engine runs on what it read:
// a refused file leaves an empty outline and a reason; an accepted one survives the
// round trip through toBytes, and every lookup answers without crashing.
#include "data/Outline.h"
#include "engine/EngineState.h"
#include "platform/TextFiles.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <cstdlib>

using namespace sx;

namespace {

void Check(bool ok)
{
    if (!ok)
        std::abort();
}

bool Blank(const QString& s)
{
    for (QChar c : s)
        if (c != u' ')
            return false;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    LessonOutline& o = Outline();
    QString error;
    if (!o.loadFromBytes(bytes, &error)) {
        Check(o.count() == 0 && !error.isEmpty());
        // The field reader still gets the raw text.
        const QString text = DecodeText(bytes);
        const QString id = ReadItemField(text, QStringLiteral("ID="));
        Check(!id.contains(u'|'));
        ReadItemField(text, text.left(8));
        return 0;
    }
    Check(o.count() >= 1 && o.level(0) == 0);

    // Round trip: the written file reads back to the same outline (the legacy rule
    // applies again on reading, so it is the same only when item 0 has a data text).
    const QByteArray once = o.toBytes();
    LessonOutline copy;
    Check(copy.loadFromBytes(once, &error));
    if (!Blank(o.dataText(0))) {
        Check(copy.count() == o.count());
        Check(copy.toBytes() == once);
    }

    // Lookups on every item (the quadratic ones on the first few).
    ResetEngine();
    const int n = o.count();
    for (int p = 0; p < n; ++p) {
        const int32_t id = Get_ID(p);
        const int16_t type = ItemType(p);
        Get_ID_And_Type(p);
        Check(IsElementType(type) != IsContainerType(type));
        const int parent = o.parentPos(p);
        Check(p == 0 ? parent == -1 : (parent >= 0 && parent < p && o.level(parent) < o.level(p)));
        Check(ReadItemField(o.dataText(p), QStringLiteral("TYPE=")).indexOf(u'|') < 0);
        if (p < 64) {
            const int found = Find_Tlist_ID(id, p);
            Check(found == p || (found > p && IsContainerType(ItemType(found))));
            for (int c : o.children(p))
                Check(o.parentPos(c) == p);
        }
    }
    Engine().CurrentEntityPos = n - 1;
    Check(Find_Tlist_ID(Get_ID(0)) == n - 1);
    Check(Find_Tlist_ID(1, -3) == 0); // before the outline: logged, 0

    // Editing: a child added and removed again leaves the outline as it was.
    const int parent = static_cast<int>(size % static_cast<size_t>(n));
    if (o.level(parent) < 32767) {
        const int at = o.addChild(parent, QStringLiteral("x|y\r\n"));
        Check(at == o.newPos() && o.parentPos(at) == parent && o.level(at) == o.level(parent) + 1);
        Check(o.children(parent).contains(at));
        LessonOutline edited;
        Check(edited.loadFromBytes(o.toBytes(), &error));
        o.remove(at);
        if (!Blank(o.dataText(0)))
            Check(o.toBytes() == once);
    }
    o.clear();
    return 0;
}
