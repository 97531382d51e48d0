// Package operations on real zip files: finding the outline entry and its date,
// unpacking flat into TempPath, hostile entry names, links and bombs, the ".WEB" file.
#include "ZipMaker.h"

#include "data/Packages.h"
#include "shell/PlayerSettings.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace sx;
using sxtest::MakeZip;
using sxtest::ZipEntry;

namespace {

// Each test gets a fresh temporary root with TempPath two levels down at work/TEMP/, so an entry
// named "../evil" would land in root/work/ and "../../outside/evil2" in root/outside/, the places
// the hostile-name test checks stay empty.
class PackageFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        root = tmp.path() + "/";
        ResetSettings();
        Settings().TempPath = root + "work/TEMP/";
        QDir().mkpath(Settings().TempPath);
        // The outside folder exists so escaping entries and the planted link have a real target;
        // finding nothing new there afterwards shows extraction stayed in TempPath.
        QDir().mkpath(root + "outside");
    }
    void TearDown() override
    {
        // Package limits are set for the whole process by SetPackageLimits, so defaults are
        // restored here to stop a test that lowers them from refusing packages in later tests.
        SetPackageLimits(PackageLimits{});
        ResetSettings();
    }
    // Lists hidden and system entries too, so a stray dotfile or link left by extraction shows in
    // the comparisons; QDir::Name sorts case-sensitively, which puts "GOOD.SVX" before
    // "abs-evil-sorvex".
    QStringList TempFiles() const
    {
        QDir d(Settings().TempPath);
        return d.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    }
    QTemporaryDir tmp;
    QString root;
};

} // namespace

// A text file, a zero-byte file, a missing path and a directory all count as no package; only a
// zip that opens does.
TEST_F(PackageFiles, IsPackageOnlyForReadableZips)
{
    ASSERT_TRUE(MakeZip(root + "ok.zip", {{"A.SVX", "x"}}));
    sxtest::WriteFile(root + "plain.svx", "not a zip");
    sxtest::WriteFile(root + "empty.zip", "");
    EXPECT_TRUE(IsPackage(root + "ok.zip"));
    EXPECT_FALSE(IsPackage(root + "plain.svx"));
    EXPECT_FALSE(IsPackage(root + "empty.zip"));
    EXPECT_FALSE(IsPackage(root + "missing.zip"));
    EXPECT_FALSE(IsPackage(root));
}

// The outline entry is the first entry by position whose extension is SVX in any case, returned
// without its folder ("lessons/intro.Svx" gives "intro.Svx"), while the date comes from the last
// such entry, here the backslash-pathed SECOND.SVX stamped t2.
TEST_F(PackageFiles, OutlineEntryIsTheFirstSvxAndItsDateTheLast)
{
    const qint64 t1 = QDateTime(QDate(2003, 5, 1), QTime(10, 0, 0)).toSecsSinceEpoch();
    const qint64 t2 = QDateTime(QDate(2004, 6, 2), QTime(12, 30, 0)).toSecsSinceEpoch();
    ASSERT_TRUE(MakeZip(root + "COURSE.ZIP", {{"readme.txt", "r", false, false, t1},
                                              {"lessons/intro.Svx", "1", false, false, t1},
                                              {"INTRO.mdb", "m"},
                                              {R"(old\SECOND.SVX)", "2", false, false, t2}}));
    EXPECT_EQ(FindLessonInPackage(root + "COURSE.ZIP", "COURSE.ZIP"), "intro.Svx");
    EXPECT_EQ(PackageLessonDate(root + "COURSE.ZIP"), QDateTime::fromSecsSinceEpoch(t2));
    // None: the file unchanged, no date.
    ASSERT_TRUE(MakeZip(root + "none.zip", {{"a.txt", "a"}}));
    // With no outline entry, or no readable package, FindLessonInPackage hands back its second
    // argument unchanged.
    EXPECT_EQ(FindLessonInPackage(root + "none.zip", "none.zip"), "none.zip");
    EXPECT_FALSE(PackageLessonDate(root + "none.zip").isValid());
    EXPECT_EQ(FindLessonInPackage(root + "missing.zip", "X.SVX"), "X.SVX");
    // A directory or a link is no outline entry.
    ASSERT_TRUE(MakeZip(root + "odd.zip", {{"D.SVX/", "", false, true},
                                           {"L.SVX", "/etc/passwd", true},
                                           {"REAL.SVX", "r"}}));
    // The directory entry and the link entry are passed over, so the third entry, REAL.SVX, is the
    // answer.
    EXPECT_EQ(FindLessonInPackage(root + "odd.zip", "odd.zip"), "REAL.SVX");
}

