#pragma once
// The lesson store: the lesson's Jet database, read once at open into memory (in a
// separate, limited child process, since the file is outside input) and then read by
// table number and ID for the whole run. The player only reads.
#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVector>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <utility>

namespace sx {

enum TableNo : int { TableElements = 0, TableReferencedAction = 1, TableLesson = 2, TableResponse = 3 };
constexpr int StoreStatusOk = 0;
constexpr int StoreStatusNoRecord = -14;

// One row of a store table. A row read from a store keeps its values as UTF-8 slices of
// the reader's answer, which all rows of that read share, and makes a QString of a value
// only when it is asked for: opening a large lesson does not convert all of its texts,
// only those of the pages played. A row made in code holds its texts.
class StoreRow {
public:
    StoreRow() = default;
    StoreRow(QStringList values) : texts_(std::move(values)) {}
    StoreRow(std::initializer_list<QString> values) : texts_(values) {}
    // A row whose values are slices (offset, length) of `utf8`.
    StoreRow(const QByteArray& utf8, QVector<std::pair<uint32_t, uint32_t>> slices)
        : utf8_(utf8), slices_(std::move(slices))
    {
    }
    qsizetype size() const { return slices_.isEmpty() ? texts_.size() : slices_.size(); }
    // The value of a column; empty when the row has no such column.
    QString value(qsizetype col) const;
    QString operator[](qsizetype col) const { return value(col); }
    QStringList toList() const;
    bool operator==(const StoreRow& other) const { return toList() == other.toList(); }
    bool operator==(const QStringList& other) const { return toList() == other; }

private:
    QStringList texts_;
    QByteArray utf8_;
    QVector<std::pair<uint32_t, uint32_t>> slices_;
};

// One table as read from the store: its columns and rows (every value as text; dates
// as ISO text, Yes/No as "-1"/"0", numbers as their decimal text). Rows keep the order
// the table is opened in (Response: by ID#, then Sequence#).
struct StoreTable {
    QString name;
    QStringList columns;
    QVector<uint8_t> types; // Jet column type per column (see data/StoreWire.h); may be empty
    QVector<StoreRow> rows;
    int column(const QString& field) const; // -1 when the table has no such field (case-insensitive)
};

class LessonDatabaseClass {
public:
    LessonDatabaseClass();
    ~LessonDatabaseClass();
    LessonDatabaseClass(const LessonDatabaseClass&) = delete;
    LessonDatabaseClass& operator=(const LessonDatabaseClass&) = delete;

    // Opens path + ".mdb" read-only. status: 0 or the error number. No message here.
    static std::unique_ptr<LessonDatabaseClass> Open(const QString& pathWithoutExt, int& status,
                                                     QString* description = nullptr);
    // Builds a store from tables already in memory (tests, tools).
    static std::unique_ptr<LessonDatabaseClass> FromTables(QVector<StoreTable> tables);

    // The table of that number (an empty table for another number or after Finish).
    const StoreTable& Table(int tableNo) const;
    QString TableName(int tableNo) const;
    // Makes the record with that ID current (Response: by Response_ID, the first in the
    // table's order; others: by ID#). status: 0, -14 when there is none (no current record
    // then), or the number of a failure, which is reported (message 15).
    void EditRecord(int tableNo, int& status, int32_t id);
    // A field of the record with that ID; the current record is read directly when it has
    // that ID, otherwise the record is located as by EditRecord and becomes current.
    // No record: "" and status -14. A field the table lacks: "" and no message (and for the
    // Response table's TableType, StoreState().ResponseHasTableType is cleared). Other
    // failures: "", status = the error number, reported (message 15).
    QString Content(int tableNo, int32_t id, const QString& field, int& status);
    // The Response_ID of the Response table's current record; 0 when there is none.
    int32_t Get_Current_Response_ID() const;
    // Row index of the table's current record, -1 when none.
    int CurrentRow(int tableNo) const;
    // Makes a row the current record (-1: none), as a walk over the rows would.
    void SetCurrentRow(int tableNo, int row);
    bool HasField(int tableNo, const QString& field) const;
    // The value of a field in a row ("" when the row or field is not there); no side effects.
    QString Value(int tableNo, int row, const QString& field) const;
    // The rows of the Response table whose ID# is `elementId`, in table order.
    QVector<int> ResponseRows(int32_t elementId) const;
    // The store's file format: 3 or 4 (0 for stores built in memory).
    int JetVersion() const;
    // Closes the store: the tables are released and later reads fail (error 91).
    void Finish();

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

// How a failed store operation is reported to the learner: message 15 with the error's
// number and description. The shell installs ShowMessage here; the default shows the
// message through Services::messages(). The caller of OpenLessonStore restores the
// display mode and closes the windows after a failed open.
using StoreFailureReporter = std::function<void(int number, const QString& description)>;
void SetStoreFailureReporter(StoreFailureReporter reporter); // empty: back to the default
void ReportStoreFailure(int number, const QString& description);
// Message 15's text and the title it takes from the error.
QString StoreFailureText();
QString StoreFailureTitle(int number, const QString& description);

// The process-wide store of the open lesson (nullptr when none is open).
LessonDatabaseClass* Store();
// What the player knows of the open store beyond its tables (reset with the engine's state).
struct StoreStateRecord {
    // Whether the Response table has a TableType field: start-up notes it once the store
    // is open, and a read that finds none clears it.
    bool ResponseHasTableType = true;
};
StoreStateRecord& StoreState();
void ResetStoreState();
// Opens LessonFolder + LessonName; on failure reports it (message 15), and returns
// the error number; 0 on success.
int OpenLessonStore(const QString& pathWithoutExt);
void SetStore(std::unique_ptr<LessonDatabaseClass> store);
void CloseLessonStore();

// The value of `key` in a KEY=VALUE CR LF text, exactly as the lesson reads it
// (exact-case presence test, line end required, empty gives the default).
QString ReadPreferenceText(const QString& text, const QString& key, const QString& fallback);
QString GetPreference(const QString& key, const QString& fallback, int32_t id = 0);
QString GetElementParameter(const QString& key, const QString& fallback, int32_t id);

// The text scrambler. The player keeps it bypassed (pass-through) for the whole run.
class EncryptionEngineClass {
public:
    EncryptionEngineClass();
    QString Encrypt(const QString& text) const;
    QString Decrypt(const QString& text) const;
    static void SetBypass(bool on);
    static bool Bypass();
private:
    unsigned char enc_[256];
    unsigned char dec_[256];
};

} // namespace sx
