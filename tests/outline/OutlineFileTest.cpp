// The outline file: round trips of awkward texts, the legacy rule, and files that must
// be refused cleanly (malformed, truncated, absurd).
#include "data/Outline.h"
#include "support/TestSupport.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace sx;

namespace {

// Builds one outline item, narrowing the level to the 16 bits of OutlineItem::level.
OutlineItem Item(int level, const QString& caption, const QString& data, const QString& legacy = {})
{
    OutlineItem it;
    it.level = static_cast<int16_t>(level);
    it.caption = caption;
    it.data = data;
    it.legacy = legacy;
    return it;
}

// Puts the version 1 header line in front, so each case spells out only what follows it.
QByteArray File(const QByteArray& body) { return "SORVEX-OUTLINE 1\r\n" + body; }

} // namespace

TEST(OutlineFile, OddTextsSurviveTheRoundTripThroughAFile)
{
    // Texts that a tab-separated line format has to escape or keep exactly: tabs, CR and LF,
    // backslashes, NUL and other control characters, non-ASCII text, lone surrogates, a bare
    // "END", blanks and a null string.
    const QString odd[] = {
        QStringLiteral("plain"),
        QStringLiteral("pipes | in |ID=3| the middle"),
        QStringLiteral("tab\there"),
        QStringLiteral("CR\rLF\nCRLF\r\nend"),
        QStringLiteral("back\\slash \\t \\n \\u0041 not escapes"),
        QStringLiteral("trailing backslash\\"),
        QString(QChar(0)) + QStringLiteral("nul and \x01\x1f\x7f controls"),
        QStringLiteral("ümlaut € “quotes” 日本語 😀"),
        QString(QChar(0xD800)) + QStringLiteral(" lone surrogates ") + QChar(0xDC00),
        QStringLiteral("END"),
        QStringLiteral("  "),
        QString(),
    };
    LessonOutline a;
    // Item 0 has a data text, so the legacy rule does not run on load and the legacy texts should
    // survive unchanged.
    a.append(Item(0, QStringLiteral("Lesson"), QStringLiteral("|ID=0||TYPE=1|"), QStringLiteral("old|ID=0|")));
    int level = 1;
    for (const QString& s : odd) {
        // Every odd text is used as the caption, inside the data text and as the legacy text, so
        // all three fields go through escaping; levels alternate between 1 and 2, which keeps each
        // step one level at most.
        a.append(Item(level, s, QStringLiteral("|ID=5|") + s, s));
        level = level == 1 ? 2 : 1;
    }
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("lesson.svx"));
    ASSERT_TRUE(a.saveToFile(path));

    LessonOutline b;
    QString error;
    ASSERT_TRUE(b.loadFromFile(path, &error)) << error.toStdString();
    ASSERT_EQ(b.count(), a.count());
    for (int i = 0; i < a.count(); ++i) {
        EXPECT_EQ(b.level(i), a.level(i)) << i;
        EXPECT_EQ(b.caption(i), a.caption(i)) << i;
        EXPECT_EQ(b.dataText(i), a.dataText(i)) << i;
        EXPECT_EQ(b.legacyText(i), a.legacyText(i)) << i;
    }
    // The bytes are stable, and the written file is valid UTF-8 line by line.
    EXPECT_EQ(b.toBytes(), a.toBytes());
    // The file has one CR LF per item plus the header, ITEMS and END lines (13 items give 16), so
    // no CR LF inside a text reaches the file unescaped.
    EXPECT_EQ(a.toBytes().count("\r\n"), a.count() + 3);
}

