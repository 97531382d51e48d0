// The store reader's own decoding: Date/Time values, Jet 3 and Jet 4 texts, and the
// header checks (Jet version, database password), against the project's Jet writer and
// real Access files.
#include "StoreReadCore.h"

#include "StoreTestSupport.h"
#include "data/JetWriter.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QRandomGenerator>
#include <gtest/gtest.h>

using namespace sx;

namespace {

QString Text(const QByteArray& bytes, int jet)
{
    std::string out;
    sxstore::AppendJetText(out, reinterpret_cast<const unsigned char*>(bytes.constData()), size_t(bytes.size()), jet);
    return QString::fromStdString(out);
}

QString DateText(double v) { return QString::fromStdString(sxstore::JetDateText(v)); }

QString RealMdb(const QString& name) { return sxtest::RealMdbFixture(name); }

} // namespace

TEST(StoreDecode, DatesAreDaysSince18991230WithTheTimeAsFraction)
{
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {0.0, "1899-12-30T00:00:00"},
        {1.5, "1899-12-31T12:00:00"},
        {2.0, "1900-01-01T00:00:00"},
        {-1.25, "1899-12-29T06:00:00"},       // negative days: the fraction still counts forward
        {-0.5, "1899-12-30T12:00:00"},
        {2.9999999999, "1900-01-02T00:00:00"}, // rounds to the next day
        {37742.0 + 10.0 / 24.0, "2003-05-01T10:00:00"},
        {60.0, "1900-02-28T00:00:00"},         // no 29 February 1900
        {2958465.9999884, "9999-12-31T23:59:59"},
        {-657434.0, "0100-01-01T00:00:00"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DateText(c.value), QString::fromLatin1(c.text)) << c.value;
    for (double bad : {std::nan(""), HUGE_VAL, -HUGE_VAL, 1e12, -1e12, 2958466.0, -657435.0})
        EXPECT_EQ(DateText(bad), QString()) << bad;

    // Whatever the writer stores, the reader gives back, to the second.
    QRandomGenerator rng(1213);
    const qint64 from = QDateTime(QDate(1700, 1, 1), QTime(0, 0), Qt::UTC).toSecsSinceEpoch();
    const qint64 to = QDateTime(QDate(9999, 12, 31), QTime(23, 59, 59), Qt::UTC).toSecsSinceEpoch();
    for (int i = 0; i < 2000; ++i) {
        const QDateTime dt = QDateTime::fromSecsSinceEpoch(from + qint64(rng.generateDouble() * double(to - from)), Qt::UTC);
        EXPECT_EQ(DateText(JetDateValue(dt)), dt.toString(Qt::ISODate).left(19)) << dt.toString(Qt::ISODate).toStdString();
    }
}

TEST(StoreDecode, TextsOfBothFormats)
{
    // Jet 4: what the writer encodes, compressed or not, the reader decodes.
    const QString texts[] = {
        QStringLiteral(""), QStringLiteral("plain ASCII\r\n"), QStringLiteral("caf\u00e9 \u00fc\u00ff"),
        QStringLiteral("mixed € and ascii € again"), QStringLiteral("日本語 text ✓"),
        QStringLiteral("\u0100 low byte zero \u2000 \u4E00"), QStringLiteral("emoji 😀 pair"),
        QString(3000, QChar(u'x')) + QStringLiteral("€") + QString(3000, QChar(u'y')),
        // ASCII is narrowed eight units and 4096 units at a time: other characters and
        // surrogate pairs at and across those edges.
        QString(4095, QChar(u'a')) + QStringLiteral("😀") + QString(20, QChar(u'b')),
        QString(4096, QChar(u'a')) + QStringLiteral("é"), QString(7, QChar(u'a')) + QStringLiteral("😀bcdefgh"),
        QStringLiteral("abcdefgabcdefghijklmnop"),
    };
    for (const QString& t : texts) {
        EXPECT_EQ(Text(JetEncodeText4(t, true), 1), t) << t.toStdString();
        EXPECT_EQ(Text(JetEncodeText4(t, false), 1), t) << t.toStdString();
    }
    // Compressed text switching modes by hand: "ab", then "€" as UTF-16, then "c".
    EXPECT_EQ(Text(QByteArray("\xFF\xFE" "ab" "\x00" "\xAC\x20" "\x00" "c", 9), 1), QStringLiteral("ab€c"));
    // Lone surrogates and an odd byte count do not break the text.
    EXPECT_EQ(Text(QByteArray("\x3D\xD8" "A\x00", 4), 1), QStringLiteral("\uFFFDA"));
    EXPECT_EQ(Text(QByteArray("\x00\xDE" "A\x00" "B", 5), 1), QStringLiteral("\uFFFDA"));
    // A lone high surrogate before a run of ASCII, plain and compressed.
    QByteArray lone("\x3D\xD8", 2);
    for (char c : QByteArray("abcdefghi"))
        lone.append(c).append('\0');
    EXPECT_EQ(Text(lone, 1), QStringLiteral("\uFFFDabcdefghi"));
    EXPECT_EQ(Text(QByteArray("\xFF\xFE" "\x00" "\x3D\xD8" "\x00" "abcdef", 12), 1), QStringLiteral("\uFFFDabcdef"));
    // Texts mostly of other characters stay linear (a page of Greek with a space between words).
    QString greek;
    for (int i = 0; i < 20000; ++i)
        greek += (i % 6 == 5) ? QChar(u' ') : QChar(char16_t(0x03B1 + i % 20));
    EXPECT_EQ(Text(JetEncodeText4(greek, false), 1), greek);
    // Jet 3: code page 1252.
    EXPECT_EQ(Text(QByteArray("\x80 caf\xE9 \x9F", 8), 0), QStringLiteral("€ café Ÿ"));
}

