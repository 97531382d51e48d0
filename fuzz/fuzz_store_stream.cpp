// Fuzz target: the player's decoding of the store reader's output. A reader that was
// subverted by a hostile file may send anything; the decoder must refuse it cleanly.
#include "data/LessonStore.h"
#include "data/StoreRead.h"

#include <QByteArray>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    sx::StoreReadResult r = sx::DecodeStoreStream(bytes);
    if (r.number == 0) {
        // Whatever decoded must also build a store and answer reads.
        auto db = sx::LessonDatabaseClass::FromTables(r.tables);
        int status = 0;
        for (int t = 0; t < 4; ++t) {
            db->EditRecord(t, status, 0);
            (void)db->Content(t, 1, QStringLiteral("ID#"), status);
        }
        (void)db->ResponseRows(0);
        (void)db->Get_Current_Response_ID();
    }
    return 0;
}