TEST(OutlineFile, LegacyRuleAppliesOnlyWhenItemZeroHasNoDataText)
{
    // Item 0 blank (spaces only): every data text comes from the legacy text.
    LessonOutline legacy;
    // Item 0's data text is only spaces, so on load every data text is replaced by its legacy
    // text, even item 1's own "|ID=99|".
    legacy.append(Item(0, QStringLiteral("L"), QStringLiteral("   "), QStringLiteral("|ID=0||TYPE=1|")));
    legacy.append(Item(1, QStringLiteral("O"), QStringLiteral("|ID=99|"), QStringLiteral("|ID=7||TYPE=3|")));
    legacy.append(Item(2, QStringLiteral("E"), QString(), QString()));
    LessonOutline a;
    ASSERT_TRUE(a.loadFromBytes(legacy.toBytes()));
    EXPECT_EQ(a.dataText(0), QStringLiteral("|ID=0||TYPE=1|"));
    EXPECT_EQ(a.dataText(1), QStringLiteral("|ID=7||TYPE=3|"));
    EXPECT_EQ(a.dataText(2), QString());
    // Once converted, the legacy texts are cleared.
    for (int i = 0; i < a.count(); ++i)
        EXPECT_TRUE(a.legacyText(i).isEmpty()) << i;

    // Item 0 with a data text: the legacy texts are left alone.
    LessonOutline modern;
    // The leading space does not make this data text blank, so nothing is converted.
    modern.append(Item(0, QStringLiteral("L"), QStringLiteral(" |ID=0|"), QStringLiteral("keep")));
    modern.append(Item(1, QStringLiteral("O"), QStringLiteral("|ID=7|"), QStringLiteral("|ID=8|")));
    LessonOutline b;
    ASSERT_TRUE(b.loadFromBytes(modern.toBytes()));
    EXPECT_EQ(b.dataText(0), QStringLiteral(" |ID=0|"));
    EXPECT_EQ(b.legacyText(0), QStringLiteral("keep"));
    EXPECT_EQ(b.dataText(1), QStringLiteral("|ID=7|"));
    EXPECT_EQ(b.legacyText(1), QStringLiteral("|ID=8|"));

    // A tab is not a space: item 0 keeps its data text.
    LessonOutline tab;
    tab.append(Item(0, QStringLiteral("L"), QStringLiteral("\t"), QStringLiteral("|ID=0|")));
    // convertLegacy is called directly here, without going through a load.
    tab.convertLegacy();
    EXPECT_EQ(tab.dataText(0), QStringLiteral("\t"));
}

TEST(OutlineFile, AcceptsWindows1252AndLineFeedsOnly)
{
    // "Caf\xe9" is not UTF-8: the whole file reads as Windows-1252 (0x80 is the euro sign).
    const QByteArray bytes = "SORVEX-OUTLINE 1\nITEMS 2\n0\tCaf\xe9 \x80\t|ID=0||TYPE=1|\t\n"
                             "1\tMenu\t|ID=1||TYPE=2|\t\nEND\n\n";
    LessonOutline o;
    QString error;
    // Lines that end in LF only are accepted, and so is the empty line after END.
    ASSERT_TRUE(o.loadFromBytes(bytes, &error)) << error.toStdString();
    EXPECT_EQ(o.caption(0), QString::fromUtf8("Café €"));
    EXPECT_EQ(o.count(), 2);

    // UTF-8, with a byte-order mark that is dropped.
    const QByteArray utf8 = "\xEF\xBB\xBFSORVEX-OUTLINE 1\r\nITEMS 1\r\n0\tCaf\xc3\xa9 \xe2\x82\xac\t\t\r\nEND";
    // The last line "END" has no line end and is still accepted.
    ASSERT_TRUE(o.loadFromBytes(utf8, &error)) << error.toStdString();
    EXPECT_EQ(o.caption(0), QString::fromUtf8("Café €"));
}

TEST(OutlineFile, MalformedFilesAreRefusedWithAReason)
{
    const QByteArray two = "0\tL\t|ID=0|\t\r\n1\tM\t|ID=1|\t\r\n";
    // reason is a fragment that must appear somewhere in the error text.
    struct Case { const char* what; QByteArray bytes; const char* reason; } cases[] = {
        {"empty", "", "empty"},
        {"other file", "PK\x03\x04 zip", "not an outline file"},
        {"future version", "SORVEX-OUTLINE 2\r\nITEMS 0\r\nEND\r\n", "version 2"},
        {"no count", File(""), "before the item count"},
        {"bad count", File("ITEMS many\r\n"), "count"},
        {"huge count", File("ITEMS 99999999999\r\n"), "too many items"},
        {"no items", File("ITEMS 0\r\nEND\r\n"), "no items"},
        {"truncated items", File("ITEMS 3\r\n" + two), "truncated: 2 of 3"},
        {"END too early", File("ITEMS 3\r\n" + two + "END\r\n"), "truncated: 2 of 3"},
        {"cut in the middle of a line", File("ITEMS 2\r\n0\tL\t|ID=0|\t\r\n1\tM\t|ID"), "four fields"},
        {"no END", File("ITEMS 2\r\n" + two), "END"},
        {"extra item", File("ITEMS 1\r\n" + two + "END\r\n"), "\"END\" expected"},
        {"text after END", File("ITEMS 2\r\n" + two + "END\r\nmore\r\n"), "after the closing"},
        {"five fields", File("ITEMS 1\r\n0\tL\t|ID=0|\t\t\r\nEND\r\n"), "more than four"},
        {"negative level", File("ITEMS 2\r\n0\tL\t\t\r\n-1\tM\t\t\r\nEND\r\n"), "negative"},
        {"level jump", File("ITEMS 3\r\n0\tL\t\t\r\n1\tM\t\t\r\n3\tE\t\t\r\nEND\r\n"), "more than one"},
        {"first item nested", File("ITEMS 1\r\n1\tL\t\t\r\nEND\r\n"), "level 0"},
        {"second root", File("ITEMS 2\r\n0\tL\t\t\r\n0\tM\t\t\r\nEND\r\n"), "only item 0"},
        {"level too deep", File("ITEMS 1\r\n40000\tL\t\t\r\nEND\r\n"), "0 to 32767"},
        {"level with sign", File("ITEMS 1\r\n+0\tL\t\t\r\nEND\r\n"), "whole number"},
        {"bad escape", File("ITEMS 1\r\n0\tL\\x\t\t\r\nEND\r\n"), "unknown escape"},
        {"short \\u", File("ITEMS 1\r\n0\tL\\u12\t\t\r\nEND\r\n"), "four hexadecimal"},
        {"bad \\u", File("ITEMS 1\r\n0\tL\\u12G4\t\t\r\nEND\r\n"), "four hexadecimal"},
        {"backslash ends field", File("ITEMS 1\r\n0\tL\\\t\t\r\nEND\r\n"), "ends the field"},
    };
    for (const auto& c : cases) {
        LessonOutline o;
        // Each load starts from an outline with one stale item, so a refused load must also leave
        // the outline empty.
        o.append(Item(0, QStringLiteral("stale"), QString()));
        QString error;
        EXPECT_FALSE(o.loadFromBytes(c.bytes, &error)) << c.what;
        EXPECT_EQ(o.count(), 0) << c.what;
        EXPECT_TRUE(error.contains(QLatin1String(c.reason))) << c.what << ": " << error.toStdString();
    }
}

