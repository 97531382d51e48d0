#include "StoreReadCore.h"

#include "data/StoreWire.h"

#include <charconv>
#include <cmath>
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <memory>
#include <unordered_set>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace sxstore {

namespace {

constexpr const char* kTables[4] = {"Elements", "ReferencedAction", "Lesson", "Response"};

// Error numbers of the database engine that the player reports.
constexpr uint32_t kErrCantOpen = 3049;       // corrupt or not a database
constexpr uint32_t kErrNotValidPassword = 3031;
constexpr uint32_t kErrObjectNotFound = 3011; // a table is missing
constexpr uint32_t kErrQueryInput = 3078;     // the Response query's table is missing
constexpr uint32_t kErrUnrecognized = 3343;

uint32_t U32(const unsigned char* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24); }

void Rc4(const unsigned char* key, size_t keyLen, unsigned char* data, size_t len)
{
    unsigned char s[256];
    for (int i = 0; i < 256; ++i)
        s[i] = static_cast<unsigned char>(i);
    for (int i = 0, j = 0; i < 256; ++i) {
        j = (j + s[i] + key[i % keyLen]) & 0xFF;
        std::swap(s[i], s[j]);
    }
    for (size_t n = 0, i = 0, j = 0; n < len; ++n) {
        i = (i + 1) & 0xFF;
        j = (j + s[i]) & 0xFF;
        std::swap(s[i], s[j]);
        data[n] ^= s[(s[i] + s[j]) & 0xFF];
    }
}

