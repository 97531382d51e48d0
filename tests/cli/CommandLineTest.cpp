// The command lines of parser and lessonkit as a user types them: help and version without
// a display, a lesson given by its outline, package or folder, and the paths that end with
// a message and a status other than 0.
#include "cli/CliFixture.h"

#include <QFile>
#include <QFileInfo>

namespace {

using clitest::CliRun;
using clitest::Result;

class CommandLine : public CliRun {
protected:
    // The demo lesson built into a folder of its own.
    QString BuildDemo(const QString& folder)
    {
        // EXPECT rather than ASSERT, so a failed build still returns the folder and the calling
        // test goes on.
        QByteArray err;
        EXPECT_EQ(sxtest::RunLessonkit({"build", sxtest::SourceDir() + "/examples/demo/demo.json", folder}, nullptr, &err), 0)
            << err.constData();
        return folder;
    }
};

TEST_F(CommandLine, HelpAndVersionPrintAndEndWithoutADisplay)
{
    // A platform that does not exist: any GUI application made would abort the program.
    QProcessEnvironment env = Env();
    // Any attempt to create a GUI application under this platform aborts. A status of 0 here shows
    // that help and version never create one.
    env.insert("QT_QPA_PLATFORM", "no-such-platform");

    const Result help = Run(sxtest::ParserPath(), {"--help"}, env);
    EXPECT_EQ(help.status, 0) << help.err.constData();
    EXPECT_TRUE(help.out.startsWith("Usage: parser [LESSON]\n")) << help.out.constData();
    for (const char* says : {"LESSON.svx", "PACKAGE", "FOLDER", "USER=NAME", "LESSON=PATH", "F10", "Exit status"})
        EXPECT_TRUE(help.out.contains(says)) << says;

    const Result version = Run(sxtest::ParserPath(), {"--version"}, env);
    EXPECT_EQ(version.status, 0);
    EXPECT_TRUE(version.out.startsWith("parser ")) << version.out.constData();
    EXPECT_TRUE(version.out.endsWith("\n"));

    // An unknown option ends with status 2, and the message names the option.
    const Result unknown = Run(sxtest::ParserPath(), {"--fullscreen"}, env);
    EXPECT_EQ(unknown.status, 2);
    EXPECT_TRUE(unknown.err.contains("unknown option --fullscreen")) << unknown.err.constData();

    const Result overview = Run(sxtest::LessonkitPath(), {"--help"}, env);
    EXPECT_EQ(overview.status, 0);
    for (const char* command : {"build", "pack", "dump", "play"}) {
        SCOPED_TRACE(command);
        // The pattern is a newline, two spaces, the command and a space, so it matches only an
        // indented entry line of the overview.
        EXPECT_TRUE(overview.out.contains(QByteArray("\n  ") + command + " ")) << overview.out.constData();
        const Result one = Run(sxtest::LessonkitPath(), {command, "--help"}, env);
        EXPECT_EQ(one.status, 0) << one.err.constData();
        EXPECT_TRUE(one.out.startsWith(QByteArray("Usage: lessonkit ") + command)) << one.out.constData();
        EXPECT_TRUE(one.out.contains("Exit status")) << one.out.constData();
    }
    // An unknown command prints the general usage on standard error and ends with status 2.
    const Result wrong = Run(sxtest::LessonkitPath(), {"frobnicate"}, env);
    EXPECT_EQ(wrong.status, 2);
    EXPECT_TRUE(wrong.err.contains("Usage: lessonkit COMMAND")) << wrong.err.constData();
}

TEST_F(CommandLine, APlainPathPlaysTheLessonItNames)
{
    const QString lessons = root + "lessons/";
    BuildDemo(lessons + "demo");
    QByteArray err;
    // The package is written under the .svz extension, and the parser must open it under that
    // name.
    ASSERT_EQ(sxtest::RunLessonkit({"pack", sxtest::SourceDir() + "/examples/demo/demo.json", lessons + "demo.svz"},
                                   nullptr, &err),
              0)
        << err.constData();

    // An empty workDir leaves the child in the test's own working folder, because Run skips
    // setWorkingDirectory for an empty string.
    struct Case {
        const char* name;
        QString argument;
        QString workDir;
    } cases[] = {
        {"outline, full path", lessons + "demo/DEMO.svx", QString()},
        {"outline, name in the working folder", "DEMO.svx", lessons + "demo"},
        {"outline, relative path", "demo/DEMO.svx", lessons},
        {"package under its own extension", lessons + "demo.svz", QString()},
        {"package, name in the working folder", "demo.svz", lessons},
        {"folder with one outline", lessons + "demo", QString()},
        {"folder with one outline, relative", "demo", lessons},
        {"folder with one outline, trailing slash", lessons + "demo/", QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Env ends the lesson as soon as it starts, so status 0 means the argument resolved to a
        // lesson that opened.
        const Result r = Run(sxtest::ParserPath(), {c.argument}, Env(), c.workDir);
        EXPECT_EQ(r.status, 0) << r.out.constData() << r.err.constData();
        // The environment sends message-box text to standard output, so "message:" appearing there
        // would mean a message box was raised.
        EXPECT_FALSE(r.out.contains("message:")) << r.out.constData();
    }
}

TEST_F(CommandLine, WhatCannotBePlayedEndsWithAMessageAndStatusTwo)
{
    const QString lessons = root + "lessons/";
    QDir().mkpath(lessons + "empty");
    sxtest::WriteFile(lessons + "empty/notes.txt", "no lesson here");
    BuildDemo(lessons + "two");
    // The copied outline makes two .svx files in one folder. The message lists them as COPY.svx
    // then DEMO.svx.
    QFile::copy(lessons + "two/DEMO.svx", lessons + "two/COPY.svx");

    struct Case {
        const char* name;
        QString argument;
        // An empty expectation matches any output, because contains("") is true.
        QByteArray out; // what the player's message box says (standard output under the test seam)
        QByteArray err; // what goes to standard error
    } cases[] = {
        {"a folder without an outline", lessons + "empty", "", "holds no lesson: no .svx file in that folder"},
        {"a folder with two outlines", lessons + "two", "", "holds 2 lessons (COPY.svx, DEMO.svx): name the .svx file"},
        {"a missing outline", "NOPE.svx", "] Unable to open the lesson.", ""},
        {"a file that is no lesson", lessons + "empty/notes.txt", "] Unable to open the lesson.", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case runs in the lessons folder, so "NOPE.svx" is looked up there and is not
        // found.
        const Result r = Run(sxtest::ParserPath(), {c.argument}, Env(), lessons);
        EXPECT_EQ(r.status, 2) << r.out.constData() << r.err.constData();
        EXPECT_TRUE(r.out.contains(c.out)) << r.out.constData();
        EXPECT_TRUE(r.err.contains(c.err)) << r.err.constData();
    }
}

TEST_F(CommandLine, PackSaysWhatItWrote)
{
    const QString zip = root + "out/DEMO.zip";
    QByteArray out, err;
    ASSERT_EQ(sxtest::RunLessonkit({"pack", sxtest::SourceDir() + "/examples/demo/demo.json", zip}, &out, &err), 0)
        << err.constData();
    // The summary line gives the zip path and a count of 12 entries. The loop below checks eight
    // of those entry names, each on its own line indented by two spaces.
    EXPECT_TRUE(out.startsWith("lessonkit pack: wrote " + zip.toUtf8() + " (12 entries)\n")) << out.constData();
    for (const char* entry : {"  DEMO.svx\n", "  DEMO.mdb\n", "  TITLE.BMP\n", "  TICK.BMP\n", "  BLUE.BMP\n", "  RESULTS.RTF\n",
                              "  TONE.WAV\n", "  FILM.WEBM\n"})
        EXPECT_TRUE(out.contains(entry)) << entry;
    EXPECT_TRUE(QFileInfo(zip).isFile());
}

} // namespace