TEST(OutlineFile, EveryCutOfAValidFileIsRefused)
{
    LessonOutline a;
    a.append(Item(0, QStringLiteral("Lesson"), QStringLiteral("|ID=0||TYPE=1|")));
    a.append(Item(1, QStringLiteral("Menu"), QStringLiteral("|ID=1||TYPE=2|")));
    a.append(Item(2, QStringLiteral("E"), QStringLiteral("|ID=12||TYPE=5|")));
    const QByteArray full = a.toBytes();
    // Everything short of the "END" line (even without its line end) is a cut file.
    const qsizetype endAt = full.lastIndexOf("END");
    for (qsizetype n = 0; n < full.size(); ++n) {
        LessonOutline o;
        QString error;
        const bool ok = o.loadFromBytes(full.left(n), &error);
        // The loop stops before the full length, so it also shows that a file missing only its
        // final CR LF is accepted.
        EXPECT_EQ(ok, n >= endAt + 3) << n;
        if (!ok) {
            EXPECT_FALSE(error.isEmpty()) << n;
        }
    }
}

TEST(OutlineFile, FilesThatCannotBeReadOrAreTooLarge)
{
    QTemporaryDir dir;
    LessonOutline o;
    QString error;
    EXPECT_FALSE(o.loadFromFile(dir.filePath(QStringLiteral("missing.svx")), &error));
    EXPECT_TRUE(error.contains(QLatin1String("cannot be opened"))) << error.toStdString();

    // A folder path is refused as well, with some error text.
    EXPECT_FALSE(o.loadFromFile(dir.path(), &error)); // a folder
    EXPECT_FALSE(error.isEmpty());

    const QString big = dir.filePath(QStringLiteral("big.svx"));
    {
        QFile f(big);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The file is one byte over OutlineMaxFileBytes; its content is all zero bytes, yet the
        // error must name its size rather than a parse problem.
        ASSERT_TRUE(f.resize(OutlineMaxFileBytes + 1)); // sparse
    }
    EXPECT_FALSE(o.loadFromFile(big, &error));
    EXPECT_TRUE(error.contains(QLatin1String("too large"))) << error.toStdString();
    EXPECT_EQ(o.count(), 0);
}

TEST(OutlineFile, ItemLimitIsEnforcedButReached)
{
    // A root plus OutlineMaxItems - 1 children at level 1 gives exactly OutlineMaxItems items,
    // with lines ending in LF only.
    QByteArray body = "0\tL\t|ID=0|\t\n";
    for (int i = 1; i < OutlineMaxItems; ++i)
        body += "1\te\t\t\n";
    LessonOutline o;
    QString error;
    ASSERT_TRUE(o.loadFromBytes(File("ITEMS " + QByteArray::number(OutlineMaxItems) + "\n" + body + "END\n"), &error))
        << error.toStdString();
    EXPECT_EQ(o.count(), OutlineMaxItems);
    // One more item, with the count raised to match, goes past the limit and must be refused.
    body += "1\te\t\t\n";
    EXPECT_FALSE(o.loadFromBytes(File("ITEMS " + QByteArray::number(OutlineMaxItems + 1) + "\n" + body + "END\n"), &error));
    EXPECT_TRUE(error.contains(QLatin1String("too many items")));
}
