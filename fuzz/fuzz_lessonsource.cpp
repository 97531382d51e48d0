// Fuzzes the lesson source reader and what build makes of an accepted source: a refused
// source ends in SxError (never a crash); an accepted one gives an outline file that
// reads back to the same items and a store that libmdb opens, with the four tables and
// every row of each.
#include "../tools/lessonkit/LessonSource.cpp"

#include <glib.h>
#include <mdbtools.h>

#include <cstdint>
#include <cstdlib>

namespace {

void Check(bool ok)
{
    if (!ok)
        std::abort();
}

long CountRows(MdbHandle* mdb, const char* name)
{
    MdbTableDef* t = mdb_read_table_by_name(mdb, const_cast<gchar*>(name), MDB_TABLE);
    if (!t)
        return -1;
    mdb_read_columns(t);
    mdb_rewind_table(t);
    long n = 0;
    while (mdb_fetch_row(t))
        ++n;
    mdb_free_tabledef(t);
    return n;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray json(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    lessonkit::LessonSource src;
    try {
        src = lessonkit::ParseLessonSource(json, QStringLiteral("fuzz.json"), QStringLiteral("/nonexistent-folder"));
    } catch (const sx::SxError& e) {
        Check(e.description().startsWith(QLatin1String("fuzz.json: ")));
        return 0;
    }
    sx::LessonOutline outline;
    Check(outline.loadFromBytes(lessonkit::OutlineBytes(src)));
    Check(outline.count() == src.outline.size());
    bool legacy = true;
    for (QChar c : src.outline[0].data)
        legacy = legacy && c == u' ';
    for (int i = 0; i < outline.count(); ++i) {
        Check(outline.level(i) == src.outline[i].level && outline.caption(i) == src.outline[i].caption);
        Check(outline.dataText(i) == (legacy ? src.outline[i].legacy : src.outline[i].data));
    }

    QByteArray mdbBytes = lessonkit::StoreBytes(src); // values were checked when read
    MdbHandle* mdb = mdb_open_buffer(mdbBytes.data(), size_t(mdbBytes.size()), MDB_NOFLAGS);
    Check(mdb != nullptr);
    mdb_set_bind_size(mdb, 1 << 20);
    const char* names[] = {"Elements", "ReferencedAction", "Lesson", "Response"};
    for (int t = 0; t < 4; ++t)
        Check(CountRows(mdb, names[t]) == src.tables[t].rows.size());
    mdb_close(mdb);
    return 0;
}