TEST_F(PackageFiles, UnpacksFlatIntoTempPath)
{
    ASSERT_TRUE(MakeZip(root + "p.zip", {{"A.SVX", "outline"},
                                         {"sub/dir/PIC.BMP", "picture"},
                                         {R"(win\style\SND.WAV)", "sound"},
                                         {"emptydir/", "", false, true}}));
    // Each file is written under its last path component, whether split by "/" or "\", and the
    // directory entry writes nothing, so three flat files result.
    EXPECT_EQ(ExtractPackage(root + "p.zip"), PackageOk);
    EXPECT_EQ(TempFiles(), (QStringList{"A.SVX", "PIC.BMP", "SND.WAV"}));
    EXPECT_EQ(sxtest::ReadFile(Settings().TempPath + "PIC.BMP"), "picture");
    // Unpacking again replaces the copies.
    ASSERT_TRUE(MakeZip(root + "p2.zip", {{"x/PIC.BMP", "new"}}));
    EXPECT_EQ(ExtractPackage(root + "p2.zip"), PackageOk);
    EXPECT_EQ(sxtest::ReadFile(Settings().TempPath + "PIC.BMP"), "new");
}

TEST_F(PackageFiles, HostileNamesStayInsideTempPath)
{
    ASSERT_TRUE(MakeZip(root + "evil.zip", {{"../evil", "1"},
                                            {"../../outside/evil2", "2"},
                                            {R"(..\evil3)", "3"},
                                            {R"(..\..\outside\evil4)", "4"},
                                            {"/tmp/abs-evil-sorvex", "5"},
                                            {R"(C:\evil6)", "6"},
                                            {"..", "7"},
                                            {".", "8"},
                                            {"dir/..", "9"},
                                            {"GOOD.SVX", "good"}}));
    // Hostile names do not fail the package: each is cut to its last component, and entries whose
    // last component is "..", "." or empty are dropped, as "dir/.." shows.
    EXPECT_EQ(ExtractPackage(root + "evil.zip"), PackageOk);
    // Only last components are written, and only plain ones.
    EXPECT_EQ(TempFiles(), (QStringList{"GOOD.SVX", "abs-evil-sorvex", "evil", "evil2", "evil3", "evil4", "evil6"}));
    EXPECT_FALSE(QFileInfo::exists(root + "work/evil"));
    EXPECT_FALSE(QFileInfo::exists(root + "outside/evil2"));
    EXPECT_FALSE(QFileInfo::exists(root + "outside/evil4"));
    EXPECT_FALSE(QFileInfo::exists(root + "work/evil3"));
    // Absolute names are cut the same way: "/tmp/abs-evil-sorvex" becomes "abs-evil-sorvex" and
    // "C:\evil6" becomes "evil6".
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("/tmp/abs-evil-sorvex")));
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("C:\\evil6")));
}

TEST_F(PackageFiles, SymbolicLinksAreNotUnpackedNorFollowed)
{
    // The link entry points outside the temporary root; only A.SVX appears afterwards, so link
    // entries are skipped rather than created.
    ASSERT_TRUE(MakeZip(root + "link.zip", {{"LINK.BMP", (root + "outside/target").toUtf8(), true},
                                            {"A.SVX", "a"}}));
    EXPECT_EQ(ExtractPackage(root + "link.zip"), PackageOk);
    EXPECT_EQ(TempFiles(), QStringList{"A.SVX"});

    // A link planted in TempPath under an entry's name is replaced, not written through.
    ASSERT_TRUE(QFile::remove(Settings().TempPath + "A.SVX"));
    // The link is made before its target exists; after extraction the target still holds "keep"
    // and A.SVX is an ordinary file holding "a".
    ASSERT_TRUE(QFile::link(root + "outside/victim", Settings().TempPath + "A.SVX"));
    sxtest::WriteFile(root + "outside/victim", "keep");
    EXPECT_EQ(ExtractPackage(root + "link.zip"), PackageOk);
    EXPECT_EQ(sxtest::ReadFile(root + "outside/victim"), "keep");
    EXPECT_FALSE(QFileInfo(Settings().TempPath + "A.SVX").isSymLink());
    EXPECT_EQ(sxtest::ReadFile(Settings().TempPath + "A.SVX"), "a");
}

