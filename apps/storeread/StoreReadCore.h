#pragma once
// The store reader's work, apart from its process: checks the file's header, reads the
// four lesson tables with libmdb and writes them as the stream of data/StoreWire.h.
// The program sorvex-storeread runs it on a file; the fuzz target on a buffer.
#include <glib.h> // before mdbtools.h: it includes glib inside extern "C"
#include <mdbtools.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace sxstore {

// Receives the stream in pieces; returns false when it cannot take more.
using Sink = std::function<bool(const char* data, size_t len)>;

struct Failure {
    uint32_t number = 0;
    std::string description;
};

// Checks the first bytes of a store file (at least the first 0x80 + 128 bytes when the file
// has them): the Jet signature, Jet 3 or Jet 4, and no database password. Fills `jet`
// (0 or 1) on success.
bool CheckHeader(const unsigned char* header, size_t len, int& jet, Failure& failure);

// Reads "Elements", "ReferencedAction", "Lesson" and "Response" with all their columns and
// writes the whole stream (tables and end mark) to the sink. On failure nothing but
// what was already written has gone out, and `failure` says why.
bool ReadLessonTables(MdbHandle* mdb, int jet, const Sink& sink, Failure& failure);

// The same for any list of tables (a diagnostic use of the reader).
bool ReadTables(MdbHandle* mdb, int jet, const std::vector<std::string>& names, const Sink& sink,
                Failure& failure);

// The long-value rows of a store (where memo texts too long for their record live), read
// a page at a time into a copy that the next rows of the same page come from.
class LongValuePages {
public:
    explicit LongValuePages(MdbHandle* mdb);
    // Row `pgRow` (page number << 8 | row number): its bytes, valid until the next call;
    // false when the page cannot be read or the row's offsets are damaged.
    bool Row(int pgRow, const unsigned char*& data, size_t& len);

private:
    MdbHandle* mdb_;
    unsigned long page_ = 0;
    std::vector<unsigned char> buf_;
};

// The failure record of the stream.
std::string FailureRecord(const Failure& failure);

// Days since 1899-12-30 (fraction = time of day) as ISO text "yyyy-MM-ddTHH:mm:ss";
// empty for values outside the years 100 to 9999.
std::string JetDateText(double value);

// Text bytes of a Text or Memo value as UTF-8: Jet 4 UTF-16LE or "compressed" text,
// Jet 3 Windows-1252.
void AppendJetText(std::string& out, const unsigned char* data, size_t len, int jet);

} // namespace sxstore
