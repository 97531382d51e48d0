// Fuzz target: the store reader's work on a file (what sorvex-storeread does in its child
// process): header checks, the catalog, the four tables, rows, texts, memos and dates.
// The file is opened from memory.
#include "StoreReadCore.h"

#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    sxstore::Failure failure;
    int jet = 0;
    if (!sxstore::CheckHeader(data, size, jet, failure)) {
        (void)sxstore::FailureRecord(failure);
        return 0;
    }
    std::vector<uint8_t> copy(data, data + size);
    MdbHandle* mdb = mdb_open_buffer(copy.data(), copy.size(), MDB_NOFLAGS);
    if (!mdb)
        return 0;
    std::string out;
    const bool ok = sxstore::ReadLessonTables(
        mdb, jet,
        [&out](const char* d, size_t n) {
            out.append(d, n);
            return out.size() < (size_t(64) << 20);
        },
        failure);
    if (!ok)
        (void)sxstore::FailureRecord(failure);
    mdb_close(mdb);
    return 0;
}
