/*
 * Opens the file with libmdb, reads the table catalog and keeps the names of non-system tables in
 * catalog order. It then reads each table's columns and fetches every row as text. Each column is
 * bound to its own buffer. Dates are taken instead from the raw 8-byte value in the page buffer
 * and passed through JetDateFromValue. Yes/No values are the bound text trimmed, and every other
 * type is the bound bytes read as UTF-8. table() finds a table by name with a linear search and
 * returns null when there is none.
 */
#include "MdbRead.h"

#include "data/JetWriter.h"

#include <glib.h>
#include <mdbtools.h>

#include <QFile>
#include <QtEndian>
#include <vector>

namespace jettest {

const MdbTableData* MdbFileData::table(const QString& name) const
{
    for (const auto& t : tables)
        if (t.name == name)
            return &t;
    return nullptr;
}

std::optional<MdbFileData> ReadWithLibmdb(const QString& path)
{
    MdbHandle* mdb = mdb_open(QFile::encodeName(path).constData(), MDB_NOFLAGS);
    if (!mdb)
        return std::nullopt;
    // Each column is bound with 512 KiB; the longest memos in these tests stay far below that.
    constexpr size_t kBind = 512 * 1024;
    mdb_set_bind_size(mdb, kBind);
    MdbFileData out;
    // The handle is closed on this failure path as well as on the normal one.
    if (!mdb_read_catalog(mdb, MDB_TABLE)) {
        mdb_close(mdb);
        return std::nullopt;
    }
    for (unsigned i = 0; i < mdb->num_catalog; ++i) {
        auto* entry = static_cast<MdbCatalogEntry*>(g_ptr_array_index(mdb->catalog, i));
        if (entry->object_type != MDB_TABLE || mdb_is_system_table(entry))
            continue;
        out.userTables << QString::fromUtf8(entry->object_name);
    }
    for (const QString& name : out.userTables) {
        QByteArray n = name.toUtf8();
        MdbTableDef* t = mdb_read_table_by_name(mdb, n.data(), MDB_TABLE);
        // A table libmdb cannot load is skipped, which leaves fewer tables than names.
        if (!t)
            continue;
        mdb_read_columns(t);
        mdb_rewind_table(t);
        MdbTableData td;
        td.name = name;
        td.declaredRows = t->num_rows;
        std::vector<std::vector<char>> bufs(t->num_cols, std::vector<char>(kBind));
        std::vector<int> lens(t->num_cols);
        for (unsigned c = 0; c < t->num_cols; ++c) {
            auto* col = static_cast<MdbColumn*>(g_ptr_array_index(t->columns, c));
            td.columns.push_back({QString::fromUtf8(col->name), col->col_type, col->col_size});
            // libmdb numbers columns from 1.
            mdb_bind_column(t, int(c) + 1, bufs[c].data(), &lens[c]);
        }
        while (mdb_fetch_row(t)) {
            QStringList row;
            for (unsigned c = 0; c < t->num_cols; ++c) {
                auto* col = static_cast<MdbColumn*>(g_ptr_array_index(t->columns, c));
                if (col->col_type == MDB_DATETIME) {
                    if (col->cur_value_len == 8) {
                        // This is valid only for the current row, because cur_value_start points
                        // into the page buffer of the row just fetched. Any other length is a NULL
                        // date, read as empty.
                        const double v = qFromLittleEndian<double>(mdb->pg_buf + col->cur_value_start);
                        row << sx::JetDateFromValue(v).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
                    } else {
                        row << QString();
                    }
                } else if (col->col_type == MDB_BOOL) {
                    row << QString::fromUtf8(bufs[c].data()).trimmed();
                } else {
                    row << QString::fromUtf8(bufs[c].data(), lens[c]);
                }
            }
            td.rows.push_back(row);
        }
        mdb_free_tabledef(t);
        out.tables.push_back(td);
    }
    mdb_close(mdb);
    return out;
}

} // namespace jettest
