/*
 * Loads the lesson store into memory once and answers reads by table number and key for the rest
 * of the run. Open checks the .mdb file, runs the store reader and validates its four tables;
 * build then sorts the Response table by (ID#, Sequence#) and indexes every table's keys in a hash
 * and, when the keys are close together, a direct-index vector. The process-wide store lives in
 * TheStore: OpenLessonStore sets it, and CloseLessonStore calls Finish so later reads through
 * Impl::table throw. Failures go to a replaceable reporter, and the file also parses KEY=VALUE
 * preference texts and holds a byte-permutation scrambler with a process-wide bypass switch.
 */
#include "data/LessonStore.h"

#include "data/StoreRead.h"
#include "platform/Paths.h"
#include "platform/Services.h"
#include "platform/SxError.h"
#include "platform/TextFiles.h"

#include <QFileInfo>
#include <algorithm>
#include <limits>

namespace sx {

// A row with slices decodes its UTF-8 bytes again on every call. A row without slices reads its
// own texts, and QStringList::value gives an empty string for a column out of range.
QString StoreRow::value(qsizetype col) const
{
    if (slices_.isEmpty())
        return texts_.value(col);
    if (col < 0 || col >= slices_.size())
        return {};
    const auto& [at, len] = slices_[col];
    return QString::fromUtf8(utf8_.constData() + at, qsizetype(len));
}

// This decodes every slice, so each operator== comparison on a sliced row costs a full decode.
QStringList StoreRow::toList() const
{
    if (slices_.isEmpty())
        return texts_;
    QStringList out;
    out.reserve(slices_.size());
    for (qsizetype c = 0; c < slices_.size(); ++c)
        out.append(value(c));
    return out;
}

namespace {

const QString kTableNames[4] = {QStringLiteral("Elements"), QStringLiteral("ReferencedAction"),
                                QStringLiteral("Lesson"), QStringLiteral("Response")};

// Key text that does not parse as a whole number, such as "" or "12a", gives kNoKey. build leaves
// such rows out of the key index.
constexpr qint64 kNoKey = std::numeric_limits<qint64>::min();

qint64 KeyValue(const QString& text)
{
    bool ok = false;
    const qint64 v = text.toLongLong(&ok);
    return ok ? v : kNoKey;
}

// Function-local statics give one process-wide instance, built on first use.
StoreFailureReporter& Reporter()
{
    static StoreFailureReporter r;
    return r;
}

std::unique_ptr<LessonDatabaseClass>& TheStore()
{
    static std::unique_ptr<LessonDatabaseClass> s;
    return s;
}

bool& BypassSwitch()
{
    static bool on = false;
    return on;
}

} // namespace

// Linear scan. When two columns differ only in case, the first one wins.
int StoreTable::column(const QString& field) const
{
    for (int i = 0; i < columns.size(); ++i)
        if (columns[i].compare(field, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// ---------------------------------------------------------------------------------------
// Reporting

QString StoreFailureText()
{
    return QStringLiteral("An unexpected error has occurred\n\nPlease inform Halvorine.");
}

// For example, number 3015 with description "X" gives "X 3015".
QString StoreFailureTitle(int number, const QString& description)
{
    return description + u' ' + QString::number(number);
}

void SetStoreFailureReporter(StoreFailureReporter reporter) { Reporter() = std::move(reporter); }

void ReportStoreFailure(int number, const QString& description)
{
    // An installed reporter replaces the default message box entirely.
    if (Reporter()) {
        Reporter()(number, description);
        return;
    }
    Services::messages().show(StoreFailureText(), StoreFailureTitle(number, description), MsgButtons::Ok,
                              MsgIcon::None);
}

// ---------------------------------------------------------------------------------------
// LessonDatabaseClass

struct LessonDatabaseClass::Impl {
    struct Table {
        StoreTable data;
        // -1 when the column is missing. locate then throws the table's missing-field error.
        int keyColumn = -1;          // ID#, or Response_ID for the Response table
        QVector<qint64> keys;        // the key of every row
        // Only the first row of a duplicate key is indexed, so later duplicates can be reached
        // only by row index.
        QHash<qint64, int> byKey;    // first row with each key
        // Keys in a narrow range (the usual case) are also found by direct index.
        qint64 denseBase = 0;
        // When non-empty, dense[key - denseBase] holds the row or -1, and it is used instead of
        // byKey.
        QVector<int> dense;
        // The row index of the current record, or -1. locate overwrites it, so a failed lookup
        // clears the current record.
        int current = -1;
        // The last field name read and its column: lessons read the same fields over and over.
        QString lastField;
        int lastColumn = -1;

        int find(qint64 key) const
        {
            if (!dense.isEmpty()) {
                const qint64 at = key - denseBase;
                return at >= 0 && at < dense.size() ? dense[at] : -1;
            }
            return byKey.value(key, -1);
        }
        // The cache compares names case-sensitively, so "id#" after "ID#" scans again and finds
        // the same column. The isNull test forces a scan on first use, because an empty field name
        // compares equal to the null lastField.
        int column(const QString& field)
        {
            if (field != lastField || lastField.isNull()) {
                lastColumn = data.column(field);
                lastField = field;
            }
            return lastColumn;
        }
    };
    Table tables[4];
    QHash<qint64, QVector<int>> responsesByElement; // Response rows by ID#
    int jet = 0;
    bool finished = false;

    // Any table missing from the input keeps an empty table under its proper name. Input names are
    // matched in any case and normalized, and a later table with the same name replaces an earlier
    // one.
    void build(QVector<StoreTable> input)
    {
        for (int t = 0; t < 4; ++t)
            tables[t].data.name = kTableNames[t];
        for (StoreTable& st : input)
            for (int t = 0; t < 4; ++t)
                if (st.name.compare(kTableNames[t], Qt::CaseInsensitive) == 0) {
                    st.name = kTableNames[t];
                    tables[t].data = std::move(st);
                    break;
                }
        // The Response table is read in the order of ID#, then Sequence#.
        StoreTable& resp = tables[TableResponse].data;
        const int idCol = resp.column(QStringLiteral("ID#"));
        const int seqCol = resp.column(QStringLiteral("Sequence#"));
        if (idCol >= 0) {
            // Each entry is ((ID#, Sequence#), original row). stable_sort keeps the original order
            // of equal pairs, and unparsable keys (kNoKey) sort first. For example, (5,2), (5,1),
            // (3,9) become (3,9), (5,1), (5,2).
            QVector<std::pair<std::pair<qint64, qint64>, int>> order;
            order.reserve(resp.rows.size());
            for (int i = 0; i < resp.rows.size(); ++i)
                order.append({{KeyValue(resp.rows[i].value(idCol)),
                               seqCol >= 0 ? KeyValue(resp.rows[i].value(seqCol)) : 0},
                              i});
            std::stable_sort(order.begin(), order.end(),
                             [](const auto& a, const auto& b) { return a.first < b.first; });
            QVector<StoreRow> sorted;
            sorted.reserve(resp.rows.size());
            for (const auto& o : order)
                sorted.append(std::move(resp.rows[o.second]));
            resp.rows = std::move(sorted);
            // This is built after the sort, so the indices refer to the sorted rows and each
            // element's list ascends by Sequence#.
            for (int i = 0; i < resp.rows.size(); ++i)
                responsesByElement[KeyValue(resp.rows[i].value(idCol))].append(i);
        }
        for (int t = 0; t < 4; ++t) {
            Table& tb = tables[t];
            tb.keyColumn = tb.data.column(t == TableResponse ? QStringLiteral("Response_ID") : QStringLiteral("ID#"));
            if (tb.keyColumn < 0)
                continue;
            tb.keys.resize(tb.data.rows.size());
            tb.byKey.reserve(tb.data.rows.size());
            qint64 lo = std::numeric_limits<qint64>::max(), hi = std::numeric_limits<qint64>::min();
            for (int i = 0; i < tb.data.rows.size(); ++i) {
                const qint64 k = KeyValue(tb.data.rows[i].value(tb.keyColumn));
                tb.keys[i] = k;
                if (k != kNoKey && !tb.byKey.contains(k)) {
                    tb.byKey.insert(k, i);
                    lo = std::min(lo, k);
                    hi = std::max(hi, k);
                }
            }
            // The dense vector is used when the key spread is under 4 × rows + 1024. For example,
            // 100 rows keyed 1..500 give a spread of 499, which is under 1424, so a 500-slot
            // vector is used. Two rows keyed 1 and 1000000 stay in the hash.
            if (!tb.byKey.isEmpty() && hi - lo < 4 * qint64(tb.data.rows.size()) + 1024) {
                tb.denseBase = lo;
                tb.dense.fill(-1, hi - lo + 1);
                // byKey already holds the first row of each key, so the dense vector keeps the
                // same first-row rule.
                for (auto it = tb.byKey.cbegin(); it != tb.byKey.cend(); ++it)
                    tb.dense[it.key() - lo] = it.value();
            }
        }
    }

    Table& table(int tableNo)
    {
        // This throw is what makes every keyed read after Finish fail with error 91.
        if (finished)
            throw SxError(ErrObjectNotSet);
        if (tableNo < 0 || tableNo > 3)
            throw SxError(ErrSubscript);
        return tables[tableNo];
    }

    // Positions the table on the record with that key: -1 when there is none.
    int locate(int tableNo, int32_t id)
    {
        Table& tb = table(tableNo);
        // Open checks only ID# for the other three tables, so a missing Response_ID shows up here
        // on first use.
        if (tb.keyColumn < 0) {
            if (tableNo == TableResponse)
                throw SxError(3070, QStringLiteral("The database engine does not recognize 'Response_ID' as a "
                                                   "valid field name or expression."));
            throw SxError(3015, QStringLiteral("'ID#' isn't an index in this table."));
        }
        tb.current = tb.find(id);
        return tb.current;
    }
};

LessonDatabaseClass::LessonDatabaseClass() : d(std::make_unique<Impl>()) {}
LessonDatabaseClass::~LessonDatabaseClass() = default;

// status is always set, to 0 on success. fail fills status and description and returns null;
// nothing is reported here.
std::unique_ptr<LessonDatabaseClass> LessonDatabaseClass::Open(const QString& pathWithoutExt, int& status,
                                                               QString* description)
{
    status = 0;
    auto fail = [&](int number, const QString& text) -> std::unique_ptr<LessonDatabaseClass> {
        status = number;
        if (description)
            *description = text;
        return nullptr;
    };
    const QFileInfo base(pathWithoutExt);
    // Lessons come from Windows: the store's name is matched without regard to case.
    const std::optional<QString> file = JoinInside(base.absolutePath(), base.fileName() + QStringLiteral(".mdb"));
    // An empty file name or a path that is not a regular file gives the not-found error, quoting
    // the path as given.
    if (!file || base.fileName().isEmpty() || !QFileInfo(*file).isFile())
        return fail(ErrFileNotFoundDb, QStringLiteral("Couldn't find file '") + pathWithoutExt +
                                           QStringLiteral(".mdb'."));
    StoreReadResult read = RunStoreReader(*file);
    if (read.number != 0)
        return fail(read.number, read.description);
    // The reader sends exactly the four tables, in order.
    if (read.tables.size() != 4)
        return fail(ErrCantOpenDatabase, QStringLiteral("Can't open database. The store reader's answer is garbled."));
    // Names must match exactly and in order. This is stricter than build, which matches in any
    // case.
    for (int t = 0; t < 4; ++t) {
        if (read.tables[t].name != kTableNames[t])
            return fail(ErrCantOpenDatabase,
                        QStringLiteral("Can't open database. The store reader's answer is garbled."));
        if (t != TableResponse && read.tables[t].column(QStringLiteral("ID#")) < 0)
            return fail(3015, QStringLiteral("'ID#' isn't an index in this table."));
    }
    const StoreTable& resp = read.tables[TableResponse];
    // build's Response sort needs both ID# and Sequence#.
    if (resp.column(QStringLiteral("ID#")) < 0 || resp.column(QStringLiteral("Sequence#")) < 0)
        return fail(3061, QStringLiteral("Too few parameters. Expected 1."));
    std::unique_ptr<LessonDatabaseClass> db(new LessonDatabaseClass());
    // The reader's jet value 0 means Jet 3; any other value is taken as Jet 4.
    db->d->jet = read.jet == 0 ? 3 : 4;
    db->d->build(std::move(read.tables));
    return db;
}

// There is no validation here: tables may be missing or in any order, and JetVersion stays 0.
std::unique_ptr<LessonDatabaseClass> LessonDatabaseClass::FromTables(QVector<StoreTable> tables)
{
    std::unique_ptr<LessonDatabaseClass> db(new LessonDatabaseClass());
    db->d->build(std::move(tables));
    return db;
}

const StoreTable& LessonDatabaseClass::Table(int tableNo) const
{
    static const StoreTable none;
    // The static empty table lets callers hold a reference even after Finish or for a bad number.
    if (d->finished || tableNo < 0 || tableNo > 3)
        return none;
    return d->tables[tableNo].data;
}

QString LessonDatabaseClass::TableName(int tableNo) const
{
    return tableNo >= 0 && tableNo < 4 ? kTableNames[tableNo] : QString();
}

// A missing record gives -14 and is not reported; only thrown failures reach the reporter.
void LessonDatabaseClass::EditRecord(int tableNo, int& status, int32_t id)
{
    status = StoreStatusOk;
    try {
        if (d->locate(tableNo, id) < 0)
            status = StoreStatusNoRecord;
    } catch (const SxError& e) {
        status = e.number();
        ReportStoreFailure(e.number(), e.description());
    }
}

QString LessonDatabaseClass::Content(int tableNo, int32_t id, const QString& field, int& status)
{
    status = StoreStatusOk;
    try {
        Impl::Table& tb = d->table(tableNo);
        int row = tb.current;
        // The current record is read directly when it already has that ID.
        if (row < 0 || row >= tb.keys.size() || tb.keys[row] != id) {
            row = d->locate(tableNo, id);
            if (row < 0) {
                status = StoreStatusNoRecord;
                return {};
            }
        }
        const int col = tb.column(field);
        if (col < 0) {
            // No such field: an empty value, no message. When it is the Response table's
            // TableType, the engine learns that this store has none.
            if (tableNo == TableResponse && field.compare(QStringLiteral("TableType"), Qt::CaseInsensitive) == 0)
                StoreState().ResponseHasTableType = false;
            return {};
        }
        // row is valid here: it came either from keys, which has one entry per row, or from
        // locate.
        return tb.data.rows[row].value(col);
    } catch (const SxError& e) {
        status = e.number();
        ReportStoreFailure(e.number(), e.description());
        return {};
    }
}

int32_t LessonDatabaseClass::Get_Current_Response_ID() const
{
    if (d->finished)
        return 0;
    const Impl::Table& tb = d->tables[TableResponse];
    // No current record: the read is ignored and gives 0.
    if (tb.current < 0 || tb.current >= tb.keys.size() || tb.keys[tb.current] == kNoKey)
        return 0;
    return int32_t(tb.keys[tb.current]);
}

int LessonDatabaseClass::CurrentRow(int tableNo) const
{
    if (d->finished || tableNo < 0 || tableNo > 3)
        return -1;
    return d->tables[tableNo].current;
}

void LessonDatabaseClass::SetCurrentRow(int tableNo, int row)
{
    if (d->finished || tableNo < 0 || tableNo > 3)
        return;
    Impl::Table& tb = d->tables[tableNo];
    // A row out of range clears the current record instead of failing.
    tb.current = row >= 0 && row < tb.data.rows.size() ? row : -1;
}

bool LessonDatabaseClass::HasField(int tableNo, const QString& field) const
{
    return Table(tableNo).column(field) >= 0;
}

// This reads through Table, so it never throws, leaves the current record alone and bypasses the
// field cache.
QString LessonDatabaseClass::Value(int tableNo, int row, const QString& field) const
{
    const StoreTable& t = Table(tableNo);
    const int col = t.column(field);
    if (col < 0 || row < 0 || row >= t.rows.size())
        return {};
    return t.rows[row].value(col);
}

QVector<int> LessonDatabaseClass::ResponseRows(int32_t elementId) const
{
    if (d->finished)
        return {};
    // An element with no responses, or any element after Finish, gives an empty list.
    return d->responsesByElement.value(elementId);
}

int LessonDatabaseClass::JetVersion() const { return d->jet; }

void LessonDatabaseClass::Finish()
{
    // jet is left as it was, so JetVersion still answers after Finish.
    for (auto& t : d->tables)
        t = Impl::Table{};
    d->responsesByElement.clear();
    d->finished = true;
}

// ---------------------------------------------------------------------------------------
// Module functions

LessonDatabaseClass* Store() { return TheStore().get(); }

StoreStateRecord& StoreState()
{
    static StoreStateRecord s;
    return s;
}

void ResetStoreState() { StoreState() = StoreStateRecord{}; }

void SetStore(std::unique_ptr<LessonDatabaseClass> store) { TheStore() = std::move(store); }

int OpenLessonStore(const QString& pathWithoutExt)
{
    int status = 0;
    QString description;
    std::unique_ptr<LessonDatabaseClass> db = LessonDatabaseClass::Open(pathWithoutExt, status, &description);
    if (!db) {
        // A null store with status 0 still reports a failure. When the reader gave no text, the
        // standard description for the number is used.
        if (status == 0)
            status = ErrCantOpenDatabase;
        ReportStoreFailure(status, description.isEmpty() ? ErrorDescription(status) : description);
        return status;
    }
    // Only a successful open replaces the process-wide store; after a failure, any store already
    // set stays in place.
    SetStore(std::move(db));
    return 0;
}

void CloseLessonStore()
{
    if (TheStore())
        TheStore()->Finish();
    TheStore().reset();
}

// Example: text "speed=1\r\nSpeed=2\r\n" with key "Speed" passes the exact-case test on "Speed=",
// but the case-insensitive search finds "speed=" first, so the result is "1". A value without a CR
// LF after it gives the fallback.
QString ReadPreferenceText(const QString& text, const QString& key, const QString& fallback)
{
    const QString marker = key + u'=';
    // The key must be present with exactly this case...
    if (!text.contains(marker, Qt::CaseSensitive))
        return fallback;
    // ...but its value is taken after the first match in any case, up to the line end.
    const qsizetype at = text.indexOf(marker, 0, Qt::CaseInsensitive);
    const qsizetype from = at + marker.size();
    const qsizetype end = text.indexOf(QStringLiteral("\r\n"), from);
    if (end < 0)
        return fallback;
    const QString value = text.mid(from, end - from);
    return value.isEmpty() ? fallback : value;
}

QString GetPreference(const QString& key, const QString& fallback, int32_t id)
{
    LessonDatabaseClass* db = Store();
    if (!db)
        return fallback;
    int status = 0;
    // status is ignored. A missing record gives "" and so the fallback, while other failures are
    // still reported by Content.
    const QString text = db->Content(TableLesson, id, QStringLiteral("Preferences"), status);
    return ReadPreferenceText(text, key, fallback);
}

QString GetElementParameter(const QString& key, const QString& fallback, int32_t id)
{
    LessonDatabaseClass* db = Store();
    if (!db)
        return fallback;
    int status = 0;
    const QString text = db->Content(TableElements, id, QStringLiteral("Interaction"), status);
    // The marker is matched case-sensitively, and only the text from it onward is searched, so
    // keys before the marker are not seen.
    const qsizetype at = text.indexOf(QStringLiteral("[STARTPARAMETERS]"));
    if (at < 0)
        return fallback;
    return ReadPreferenceText(text.mid(at), key, fallback);
}

// ---------------------------------------------------------------------------------------
// EncryptionEngineClass

EncryptionEngineClass::EncryptionEngineClass()
{
    // A fixed permutation of the byte values that leaves CR and LF where they are: the
    // other 254 values are stepped through with a stride prime to 254.
    unsigned char others[254];
    // others ends up holding the 254 byte values other than 10 (LF) and 13 (CR), in ascending
    // order.
    int n = 0;
    for (int v = 0; v < 256; ++v)
        if (v != '\r' && v != '\n')
            others[n++] = static_cast<unsigned char>(v);
    // The identity fill leaves CR and LF mapping to themselves.
    for (int v = 0; v < 256; ++v)
        enc_[v] = static_cast<unsigned char>(v);
    // 254 = 2 × 127 and 97 shares no factor with it, so i → (97i + 41) mod 254 is a bijection and
    // enc_ is a permutation. For example, at i = 0, value 0 maps to others[41], which is 43
    // because 10 and 13 are skipped below it.
    for (int i = 0; i < 254; ++i)
        enc_[others[i]] = others[(i * 97 + 41) % 254];
    // dec_ inverts enc_, so dec_[enc_[v]] == v for every byte v.
    for (int v = 0; v < 256; ++v)
        dec_[enc_[v]] = static_cast<unsigned char>(v);
}

namespace {
// Each character goes through Cp1252Byte and the table, and is written in reverse order. CR LF
// therefore comes out as LF CR, and a second pass with the inverse table restores both the order
// and the bytes.
QString Scramble(const QString& text, const unsigned char* table)
{
    QByteArray bytes(text.size(), '\0');
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i)
        bytes[n - 1 - i] = char(table[Cp1252Byte(text[i])]);
    return DecodeCp1252(bytes);
}
} // namespace

QString EncryptionEngineClass::Encrypt(const QString& text) const
{
    // While the switch is on, text passes through unchanged.
    return Bypass() ? text : Scramble(text, enc_);
}

QString EncryptionEngineClass::Decrypt(const QString& text) const
{
    return Bypass() ? text : Scramble(text, dec_);
}

// The switch is one process-wide flag, shared by every instance.
void EncryptionEngineClass::SetBypass(bool on) { BypassSwitch() = on; }
bool EncryptionEngineClass::Bypass() { return BypassSwitch(); }

} // namespace sx
