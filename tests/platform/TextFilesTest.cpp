// Reading text that may be UTF-8 or Windows-1252, and the durable writes.
#include "platform/TextFiles.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace sx;

// When all the bytes are valid UTF-8 they decode as UTF-8 and a leading BOM is dropped. Otherwise
// the whole buffer is read as Windows-1252. A cut sequence, an overlong form and an encoded
// surrogate all count as invalid. Unassigned bytes map to code points of the same value, NUL is
// kept, and empty input gives a null QString.
TEST(TextFiles, Utf8OrWindows1252)
{
    struct Case { QByteArray bytes; QString expected; } cases[] = {
        {"plain ASCII\r\n", QStringLiteral("plain ASCII\r\n")},
        {"Caf\xc3\xa9 \xe2\x82\xac", QString::fromUtf8("Café €")},                 // UTF-8
        {"\xEF\xBB\xBFKEY=1", QStringLiteral("KEY=1")},                               // BOM dropped
        {"Caf\xe9 \x80 \x93quoted\x94", QString::fromUtf8("Café € “quoted”").replace(u'“', QChar(0x201C))},
        {"abc\xc3", QString::fromUtf8("abcÃ")},                                       // cut sequence
        {"\xc0\x80", QString::fromUtf8("À€")},                                       // overlong form is not UTF-8
        {"\xed\xa0\x80", QString::fromUtf8("í") + QChar(0x00A0) + QChar(0x20AC)},    // encoded surrogate
        {"\x81\x8d\x8f\x90\x9d", QString(QChar(0x81)) + QChar(0x8D) + QChar(0x8F) + QChar(0x90) + QChar(0x9D)},
        {QByteArray("a\0b", 3), QString(QStringLiteral("a")) + QChar(0) + QStringLiteral("b")},
        {"", QString()},
    };
    // The bytes are printed in hex on failure because many of them are not printable.
    for (const auto& c : cases)
        EXPECT_EQ(DecodeText(c.bytes), c.expected) << c.bytes.toHex().constData();
    // One wrong byte anywhere makes the whole text Windows-1252.
    EXPECT_EQ(DecodeText("\xc3\xa9 and \xe9"), QString::fromUtf8("Ã© and é"));
}

// All 256 bytes decode to one character each, and Cp1252Byte maps each back to its byte. A
// character outside the table gives '?'.
TEST(TextFiles, Cp1252BytesBothWays)
{
    // Byte b sits at index b, so text[b] can be checked against b.
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all += char(b);
    const QString text = DecodeCp1252(all);
    ASSERT_EQ(text.size(), 256);
    for (int b = 0; b < 256; ++b)
        EXPECT_EQ(Cp1252Byte(text[b]), b) << b;
    EXPECT_EQ(text[0x80], QChar(0x20AC));
    EXPECT_EQ(text[0x9F], QChar(0x0178));
    EXPECT_EQ(Cp1252Byte(QChar(0x4E2D)), '?');
}

// AppendDurable creates a missing file, appends UTF-8, and an empty append succeeds while adding
// nothing.
TEST(TextFiles, AppendDurableAddsAndNeverTruncates)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("LOG.TXT"));
    ASSERT_TRUE(AppendDurable(path, QStringLiteral("one\r\n"))); // created
    ASSERT_TRUE(AppendDurable(path, QString::fromUtf8("zwei – ü\r\n")));
    ASSERT_TRUE(AppendDurable(path, QString()));
    EXPECT_EQ(sxtest::ReadFile(path), QByteArray("one\r\nzwei \xe2\x80\x93 \xc3\xbc\r\n"));
    EXPECT_EQ(ReadTextFile(path), QString::fromUtf8("one\r\nzwei – ü\r\n"));

    // A large text arrives whole.
    const QString big(300000, u'x');
    ASSERT_TRUE(AppendDurable(path, big));
    // 5 bytes for "one\r\n", plus 13 for "zwei – ü\r\n" (the dash takes 3 UTF-8 bytes, ü 2), plus
    // the 300000 x's.
    EXPECT_EQ(sxtest::ReadFile(path).size(), 5 + 13 + 300000);

    // A missing parent folder is not created, a folder cannot be appended to, and reading a
    // missing file gives no value.
    EXPECT_FALSE(AppendDurable(dir.filePath(QStringLiteral("missing/LOG.TXT")), QStringLiteral("x")));
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("folder")));
    EXPECT_FALSE(AppendDurable(dir.filePath(QStringLiteral("folder")), QStringLiteral("x")));
    EXPECT_FALSE(ReadTextFile(dir.filePath(QStringLiteral("nothing.txt"))).has_value());
}