void AppendUtf8(std::string& out, uint32_t cp)
{
    if (cp < 0x80) {
        out.push_back(char(cp));
    } else if (cp < 0x800) {
        out.push_back(char(0xC0 | (cp >> 6)));
        out.push_back(char(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(char(0xE0 | (cp >> 12)));
        out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(char(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(char(0xF0 | (cp >> 18)));
        out.push_back(char(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(char(0x80 | (cp & 0x3F)));
    }
}

const uint16_t kCp1252High[32] = {
    0x20AC, 0x81,   0x201A, 0x192,  0x201E, 0x2026, 0x2020, 0x2021, 0x2C6,  0x2030, 0x160,
    0x2039, 0x152,  0x8D,   0x17D,  0x8F,   0x90,   0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x2DC,  0x2122, 0x161,  0x203A, 0x153,  0x9D,   0x17E,  0x178};

// Collects UTF-16 code units and writes code points, pairing surrogates.
struct Utf16Writer {
    std::string& out;
    uint32_t high = 0;
    void unit(uint32_t u)
    {
        if (u >= 0xD800 && u <= 0xDBFF) {
            if (high)
                AppendUtf8(out, 0xFFFD);
            high = u;
            return;
        }
        if (u >= 0xDC00 && u <= 0xDFFF) {
            if (high) {
                AppendUtf8(out, 0x10000 + ((high - 0xD800) << 10) + (u - 0xDC00));
                high = 0;
            } else {
                AppendUtf8(out, 0xFFFD);
            }
            return;
        }
        if (high) {
            AppendUtf8(out, 0xFFFD);
            high = 0;
        }
        AppendUtf8(out, u);
    }
    void finish()
    {
        if (high)
            AppendUtf8(out, 0xFFFD);
        high = 0;
    }
};

struct Output {
    const Sink& sink;
    std::string buf;
    bool ok = true;
    void flushIfBig()
    {
        if (buf.size() >= (1u << 20))
            flush();
    }
    void flush()
    {
        if (ok && !buf.empty())
            ok = sink(buf.data(), buf.size());
        buf.clear();
    }
};

// A value is appended in place: length placeholder first, patched afterwards.
size_t BeginValue(std::string& out)
{
    const size_t at = out.size();
    sxwire::PutU32(out, 0);
    return at;
}

void EndValue(std::string& out, size_t at)
{
    const uint32_t len = uint32_t(out.size() - at - 4);
    for (int i = 0; i < 4; ++i)
        out[at + i] = char((len >> (8 * i)) & 0xFF);
}

template <typename T>
void AppendNumber(std::string& out, T v)
{
    char tmp[64];
    auto r = std::to_chars(tmp, tmp + sizeof tmp, v);
    out.append(tmp, r.ptr);
}

} // namespace

LongValuePages::LongValuePages(MdbHandle* mdb) : mdb_(mdb) {}

bool LongValuePages::Row(int pgRow, const unsigned char*& data, size_t& len)
{
    const size_t pgSize = mdb_->fmt->pg_size;
    const unsigned long pg = (unsigned long)(uint32_t(pgRow) >> 8);
    const unsigned row = unsigned(pgRow) & 0xFF;
    if (pg == 0 || pgSize > sizeof mdb_->alt_pg_buf)
        return false;
    if (pg != page_) {
        page_ = 0;
        if (mdb_read_alt_pg(mdb_, pg) != ssize_t(pgSize))
            return false;
        buf_.assign(mdb_->alt_pg_buf, mdb_->alt_pg_buf + pgSize);
        page_ = pg;
    }
    // The row offsets follow the row count, newest last; a row ends where the row before it
    // begins (the first at the end of the page). The top bits of an offset are flags.
    constexpr unsigned kOffsetMask = 0x1FFF;
    const size_t rco = mdb_->fmt->row_count_offset;
    if (rco + 4 + 2 * size_t(row) > pgSize)
        return false;
    auto u16 = [&](size_t at) { return unsigned(buf_[at]) | unsigned(buf_[at + 1]) << 8; };
    const size_t start = u16(rco + 2 + 2 * size_t(row)) & kOffsetMask;
    const size_t next = row == 0 ? pgSize : (u16(rco + 2 * size_t(row)) & kOffsetMask);
    if (start >= pgSize || start > next || next > pgSize)
        return false;
    data = buf_.data() + start;
    len = next - start;
    return true;
}

namespace {

// Reads a Memo value whose 12-byte header lies at `start` on the current page.
// Returns false when the file is damaged.
bool ReadMemoBytes(MdbHandle* mdb, LongValuePages& pages, int start, int len, std::string& bytes)
{
    const int pg = int(mdb->fmt->pg_size);
    if (len < MDB_MEMO_OVERHEAD || start < 0 || start + len > pg)
        return false;
    const unsigned char* p = mdb->pg_buf + start;
    const uint32_t head = U32(p);
    const uint32_t memoLen = head & 0x3FFFFFFF;
    if (head & 0x80000000) { // inline
        bytes.assign(reinterpret_cast<const char*>(p + MDB_MEMO_OVERHEAD), size_t(len - MDB_MEMO_OVERHEAD));
        return true;
    }
    int pgRow = int(U32(p + 4));
    if (head & 0x40000000) { // one long-value row
        const unsigned char* row = nullptr;
        size_t rowLen = 0;
        if (!pages.Row(pgRow, row, rowLen))
            return false;
        bytes.assign(reinterpret_cast<const char*>(row), std::min<size_t>(rowLen, memoLen));
        return true;
    }
    if (head & 0xC0000000)
        return false;
    // A chain of long-value rows, each starting with the row pointer of the next.
    std::unordered_set<int> seen;
    bytes.clear();
    while (pgRow) {
        if (!seen.insert(pgRow).second)
            return false; // a loop
        const unsigned char* row = nullptr;
        size_t rowLen = 0;
        if (!pages.Row(pgRow, row, rowLen) || rowLen < 4)
            return false;
        if (bytes.size() + rowLen - 4 > memoLen)
            return false;
        bytes.append(reinterpret_cast<const char*>(row + 4), rowLen - 4);
        pgRow = int(U32(row));
    }
    return bytes.size() == memoLen;
}

bool AppendValue(MdbHandle* mdb, LongValuePages& pages, MdbColumn* col, const char* boolText, int jet,
                 std::string& out, std::string& scratch)
{
    const int type = col->col_type;
    if (type == MDB_BOOL) {
        const bool yes = boolText[0] == '1' || boolText[0] == 'T';
        out.append(yes ? "-1" : "0");
        return true;
    }
    const int start = col->cur_value_start;
    const int len = col->cur_value_len;
    if (len <= 0)
        return true; // NULL or empty
    const int pg = int(mdb->fmt->pg_size);
    if (start < 0 || start + len > pg)
        return false;
    const unsigned char* p = mdb->pg_buf + start;
    auto need = [&](int n) { return len >= n; };
    switch (type) {
    case MDB_BYTE:
        AppendNumber(out, int(p[0]));
        return true;
    case MDB_INT:
        if (!need(2)) return false;
        AppendNumber(out, int(int16_t(p[0] | (p[1] << 8))));
        return true;
    case MDB_LONGINT:
    case MDB_COMPLEX:
        if (!need(4)) return false;
        AppendNumber(out, int32_t(U32(p)));
        return true;
    case MDB_FLOAT: {
        if (!need(4)) return false;
        float f;
        std::memcpy(&f, p, 4);
        if (std::isfinite(f))
            AppendNumber(out, f);
        return true;
    }
    case MDB_DOUBLE: {
        if (!need(8)) return false;
        double d;
        std::memcpy(&d, p, 8);
        if (std::isfinite(d))
            AppendNumber(out, d);
        return true;
    }
    case MDB_DATETIME: {
        if (!need(8)) return false;
        double d;
        std::memcpy(&d, p, 8);
        out.append(JetDateText(d));
        return true;
    }
    case MDB_MONEY: {
        if (!need(8)) return false;
        int64_t v;
        std::memcpy(&v, p, 8);
        const bool neg = v < 0;
        const uint64_t a = neg ? uint64_t(0) - uint64_t(v) : uint64_t(v);
        if (neg) out.push_back('-');
        AppendNumber(out, a / 10000);
        char frac[8];
        std::snprintf(frac, sizeof frac, ".%04u", unsigned(a % 10000));
        out.append(frac);
        return true;
    }
    case MDB_TEXT:
        AppendJetText(out, p, size_t(len), jet);
        return true;
    case MDB_MEMO:
        if (!ReadMemoBytes(mdb, pages, start, len, scratch))
            return false;
        AppendJetText(out, reinterpret_cast<const unsigned char*>(scratch.data()), scratch.size(), jet);
        return true;
    case MDB_BINARY:
    case MDB_REPID: {
        static const char hex[] = "0123456789ABCDEF";
        for (int i = 0; i < len; ++i) {
            out.push_back(hex[p[i] >> 4]);
            out.push_back(hex[p[i] & 15]);
        }
        return true;
    }
    default: // OLE objects, numeric: not part of a lesson store; left empty
        return true;
    }
}

MdbCatalogEntry* FindTable(MdbHandle* mdb, const char* name)
{
    if (!mdb->catalog)
        return nullptr;
    for (unsigned i = 0; i < mdb->catalog->len; ++i) {
        auto* e = static_cast<MdbCatalogEntry*>(g_ptr_array_index(mdb->catalog, i));
        if (e && e->object_type == MDB_TABLE && g_ascii_strcasecmp(e->object_name, name) == 0)
            return e;
    }
    return nullptr;
}

struct TableDefFree {
    void operator()(MdbTableDef* t) const { mdb_free_tabledef(t); }
};

// The library scans the catalog (the table definition on page 2) without checking that
// its usage map could be read; look first, as the library will.
bool CatalogScannable(MdbHandle* mdb)
{
    MdbCatalogEntry entry;
    std::memset(&entry, 0, sizeof entry);
    entry.mdb = mdb;
    entry.object_type = MDB_TABLE;
    entry.table_pg = 2;
    std::snprintf(entry.object_name, sizeof entry.object_name, "%s", "MSysObjects");
    std::unique_ptr<MdbTableDef, TableDefFree> table(mdb_read_table(&entry));
    return table && table->usage_map && table->map_sz > 0;
}

} // namespace

std::string JetDateText(double value)
{
    if (!std::isfinite(value) || value < -657434.0 || value >= 2958466.0)
        return {};
    double dayPart = std::trunc(value);
    int64_t secs = std::llround(std::fabs(value - dayPart) * 86400.0);
    int64_t day = int64_t(dayPart);
    if (secs >= 86400) {
        secs -= 86400;
        day += 1;
    }
    // Days since 1899-12-30 to a civil date (proleptic Gregorian calendar).
    int64_t z = day - 25569 + 719468; // days since 0000-03-01
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    int64_t y = yoe + era * 400;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    const int64_t d = doy - (153 * mp + 2) / 5 + 1;
    const int64_t m = mp < 10 ? mp + 3 : mp - 9;
    if (m <= 2)
        ++y;
    if (y < 100 || y > 9999)
        return {};
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d", int(y), int(m), int(d),
                  int(secs / 3600), int((secs / 60) % 60), int(secs % 60));
    return buf;
}

namespace {

// The leading run of UTF-16LE units below 0x80 of data[0..units*2) narrowed into dst;
// answers how many units were copied. Lesson texts are nearly all ASCII, and this is most
// of the work of reading a large store, so eight units are taken at a time where the
// processor allows.
size_t NarrowAsciiRun(char* dst, const unsigned char* data, size_t units)
{
    size_t n = 0;
#if defined(__SSE2__)
    const __m128i high = _mm_set1_epi16(int16_t(0xFF80));
    const __m128i zero = _mm_setzero_si128();
    while (n + 8 <= units) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + 2 * n));
        if (_mm_movemask_epi8(_mm_cmpeq_epi16(_mm_and_si128(v, high), zero)) != 0xFFFF)
            break;
        _mm_storel_epi64(reinterpret_cast<__m128i*>(dst + n), _mm_packus_epi16(v, v));
        n += 8;
    }
#endif
    for (; n < units; ++n) {
        const unsigned lo = data[2 * n], hi = data[2 * n + 1];
        if (hi != 0 || lo >= 0x80)
            break;
        dst[n] = char(lo);
    }
    return n;
}

// The leading run of bytes 1..0x7F of a compressed text (a zero byte switches modes).
size_t AsciiByteRun(const unsigned char* data, size_t len)
{
    size_t n = 0;
    while (n < len && data[n] != 0 && data[n] < 0x80)
        ++n;
    return n;
}

} // namespace

void AppendJetText(std::string& out, const unsigned char* data, size_t len, int jet)
{
    if (jet == 0) {
        for (size_t i = 0; i < len; ++i) {
            const unsigned char c = data[i];
            AppendUtf8(out, (c >= 0x80 && c < 0xA0) ? kCp1252High[c - 0x80] : c);
        }
        return;
    }
    Utf16Writer w{out};
    if (len >= 2 && data[0] == 0xFF && data[1] == 0xFE) {
        bool compressed = true;
        size_t i = 2;
        while (i < len) {
            if (data[i] == 0) {
                compressed = !compressed;
                ++i;
                continue;
            }
            if (compressed) {
                if (const size_t run = AsciiByteRun(data + i, len - i); run > 1) {
                    w.finish(); // a high surrogate left waiting is lost
                    out.append(reinterpret_cast<const char*>(data + i), run);
                    i += run;
                    continue;
                }
                w.unit(data[i]);
                ++i;
            } else {
                if (i + 1 >= len)
                    break;
                w.unit(data[i] | (data[i + 1] << 8));
                i += 2;
            }
        }
    } else {
        // Plain UTF-16LE: runs of ASCII are narrowed a block at a time; anything else goes
        // through the writer.
        const size_t units = len / 2;
        out.reserve(out.size() + units);
        char block[4096];
        size_t i = 0;
        while (i < units) {
            if (!w.high) {
                const size_t want = std::min(units - i, sizeof block);
                const size_t run = NarrowAsciiRun(block, data + 2 * i, want);
                out.append(block, run);
                i += run;
                if (run == want)
                    continue;
            }
            w.unit(data[2 * i] | (data[2 * i + 1] << 8));
            ++i;
        }
    }
    w.finish();
}

bool CheckHeader(const unsigned char* header, size_t len, int& jet, Failure& failure)
{
    static const unsigned char sig[20] = {0, 1, 0, 0, 'S', 't', 'a', 'n', 'd', 'a', 'r',
                                          'd', ' ', 'J', 'e', 't', ' ', 'D', 'B', 0};
    if (len < 0x18 + 128 || std::memcmp(header, sig, sizeof sig) != 0) {
        failure = {kErrUnrecognized, "Unrecognized database format."};
        return false;
    }
    const unsigned char version = header[0x14];
    if (version > 1) {
        failure = {kErrUnrecognized, "Unrecognized database format."};
        return false;
    }
    jet = version;
    unsigned char h[0x18 + 128];
    std::memcpy(h, header, sizeof h);
    static const unsigned char key[4] = {0xC7, 0xDA, 0x39, 0x6B};
    Rc4(key, 4, h + 0x18, jet ? 128 : 126);
    // The database password: Jet 3 keeps 20 bytes; Jet 4 keeps 40 bytes (UTF-16), masked
    // with the whole days of the creation date.
    bool hasPassword = false;
    if (jet == 0) {
        for (int i = 0; i < 20; ++i)
            hasPassword |= h[0x42 + i] != 0;
    } else {
        double created;
        std::memcpy(&created, h + 0x72, 8);
        uint32_t mask = 0;
        if (std::isfinite(created) && created > -2147483648.0 && created < 2147483648.0)
            mask = uint32_t(int32_t(created));
        for (int i = 0; i < 40; ++i)
            hasPassword |= (h[0x42 + i] ^ ((mask >> (8 * (i % 4))) & 0xFF)) != 0;
    }
    if (hasPassword) {
        failure = {kErrNotValidPassword, "Not a valid password."};
        return false;
    }
    return true;
}

std::string FailureRecord(const Failure& failure)
{
    std::string out(sxwire::kMagicError, 8);
    sxwire::PutU32(out, failure.number);
    sxwire::PutStr(out, failure.description);
    return out;
}

bool ReadLessonTables(MdbHandle* mdb, int jet, const Sink& sink, Failure& failure)
{
    return ReadTables(mdb, jet, std::vector<std::string>(std::begin(kTables), std::end(kTables)), sink,
                      failure);
}

bool ReadTables(MdbHandle* mdb, int jet, const std::vector<std::string>& names, const Sink& sink,
                Failure& failure)
{
    // Text and memo values are decoded here from the row bytes, whole whatever their length;
    // the library only cracks the rows (and fills Yes/No values, which live in the null
    // mask). Its own text buffers serve the catalog only, but are kept well above the
    // default so that nothing it converts is cut short; each conversion allocates one, so
    // they stay below the size that would make every allocation a fresh mapping.
    mdb_set_bind_size(mdb, 64 * 1024);
    mdb_set_boolean_fmt_numbers(mdb);
    if (!CatalogScannable(mdb) || !mdb_read_catalog(mdb, MDB_TABLE)) {
        failure = {kErrCantOpen, "Can't open database. The catalog cannot be read."};
        return false;
    }
    const size_t count = names.size();
    std::vector<std::unique_ptr<MdbTableDef, TableDefFree>> defs(count);
    for (size_t t = 0; t < count; ++t) {
        const char* name = names[t].c_str();
        MdbCatalogEntry* entry = FindTable(mdb, name);
        if (!entry) {
            // The Response table is opened through a query, the others as tables.
            failure = names[t] == "Response"
                          ? Failure{kErrQueryInput, std::string("Can't find the input table or query '") +
                                                        name + "'."}
                          : Failure{kErrObjectNotFound, std::string("Could not find the object '") + name + "'."};
            return false;
        }
        defs[t].reset(mdb_read_table(entry));
        if (!defs[t] || !mdb_read_columns(defs[t].get()) || defs[t]->num_cols == 0 ||
            defs[t]->num_cols > MDB_MAX_COLS || !defs[t]->columns || defs[t]->columns->len < defs[t]->num_cols ||
            !defs[t]->usage_map || defs[t]->map_sz == 0) { // the row scan needs the usage map
            failure = {kErrCantOpen, std::string("Can't open database. The table '") + name +
                                         "' cannot be read."};
            return false;
        }
    }

    Output out{sink, {}};
    out.buf.append(sxwire::kMagicTables, 8);
    sxwire::PutU32(out.buf, uint32_t(jet));
    sxwire::PutU32(out.buf, uint32_t(count));
    std::string scratch;
    LongValuePages pages(mdb);
    for (size_t t = 0; t < count; ++t) {
        MdbTableDef* table = defs[t].get();
        const unsigned ncols = table->num_cols;
        sxwire::PutStr(out.buf, names[t]);
        sxwire::PutU32(out.buf, ncols);
        std::vector<MdbColumn*> cols(ncols);
        std::vector<std::array<char, 16>> boolText(ncols);
        std::vector<int> boolLen(ncols);
        for (unsigned c = 0; c < ncols; ++c) {
            cols[c] = static_cast<MdbColumn*>(g_ptr_array_index(table->columns, c));
            if (!cols[c]) {
                failure = {kErrCantOpen, std::string("Can't open database. The table '") + names[t] +
                                             "' cannot be read."};
                return false;
            }
            sxwire::PutStr(out.buf, cols[c]->name, strnlen(cols[c]->name, sizeof cols[c]->name));
            out.buf.push_back(char(uint8_t(cols[c]->col_type)));
            boolText[c].fill(0);
            if (cols[c]->col_type == MDB_BOOL)
                mdb_bind_column(table, int(c) + 1, boolText[c].data(), &boolLen[c]);
        }
        // Each row is introduced by a 1 byte, the end of the table by a 0 byte, so that the
        // rows stream out as they are read.
        uint32_t rows = 0;
        mdb_rewind_table(table);
        while (mdb_fetch_row(table)) {
            out.buf.push_back(char(1));
            for (unsigned c = 0; c < ncols; ++c) {
                const size_t at = BeginValue(out.buf);
                if (!AppendValue(mdb, pages, cols[c], boolText[c].data(), jet, out.buf, scratch)) {
                    failure = {kErrCantOpen, std::string("Can't open database. The table '") +
                                                 names[t] + "' is damaged."};
                    return false;
                }
                EndValue(out.buf, at);
            }
            if (++rows > 10000000) {
                failure = {kErrCantOpen, "Can't open database. Too many rows."};
                return false;
            }
            out.flushIfBig();
            if (!out.ok)
                break;
        }
        out.buf.push_back(char(0));
        if (!out.ok) {
            failure = {kErrCantOpen, "Can't open database. The output was refused."};
            return false;
        }
    }
    out.buf.append(sxwire::kMagicEnd, 8);
    out.flush();
    if (!out.ok) {
        failure = {kErrCantOpen, "Can't open database. The output was refused."};
        return false;
    }
    return true;
}

} // namespace sxstore
