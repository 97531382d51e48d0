// Outside names joined under a folder: they may use "\" and any letter case, and must
// never lead out of the folder.
#include "platform/Paths.h"
#include "platform/SxError.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <unistd.h>

using namespace sx;

namespace {

// Each test gets a new temporary folder holding a "lesson" folder with mixed-case names
// (Media/Intro.BMP, Media/Sounds/Ding.wav, Page.TXT). Beside it sit secret.txt and an "outside"
// folder, which serve as targets that must stay out of reach.
class Paths : public ::testing::Test {
protected:
    // The case tests depend on the exact case written here: "media\\intro.bmp" must come back as
    // the on-disk "Media/Intro.BMP".
    void SetUp() override
    {
        ASSERT_TRUE(outer_.isValid());
        root_ = outer_.path() + QStringLiteral("/lesson");
        ASSERT_TRUE(QDir().mkpath(root_ + QStringLiteral("/Media/Sounds")));
        sxtest::WriteFile(root_ + QStringLiteral("/Media/Intro.BMP"), "bmp");
        sxtest::WriteFile(root_ + QStringLiteral("/Media/Sounds/Ding.wav"), "wav");
        sxtest::WriteFile(root_ + QStringLiteral("/Page.TXT"), "txt");
        sxtest::WriteFile(outer_.path() + QStringLiteral("/secret.txt"), "secret");
        ASSERT_TRUE(QDir().mkpath(outer_.path() + QStringLiteral("/outside")));
    }
    // Results are compared as strings, so rest must be spelled in the on-disk case, with one "/"
    // between it and root_.
    QString In(const QString& rest) const { return root_ + u'/' + rest; }
    // ::symlink stores the target as given and returns 0 on success, so a relative target such as
    // "OutDir" is resolved from the folder that holds the link.
    void Link(const QString& target, const QString& linkInRoot)
    {
        ASSERT_EQ(::symlink(QFile::encodeName(target).constData(),
                            QFile::encodeName(In(linkInRoot)).constData()),
                  0);
    }

    // QTemporaryDir removes the folder and everything in it when the fixture is destroyed, links
    // included.
    QTemporaryDir outer_;
    // Stored without a trailing "/"; one test adds it to check that both forms work.
    QString root_;
};

} // namespace

TEST_F(Paths, WindowsNamesAreFoundWithoutRegardToCase)
{
    // Each name is looked up one component at a time without regard to case. "\\" counts as a
    // separator, and empty or "." components are dropped. A component that does not exist is kept
    // as written, so a new file can still be named.
    struct Case { const char* name; const char* expected; } cases[] = {
        {"media\\intro.bmp", "Media/Intro.BMP"},
        {"MEDIA/SOUNDS/DING.WAV", "Media/Sounds/Ding.wav"},
        {"Media\\\\Sounds\\ding.wav", "Media/Sounds/Ding.wav"}, // doubled separator
        {".\\page.txt", "Page.TXT"},
        {"Media/./Intro.bmp", "Media/Intro.BMP"},
        {"media\\new.bmp", "Media/new.bmp"},          // missing last part kept as written
        {"NewFolder\\Intro.bmp", "NewFolder/Intro.bmp"}, // missing folder kept as written
        {"Page.TXT", "Page.TXT"},
    };
    // ASSERT_TRUE stops the test at the first name that is refused; the name is streamed so the
    // failing case can be seen.
    for (const auto& c : cases) {
        const auto got = JoinInside(root_, QString::fromUtf8(c.name));
        ASSERT_TRUE(got.has_value()) << c.name;
        EXPECT_EQ(*got, In(QString::fromUtf8(c.expected))) << c.name;
    }
    // The folder may be given with or without its trailing "/".
    EXPECT_EQ(JoinInside(root_ + u'/', QStringLiteral("page.txt")), In(QStringLiteral("Page.TXT")));
}

// When two files differ only in case, the one spelled exactly as asked wins, so each spelling
// reaches its own file.
TEST_F(Paths, AnExactMatchWinsOverOtherCases)
{
    // The file system here tells case apart, so this makes a second file beside Intro.BMP.
    sxtest::WriteFile(In(QStringLiteral("Media/intro.bmp")), "other");
    EXPECT_EQ(JoinInside(root_, QStringLiteral("Media\\intro.bmp")), In(QStringLiteral("Media/intro.bmp")));
    EXPECT_EQ(JoinInside(root_, QStringLiteral("Media\\Intro.BMP")), In(QStringLiteral("Media/Intro.BMP")));
}