// The shorter second write replaces the longer first one entirely, with no tail left over. A
// missing folder makes it fail, and no other file remains beside the target.
TEST(TextFiles, ReplaceFileAtomically)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("learner.txt"));
    ASSERT_TRUE(ReplaceFileAtomically(path, "first version, long"));
    ASSERT_TRUE(ReplaceFileAtomically(path, "second"));
    EXPECT_EQ(sxtest::ReadFile(path), QByteArray("second"));
    EXPECT_FALSE(ReplaceFileAtomically(dir.filePath(QStringLiteral("missing/x.txt")), "x"));
    // Nothing is left beside the file.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("learner.txt")});
}

// A FIFO with no writer makes a plain open for reading block. A refusal must come from checking
// the file type first, or this test would hang.
TEST(TextFiles, OnlyRegularFilesAreOpenedAndAPipeNeverBlocks)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("A.INI"));
    sxtest::WriteFile(file, "[S]\r\nK=1\r\n");
    const QString pipe = dir.filePath(QStringLiteral("PIPE.INI"));
    // The pipe is readable and writable by the owner only, and nobody ever writes to it.
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const QString folder = dir.filePath(QStringLiteral("FOLDER.INI"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString toFile = dir.filePath(QStringLiteral("LINK.INI"));
    // On Unix QFile::link makes a symbolic link, so toFile and toPipe test links to each kind.
    ASSERT_TRUE(QFile::link(file, toFile));
    const QString toPipe = dir.filePath(QStringLiteral("PIPELINK.INI"));
    ASSERT_TRUE(QFile::link(pipe, toPipe));

    struct Case {
        QString path;
        bool regular;
    } cases[] = {
        {file, true},       {toFile, true},  {pipe, false}, {toPipe, false}, {folder, false},
        {QStringLiteral("/dev/null"), false}, {dir.filePath(QStringLiteral("MISSING.INI")), false},
    };
    for (const Case& c : cases) {
        // Labels every failure in this pass with the path under test.
        SCOPED_TRACE(c.path.toStdString());
        EXPECT_EQ(IsRegularFile(c.path), c.regular);
        QFile f;
        QString why;
        // On refusal OpenRegularFile must explain why through its last argument; on success f is
        // left open for reading.
        EXPECT_EQ(OpenRegularFile(f, c.path, &why), c.regular) << why.toStdString();
        if (c.regular)
            EXPECT_EQ(f.readAll(), QByteArray("[S]\r\nK=1\r\n"));
        else
            EXPECT_FALSE(why.isEmpty());
        EXPECT_EQ(ReadTextFile(c.path).has_value(), c.regular);
    }
    // Appending: to a regular file (through a link too) or a new one, never into a pipe,
    // a folder or a device.
    EXPECT_TRUE(AppendDurable(toFile, QStringLiteral("L=2\r\n")));
    EXPECT_EQ(sxtest::ReadFile(file), "[S]\r\nK=1\r\nL=2\r\n");
    EXPECT_TRUE(AppendDurable(dir.filePath(QStringLiteral("NEW.LOG")), QStringLiteral("x")));
    for (const QString& p : {pipe, toPipe, folder, QStringLiteral("/dev/null")})
        EXPECT_FALSE(AppendDurable(p, QStringLiteral("x"))) << p.toStdString();
}
