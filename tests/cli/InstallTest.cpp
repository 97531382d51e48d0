// cmake --install into a temporary prefix: the programs, the desktop entry, the icon, the
// MIME types and the manual pages land where desktops and man look for them, and they
// hold up to the tools that read them.
#include "cli/CliFixture.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QStandardPaths>

namespace {

using clitest::CliRun;
using clitest::Result;

// The help text as the manual page keeps it, with roff's escapes undone.
QByteArray PlainFromRoff(QByteArray page)
{
    // Removing "\&" before turning "\e" back into a backslash matters: a page holding "\e&" would
    // otherwise become "\&" and then lose its backslash as well.
    page.replace("\\&", "");
    page.replace("\\e", "\\");
    return page;
}

// Each test starts with the desktop component installed under its own prefix. A test that needs
// the programs as well installs again on top.
class Install : public CliRun {
protected:
    void SetUp() override
    {
        CliRun::SetUp();
        // The prefix ends in a slash so that the relative file names in the tests can be appended
        // directly.
        prefix = root + "prefix/";
        // The desktop-entry, MIME and manual-page tests read only what this component installs.
        InstallInto({"--component", "desktop"});
    }
    // cmake --install of the build, the whole of it or the parts named.
    void InstallInto(const QStringList& parts)
    {
        // CMAKE_PROGRAM and BUILD_DIR are string macros. The host environment is passed so that
        // cmake runs as it would outside the tests. An empty parts list installs every component.
        const Result r = Run(QStringLiteral(CMAKE_PROGRAM),
                             QStringList{"--install", QStringLiteral(BUILD_DIR), "--prefix", prefix} + parts,
                             QProcessEnvironment::systemEnvironment());
        // An ASSERT here leaves only this helper. A failure during SetUp still stops gtest from
        // running the test body, but a failure in a call made from a test body returns to that
        // body, which goes on.
        ASSERT_EQ(r.status, 0) << r.out.constData() << r.err.constData();
    }
    QString prefix;
};

TEST_F(Install, EverythingLandsInItsPlace)
{
    // This installs everything, adding the programs to the desktop component that SetUp already
    // put in place.
    InstallInto({});
    for (const char* file : {"bin/parser", "bin/lessonkit", "bin/sorvex-storeread",
                             "share/applications/sorvex-parser.desktop",
                             "share/icons/hicolor/scalable/apps/sorvex-parser.svg",
                             "share/mime/packages/sorvex-lesson.xml", "share/man/man1/parser.1",
                             "share/man/man1/lessonkit.1"})
        EXPECT_TRUE(QFileInfo(prefix + file).isFile()) << file;
    // isFile alone does not show the execute permission, so it is checked separately.
    EXPECT_TRUE(QFileInfo(prefix + "bin/parser").isExecutable());

    // The installed player answers from its new place.
    const Result version = Run(prefix + "bin/parser", {"--version"}, Env());
    // The installed copy of the player is run with the tests' environment, not the build tree's
    // binary.
    EXPECT_EQ(version.status, 0);
    EXPECT_TRUE(version.out.startsWith("parser ")) << version.out.constData();

    // The icon is a picture that Qt draws.
    QImageReader icon(prefix + "share/icons/hicolor/scalable/apps/sorvex-parser.svg");
    // Reading an SVG through QImageReader needs Qt's SVG image-format plugin; a null image means
    // the icon could not be drawn.
    EXPECT_FALSE(icon.read().isNull()) << icon.errorString().toStdString();
}

TEST_F(Install, TheDesktopEntryPassesValidation)
{
    // findExecutable searches PATH and returns an empty string when the tool is absent. The test
    // is then skipped rather than failed.
    const QString validate = QStandardPaths::findExecutable("desktop-file-validate");
    if (validate.isEmpty())
        GTEST_SKIP() << "desktop-file-validate is not installed (Debian package desktop-file-utils)";
    const Result r = Run(validate, {prefix + "share/applications/sorvex-parser.desktop"},
                         QProcessEnvironment::systemEnvironment());
    EXPECT_EQ(r.status, 0) << r.out.constData() << r.err.constData();
    // desktop-file-validate can exit with 0 and still print hints, so the empty output is checked
    // separately.
    EXPECT_TRUE(r.out.isEmpty()) << r.out.constData(); // no hints nor warnings either
    const QByteArray entry = sxtest::ReadFile(prefix + "share/applications/sorvex-parser.desktop");
    // The leading and trailing newlines make each check match a whole line, not part of a longer
    // key or value.
    EXPECT_TRUE(entry.contains("\nExec=parser %f\n"));
    EXPECT_TRUE(entry.contains("\nMimeType=application/x-sorvex-lesson;application/x-sorvex-package;\n"));
}

TEST_F(Install, TheMimeTypesNameLessonsAndPackages)
{
    const QString update = QStandardPaths::findExecutable("update-mime-database");
    if (update.isEmpty())
        GTEST_SKIP() << "update-mime-database is not installed (Debian package shared-mime-info)";
    // update-mime-database compiles the installed package XML into globs2, magic and subclasses
    // inside the same share/mime folder.
    const Result r = Run(update, {prefix + "share/mime"}, QProcessEnvironment::systemEnvironment());
    ASSERT_EQ(r.status, 0) << r.err.constData();
    const QByteArray globs = sxtest::ReadFile(prefix + "share/mime/globs2");
    // globs2 lines have the form weight:type:pattern, so the match starts at the colon before the
    // type.
    EXPECT_TRUE(globs.contains(":application/x-sorvex-lesson:*.svx")) << globs.constData();
    EXPECT_TRUE(globs.contains(":application/x-sorvex-package:*.svz")) << globs.constData();
    const QByteArray magic = sxtest::ReadFile(prefix + "share/mime/magic");
    EXPECT_TRUE(magic.contains("application/x-sorvex-lesson"));
    EXPECT_TRUE(magic.contains("SORVEX-OUTLINE "));
    const QByteArray subclasses = sxtest::ReadFile(prefix + "share/mime/subclasses");
    // A line in subclasses names the child type and then its parent, separated by one space.
    EXPECT_TRUE(subclasses.contains("application/x-sorvex-package application/zip")) << subclasses.constData();
}

TEST_F(Install, TheManualPagesSayWhatHelpSays)
{
    // The page is unescaped first, so that it can be compared byte for byte with the raw --help
    // output.
    const QByteArray parserPage = PlainFromRoff(sxtest::ReadFile(prefix + "share/man/man1/parser.1"));
    EXPECT_TRUE(parserPage.startsWith(".TH parser 1 ")) << parserPage.left(80).constData();
    const Result parserHelp = Run(sxtest::ParserPath(), {"--help"}, Env());
    ASSERT_EQ(parserHelp.status, 0);
    // The help text must sit verbatim inside a no-fill block, between ".nf" and ".fi" lines.
    EXPECT_TRUE(parserPage.contains(".nf\n" + parserHelp.out + ".fi\n"));

    const QByteArray kitPage = PlainFromRoff(sxtest::ReadFile(prefix + "share/man/man1/lessonkit.1"));
    const Result overview = Run(sxtest::LessonkitPath(), {"--help"}, Env());
    ASSERT_EQ(overview.status, 0);
    EXPECT_TRUE(kitPage.contains(".nf\n" + overview.out + ".fi\n"));
    // Each subcommand's help sits under a section named by the command in upper case, for example
    // ".SH PLAY".
    for (const char* command : {"build", "pack", "dump", "play"}) {
        // Failures inside the loop are labelled with the command being checked.
        SCOPED_TRACE(command);
        const Result one = Run(sxtest::LessonkitPath(), {command, "--help"}, Env());
        ASSERT_EQ(one.status, 0);
        EXPECT_TRUE(kitPage.contains(".SH " + QByteArray(command).toUpper() + "\n.nf\n" + one.out + ".fi\n"));
    }

    // man itself reads the page, where it is installed.
    const QString man = QStandardPaths::findExecutable("man");
    // Without man the test ends here and passes; it is not marked as skipped.
    if (man.isEmpty())
        return;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Fixing the width makes man's formatting independent of the terminal the tests run in.
    env.insert("MANWIDTH", "100");
    // The -l option makes man read the given file instead of searching its manual path.
    const Result shown = Run(man, {"-l", prefix + "share/man/man1/lessonkit.1"}, env);
    EXPECT_EQ(shown.status, 0) << shown.err.constData();
    EXPECT_TRUE(shown.out.contains("lessonkit play [LESSON] [options]")) << shown.out.constData();
}

} // namespace
