/*
 * Builds a complete Jet 3 or Jet 4 database file image in memory from a list of tables. Build
 * prepends a catalog table that names every user table, then lays each table's rows onto data
 * pages, setting aside memo and OLE values too long for their row as pending long values. It then
 * puts two usage-map rows per table on page 1 and on further map pages, writes the pending values
 * onto LVAL pages and patches their pointers into the rows, and finally fills in the
 * table-definition pages and the masked header page before joining all pages. The Builder's
 * parallel vectors pages_ and rowCounts_ are the shared state that every placement step updates
 * together. Free functions encode Jet 4 text, check values against columns, convert dates to and
 * from day-count doubles, and describe the lesson store's tables and a synthetic lesson.
 */
#include "data/JetWriter.h"

#include "platform/SxError.h"
#include "platform/TextFiles.h"

#include <QtEndian>
#include <cmath>
#include <cstring>
#include <vector>

namespace sx {

namespace {

// Milliseconds in one day; a date value keeps its time of day as a fraction of this.
constexpr qint64 kMsPerDay = 86400000;
// Day zero of the double date values, so 1899-12-31 00:00 is 1.0.
const QDate kEpoch(1899, 12, 30);

// Page layout of one file version.
struct Format {
    bool jet4;
    int pageSize;
    int dataHeader;     // bytes before the row offsets on a data page
    int rowCountAt;     // where a data page keeps its row count
    int maskLength;     // masked bytes of the header page from 0x18
    int colEntrySize;   // bytes of one column entry in a table definition
    int colsStart;      // where the column entries start
};
// A fresh Jet 4 data page leaves 4096 - 14 - 2 = 4080 bytes for one row plus its offset; in Jet 3
// this is 2048 - 10 - 2 = 2036.
constexpr Format kJet4{true, 4096, 14, 0x0C, 128, 25, 63};
constexpr Format kJet3{false, 2048, 10, 0x08, 126, 18, 43};

constexpr int kMaxRowsPerPage = 255; // a row pointer keeps the row number in one byte

// Put16 keeps only the low 16 bits of v and writes at a fixed offset; Append16 grows the array
// instead.
void Put16(QByteArray& b, int at, uint32_t v) { qToLittleEndian<uint16_t>(uint16_t(v), b.data() + at); }
void Put32(QByteArray& b, int at, uint32_t v) { qToLittleEndian<uint32_t>(v, b.data() + at); }
void Append16(QByteArray& b, uint32_t v) { char c[2]; qToLittleEndian<uint16_t>(uint16_t(v), c); b.append(c, 2); }

// YesNo counts as fixed but FixedSize gives it 0 bytes: its value lives only in the null-mask bit
// (see EncodeRow).
bool IsFixed(JetType t) { return t == JetType::YesNo || t == JetType::Integer || t == JetType::Long || t == JetType::DateTime; }
int FixedSize(JetType t)
{
    switch (t) {
    case JetType::Integer: return 2;
    case JetType::Long: return 4;
    case JetType::DateTime: return 8;
    default: return 0;
    }
}

// A '?' result from Cp1252Byte counts as unmappable unless the character itself is '?'.
bool InCp1252(QChar c) { return Cp1252Byte(c) != '?' || c == QLatin1Char('?'); }

// One output byte per UTF-16 code unit, so the result always has s.size() bytes.
QByteArray Cp1252Bytes(const QString& s)
{
    QByteArray out(s.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < s.size(); ++i)
        out[i] = char(Cp1252Byte(s[i]));
    return out;
}

// RC4 key stream, used to mask the header page.
QByteArray Rc4Stream(const QByteArray& key, int length)
{
    unsigned char s[256];
    for (int i = 0; i < 256; ++i)
        s[i] = static_cast<unsigned char>(i);
    // Key schedule: permutes s with the key bytes repeated cyclically; the key must not be empty,
    // since its size is a divisor here.
    for (int i = 0, j = 0; i < 256; ++i) {
        j = (j + s[i] + static_cast<unsigned char>(key[i % key.size()])) & 0xFF;
        std::swap(s[i], s[j]);
    }
    QByteArray out(length, Qt::Uninitialized);
    // Each output byte is one key-stream byte; the caller XORs the stream over the data.
    for (int n = 0, i = 0, j = 0; n < length; ++n) {
        i = (i + 1) & 0xFF;
        j = (j + s[i]) & 0xFF;
        std::swap(s[i], s[j]);
        out[n] = char(s[(s[i] + s[j]) & 0xFF]);
    }
    return out;
}

// A memo or OLE value whose bytes go to long-value pages once the data pages are laid
// out: its 12-byte header sits at `at` on data page `page`.
struct PendingLong {
    // Index into pages_ of the data page that holds the owning row.
    int page;
    // Page offset of the value's 12-byte header; WriteLongValues writes the first long-value row
    // pointer at at + 4.
    int at;
    QByteArray bytes;
};

// Build modifies tables_ and appends to pages_, so each Builder produces one file;
// WriteJetDatabase makes a new one for every call.
class Builder {
public:
    Builder(const QVector<JetTable>& tables, const JetOptions& opt)
        : tables_(tables), opt_(opt), f_(opt.version == 3 ? kJet3 : kJet4) {}

    QByteArray Build();

private:
    struct Placed {
        int tdefPage = 0;
        int firstData = 0, dataPages = 0;
        // Both are row pointers of the form page << 8 | row number.
        int usageRow = 0, freeRow = 0; // row pointers of the two usage maps
        qint64 rows = 0;
    };

