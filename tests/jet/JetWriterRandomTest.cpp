// Random tables (fixed seeds) through the Jet writer and back through libmdb: every
// column type, NULLs, texts of every length and character class, memo values inline,
// on one long-value row or over chains, both versions and both text forms.
#include "MdbRead.h"
#include "data/JetWriter.h"
#include "support/TestSupport.h"

#include <QRandomGenerator>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace sx;

namespace {

// Returns exactly `length` characters. Two calls in three make the text mostly ASCII: each
// character is then a random lowercase letter, except one time in twenty when it is drawn from the
// 13-entry set. Otherwise every character comes from that set. The jet4 flag picks which set, so
// Jet 3 texts only ever draw from the Jet 3 one.
QString RandomText(QRandomGenerator& rng, int length, bool jet4)
{
    static const char16_t jet3Chars[] = {u'a', u'Z', u'0', u' ', u'\r', u'\n', u'\t', u'é', u'€', u'œ', u'ÿ', u'"', u','};
    static const char16_t jet4Chars[] = {u'a', u'Z', u'0', u' ', u'\r', u'\n', u'é', u'€', u'Ā', u'中', u'一', u'ÿ', u'\u0101'};
    QString s;
    s.reserve(length);
    // Mostly runs of one class, so that the one-byte form switches modes now and then.
    const bool mostlyAscii = rng.bounded(3) != 0;
    for (int i = 0; i < length; ++i) {
        if (mostlyAscii && rng.bounded(20) != 0)
            s += QChar(u'a' + rng.bounded(26));
        else
            s += QChar(jet4 ? jet4Chars[rng.bounded(13)] : jet3Chars[rng.bounded(13)]);
    }
    return s;
}

// Thirty fixed seeds, each driving one whole file: the writer options, one to three tables of one
// to twelve random columns, their rows, and beside them the text libmdb is expected to return.
// Every choice comes from rng in a fixed order, so the seed printed with a failure rebuilds the
// same file.
TEST(JetWriterRandom, EveryValueReadsBack)
{
    QTemporaryDir dir;
    const JetType types[] = {JetType::YesNo, JetType::Integer, JetType::Long, JetType::DateTime, JetType::Text, JetType::Memo};
    for (quint32 seed = 1; seed <= 30; ++seed) {
        QRandomGenerator rng(seed);
        JetOptions opt;
        opt.version = rng.bounded(2) ? 4 : 3;
        opt.compressText = rng.bounded(2);
        // Inline limits from 0 to 799 put the memo lengths drawn below on both sides of the limit.
        opt.inlineMemoLimit = rng.bounded(800);
        const bool jet4 = opt.version == 4;
        QVector<JetTable> tables;
        QVector<QVector<QStringList>> expected;
        const int ntables = 1 + rng.bounded(3);
        for (int t = 0; t < ntables; ++t) {
            JetTable table;
            table.name = QStringLiteral("T%1").arg(t);
            const int ncols = 1 + rng.bounded(12);
            for (int c = 0; c < ncols; ++c)
                table.columns.push_back({QStringLiteral("C%1").arg(c), types[rng.bounded(6)], 1 + rng.bounded(255)});
            // One table in four gets no rows; the rest get 0 to 399.
            const int nrows = rng.bounded(4) == 0 ? 0 : rng.bounded(400);
            QVector<QStringList> exp;
            for (int r = 0; r < nrows; ++r) {
                JetRow row;
                QStringList e;
                for (const JetColumn& col : table.columns) {
                    // Yes/No columns are never given NULL; every other column gets it one time in
                    // eight. The expected null QString equals the empty text the reader returns,
                    // since QString's == treats null and empty alike.
                    const bool null = col.type != JetType::YesNo && rng.bounded(8) == 0;
                    if (null) {
                        row << QVariant();
                        e << QString();
                        continue;
                    }
                    switch (col.type) {
                    case JetType::YesNo: {
                        const bool b = rng.bounded(2);
                        row << b;
                        e << (b ? "1" : "0");
                        break;
                    }
                    case JetType::Integer: {
                        const int v = int(rng.bounded(65536)) - 32768;
                        row << v;
                        e << QString::number(v);
                        break;
                    }
                    case JetType::Long: {
                        // All 32 random bits are reinterpreted as signed, so the whole Long range
                        // is covered, negatives included.
                        const qint32 v = qint32(rng.generate());
                        row << qint64(v);
                        e << QString::number(v);
                        break;
                    }
                    case JetType::DateTime: {
                        // Days from 1800-01-01 over about 328 years, so dates both before and
                        // after 1899-12-30 (stored value 0) occur. Only whole seconds are used, so
                        // the second-resolution expected text is exact.
                        const QDateTime dt(QDate(1800, 1, 1).addDays(rng.bounded(120000)),
                                           QTime::fromMSecsSinceStartOfDay(int(rng.bounded(86400)) * 1000), Qt::UTC);
                        row << dt;
                        e << dt.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
                        break;
                    }
                    case JetType::Text: {
                        // Length 0 to col.size inclusive, so both empty and full-width texts
                        // occur.
                        const QString s = RandomText(rng, rng.bounded(col.size + 1), jet4);
                        row << s;
                        e << s;
                        break;
                    }
                    default: {
                        const int pick = rng.bounded(10);
                        // Half the memos are under 100 characters, four in ten under 3000 and one
                        // in ten under 30000, so lengths run from empty to tens of thousands of
                        // characters.
                        const int len = pick < 5 ? rng.bounded(100) : pick < 9 ? rng.bounded(3000) : rng.bounded(30000);
                        const QString s = RandomText(rng, len, jet4);
                        row << s;
                        e << s;
                        break;
                    }
                    }
                }
                table.rows.push_back(row);
                exp.push_back(e);
            }
            tables.push_back(table);
            expected.push_back(exp);
        }
        const QString path = dir.filePath(QStringLiteral("r%1.mdb").arg(seed));
        sxtest::WriteFile(path, WriteJetDatabase(tables, opt));
        const auto data = jettest::ReadWithLibmdb(path);
        // ASSERT stops the whole test at the first failure, and each message carries the seed.
        ASSERT_TRUE(data) << "seed " << seed;
        ASSERT_EQ(data->tables.size(), tables.size()) << "seed " << seed;
        for (int t = 0; t < tables.size(); ++t) {
            const auto& td = data->tables[t];
            ASSERT_EQ(td.rows.size(), expected[t].size()) << "seed " << seed << " table " << t;
            for (int r = 0; r < td.rows.size(); ++r)
                for (int c = 0; c < tables[t].columns.size(); ++c)
                    ASSERT_EQ(td.rows[r][c], expected[t][r][c])
                        << "seed " << seed << " table " << t << " row " << r << " column " << c << " type "
                        << int(tables[t].columns[c].type) << " jet " << opt.version;
        }
    }
}

} // namespace
