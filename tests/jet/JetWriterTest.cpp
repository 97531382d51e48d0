// The Jet writer, read back through mdbtools: its command-line tools and libmdb
// in-process, for both file versions.
#include "MdbRead.h"
#include "data/JetWriter.h"
#include "platform/SxError.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace sx;
using jettest::ReadWithLibmdb;

namespace {

// Every expected date is built in UTC, so neither the writer input nor the expected text depends
// on the local time zone.
QDateTime Utc(int y, int m, int d, int h = 0, int mi = 0, int s = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, mi, s), Qt::UTC);
}

// A memo of about `bytes` characters of numbered CR LF lines.
QString BigMemo(int bytes, const QString& extra = QString())
{
    QString s;
    for (int i = 0; s.size() < bytes; ++i)
        s += QStringLiteral("Line %1 of the memo%2\r\n").arg(i).arg(extra);
    return s;
}

struct Fixture {
    QVector<JetTable> tables;
    // Expected text per table, per row, per column, as the libmdb reader gives it.
    QVector<QVector<QStringList>> expected;
};

// Builds three tables. Mixed has five rows covering every column type with range-end values, Many
// has 3000 rows with memos of varied lengths, and Empty has no rows. The version only changes the
// non-ASCII text: the Jet 3 forms leave out characters such as Ā that Jet 3 refuses.
Fixture MakeFixture(int version)
{
    const bool jet4 = version == 4;
    Fixture f;
    JetTable mixed;
    mixed.name = QStringLiteral("Mixed");
    mixed.columns = {{QStringLiteral("Flag"), JetType::YesNo},
                     {QStringLiteral("ID#"), JetType::Long},
                     {QStringLiteral("Small"), JetType::Integer},
                     {QStringLiteral("Name"), JetType::Text, 20},
                     {QStringLiteral("Body"), JetType::Memo},
                     {QStringLiteral("When"), JetType::DateTime},
                     {QStringLiteral("Notes"), JetType::Memo},
                     {QStringLiteral("Wide"), JetType::Text, 255}};
    const QString accents = jet4 ? QStringLiteral("Café € ĀŁ中") : QStringLiteral("Café € œ");
    const QString big = BigMemo(41000, QStringLiteral(" é€"));
    const QString medium = BigMemo(1500); // one long-value row
    const QString wideMemo = jet4 ? BigMemo(3000, QStringLiteral(" 中")) : BigMemo(1800);
    struct R { bool flag; qint64 id; int small; QString name; QString body; QDateTime when; QVariant notes; };
    // The rows reach the Integer ends -32768 and 32767, the Long maximum, the zero date 1899-12-30
    // and a date before it, an empty name and body, and a NULL note.
    const R rows[] = {
        {true, 1, 7, QStringLiteral("First"), QStringLiteral("A=1\r\nB=2\r\n"), Utc(2003, 5, 1, 10), QStringLiteral("short")},
        {false, -5, -32768, accents, big, Utc(1899, 12, 30), QVariant()},
        {true, 2147483647, 32767, QString(), QString(), Utc(1850, 6, 15, 6), medium},
        {false, 0, 0, QStringLiteral("01234567890123456789"), wideMemo, Utc(2026, 12, 13, 23, 59, 59), accents},
        {true, 42, 1, QStringLiteral("Ā"), accents + QStringLiteral("\r\n"), Utc(2000, 1, 1), BigMemo(20000)},
    };
    QVector<QStringList> exp;
    for (const R& r : rows) {
        QString name = r.name;
        // Jet 3 refuses characters outside code page 1252, so that row gets a plain A there, and
        // the expected text uses the substituted name.
        if (!jet4 && name == QStringLiteral("Ā"))
            name = QStringLiteral("A");
        // Long rows: Jet 3 needs its jump table once offsets pass 255.
        const QString wide = QString(240 + int(r.id % 5), QLatin1Char('w')) + accents;
        // wide holds 240 to 244 w's plus accents. For example, id 1 gives 241 w's, -5 gives 240
        // because -5 % 5 is 0, and 2147483647 gives 242.
        mixed.rows.push_back({r.flag, r.id, r.small, name, r.body, r.when, r.notes, wide});
        // A NULL note's QVariant().toString() is empty, which matches what the reader returns for
        // NULL.
        exp.push_back({r.flag ? QStringLiteral("1") : QStringLiteral("0"), QString::number(r.id), QString::number(r.small),
                       name, r.body, r.when.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")), r.notes.toString(), wide});
    }
    f.tables.push_back(mixed);
    f.expected.push_back(exp);

    JetTable many;
    many.name = QStringLiteral("Many");
    many.columns = {{QStringLiteral("ID#"), JetType::Long}, {QStringLiteral("Text"), JetType::Text, 50},
                    {QStringLiteral("Memo"), JetType::Memo}};
    exp.clear();
    for (int i = 0; i < 3000; ++i) {
        const QString t = QStringLiteral("Row %1").arg(i);
        // Every tenth row gets a multi-line memo of at least 300 to 3290 characters. Rows with i %
        // 10 == 1 get i % 700 copies of 'i', from 0 to 699, which crosses both inline limits the
        // variants use; row 701, for instance, gets one 'i'. The rest get a short m<i>.
        const QString m = i % 10 == 0 ? BigMemo(300 + i) : i % 10 == 1 ? QString(i % 700, QLatin1Char('i')) : QStringLiteral("m%1").arg(i);
        many.rows.push_back({i, t, m});
        exp.push_back({QString::number(i), t, m});
    }
    f.tables.push_back(many);
    f.expected.push_back(exp);

    JetTable empty;
    empty.name = QStringLiteral("Empty");
    empty.columns = {{QStringLiteral("ID#"), JetType::Long}, {QStringLiteral("Action"), JetType::Memo}};
    f.tables.push_back(empty);
    // No rows are expected: the table checks that a memo column with no data still reads back.
    f.expected.push_back({});
    return f;
}

struct Variant {
    int version;
    bool compress;
    // Inline memo limit handed to the writer; it is 64 unless a variant sets it.
    int inlineLimit = 64;
};

class JetWriterRoundTrip : public ::testing::TestWithParam<Variant> {
protected:
    // Each parameter writes its own file from the fixture of the same version, and both tests
    // below read that one file.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        fixture = MakeFixture(GetParam().version);
        JetOptions o;
        o.version = GetParam().version;
        o.compressText = GetParam().compress;
        o.inlineMemoLimit = GetParam().inlineLimit;
        path = dir.filePath(QStringLiteral("t.mdb"));
        sxtest::WriteFile(path, WriteJetDatabase(fixture.tables, o));
    }
    QTemporaryDir dir;
    Fixture fixture;
    QString path;
};

TEST_P(JetWriterRoundTrip, LibmdbReadsEveryValue)
{
    const auto data = ReadWithLibmdb(path);
    ASSERT_TRUE(data);
    // Only user tables are listed, in catalog order, which matches the order they were handed to
    // the writer.
    EXPECT_EQ(data->userTables, (QStringList{"Mixed", "Many", "Empty"}));
    for (int t = 0; t < fixture.tables.size(); ++t) {
        const auto* td = data->table(fixture.tables[t].name);
        ASSERT_TRUE(td) << fixture.tables[t].name.toStdString();
        // The row count stored in the table definition is checked separately from the rows
        // actually fetched below.
        EXPECT_EQ(td->declaredRows, fixture.tables[t].rows.size());
        ASSERT_EQ(td->columns.size(), fixture.tables[t].columns.size());
        for (int c = 0; c < td->columns.size(); ++c) {
            EXPECT_EQ(td->columns[c].name, fixture.tables[t].columns[c].name);
            // The JetType value itself is compared with libmdb's column type code.
            EXPECT_EQ(td->columns[c].type, int(fixture.tables[t].columns[c].type));
        }
        ASSERT_EQ(td->rows.size(), fixture.expected[t].size()) << td->name.toStdString();
        for (int r = 0; r < td->rows.size(); ++r)
            for (int c = 0; c < td->columns.size(); ++c)
                ASSERT_EQ(td->rows[r][c], fixture.expected[t][r][c])
                    << td->name.toStdString() << " row " << r << " column " << c;
    }
}

TEST_P(JetWriterRoundTrip, CommandLineToolsReadTheFile)
{
    QByteArray out, err;
    ASSERT_EQ(sxtest::RunProgram("mdb-ver", {path}, &out, &err), 0) << err.toStdString();
    EXPECT_EQ(out.trimmed(), GetParam().version == 4 ? QByteArray("JET4") : QByteArray("JET3"));

    ASSERT_EQ(sxtest::RunProgram("mdb-tables", {"-1", path}, &out, &err), 0) << err.toStdString();
    EXPECT_EQ(out, QByteArray("Mixed\nMany\nEmpty\n"));
    // -S adds the system tables, so MSysObjects must be among them.
    ASSERT_EQ(sxtest::RunProgram("mdb-tables", {"-1", "-S", path}, &out, &err), 0);
    EXPECT_TRUE(out.contains("MSysObjects\n"));

    ASSERT_EQ(sxtest::RunProgram("mdb-schema", {path}, &out, &err), 0) << err.toStdString();
    const QString schema = QString::fromUtf8(out);
    // Each column line appears as mdb-schema prints it: the name in brackets, three tabs, then the
    // type name.
    for (const char* s : {"CREATE TABLE [Mixed]", "[Flag]\t\t\tBoolean", "[ID#]\t\t\tLong Integer",
                          "[Small]\t\t\tInteger", "[Name]\t\t\tText (20)", "[Body]\t\t\tMemo/Hyperlink",
                          "[When]\t\t\tDateTime", "CREATE TABLE [Empty]"})
        EXPECT_TRUE(schema.contains(QString::fromLatin1(s))) << s << "\n" << schema.toStdString();

    // Unquoted export with separators that no value holds, so memo line ends survive.
    const QString fs(QChar(0x1F)), rs(QChar(0x1E));
    for (int t = 0; t < fixture.tables.size(); ++t) {
        // -H drops the header row, -Q drops the quotes and -T sets the date text. The output ends
        // with a record separator, so splitting leaves an empty last piece, which is checked and
        // removed.
        ASSERT_EQ(sxtest::RunProgram("mdb-export", {"-H", "-Q", "-d", fs, "-R", rs, "-T", "%Y-%m-%dT%H:%M:%S",
                                                    path, fixture.tables[t].name}, &out, &err), 0)
            << err.toStdString();
        QStringList rows = QString::fromUtf8(out).split(rs);
        ASSERT_EQ(rows.takeLast(), QString());
        ASSERT_EQ(rows.size(), fixture.expected[t].size());
        for (int r = 0; r < rows.size(); ++r) {
            QStringList expected = fixture.expected[t][r];
            const QStringList got = rows[r].split(fs);
            ASSERT_EQ(got.size(), expected.size());
            for (int c = 0; c < got.size(); ++c) {
                if (fixture.tables[t].columns[c].type == JetType::DateTime)
                    continue; // the tool's date text is checked in its own test
                ASSERT_EQ(got[c], expected[c]) << fixture.tables[t].name.toStdString() << " row " << r << " column " << c;
            }
        }
    }
}

// Five writer setups. The name function turns Variant{3, false, 700} into Jet3Inline700 and
// Variant{4, true} into Jet4CompressedInline64.
INSTANTIATE_TEST_SUITE_P(Versions, JetWriterRoundTrip,
                         ::testing::Values(Variant{4, true}, Variant{4, false}, Variant{3, false},
                                           Variant{4, true, 700}, Variant{3, false, 700}),
                         [](const auto& info) {
                             return QStringLiteral("Jet%1%2Inline%3").arg(info.param.version)
                                 .arg(info.param.compress ? "Compressed" : "").arg(info.param.inlineLimit).toStdString();
                         });

TEST(JetWriter, MemoStorageFormsAndPageKinds)
{
    // Short values stay in the row, middle ones take one long-value row, long ones a chain:
    // the file grows accordingly and all read back.
    auto sizeFor = [](const QString& memo) {
        // Default options throughout, so only the memo value changes between sizes.
        JetTable t{QStringLiteral("T"), {{QStringLiteral("M"), JetType::Memo}}, {{memo}}};
        return WriteJetDatabase({t}).size();
    };
    const qsizetype base = sizeFor(QStringLiteral("x"));
    EXPECT_EQ(sizeFor(QString(60, QLatin1Char('y'))), base);      // inline
    // U+4E2D takes two bytes, as the 18000 below counts, so 2000 of them are 4000 bytes and add
    // exactly one 4096-byte page.
    EXPECT_EQ(sizeFor(QString(2000, QChar(0x4E2D))), base + 4096); // one long-value page
    EXPECT_GE(sizeFor(QString(9000, QChar(0x4E2D))), base + 5 * 4096); // 18000 bytes over a chain
}

// With compression on, a text is written as FF FE followed by one byte per character, with 00
// switching into and out of two-byte characters. This form is used only when it is shorter than
// plain UTF-16LE. "ab" takes 4 bytes either way, so UTF-16 wins ties, while "aé€bcdef" takes 13
// bytes against 16.
TEST(JetWriter, CompressedTextForm)
{
    EXPECT_EQ(JetEncodeText4(QStringLiteral("abc"), true), QByteArray("\xFF\xFE" "abc", 5));
    EXPECT_EQ(JetEncodeText4(QStringLiteral("ab"), true), QByteArray("a\0b\0", 4)); // not shorter
    // é fits one byte; € needs the two-byte mode, switched in and out with 00.
    EXPECT_EQ(JetEncodeText4(QStringLiteral("aé€bcdef"), true), QByteArray("\xFF\xFE" "a\xE9\0\xAC\x20\0bcdef", 13));
    // The mixed form would be 2 + 1 + 1 + 1 + 2 + 1 + 2 = 10 bytes, the same as UTF-16.
    EXPECT_EQ(JetEncodeText4(QStringLiteral("aé€bc"), true).size(), 10); // mixed form not shorter: UTF-16
    // A character whose low byte is 00 cannot be written in the mixed form.
    EXPECT_EQ(JetEncodeText4(QStringLiteral("aaaaĀ"), true).left(2), QByteArray("a\0", 2));
    EXPECT_EQ(JetEncodeText4(QStringLiteral("abc"), false), QByteArray("a\0b\0c\0", 6));
}

// A date value counts days from 1899-12-30, with the time as a fraction of a day. Before that day
// the fraction takes the sign of the days, so 06:00 on 29 December 1899 is -1.25, not -0.75.
TEST(JetWriter, DateValues)
{
    struct Case { QDateTime dt; double v; } cases[] = {
        {Utc(1899, 12, 30), 0.0},
        {Utc(1899, 12, 30, 6), 0.25},
        {Utc(1899, 12, 29, 6), -1.25},
        {Utc(2000, 1, 1), 36526.0},
        {Utc(2003, 5, 1, 18), 37742.75},
    };
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(JetDateValue(c.dt), c.v) << c.dt.toString(Qt::ISODate).toStdString();
        EXPECT_EQ(JetDateFromValue(c.v), c.dt) << c.v;
    }
    EXPECT_EQ(JetDateFromValue(JetDateValue(Utc(2026, 12, 13, 23, 59, 59))), Utc(2026, 12, 13, 23, 59, 59));
    // A value a hair under one day comes back as the next midnight, not as a time late on the day
    // before.
    EXPECT_EQ(JetDateFromValue(1.0 - 1e-10), Utc(1899, 12, 31)); // rounds into the next day
}