    QByteArray NewPage(uint8_t type, const QByteArray& owner4) const;
    static int FreeSpace(const Format& f, const QByteArray& page, int rows);
    int AddRow(QByteArray& page, const QByteArray& row);
    int RowFreeSpace(int pageNo) const;
    QByteArray EncodeText(const QString& s, bool memo) const;
    QByteArray EncodeRow(const JetTable& t, const JetRow& row, int rowNo,
                         std::vector<std::pair<int, QByteArray>>& longs) const;
    QByteArray Tdef(const JetTable& t, const Placed& p) const;
    QByteArray HeaderPage() const;
    void WriteLongValues();
    QByteArray UsageMap(const Placed& p) const;

    // A copy of the caller's tables, so Build can prepend the catalog without changing the
    // caller's vector.
    QVector<JetTable> tables_;
    JetOptions opt_;
    Format f_;
    // Indexed by page number: 0 is the header, 1 the first usage-map page, 2 onward the table
    // definitions, which are filled in last; data, map and long-value pages are appended after
    // them.
    std::vector<QByteArray> pages_;
    std::vector<int> rowCounts_; // rows on each page (data and long-value pages)
    // Filled while rows are placed and used up by WriteLongValues.
    std::vector<PendingLong> pending_;
};

QByteArray Builder::NewPage(uint8_t type, const QByteArray& owner4) const
{
    // Pages start zeroed; only data pages (type 0x01) get the 4-byte owner at offset 4 and an
    // initial free count at 2, e.g. 4096 - 14 = 4082 in Jet 4.
    QByteArray p(f_.pageSize, '\0');
    p[0] = char(type);
    p[1] = 0x01;
    if (type == 0x01) {
        std::memcpy(p.data() + 4, owner4.constData(), 4);
        Put16(p, 2, f_.pageSize - f_.dataHeader);
    }
    return p;
}

int Builder::FreeSpace(const Format& f, const QByteArray& page, int rows)
{
    // Row offsets follow the row count, row k at rowCountAt + 2 + 2k, so the last-added and lowest
    // row sits at rowCountAt + 2 * rows; its top flag bits are masked off. A Jet 4 page holding
    // one 100-byte row: lowest 3996, minus 14 + 2 gives 3980.
    const int lowest = rows == 0 ? f.pageSize : (qFromLittleEndian<uint16_t>(page.constData() + f.rowCountAt + 2 * rows) & 0x1FFF);
    return lowest - (f.dataHeader + 2 * rows);
}

int Builder::RowFreeSpace(int pageNo) const
{
    const int rows = rowCounts_[pageNo];
    // At 255 rows this returns -1, so every "free < size" test asks for a new page.
    if (rows >= kMaxRowsPerPage)
        return -1;
    // The 2 is the offset entry that the next row will need.
    return FreeSpace(f_, pages_[pageNo], rows) - 2;
}

// Places a row at the low end of the page's free space; returns its row number.
int Builder::AddRow(QByteArray& page, const QByteArray& row)
{
    // The row count is read from the page itself, not from rowCounts_, so callers must bump
    // rowCounts_ alongside to keep the two in step. No room check is made here: callers test
    // RowFreeSpace first.
    const int n = qFromLittleEndian<uint16_t>(page.constData() + f_.rowCountAt);
    const int lowest = n == 0 ? f_.pageSize : qFromLittleEndian<uint16_t>(page.constData() + f_.rowCountAt + 2 * n);
    const int start = lowest - int(row.size());
    std::memcpy(page.data() + start, row.constData(), row.size());
    // E.g. the first 100-byte row on an empty Jet 4 page starts at 3996, the count becomes 1 and
    // the free count at offset 2 becomes 3980.
    Put16(page, f_.rowCountAt + 2 + 2 * n, uint32_t(start));
    Put16(page, f_.rowCountAt, uint32_t(n + 1));
    Put16(page, 2, uint32_t(FreeSpace(f_, page, n + 1)));
    return n;
}

QByteArray Builder::EncodeText(const QString& s, bool memo) const
{
    // Jet 3 text is one code-page byte per character; Jet 4 compression is allowed for Text values
    // and for memos of at most 1024 characters, so a 1025-character memo is always plain UTF-16
    // (2050 bytes).
    if (!f_.jet4)
        return Cp1252Bytes(s);
    // Long memo values are kept as plain UTF-16, as the database engine itself does.
    return JetEncodeText4(s, opt_.compressText && (!memo || s.size() <= 1024));
}

// One row in the row format; memo values that leave the row are returned in `longs`
// as (offset of their 12-byte header in the row, bytes).
QByteArray Builder::EncodeRow(const JetTable& t, const JetRow& row, int rowNo,
                              std::vector<std::pair<int, QByteArray>>& longs) const
{
    const int ncols = int(t.columns.size());
    const int width = f_.jet4 ? 2 : 1;
    QByteArray fixed, var;
    // One bit per column, set when a value is present; 9 columns take 2 bytes.
    QByteArray nullMask((ncols + 7) / 8, '\0');
    std::vector<int> varStarts;
    std::vector<std::pair<int, QByteArray>> longsInVar;

    for (int c = 0; c < ncols; ++c) {
        const JetColumn& col = t.columns[c];
        const QVariant v = c < row.size() ? row[c] : QVariant();
        // Values are checked before any encoding; the message numbers rows from 1.
        const QString problem = JetValueProblem(col, v, f_.jet4 ? 4 : 3);
        if (!problem.isEmpty())
            throw SxError(ErrInvalidCall, QStringLiteral("table %1, row %2, column %3: %4")
                                              .arg(t.name).arg(rowNo + 1).arg(col.name, problem));
        const bool isNull = !v.isValid() || v.isNull();
        // A YesNo bit is set only for true; false and null both leave it clear, and the column
        // adds no bytes to the row.
        if (col.type == JetType::YesNo) {
            if (!isNull && v.toBool())
                nullMask[c / 8] = char(nullMask[c / 8] | (1 << (c % 8)));
            continue;
        }
        if (!isNull)
            nullMask[c / 8] = char(nullMask[c / 8] | (1 << (c % 8)));
        // A fixed column always takes its full width, zeros when null, so later fixed columns stay
        // at the offsets Tdef gives them.
        if (IsFixed(col.type)) {
            QByteArray b(FixedSize(col.type), '\0');
            if (!isNull) {
                if (col.type == JetType::Integer)
                    Put16(b, 0, uint32_t(v.toInt()));
                else if (col.type == JetType::Long)
                    Put32(b, 0, uint32_t(v.toLongLong()));
                else
                    qToLittleEndian<double>(JetDateValue(v.toDateTime()), b.data());
            }
            fixed.append(b);
            continue;
        }
        // Every variable column gets a start even when null; a null value adds no bytes, so its
        // start equals the next one.
        varStarts.push_back(int(var.size()));
        if (isNull)
            continue;
        if (col.type == JetType::Text) {
            var.append(EncodeText(v.toString(), false));
        } else {
            const QByteArray bytes = col.type == JetType::Ole ? v.toByteArray() : EncodeText(v.toString(), true);
            // The length shares the 32-bit header word with flag bits in its top byte, so it has
            // to fit in 24 bits.
            if (bytes.size() >= 0x00FFFFFF)
                throw SxError(ErrInvalidCall, QStringLiteral("table %1, row %2, column %3: value too long")
                                                  .arg(t.name).arg(rowNo + 1).arg(col.name));
            QByteArray head(12, '\0');
            // Inline values carry flag 0x80000000 and follow their header in the row, e.g. a
            // 5-byte value becomes the word 0x80000005 and then 12 + 5 bytes in all.
            if (bytes.size() <= opt_.inlineMemoLimit) {
                Put32(head, 0, uint32_t(bytes.size()) | 0x80000000u);
                var.append(head);
                var.append(bytes);
            } else {
                // flag 0x40000000: one long-value row; flag 0: a chain of rows
                const bool single = bytes.size() <= f_.pageSize - f_.dataHeader - 2;
                Put32(head, 0, uint32_t(bytes.size()) | (single ? 0x40000000u : 0u));
                longsInVar.push_back({int(var.size()), bytes});
                var.append(head);
            }
        }
    }

    const int nvar = int(varStarts.size());
    // Variable data starts after the column count (2 bytes in Jet 4, 1 in Jet 3) and the fixed
    // area.
    const int dataStart = width + int(fixed.size());
    QByteArray out;
    // Jet 4 trailer: end-of-data offset, variable starts in reverse column order, variable count,
    // null mask. E.g. one Long and one 4-byte text: dataStart 6, text at 6..9, then 10, 6, 1 and
    // the mask.
    if (f_.jet4) {
        Append16(out, uint32_t(ncols));
        out.append(fixed);
        out.append(var);
        if (nvar > 0) {
            Append16(out, uint32_t(dataStart + var.size()));
            for (int i = nvar - 1; i >= 0; --i)
                Append16(out, uint32_t(dataStart + varStarts[i]));
            Append16(out, uint32_t(nvar));
        }
        out.append(nullMask);
    } else {
        out.append(char(ncols));
        out.append(fixed);
        out.append(var);
        if (nvar > 0) {
            // Offsets are one byte; a jump table names the first offset (0..nvar, the
            // last being the end of the data) past each 256-byte boundary.
            std::vector<int> offs;
            for (int s : varStarts)
                offs.push_back(dataStart + s);
            const int eod = dataStart + int(var.size());
            offs.push_back(eod);
            // The jump table itself lengthens the row, so the count is recomputed until it is
            // stable. E.g. 300 bytes so far, nvar 2, mask 1: len 305 needs 1 jump; with it len 306
            // still needs 1.
            int jumps = 0;
            for (;;) {
                const int len = int(out.size()) + 1 + nvar + jumps + 1 + int(nullMask.size());
                const int need = (len - 1) / 256;
                if (need == jumps)
                    break;
                jumps = need;
            }
            out.append(char(eod & 0xFF));
            for (int i = nvar - 1; i >= 0; --i)
                out.append(char(offs[i] & 0xFF));
            // Each entry is the index in offs (eod at index nvar) of the first offset at or past
            // its 256-byte boundary, or 0xFF if there is none; entries are written in reverse like
            // the offsets.
            std::vector<int> table(jumps, 0xFF);
            for (int j = 0; j < jumps; ++j)
                for (int i = 0; i <= nvar; ++i)
                    if (offs[i] >= 256 * (j + 1)) {
                        table[j] = i;
                        break;
                    }
            for (int j = jumps - 1; j >= 0; --j)
                out.append(char(table[j]));
            out.append(char(nvar));
        }
        out.append(nullMask);
    }
    // Variable-area offsets become row offsets here; Build then adds the row's start on its page.
    for (auto& l : longsInVar)
        longs.push_back({dataStart + l.first, l.second});
    return out;
}

QByteArray Builder::UsageMap(const Placed& p) const
{
    // An inline map: byte 0 stays zero and bytes 1..4 hold the first data page, or 0 when the
    // table has none.
    QByteArray m(5, '\0');
    Put32(m, 1, uint32_t(p.dataPages ? p.firstData : 0));
    // Bit i marks page firstData + i, which relies on a table's data pages being consecutive, as
    // Build places them. E.g. 10 pages give bytes FF 03, a 7-byte map; at least one bitmap byte is
    // always written.
    QByteArray bits(std::max(1, (p.dataPages + 7) / 8), '\0');
    for (int i = 0; i < p.dataPages; ++i)
        bits[i / 8] = char(bits[i / 8] | (1 << (i % 8)));
    return m + bits;
}

QByteArray Builder::Tdef(const JetTable& t, const Placed& p) const
{
    QByteArray b = NewPage(0x02, QByteArray());
    const bool j4 = f_.jet4;
    int nvar = 0;
    for (const auto& c : t.columns)
        nvar += IsFixed(c.type) ? 0 : 1;
    const int ncols = int(t.columns.size());
    // The table-kind byte below depends on whether the name starts with MSys, in any letter case.
    const bool system = t.name.startsWith(QLatin1String("MSys"), Qt::CaseInsensitive);
    if (!j4) {
        b[2] = 'V';
        b[3] = 'C';
    }
    // Jet 3 and Jet 4 place the same fields at different offsets; the usage-map pointers come from
    // Build's map placement.
    Put32(b, j4 ? 16 : 12, uint32_t(p.rows));
    b[j4 ? 40 : 20] = char(system ? 0x53 : 0x4E);
    Put16(b, j4 ? 41 : 21, uint32_t(ncols));
    Put16(b, j4 ? 43 : 23, uint32_t(nvar));
    Put16(b, j4 ? 45 : 25, uint32_t(ncols));
    Put32(b, j4 ? 55 : 35, uint32_t(p.usageRow));
    Put32(b, j4 ? 59 : 39, uint32_t(p.freeRow));

    // The definition must fit on its page (longer ones would continue on further pages).
    qsizetype total = f_.colsStart + qsizetype(ncols) * f_.colEntrySize + 2;
    for (const auto& col : t.columns)
        total += j4 ? 2 + 2 * col.name.size() : 1 + col.name.size();
    if (total > f_.pageSize)
        throw SxError(ErrInvalidCall, QStringLiteral("table %1: too many columns or too long column names").arg(t.name));
    int at = f_.colsStart, fixedOffset = 0, varNo = 0;
    for (int c = 0; c < ncols; ++c) {
        const JetColumn& col = t.columns[c];
        const bool fixed = IsFixed(col.type);
        const bool text = col.type == JetType::Text || col.type == JetType::Memo;
        // Text length is the maximum character count times bytes per character, e.g. size 20 gives
        // 40 in Jet 4; memo and OLE get 0.
        int length = FixedSize(col.type);
        if (col.type == JetType::Text)
            length = j4 ? 2 * col.size : col.size;
        b[at] = char(col.type);
        const int o = j4 ? 4 : 0; // Jet 4 entries have four more bytes after the type
        // Column number, variable index (0 for fixed columns) and column number again.
        Put16(b, at + 1 + o, uint32_t(c));
        Put16(b, at + 3 + o, uint32_t(fixed ? 0 : varNo));
        Put16(b, at + 5 + o, uint32_t(c));
        // Sort order General (and in Jet 3 the code page), on every column as the
        // database engine writes them.
        if (j4) {
            Put16(b, at + 11, 0x0409);
        } else {
            Put16(b, at + 7, 0x0001);
            Put16(b, at + 9, 0x0409);
            Put16(b, at + 11, 1252);
        }
        // Bit 0x01 is set only on fixed columns; 0x02 is set on every column.
        b[at + (j4 ? 15 : 13)] = char((fixed ? 0x01 : 0x00) | 0x02);
        // Marks Jet 4 text and memo columns compressible exactly when EncodeText may compress
        // their values.
        if (j4 && text && opt_.compressText)
            b[at + 16] = 0x01;
        // A running sum of earlier fixed widths, e.g. a Long then a DateTime get 0 and 4; YesNo
        // adds nothing.
        Put16(b, at + (j4 ? 21 : 14), uint32_t(fixed ? fixedOffset : 0));
        Put16(b, at + (j4 ? 23 : 16), uint32_t(length));
        if (fixed)
            fixedOffset += FixedSize(col.type);
        else
            ++varNo;
        at += f_.colEntrySize;
    }
    // Names follow all entries: Jet 4 writes a 2-byte byte length and UTF-16LE, Jet 3 a one-byte
    // length and code-page bytes.
    for (const auto& col : t.columns) {
        QByteArray name;
        if (j4) {
            name.resize(col.name.size() * 2);
            qToLittleEndian<uint16_t>(col.name.utf16(), col.name.size(), name.data());
        } else {
            name = Cp1252Bytes(col.name);
        }
        if (j4) {
            Put16(b, at, uint32_t(name.size()));
            at += 2;
        } else {
            b[at++] = char(name.size());
        }
        std::memcpy(b.data() + at, name.constData(), name.size());
        at += int(name.size());
    }
    // These two bytes are the 2 counted in the size check above.
    b[at++] = char(0xFF);
    b[at++] = char(0xFF);
    // Total definition length; Jet 4 also keeps the remaining room at offset 2, clamped at zero.
    Put32(b, 8, uint32_t(at));
    if (j4)
        Put16(b, 2, uint32_t(std::max(0, f_.pageSize - at - 8)));
    return b;
}

QByteArray Builder::HeaderPage() const
{
    QByteArray h(f_.pageSize, '\0');
    h[1] = 0x01;
    std::memcpy(h.data() + 4, "Standard Jet DB", 16);
    // Version byte: 1 for Jet 4, 0 for Jet 3.
    h[0x14] = char(f_.jet4 ? 1 : 0);
    // Fixed values the database engine keeps at the start of the masked area.
    static const unsigned char start[24] = {0, 1, 0, 0, 1, 1, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 4, 0, 0, 0, 5, 0, 0, 0};
    std::memcpy(h.data() + 0x18, start, sizeof start);
    Put16(h, 0x3C, 1252);
    Put32(h, 0x3E, 0); // no database key: pages are not encrypted
    if (f_.jet4) {
        // In Jet 4 the creation date is written at 0x72 before masking, and its integer part also
        // forms the password mask.
        const double created = JetDateValue(opt_.created);
        Put16(h, 0x6E, 0x0409);
        qToLittleEndian<double>(created, h.data() + 0x72);
        // The password field is masked with the creation date as well: an empty
        // password is stored as the mask itself.
        char mask[4];
        qToLittleEndian<int32_t>(int32_t(created), mask);
        for (int i = 0; i < 40; ++i)
            h[0x42 + i] = mask[i % 4];
    } else {
        Put16(h, 0x38, 0x0001);
        Put16(h, 0x3A, 0x0409);
    }
    static const QByteArray key("\xC7\xDA\x39\x6B", 4);
    // Every header field is written before this loop, since maskLength bytes from 0x18 (126 or
    // 128) are XORed with the stream here; a field written afterwards would stay unmasked.
    const QByteArray stream = Rc4Stream(key, f_.maskLength);
    for (int i = 0; i < f_.maskLength; ++i)
        h[0x18 + i] = char(h[0x18 + i] ^ stream[i]);
    return h;
}

// Places pending values in pending_ order, packing several onto one LVAL page when they fit; every
// pointer is page << 8 | row number.
void Builder::WriteLongValues()
{
    static const QByteArray lval("LVAL", 4);
    int cur = -1;
    auto freshPage = [&] {
        pages_.push_back(NewPage(0x01, lval));
        rowCounts_.push_back(0);
        cur = int(pages_.size()) - 1;
    };
    auto place = [&](const QByteArray& row) {
        const int r = AddRow(pages_[cur], row);
        ++rowCounts_[cur];
        return (uint32_t(cur) << 8) | uint32_t(r);
    };
    // The largest row an empty page takes; it matches the bound for the single flag in EncodeRow,
    // so a single-flagged value always lands in one row.
    const int fresh = f_.pageSize - f_.dataHeader - 2;
    for (const PendingLong& l : pending_) {
        uint32_t first = 0;
        if (l.bytes.size() <= fresh) {
            if (cur < 0 || RowFreeSpace(cur) < l.bytes.size())
                freshPage();
            first = place(l.bytes);
        } else {
            // A chain of rows, each a 4-byte next pointer followed by data; the previous row's
            // first 4 bytes get the new pointer and the last row's pointer stays zero. E.g. 6000
            // bytes on fresh Jet 4 pages: 4076 bytes, then a new page for the remaining 1924.
            int done = 0;
            int prevPage = -1, prevAt = 0;
            while (done < l.bytes.size()) {
                const int left = int(l.bytes.size()) - done;
                // A new page is taken when fewer than min(left, 512) data bytes fit, so a chunk
                // under 512 bytes can only end a value.
                if (cur < 0 || RowFreeSpace(cur) - 4 < std::min(left, 512))
                    freshPage();
                const int n = std::min(left, RowFreeSpace(cur) - 4);
                QByteArray row(4, '\0');
                row.append(l.bytes.constData() + done, n);
                const uint32_t ptr = place(row);
                if (prevPage < 0)
                    first = ptr;
                else
                    Put32(pages_[prevPage], prevAt, ptr);
                prevPage = cur;
                // The offset of the row just placed, read back from the offset table; ptr & 0xFF
                // is its row number.
                prevAt = qFromLittleEndian<uint16_t>(pages_[cur].constData() + f_.rowCountAt + 2 + 2 * int(ptr & 0xFF));
                done += n;
            }
        }
        // Points the value's 12-byte header in its owning row at the first long-value row.
        Put32(pages_[l.page], l.at + 4, first);
    }
}

QByteArray Builder::Build()
{
    if (opt_.version != 3 && opt_.version != 4)
        throw SxError(ErrInvalidCall, QStringLiteral("unknown Jet version %1").arg(opt_.version));
    const int nuser = int(tables_.size());

    // The catalog comes first, its definition on page 2; user tables follow from page 3.
    JetTable cat;
    cat.name = QStringLiteral("MSysObjects");
    cat.columns = {{QStringLiteral("Id"), JetType::Long},
                   {QStringLiteral("ParentId"), JetType::Long},
                   {QStringLiteral("Name"), JetType::Text, 128},
                   {QStringLiteral("Type"), JetType::Integer},
                   {QStringLiteral("DateCreate"), JetType::DateTime},
                   {QStringLiteral("DateUpdate"), JetType::DateTime},
                   {QStringLiteral("Flags"), JetType::Long},
                   {QStringLiteral("ForeignName"), JetType::Text, 255},
                   {QStringLiteral("LvProp"), JetType::Ole}};
    const QVariant when(opt_.created);
    // Catalog rows: the Tables container (type 3), the catalog itself with Id 2, and each user
    // table with Id 3 + i, which equals its definition page.
    const qint64 tablesContainer = 0x0F000001;
    cat.rows.push_back({tablesContainer, 0x0F000000, QStringLiteral("Tables"), 3, when, when,
                        qint64(int32_t(0x80000000u)), QVariant(), QVariant()});
    cat.rows.push_back({2, tablesContainer, cat.name, 1, when, when, qint64(int32_t(0x80000002u)), QVariant(), QVariant()});
    for (int i = 0; i < nuser; ++i) {
        // Jet 3 keeps the column count in one byte, hence the limit of 255.
        if (tables_[i].name.isEmpty() || tables_[i].columns.isEmpty() || tables_[i].columns.size() > 255)
            throw SxError(ErrInvalidCall, QStringLiteral("table '%1': needs a name and 1 to 255 columns").arg(tables_[i].name));
        cat.rows.push_back({3 + i, tablesContainer, tables_[i].name, 1, when, when, 0, QVariant(), QVariant()});
    }
    // After this, table t has its definition on page 2 + t, matching the catalog Ids.
    tables_.prepend(cat);

    // Placeholders for the header, the first map page and every definition page; data pages are
    // appended after them.
    pages_.assign(3 + nuser, QByteArray());
    rowCounts_.assign(3 + nuser, 0);
    std::vector<Placed> placed(tables_.size());

    for (int t = 0; t < int(tables_.size()); ++t) {
        const JetTable& table = tables_[t];
        Placed& p = placed[t];
        p.tdefPage = 2 + t;
        p.rows = table.rows.size();
        QByteArray owner(4, '\0');
        Put32(owner, 0, uint32_t(p.tdefPage));
        int cur = -1;
        for (int r = 0; r < table.rows.size(); ++r) {
            std::vector<std::pair<int, QByteArray>> longs;
            const QByteArray row = EncodeRow(table, table.rows[r], r, longs);
            // The same bound as a fresh page's room, so a row that passes always fits somewhere.
            if (row.size() > f_.pageSize - f_.dataHeader - 2)
                throw SxError(ErrInvalidCall, QStringLiteral("table %1, row %2: row too long").arg(table.name).arg(r + 1));
            // Rows go in order onto the current page and a new one is started when room runs out,
            // so one table's pages are consecutive.
            if (cur < 0 || RowFreeSpace(cur) < row.size()) {
                pages_.push_back(NewPage(0x01, owner));
                rowCounts_.push_back(0);
                cur = int(pages_.size()) - 1;
                if (p.dataPages++ == 0)
                    p.firstData = cur;
            }
            const int rowNo = AddRow(pages_[cur], row);
            ++rowCounts_[cur];
            // The row's offset on its page; pending headers are recorded as this plus their in-row
            // offset.
            const int start = qFromLittleEndian<uint16_t>(pages_[cur].constData() + f_.rowCountAt + 2 + 2 * rowNo);
            for (auto& l : longs)
                pending_.push_back({cur, start + l.first, l.second});
        }
    }

    // Usage maps: page 1, then further pages after the data when they do not fit.
    pages_[1] = NewPage(0x01, QByteArray(4, '\0'));
    int mapPage = 1;
    for (int t = 0; t < int(placed.size()); ++t) {
        Placed& p = placed[t];
        const QByteArray m = UsageMap(p);
        if (m.size() > f_.pageSize - f_.dataHeader - 2) // would need the map kind that points to map pages
            throw SxError(ErrInvalidCall, QStringLiteral("table %1: too many data pages").arg(tables_[t].name));
        // Two identical maps per table, usage first, then free; e.g. the third row on page 1 is
        // pointer 0x102.
        for (int k = 0; k < 2; ++k) {
            if (RowFreeSpace(mapPage) < m.size()) {
                pages_.push_back(NewPage(0x01, QByteArray(4, '\0')));
                rowCounts_.push_back(0);
                mapPage = int(pages_.size()) - 1;
            }
            const int r = AddRow(pages_[mapPage], m);
            ++rowCounts_[mapPage];
            (k == 0 ? p.usageRow : p.freeRow) = (mapPage << 8) | r;
        }
    }

    // Long-value pages come after all data and map pages; the definitions are written after the
    // maps because they store usageRow and freeRow.
    WriteLongValues();

    for (int t = 0; t < int(tables_.size()); ++t)
        pages_[placed[t].tdefPage] = Tdef(tables_[t], placed[t]);
    pages_[0] = HeaderPage();

    QByteArray out;
    // The file is the pages joined in page-number order, pages × pageSize bytes.
    out.reserve(qsizetype(pages_.size()) * f_.pageSize);
    for (const QByteArray& p : pages_)
        out.append(p);
    return out;
}

} // namespace

// The compressed form is FF FE followed by runs that start in one-byte mode, a 0 byte switching
// between one-byte characters and UTF-16LE pairs. E.g. "abc" gives FF FE 61 62 63, 5 bytes against
// 6 plain; a 3-character run of U+20AC gives 9 bytes against 6, so plain wins.
QByteArray JetEncodeText4(const QString& text, bool allowCompressed)
{
    QByteArray plain(text.size() * 2, Qt::Uninitialized);
    qToLittleEndian<uint16_t>(text.utf16(), text.size(), plain.data());
    // Strings under 3 characters are always plain.
    if (!allowCompressed || text.size() < 3)
        return plain;
    QByteArray c("\xFF\xFE", 2);
    bool oneByte = true;
    for (QChar ch : text) {
        const char16_t u = ch.unicode();
        const bool low = u != 0 && u < 0x100;
        if (u != 0 && (u & 0xFF) == 0 && !low)
            return plain; // a 00 low byte would read as a mode switch
        if (u == 0)
            return plain;
        if (low != oneByte) {
            c.append('\0');
            oneByte = low;
        }
        if (low) {
            c.append(char(u));
        } else {
            c.append(char(u & 0xFF));
            c.append(char(u >> 8));
        }
    }
    return c.size() < plain.size() ? c : plain;
}

QString JetValueProblem(const JetColumn& column, const QVariant& value, int version)
{
    // An empty result means acceptable; null and invalid values always pass.
    if (!value.isValid() || value.isNull())
        return QString();
    const auto id = value.metaType().id();
    switch (column.type) {
    case JetType::YesNo:
        return id == QMetaType::Bool ? QString() : QStringLiteral("expected true or false");
    case JetType::Integer:
    case JetType::Long: {
        // Only integer variants pass: doubles and strings are rejected even when they hold whole
        // numbers.
        const bool whole = id == QMetaType::Int || id == QMetaType::LongLong || id == QMetaType::UInt
                           || id == QMetaType::ULongLong || id == QMetaType::Short || id == QMetaType::UShort;
        if (!whole)
            return QStringLiteral("expected a whole number");
        bool ok = false;
        const qint64 v = value.toLongLong(&ok);
        // Integer takes -32768..32767 and Long takes the 32-bit range, matching the 2- and 4-byte
        // row fields.
        const qint64 lo = column.type == JetType::Integer ? -32768 : qint64(INT32_MIN);
        const qint64 hi = column.type == JetType::Integer ? 32767 : qint64(INT32_MAX);
        if (!ok || v < lo || v > hi)
            return QStringLiteral("number out of range");
        return QString();
    }
    case JetType::DateTime:
        return id == QMetaType::QDateTime && value.toDateTime().isValid() ? QString() : QStringLiteral("expected a date and time");
    case JetType::Ole:
        return id == QMetaType::QByteArray ? QString() : QStringLiteral("expected bytes");
    case JetType::Text:
    case JetType::Memo: {
        if (id != QMetaType::QString)
            return QStringLiteral("expected text");
        const QString s = value.toString();
        // Text size counts characters, not bytes.
        if (column.type == JetType::Text && s.size() > column.size)
            return QStringLiteral("text longer than %1 characters").arg(column.size);
        // A long value keeps its length in 24 bits; long memo texts take two bytes a
        // character in Jet 4.
        const qint64 most = version == 3 ? 0xFFFFFE : 0xFFFFFE / 2;
        if (column.type == JetType::Memo && s.size() > most)
            return QStringLiteral("memo longer than %1 characters").arg(most);
        // Only Jet 3 needs the code-page check, e.g. U+0100 gives "character U+0100 is not in code
        // page 1252".
        if (version == 3)
            for (QChar c : s)
                if (!InCp1252(c))
                    return QStringLiteral("character U+%1 is not in code page 1252")
                        .arg(QString::number(c.unicode(), 16).toUpper().rightJustified(4, QLatin1Char('0')));
        return QString();
    }
    }
    // Reached only for column types outside the switch.
    return QStringLiteral("unknown column type");
}

double JetDateValue(const QDateTime& dt)
{
    // dt's own date and time fields are used with no time-zone conversion.
    const qint64 days = kEpoch.daysTo(dt.date());
    const double frac = double(dt.time().msecsSinceStartOfDay()) / double(kMsPerDay);
    // Before the epoch the fraction is subtracted, so 1899-12-29 06:00 is -1 - 0.25 = -1.25;
    // 2003-05-01 10:00 is 37742 + 0.41667.
    return days >= 0 ? double(days) + frac : double(days) - frac;
}

QDateTime JetDateFromValue(double v)
{
    // The integer part truncates toward zero and the fraction's magnitude is the time, which
    // inverts JetDateValue: -1.25 gives day -1 at 06:00 UTC.
    const double whole = std::trunc(v);
    qint64 ms = std::llround(std::fabs(v - whole) * double(kMsPerDay));
    qint64 days = qint64(whole);
    if (ms >= kMsPerDay) { // rounding reached the next day
        ms -= kMsPerDay;
        days += 1;
    }
    return QDateTime(kEpoch.addDays(days), QTime::fromMSecsSinceStartOfDay(int(ms)), Qt::UTC);
}

// Throws SxError with ErrInvalidCall for an unknown version, bad table shapes, invalid values and
// rows, maps or definitions that do not fit on one page.
QByteArray WriteJetDatabase(const QVector<JetTable>& tables, const JetOptions& options)
{
    return Builder(tables, options).Build();
}

QStringList LessonStoreTableNames()
{
    // MakeSyntheticLesson relies on this order: index 0 is Elements, 2 Lesson, 3 Response.
    return {QStringLiteral("Elements"), QStringLiteral("ReferencedAction"), QStringLiteral("Lesson"),
            QStringLiteral("Response")};
}

QVector<JetColumn> LessonStoreColumns(const QString& table, bool responseTableType)
{
    // Size 50 is the default for columns given no size; the names listed in LessonStoreTableNames
    // have column lists, any other name gives an empty list.
    auto col = [](const char* name, JetType type, int size = 50) { return JetColumn{QString::fromLatin1(name), type, size}; };
    if (table == QLatin1String("Elements"))
        return {col("MultipleUse", JetType::YesNo), col("ID#", JetType::Long), col("Type", JetType::Text, 20),
                col("Name", JetType::Text, 20), col("ObjectList", JetType::Memo), col("Interaction", JetType::Memo),
                col("Response", JetType::Memo), col("Notes", JetType::Memo), col("Date", JetType::DateTime)};
    if (table == QLatin1String("ReferencedAction"))
        return {col("ID#", JetType::Long), col("Type", JetType::Text, 20), col("Name", JetType::Text, 20),
                col("Date", JetType::DateTime), col("Action", JetType::Memo)};
    if (table == QLatin1String("Lesson"))
        return {col("ID#", JetType::Long), col("Date", JetType::DateTime), col("Type", JetType::Text, 20),
                col("Name", JetType::Text, 20), col("Introduction", JetType::Memo), col("ObjectList", JetType::Memo),
                col("Interaction", JetType::Memo), col("Preferences", JetType::Memo), col("End", JetType::Memo)};
    if (table == QLatin1String("Response")) {
        QVector<JetColumn> c = {col("ID#", JetType::Long), col("Date", JetType::DateTime),
                                col("Element_Name", JetType::Text, 255), col("Response_ID", JetType::Long),
                                col("Sequence#", JetType::Long), col("Response", JetType::Memo)};
        // TableType, when asked for, is the last column.
        if (responseTableType)
            c.push_back(col("TableType", JetType::Integer));
        return c;
    }
    return {};
}

SyntheticLesson MakeSyntheticLesson(int elements, qint64 memoChars)
{
    // Each lesson row and element also gets an outline entry whose text carries its Id and type.
    SyntheticLesson out;
    const QDateTime when(QDate(2003, 5, 1), QTime(10, 0), Qt::UTC);
    const QStringList names = LessonStoreTableNames();
    for (const QString& n : names)
        out.tables.push_back({n, LessonStoreColumns(n), {}});
    JetTable& el = out.tables[0];
    JetTable& lesson = out.tables[2];
    JetTable& resp = out.tables[3];
    auto item = [&](int level, const QString& caption, int id, int type) {
        out.outline.push_back({int16_t(level), caption, QStringLiteral("|ID=%1||TYPE=%2|").arg(id).arg(type), QString()});
    };
    const QString prefs = QStringLiteral("Width=640\r\nHeight=480\r\nResults=-1\r\n");
    item(0, QStringLiteral("Synthetic lesson"), 0, 1);
    lesson.rows.push_back({0, when, QStringLiteral("1"), QStringLiteral("Synthetic lesson"), QString(), QString(), QString(), prefs, QString()});
    item(1, QStringLiteral("Main menu"), 1, 2);
    lesson.rows.push_back({1, when, QStringLiteral("2"), QStringLiteral("Main menu"), QString(), QString(), QString(), QString(), QString()});
    // The memo target per element; e.g. 250 elements get option rows 2, 3 and 4 (at elements 0,
    // 100 and 200) and response Ids 1 to 500.
    const qint64 perElement = elements > 0 ? memoChars / elements : 0;
    int responseId = 1;
    for (int e = 0; e < elements; ++e) {
        if (e % 100 == 0) {
            const int option = 2 + e / 100;
            const QString caption = QStringLiteral("Option %1").arg(option);
            item(2, caption, option, 3);
            lesson.rows.push_back({option, when, QStringLiteral("3"), caption, QString(), QString(), QString(),
                                   QStringLiteral("Scoring=0\r\n"), QString()});
        }
        const int id = 100 + e;
        const QString name = QStringLiteral("Element %1").arg(e);
        item(3, name, id, 6);
        QString list;
        list.reserve(perElement + 200);
        // Whole object blocks are appended until the target is reached, so a list exceeds it by
        // less than one block; a target of 0 leaves it empty.
        for (int o = 1; list.size() < perElement; ++o)
            list += QStringLiteral("[STARTOFOBJECT]\r\n[LABELOBJECT]\r\nObjectID=%1\r\nActionName=Label%1\r\n"
                                   "Left=%2\r\nTop=%3\r\nCaption=Element %4, object %1: some words of lesson text "
                                   "to read and think about.\r\n[ENDOFOBJECT]\r\n")
                        .arg(o).arg(120 * (o % 40)).arg(240 * (o % 25)).arg(e);
        const QString interaction = QStringLiteral("[STARTOFOBJECT]\r\n[BUTTONOBJECT]\r\nObjectID=900\r\n"
                                                   "ActionName=Next\r\nCaption=Next\r\n[ENDOFOBJECT]\r\n");
        // Lists the two response Ids that the loop below gives this element's Response rows.
        const QString response = QStringLiteral("%1\r\n%2\r\n").arg(responseId).arg(responseId + 1);
        el.rows.push_back({false, id, QStringLiteral("6"), name, list, interaction, response, QString(), when});
        for (int k = 0; k < 2; ++k) {
            resp.rows.push_back({id, when, name, responseId, k + 1,
                                 QStringLiteral("ANSWER=%1\r\nREPEAT=0\r\nSCORE=%2\r\n").arg(k).arg(k ? 0 : 1), 0});
            ++responseId;
        }
    }
    return out;
}

} // namespace sx
