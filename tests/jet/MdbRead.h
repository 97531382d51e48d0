#pragma once
// Reads a Jet file back through libmdb in-process (tests only): the user tables, their
// columns and every row. Dates are decoded from their stored double (libmdb's own text
// form of dates is not trusted); Yes/No reads as "1"/"0"; other values as libmdb's text.
#include <QString>
#include <QStringList>
#include <QVector>
#include <optional>

namespace jettest {

struct MdbColumnInfo {
    QString name;
    int type = 0;
    int size = 0;
};

struct MdbTableData {
    QString name;
    QVector<MdbColumnInfo> columns;
    QVector<QStringList> rows;
    long declaredRows = 0;
};

struct MdbFileData {
    QStringList userTables; // catalog order
    QVector<MdbTableData> tables;
    const MdbTableData* table(const QString& name) const;
};

// nullopt when libmdb cannot open the file.
std::optional<MdbFileData> ReadWithLibmdb(const QString& path);

} // namespace jettest