TEST(StoreDecode, HeaderChecksRefuseOtherFormatsAndPasswords)
{
    auto check = [](const QByteArray& head, int* jet = nullptr) {
        sxstore::Failure f;
        int j = -1;
        const bool ok = sxstore::CheckHeader(reinterpret_cast<const unsigned char*>(head.constData()),
                                             size_t(head.size()), j, f);
        if (jet)
            *jet = j;
        return ok ? 0 : int(f.number);
    };
    auto headOf = [](const QString& path) {
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
        return f.read(4096);
    };
    int jet = -1;
    EXPECT_EQ(check(headOf(RealMdb("jackcess-testV1997.mdb")), &jet), 0);
    EXPECT_EQ(jet, 0);
    EXPECT_EQ(check(headOf(RealMdb("jackcess-test2V2000.mdb")), &jet), 0);
    EXPECT_EQ(jet, 1);
    EXPECT_EQ(check(headOf(RealMdb("mdbreader-V2003_with-password.mdb"))), 3031);
    for (int version : {3, 4}) {
        JetOptions o;
        o.version = version;
        o.created = QDateTime(QDate(2026, 12, 13), QTime(8, 0), Qt::UTC);
        const QByteArray built = WriteJetDatabase({}, o);
        EXPECT_EQ(check(built, &jet), 0) << version;
        EXPECT_EQ(jet, version == 3 ? 0 : 1);
        QByteArray accdb = built;
        accdb[0x14] = 2;
        EXPECT_EQ(check(accdb), 3343);
        EXPECT_EQ(check(built.left(100)), 3343);
    }
    EXPECT_EQ(check(QByteArray(4096, 'x')), 3343);
    EXPECT_EQ(check(QByteArray()), 3343);
}

TEST(StoreDecode, LongValueRowsAreTheLibrarysRowsOnEveryPage)
{
    // The reader takes long-value rows from its own copy of each page instead of the
    // library's page swapping. On every page and row of real files (with deleted rows and
    // overflow rows) and of stores with memos chained over many pages, both must give the
    // same bytes, and refuse the same rows.
    QTemporaryDir dir;
    QStringList files;
    for (const char* name : {"jackcess-delTestV2003.mdb", "jackcess-overflowTestV2000.mdb", "jackcess-test2V1997.mdb",
                             "jackcess-test2V2000.mdb", "jackcess-testV1997.mdb", "mdbreader-V2000-numeric.mdb"})
        files << RealMdb(QString::fromLatin1(name));
    for (int version : {3, 4}) {
        JetTable t{QStringLiteral("Elements"), {{QStringLiteral("ID#"), JetType::Long}, {QStringLiteral("Text"), JetType::Memo}}, {}};
        for (int i = 0; i < 12; ++i)
            t.rows.append({i, QString(700 * i * i + 30, QChar(u'a' + i))});
        JetOptions o;
        o.version = version;
        const QString path = dir.filePath(QStringLiteral("memo%1.mdb").arg(version));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(WriteJetDatabase({t}, o));
        f.close();
        files << path;
    }
    for (const QString& path : files) {
        MdbHandle* mdb = mdb_open(QFile::encodeName(path).constData(), MDB_NOFLAGS);
        ASSERT_NE(mdb, nullptr) << path.toStdString();
        const size_t pg = mdb->fmt->pg_size;
        const long pages = long(QFileInfo(path).size() / qint64(pg));
        sxstore::LongValuePages ours(mdb);
        int compared = 0;
        for (long p = 1; p < pages; ++p) {
            for (int row = 0; row < 256; row += (row < 40 ? 1 : 37)) {
                const int pgRow = int(p << 8 | row);
                void* buf = nullptr;
                int off = 0;
                size_t len = 0;
                const bool lib = mdb_find_pg_row(mdb, pgRow, &buf, &off, &len) == 0 && off >= 0 &&
                                 size_t(off) + len <= pg;
                const QByteArray libBytes = lib ? QByteArray(static_cast<const char*>(buf) + off, qsizetype(len)) : QByteArray();
                const unsigned char* data = nullptr;
                size_t n = 0;
                const bool mine = ours.Row(pgRow, data, n);
                ASSERT_EQ(mine, lib) << path.toStdString() << " page " << p << " row " << row;
                if (mine) {
                    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(data), qsizetype(n)), libBytes)
                        << path.toStdString() << " page " << p << " row " << row;
                    ++compared;
                }
            }
        }
        EXPECT_GT(compared, 0) << path.toStdString();
        mdb_close(mdb);
    }
}