TEST_F(PackageFiles, BombsAreRefusedBeforeAnythingIsWritten)
{
    // Entry count.
    QVector<ZipEntry> many;
    // Thirty entries: a limit of 20 refuses the package and a limit of 30 accepts it, so an entry
    // count equal to maxEntries passes.
    for (int i = 0; i < 30; ++i)
        many.append({QStringLiteral("F%1.TXT").arg(i).toUtf8(), "x"});
    ASSERT_TRUE(MakeZip(root + "many.zip", many));
    PackageLimits lim;
    lim.maxEntries = 20;
    SetPackageLimits(lim);
    EXPECT_EQ(ExtractPackage(root + "many.zip"), PackageRefused);
    // An empty TempPath after a refusal shows the limits are checked before any entry is written.
    EXPECT_TRUE(TempFiles().isEmpty());
    lim.maxEntries = 30;
    SetPackageLimits(lim);
    EXPECT_EQ(ExtractPackage(root + "many.zip"), PackageOk);
    for (const QString& f : TempFiles())
        QFile::remove(Settings().TempPath + f);

    // Total size: two entries that each fit but together do not.
    SetPackageLimits(PackageLimits{});
    // Each entry is 614,400 bytes, below the 1,048,576 limit, but together they come to 1,228,800,
    // above it.
    ASSERT_TRUE(MakeZip(root + "big.zip", {{"A.BIN", QByteArray(600 * 1024, 'a')},
                                           {"B.BIN", QByteArray(600 * 1024, 'b')}}));
    lim = PackageLimits{};
    lim.maxTotalBytes = 1024 * 1024;
    SetPackageLimits(lim);
    EXPECT_EQ(ExtractPackage(root + "big.zip"), PackageRefused);
    EXPECT_TRUE(TempFiles().isEmpty());

    // Ratio, with the default limits: 64 MiB of zeros packs to about 64 KiB.
    SetPackageLimits(PackageLimits{});
    // The archive stays under 1 MiB while holding 64 MiB, so only the compression ratio can
    // trigger the refusal; A.SVX is not written either.
    ASSERT_TRUE(MakeZip(root + "bomb.zip", {{"A.SVX", "a"}, {"ZERO.BIN", QByteArray(64 << 20, '\0')}}));
    EXPECT_GT(QFileInfo(root + "bomb.zip").size(), 0);
    EXPECT_LT(QFileInfo(root + "bomb.zip").size(), 1 << 20);
    EXPECT_EQ(ExtractPackage(root + "bomb.zip"), PackageRefused);
    EXPECT_TRUE(TempFiles().isEmpty());
    // The same ratio on a small entry is an ordinary flat picture.
    ASSERT_TRUE(MakeZip(root + "flat.zip", {{"FLAT.BMP", QByteArray(1 << 20, '\0')}}));
    EXPECT_EQ(ExtractPackage(root + "flat.zip"), PackageOk);
}

TEST_F(PackageFiles, NothingToUnpackIntoWithoutTempPath)
{
    ASSERT_TRUE(MakeZip(root + "p.zip", {{"A.SVX", "a"}}));
    // With TempPath empty the result is PackageNoTempPath even for an existing zip; once restored,
    // a missing file gives PackageNotAZip.
    Settings().TempPath.clear();
    EXPECT_EQ(ExtractPackage(root + "p.zip"), PackageNoTempPath);
    Settings().TempPath = root + "work/TEMP/";
    EXPECT_EQ(ExtractPackage(root + "nothing.zip"), PackageNotAZip);
}

TEST_F(PackageFiles, WebAddressTable)
{
    struct Case {
        const char* web;      // content of INTRO.WEB; nullptr: no such file
        const char* address;
    } cases[] = {
        {"[WebAddress]\r\nAddress=http://h/lessons/\r\n", "http://h/lessons/"},
        {"[WebAddress]\r\nAddress=http://h/lessons\r\n", "http://h/lessons/"},
        {"[WebAddress]\r\nAddress=http://h/lessons/   \r\n", "http://h/lessons/"},
        {"[WebAddress]\r\nAddress=http://h/l/INTRO.svx\r\n", "http://h/l/"},
        {"[webaddress]\r\naddress=HTTP://H/L/\r\n", "HTTP://H/L/"},
        {"[WebAddress]\r\nOther=1\r\n", ""},
        {"[WebAddress]\r\nAddress=\r\n", ""},
        {nullptr, ""},
    };
    Settings().LessonName = "INTRO";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.web ? c.web : "none");
        QVector<ZipEntry> e = {{"INTRO.SVX", "o"}};
        if (c.web)
            e.append(ZipEntry{"INTRO.WEB", c.web});
        ASSERT_TRUE(MakeZip(root + "w.zip", e));
        // Removes any INTRO.WEB an earlier case left in TempPath so it cannot supply an address to
        // a later case, above all the one with no .WEB file.
        QFile::remove(Settings().TempPath + "INTRO.WEB");
        EXPECT_EQ(ReadWebAddress(root + "w.zip"), QString::fromUtf8(c.address));
    }
    EXPECT_EQ(ReadWebAddress(root + "missing.zip"), "");
}

TEST(VersionFile, Name)
{
    // The version name is the text before the first dot plus ".ver", so "a.b.svx" gives "a.ver"
    // and a name with no dot gives "".
    EXPECT_EQ(VersionFileName("INTRO.SVX"), "INTRO.ver");
    EXPECT_EQ(VersionFileName("a.b.svx"), "a.ver");
    EXPECT_EQ(VersionFileName("NODOT"), "");
}
