/*
 * Builds in-memory table sets in the store format and writes them to .mdb files with the project's
 * Jet writer, for the store tests. Schema creates the empty tables. SampleTables fills them with
 * edge-case rows: extreme and negative IDs, null fields, an early date, a memo over 40 KB and text
 * limited to what the file version can hold. TableOf finds a table by name, so rows can be
 * assigned after Schema has fixed the columns. WriteStore serializes the result.
 */
#include "StoreSamples.h"

#include "support/TestSupport.h"

#include <stdexcept>

using namespace sx;

namespace storetest {

namespace {
// Text columns keep the default size of 20 unless a size is given; Element_Name is the only column
// here that sets its own (50).
JetColumn Col(const char* name, JetType type, int size = 20) { return {QString::fromLatin1(name), type, size}; }
} // namespace

// The four tables with the columns and types of the store format.
QVector<JetTable> Schema(bool withTableType, bool withReferencedAction)
{
    // The append order is the table order handed to the writer: Elements, then the optional
    // ReferencedAction, then Lesson, then Response.
    QVector<JetTable> t;
    t.append({"Elements",
              {Col("MultipleUse", JetType::YesNo), Col("ID#", JetType::Long), Col("Type", JetType::Text),
               Col("Name", JetType::Text), Col("ObjectList", JetType::Memo), Col("Interaction", JetType::Memo),
               Col("Response", JetType::Memo), Col("Notes", JetType::Memo), Col("Date", JetType::DateTime)},
              {}});
    if (withReferencedAction)
        t.append({"ReferencedAction",
                  {Col("ID#", JetType::Long), Col("Type", JetType::Text), Col("Name", JetType::Text),
                   Col("Date", JetType::DateTime), Col("Action", JetType::Memo)},
                  {}});
    t.append({"Lesson",
              {Col("ID#", JetType::Long), Col("Date", JetType::DateTime), Col("Type", JetType::Text),
               Col("Name", JetType::Text), Col("Introduction", JetType::Memo), Col("ObjectList", JetType::Memo),
               Col("Interaction", JetType::Memo), Col("Preferences", JetType::Memo), Col("End", JetType::Memo)},
              {}});
    // Response is built as a local so the optional TableType column can go last; SampleTables
    // appends the matching value at the end of each row.
    JetTable resp{"Response",
                  {Col("ID#", JetType::Long), Col("Date", JetType::DateTime), Col("Element_Name", JetType::Text, 50),
                   Col("Response_ID", JetType::Long), Col("Sequence#", JetType::Long), Col("Response", JetType::Memo)},
                  {}};
    if (withTableType)
        resp.columns.append(Col("TableType", JetType::Integer));
    t.append(resp);
    return t;
}

QString Accents(int version)
{
    // Version 4 gets characters outside code page 1252 (Japanese and a check mark); any other
    // version gets only characters that 1252 holds.
    return version == 4 ? QStringLiteral("日本語 ✓ € ü") : QStringLiteral("caf\u00e9 \u20ac \u00fc");
}

// Linear search by exact name. It throws when the table is absent, for example "ReferencedAction"
// when Schema was called with withReferencedAction false. The reference points into the vector and
// is only valid while the vector is not resized.
JetTable& TableOf(QVector<JetTable>& t, const char* name)
{
    for (JetTable& x : t)
        if (x.name == QLatin1String(name))
            return x;
    throw std::runtime_error("no table");
}

QDateTime At(const char* iso) { return QDateTime::fromString(QString::fromLatin1(iso), Qt::ISODate); }

// Appends numbered lines until the length reaches `bytes`, so the result overshoots by up to one
// line. The length is counted in QString characters, not encoded bytes. `wide` only picks the
// other suffix text.
QString BigMemo(int bytes, bool wide)
{
    QString s;
    int line = 0;
    while (s.size() < bytes)
        s += QStringLiteral("Line %1 of the object list, ActionName=Pic%1%2\r\n")
                 .arg(line++)
                 .arg(wide ? QStringLiteral(" — naïve €") : QStringLiteral(" caf\u00e9 \u20ac"));
    return s;
}

// A store with awkward values; `memo` is the > 40 KB text of element 100's ObjectList.
QVector<JetTable> SampleTables(int version, QString* memo, bool withTableType, bool withRef)
{
    QVector<JetTable> t = Schema(withTableType, withRef);
    *memo = BigMemo(45000, version == 4);
    const QString accents = Accents(version);
    // Values follow the Elements column order. Row 2 has a negative ID, null Name and Interaction,
    // and a time on the day before Jet's day zero (1899-12-30). Row 3's ID is the largest 32-bit
    // int.
    TableOf(t, "Elements").rows = {
        {true, 100, "6", "Question 1", *memo, "INT\r\n[STARTPARAMETERS]\r\nTime=30\r\n", " [START_RESPONSEIDS]",
         accents, At("2003-05-01T10:00:00")},
        {false, -7, "5", QVariant(), "", QVariant(), "x", "", At("1899-12-29T06:00:00")},
        {false, 2147483647, "7", "Max", "short", "", "", "", At("2026-12-13T23:59:59")},
    };
    if (withRef)
        TableOf(t, "ReferencedAction").rows = {{1, "A", "Ref", At("2000-01-01T00:00:00"), "Action\r\n"}};
    // The three Preferences texts spell AutoScoring three ways: inside CRLF-ended lines, with no
    // line end, and in lower case.
    TableOf(t, "Lesson").rows = {
        {0, At("2000-01-01T00:00:00"), "1", "Demo", "", "BG\r\n", "", "Width=640\r\nHeight=480\r\nAutoScoring=-1\r\n",
         "END\r\n"},
        {5, At("2000-01-01T00:00:00"), "2", "Menu", "", "", "", "AutoScoring=-1", ""},
        {6, At("2000-01-01T00:00:00"), "2", "Menu2", "", "", "", "autoscoring=-1\r\n", ""},
    };
    // The TableType value is added only when the column exists, so the row width always matches
    // Response's columns.
    auto resp = [&](int id, int rid, int seq, const QString& text, int type) {
        JetRow r = {id, At("2001-02-03T04:05:06"), "Question 1", rid, seq, text};
        if (withTableType)
            r.append(type);
        return r;
    };
    // Rows are not in ID or Sequence# order. Element 100 has sequences 2, 1, 10, so numeric order
    // (1, 2, 10) differs from text order (1, 10, 2).
    TableOf(t, "Response").rows = {
        resp(200, 7, 2, "200/2", 2),  resp(100, 3, 2, "100/2", 0), resp(200, 6, 1, "200/1", 2),
        resp(100, 4, 1, "100/1", 0),  resp(100, 5, 10, "100/10", 0), resp(-7, 9, 1, "-7/1", 0),
    };
    return t;
}

QString WriteStore(const QString& dir, const QString& name, const QVector<JetTable>& tables, int version)
{
    JetOptions o;
    o.version = version;
    // The file gets the .mdb suffix, but the returned path has none.
    sxtest::WriteFile(dir + u'/' + name + QStringLiteral(".mdb"), WriteJetDatabase(tables, o));
    return dir + u'/' + name;
}


} // namespace storetest