// The round trip skips mdb-export's date columns, so its own date text is compared here for three
// values.
TEST(JetWriter, DateTextOfTheCommandLineTool)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("d.mdb"));
    JetTable t{QStringLiteral("D"), {{QStringLiteral("When"), JetType::DateTime}},
               {{Utc(2003, 5, 1, 10)}, {Utc(2026, 12, 13, 23, 59, 59)}, {Utc(2000, 1, 1)}}};
    sxtest::WriteFile(path, WriteJetDatabase({t}));
    QByteArray out;
    ASSERT_EQ(sxtest::RunProgram("mdb-export", {"-H", "-Q", "-T", "%Y-%m-%dT%H:%M:%S", path, "D"}, &out), 0);
    EXPECT_EQ(out, QByteArray("2003-05-01T10:00:00\n2026-12-13T23:59:59\n2000-01-01T00:00:00\n"));
}

// JetValueProblem describes why a value does not fit and returns empty text when it fits. The
// writer throws SxError naming the table, the row counted from 1, and the column.
TEST(JetWriter, RefusesValuesThatDoNotFit)
{
    struct Case { JetColumn col; QVariant v; int version; const char* problem; } cases[] = {
        {{"N", JetType::Text, 5}, QStringLiteral("123456"), 4, "text longer than 5 characters"},
        {{"N", JetType::Text, 5}, QStringLiteral("ĀĀ"), 3, "not in code page 1252"},
        {{"N", JetType::Memo}, QStringLiteral("中"), 3, "not in code page 1252"},
        {{"N", JetType::Integer}, 40000, 4, "number out of range"},
        {{"N", JetType::Long}, qint64(1) << 33, 4, "number out of range"},
        {{"N", JetType::Long}, QStringLiteral("12"), 4, "expected a whole number"},
        {{"N", JetType::YesNo}, 1, 4, "expected true or false"},
        {{"N", JetType::DateTime}, QStringLiteral("2003-05-01"), 4, "expected a date and time"},
        {{"N", JetType::Memo}, QString(0x800000, QLatin1Char('m')), 4, "memo longer than 8388607 characters"},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(JetValueProblem(c.col, c.v, c.version).contains(QLatin1String(c.problem)))
            << c.problem << ": " << JetValueProblem(c.col, c.v, c.version).toStdString();
        JetOptions o;
        o.version = c.version;
        // try/catch is used instead of EXPECT_THROW so the message can be checked; ADD_FAILURE
        // records a write that did not throw.
        try {
            WriteJetDatabase({{QStringLiteral("T"), {c.col}, {{c.v}}}}, o);
            ADD_FAILURE() << c.problem;
        } catch (const SxError& e) {
            EXPECT_TRUE(e.description().contains(QLatin1String("table T, row 1, column N"))) << e.description().toStdString();
        }
    }
    // A table whose definition would not fit on one page is refused, not cut.
    for (int version : {3, 4}) {
        JetTable wide{QStringLiteral("Wide"), {}, {}};
        for (int c = 0; c < 200; ++c)
            wide.columns.push_back({QStringLiteral("Column%1").arg(c), JetType::Long});
        JetOptions o;
        o.version = version;
        EXPECT_THROW(WriteJetDatabase({wide}, o), SxError) << version;
        // 60 Long columns fit for Jet 3 and 80 for Jet 4, while 200 fit neither.
        wide.columns.resize(version == 3 ? 60 : 80);
        EXPECT_NO_THROW(WriteJetDatabase({wide}, o)) << version;
    }
    // "Café€" is five characters, all accepted by Jet 3, so a text exactly the column size passes.
    // A NULL Text value has no problem either.
    EXPECT_EQ(JetValueProblem({"N", JetType::Text, 5}, QStringLiteral("Café€"), 3), QString());
    EXPECT_EQ(JetValueProblem({"N", JetType::Text, 5}, QVariant(), 4), QString());
}

} // namespace
