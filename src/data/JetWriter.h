#pragma once
// A small writer of Jet database files (.mdb, Jet 3 and Jet 4), enough to build lesson
// stores: plain tables without indexes, with Yes/No, Integer, Long, Date/Time, Text,
// Memo and OLE columns. Memo values are stored in the row when short, otherwise on
// long-value pages (one row, or a chain of rows over several pages). The catalog
// (MSysObjects) lists every table. The files are written for readers such as mdbtools;
// they are not meant to be edited in place.
#include "data/Outline.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QVariant>
#include <QVector>
#include <cstdint>

namespace sx {

enum class JetType : uint8_t {
    YesNo = 0x01,
    Integer = 0x03,
    Long = 0x04,
    DateTime = 0x08,
    Text = 0x0A,
    Ole = 0x0B,
    Memo = 0x0C,
};

struct JetColumn {
    QString name;
    JetType type = JetType::Text;
    int size = 50; // Text only: the most characters a value may hold (1..255)
};

// Values, one per column, in column order. A null QVariant stores NULL (Yes/No has no
// NULL: it reads as No). Yes/No takes bool, Integer and Long whole numbers, Date/Time a
// QDateTime (its date and time as written, the time zone is ignored), Text and Memo a
// QString, OLE a QByteArray.
using JetRow = QVector<QVariant>;

struct JetTable {
    QString name;
    QVector<JetColumn> columns;
    QVector<JetRow> rows;
};

struct JetOptions {
    int version = 4;            // 4 (Access 2000, UTF-16 text) or 3 (Access 97, code page 1252)
    bool compressText = true;   // Jet 4: store text in the one-byte "compressed" form where shorter
    int inlineMemoLimit = 64;   // memo values of at most this many stored bytes stay in the row
    QDateTime created = QDateTime(QDate(2000, 1, 1), QTime(0, 0), Qt::UTC);
};

// The whole file. Throws SxError (ErrInvalidCall) naming the table, row and column of a
// value that cannot be stored (see JetValueProblem).
QByteArray WriteJetDatabase(const QVector<JetTable>& tables, const JetOptions& options = {});

// Why a value cannot be stored in the column of a file of that version, or an empty
// text when it can: a wrong kind of value, a text longer than the column's size, a
// character that code page 1252 lacks (Jet 3), a number out of range.
QString JetValueProblem(const JetColumn& column, const QVariant& value, int version);

// Date/Time values: days since 1899-12-30, the fraction the time of day (for days
// before that date the fraction counts forward from the whole day, as Jet keeps it).
double JetDateValue(const QDateTime& dt);
QDateTime JetDateFromValue(double v); // UTC-spec QDateTime, rounded to the millisecond

// Jet 4 text bytes: the compressed form (FF FE, one byte a character, 00 switching
// modes) when allowed and shorter, otherwise UTF-16LE.
QByteArray JetEncodeText4(const QString& text, bool allowCompressed);

// The lesson store's tables, in store order ("Elements", "ReferencedAction", "Lesson",
// "Response"), and the columns of each with their Jet types and text sizes. Without
// `responseTableType` the Response table lacks its optional TableType column.
QStringList LessonStoreTableNames();
QVector<JetColumn> LessonStoreColumns(const QString& table, bool responseTableType = true);

// A synthetic lesson for benchmarks and load tests: a lesson root, one menu, options of
// 100 elements each and `elements` elements whose object lists (CR LF record texts)
// together hold about `memoChars` characters; two responses per element. Deterministic.
struct SyntheticLesson {
    QVector<OutlineItem> outline;
    QVector<JetTable> tables; // the four store tables, in store order
};
SyntheticLesson MakeSyntheticLesson(int elements, qint64 memoChars);

} // namespace sx