// Refused names include absolute and UNC paths, drive prefixes, a colon in any component, and
// names that reduce to nothing. Any ".." component is refused, even where the path would end
// inside the folder, as "Media\\..\\Page.TXT" shows.
TEST_F(Paths, NamesThatWouldLeaveTheFolderAreRefused)
{
    const char* bad[] = {
        "..\\evil", "../evil", "..", "Media/../../secret.txt", "Media\\..\\Page.TXT",
        "/etc/passwd", "\\etc\\passwd", "\\\\server\\share\\x", "C:\\Windows\\win.ini",
        "c:evil", "Media\\c:x", "", ".", ".\\", "/", "a\\..\\..\\b",
    };
    for (const char* name : bad)
        EXPECT_FALSE(JoinInside(root_, QString::fromUtf8(name)).has_value()) << name;
    // A NUL inside the name is refused.
    EXPECT_FALSE(JoinInside(root_, QStringLiteral("a") + QChar(0) + QStringLiteral("b")).has_value());
    // An empty root is refused before the name is even looked at.
    EXPECT_FALSE(JoinInside(QString(), QStringLiteral("x")).has_value());
    // The throwing form reports the same refusal as an SxError carrying ErrBadFileName; FAIL()
    // runs only if nothing was thrown.
    try {
        JoinInsideOrThrow(root_, QStringLiteral("..\\evil"));
        FAIL();
    } catch (const SxError& e) {
        EXPECT_EQ(e.number(), ErrBadFileName);
    }
}

// A link is judged by where it leads: links to a file, a folder or a missing target outside are
// refused under any case. A link that points back inside is kept, and the result keeps the link's
// own name (Pictures/...) rather than its target.
TEST_F(Paths, LinksLeadingOutsideAreRefused)
{
    Link(outer_.path() + QStringLiteral("/secret.txt"), QStringLiteral("leak.txt"));
    Link(outer_.path() + QStringLiteral("/outside"), QStringLiteral("OutDir"));
    Link(outer_.path() + QStringLiteral("/outside/not-yet"), QStringLiteral("dangling"));
    Link(root_ + QStringLiteral("/Media"), QStringLiteral("Pictures"));     // stays inside
    // "OutDir" resolves next to the link, so Chain reaches the outside only through two links.
    Link(QStringLiteral("OutDir"), QStringLiteral("Chain"));                 // link to a link outside

    EXPECT_FALSE(JoinInside(root_, QStringLiteral("leak.txt")).has_value());
    EXPECT_FALSE(JoinInside(root_, QStringLiteral("LEAK.TXT")).has_value());
    EXPECT_FALSE(JoinInside(root_, QStringLiteral("OutDir")).has_value());
    // A file that does not exist yet behind a link to the outside: writing it would
    // create it outside.
    EXPECT_FALSE(JoinInside(root_, QStringLiteral("outdir\\new.txt")).has_value());
    // A dangling link is refused even though nothing exists at its target yet.
    EXPECT_FALSE(JoinInside(root_, QStringLiteral("dangling")).has_value());
    EXPECT_FALSE(JoinInside(root_, QStringLiteral("Chain\\x")).has_value());

    EXPECT_EQ(JoinInside(root_, QStringLiteral("pictures\\intro.bmp")), In(QStringLiteral("Pictures/Intro.BMP")));
    EXPECT_EQ(JoinInside(root_, QStringLiteral("Pictures\\new.bmp")), In(QStringLiteral("Pictures/new.bmp")));
}

// When the root itself is a link, containment is checked inside what it leads to, yet results keep
// the alias as their prefix.
TEST_F(Paths, AFolderReachedThroughALinkIsItsOwnInside)
{
    // The lesson folder itself may be a link (a mounted or moved lesson).
    const QString alias = outer_.path() + QStringLiteral("/alias");
    ASSERT_EQ(::symlink(QFile::encodeName(root_).constData(), QFile::encodeName(alias).constData()), 0);
    Link(root_ + QStringLiteral("/Media"), QStringLiteral("Pictures"));
    EXPECT_EQ(JoinInside(alias, QStringLiteral("pictures\\intro.bmp")), alias + QStringLiteral("/Pictures/Intro.BMP"));
    EXPECT_EQ(JoinInside(alias, QStringLiteral("page.txt")), alias + QStringLiteral("/Page.TXT"));
}

// A plain name has no separator of either kind and no colon, and is not empty, "." or "..", so
// "..." passes. LastComponent splits on either separator and gives an empty string after a
// trailing one. WithSlash adds "/" only when it is missing and leaves an empty string empty.
TEST(PathNames, PlainNamesAndLastComponents)
{
    for (const char* ok : {"a.txt", "PARSER.QCR", "name with spaces", "..."})
        EXPECT_TRUE(IsPlainFileName(QString::fromUtf8(ok))) << ok;
    for (const char* bad : {"", ".", "..", "a/b", "a\\b", "c:x", "/"})
        EXPECT_FALSE(IsPlainFileName(QString::fromUtf8(bad))) << bad;
    EXPECT_EQ(LastComponent(QStringLiteral("a\\b/c.txt")), QStringLiteral("c.txt"));
    EXPECT_EQ(LastComponent(QStringLiteral("c.txt")), QStringLiteral("c.txt"));
    EXPECT_EQ(LastComponent(QStringLiteral("dir/")), QString());
    EXPECT_EQ(WithSlash(QStringLiteral("/tmp")), QStringLiteral("/tmp/"));
    EXPECT_EQ(WithSlash(QStringLiteral("/tmp/")), QStringLiteral("/tmp/"));
    EXPECT_EQ(WithSlash(QString()), QString());
}
