// The player program itself, offscreen: start-up through to End_Lesson with lessons
// built and packed by lessonkit, the player's folders under a temporary root (through
// its real settings store), the learner file, and one player per user.
#include "packages/ZipMaker.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

class PlayerRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        root = tmp.path() + "/";
        sxtest::MakePlayerHome(root);
        temp = root + "player/TEMP/";
    }

    QProcessEnvironment Env(const QString& end = QStringLiteral("completed")) const
    {
        return sxtest::PlayerEnvironment(root, end);
    }

    // Runs the player to its end; its exit code, and what it printed.
    int Run(const QString& commandLine, const QProcessEnvironment& env, QByteArray* out = nullptr)
    {
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(sxtest::ParserPath(), {commandLine});
        if (!p.waitForStarted(30000))
            return -1;
        if (!p.waitForFinished(60000)) {
            p.kill();
            p.waitForFinished();
            return -2;
        }
        if (out)
            *out = p.readAllStandardOutput();
        return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -3;
    }

    // A lesson source with these preferences, built (or packed) by lessonkit.
    QString Source(const QString& name, const QStringList& prefs)
    {
        QString pref;
        for (const QString& l : prefs)
            pref += (pref.isEmpty() ? "" : ",") + ("\"" + l + "\"");
        const QString json = QString(R"({"name": "%1", "outline": [
              {"level": 0, "caption": "L", "id": 0, "type": 1},
              {"level": 1, "caption": "Opt", "id": 1, "type": 3},
              {"level": 2, "caption": "Page", "id": 100, "type": 9}],
            "tables": {"Lesson": [{"ID#": 0, "Type": "1", "Name": "L", "Preferences": [%2]},
                                  {"ID#": 1, "Type": "3", "Name": "Opt"}],
                       "Elements": [{"ID#": 100, "Type": "9", "Name": "Page"}]}})")
                                 .arg(name, pref);
        const QString path = root + "src/" + name + ".json";
        sxtest::WriteFile(path, json.toUtf8());
        return path;
    }
    void Build(const QString& source, const QString& outDir)
    {
        QByteArray err;
        ASSERT_EQ(sxtest::RunLessonkit({"build", source, outDir}, nullptr, &err), 0) << err.constData();
    }
    void Pack(const QString& source, const QString& zip)
    {
        QByteArray err;
        ASSERT_EQ(sxtest::RunLessonkit({"pack", source, zip}, nullptr, &err), 0) << err.constData();
    }
    QString LearnerFile(const QString& lessonFile, const QString& folder)
    {
        const QString win = root + "learners/ANNE.WIN";
        sxtest::WriteFile(win, ("" + lessonFile + "\r\n2\r\nANNE MARIE SMITH\r\nANNE\r\nANNE\r\n6\r\n" + folder +
                                "\r\n" + root + "player/SYSTEM/\r\n").toUtf8());
        return win;
    }
    static QList<QByteArray> Lines(const QByteArray& bytes) { return bytes.split('\n'); }

    QTemporaryDir tmp;
    QString root;
    QString temp;
};

} // namespace

TEST_F(PlayerRun, CommandLineStartRunsThroughToTheEnd)
{
    Build(sxtest::SourceDir() + "/examples/demo/demo.json", root + "lessons/demo");
    sxtest::WriteFile(temp + "ANNE.par", "");
    sxtest::WriteFile(temp + "ANNE.TMP", "");
    sxtest::WriteFile(temp + "OTHER.par", "");
    QByteArray out;
    EXPECT_EQ(Run("|USER=ANNE|LESSON=" + root + "lessons/demo/DEMO.svx", Env(), &out), 0);
    EXPECT_FALSE(out.contains("message:")) << out.constData();
    // End_Lesson removed the run's marker files, and only those.
    EXPECT_FALSE(QFileInfo::exists(temp + "ANNE.par"));
    EXPECT_FALSE(QFileInfo::exists(temp + "ANNE.TMP"));
    EXPECT_TRUE(QFileInfo::exists(temp + "OTHER.par"));
    // The folders of the settings store were made.
    EXPECT_TRUE(QFileInfo(root + "player/DATA").isDir());
    EXPECT_TRUE(QFileInfo(root + "player/SYSTEM").isDir());
}

TEST_F(PlayerRun, FirstPictureSeamReportsTheMenuOnScreenAndEnds)
{
    // The start-up benchmark's seam: the demo's main menu is the first picture; the player
    // says so once on standard error, with the time since it started, and ends by itself
    // with status 0, no message box shown.
    Build(sxtest::SourceDir() + "/examples/demo/demo.json", root + "lessons/demo");
    QProcessEnvironment env = Env(QString());
    env.insert("SORVEX_TEST_FIRST_PICTURE", "1");
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(sxtest::ParserPath(), {"|USER=ANNE|LESSON=" + root + "lessons/demo/DEMO.svx"});
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 0);
    const QByteArray err = p.readAllStandardError();
    const qsizetype at = err.indexOf("first picture: ");
    ASSERT_GE(at, 0) << err.constData();
    bool ok = false;
    const int ms = err.mid(at + 15, err.indexOf(" ms", at) - at - 15).toInt(&ok);
    EXPECT_TRUE(ok) << err.constData();
    EXPECT_GT(ms, 0);
    EXPECT_EQ(err.count("first picture: "), 1);
    EXPECT_FALSE(p.readAllStandardOutput().contains("message:"));
}

TEST_F(PlayerRun, LearnerFileGetsTheSixResultLines)
{
    Build(Source("PASS", {"PassRate=0", "Results=-1"}), root + "lessons/pass");
    const QString win = LearnerFile("PASS.svx", root + "lessons/pass/");
    const QByteArray before = sxtest::ReadFile(win);
    QProcessEnvironment env = Env("completed");
    env.insert("SORVEX_TEST_CLIPBOARD", win);
    QByteArray out;
    EXPECT_EQ(Run(QString(), env, &out), 0) << out.constData();
    QByteArray after = sxtest::ReadFile(win);
    ASSERT_TRUE(after.startsWith(before));
    const QList<QByteArray> lines = after.mid(before.size()).split('\n');
    ASSERT_EQ(lines.size(), 7) << after.constData(); // six lines and the empty rest
    EXPECT_TRUE(lines[0].endsWith('\r'));
    EXPECT_EQ(lines[0].size(), 6); // "hh:mm\r": STARTTIME
    EXPECT_EQ(lines[2], "0\r");    // SCORE
    EXPECT_EQ(lines[3], "0\r");    // TOTAL
    EXPECT_EQ(lines[4], "0\r");    // PassRate
    EXPECT_EQ(lines[5], "P\r");
    EXPECT_EQ(lines[6], "");

    // Left early: "N"; the run user of the learner file names the marker files.
    sxtest::WriteFile(temp + "ANNE.par", "");
    env.insert("SORVEX_TEST_END", "aborted");
    EXPECT_EQ(Run(QString(), env), 0);
    EXPECT_TRUE(sxtest::ReadFile(win).endsWith("0\r\nN\r\n"));
    EXPECT_FALSE(QFileInfo::exists(temp + "ANNE.par"));

    // Results off: nothing appended.
    Build(Source("QUIET", {"Results=0"}), root + "lessons/quiet");
    const QString win2 = LearnerFile("QUIET.svx", root + "lessons/quiet/");
    const QByteArray quiet = sxtest::ReadFile(win2);
    env.insert("SORVEX_TEST_CLIPBOARD", win2);
    EXPECT_EQ(Run(QString(), env), 0);
    EXPECT_EQ(sxtest::ReadFile(win2), quiet);
}

TEST_F(PlayerRun, DemoLessonOpensFromAPackage)
{
    Pack(sxtest::SourceDir() + "/examples/demo/demo.json", root + "lessons/COURSE.ZIP");
    // A stale outline copy from an earlier run goes; the package is unpacked flat.
    sxtest::WriteFile(temp + "DEMO.svx", "stale");
    QByteArray out;
    EXPECT_EQ(Run("|USER=ANNE|LESSON=" + root + "lessons/COURSE.ZIP", Env(), &out), 0);
    EXPECT_FALSE(out.contains("message:")) << out.constData();
    EXPECT_TRUE(QFileInfo::exists(temp + "DEMO.mdb"));
    EXPECT_NE(sxtest::ReadFile(temp + "DEMO.svx"), "stale");
    EXPECT_TRUE(QFileInfo::exists(root + "lessons/COURSE.ZIP"));
}

TEST_F(PlayerRun, ALessonInTempPathIsNotDeletedByItsOwnOpening)
{
    Build(sxtest::SourceDir() + "/examples/demo/demo.json", temp);
    QByteArray out;
    EXPECT_EQ(Run("|USER=ANNE|LESSON=" + temp + "DEMO.svx", Env(), &out), 0);
    EXPECT_FALSE(out.contains("message:")) << out.constData();
    EXPECT_TRUE(QFileInfo::exists(temp + "DEMO.svx"));
}

TEST_F(PlayerRun, ALessonThatCannotBeOpenedEndsWithStatusTwo)
{
    const QString lessons = root + "lessons/";
    Build(sxtest::SourceDir() + "/examples/demo/demo.json", lessons + "demo");
    // A folder where the outline should be; an outline that is a link leading out of the
    // lesson folder; a package whose outline is no outline; a ".ZIP" that is no zip; a
    // good outline beside a broken store.
    QDir().mkpath(lessons + "dir/DEMO.svx");
    QDir().mkpath(lessons + "link");
    ASSERT_TRUE(QFile::link(lessons + "demo/DEMO.svx", lessons + "link/DEMO.svx"));
    ASSERT_TRUE(sxtest::MakeZip(lessons + "BAD.ZIP", {{"BAD.svx", "not an outline"}}));
    sxtest::WriteFile(lessons + "NOZIP.ZIP", "not a zip");
    Build(sxtest::SourceDir() + "/examples/demo/demo.json", lessons + "broken");
    sxtest::WriteFile(lessons + "broken/DEMO.mdb", QByteArray(4096, 'x'));

    struct Case {
        const char* name;
        QString commandLine;  // the player's; lessonkit play gets it through --args
        QByteArray says;      // in the player's messages (parser's output, lessonkit's standard error)
    } cases[] = {
        {"missing outline", "|USER=ANNE|LESSON=" + lessons + "NOPE.svx",
         "[" + (lessons + "NOPE.svx").toUtf8() + "] Unable to open the lesson."},
        {"missing outline, path alone", lessons + "NOPE.svx", "] Unable to open the lesson."},
        {"a folder as the outline", "|USER=ANNE|LESSON=" + lessons + "dir/DEMO.svx", "] Unable to open the lesson."},
        {"a link out of the lesson folder", "|USER=ANNE|LESSON=" + lessons + "link/DEMO.svx",
         "] Unable to open the lesson."},
        {"a package without a good outline", "|USER=ANNE|LESSON=" + lessons + "BAD.ZIP", "] Unable to open the lesson."},
        {"a package that is no zip", "|USER=ANNE|LESSON=" + lessons + "NOZIP.ZIP", "] Unable to open the lesson."},
        {"a broken store", "|USER=ANNE|LESSON=" + lessons + "broken/DEMO.svx", "Please inform Halvorine."},
        {"no lesson in the parameters", "|TESTINGFROM=5", ""},
        {"no lesson at all", "", "Open lesson"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The player: a status other than 0.
        QProcessEnvironment env = Env(QString());
        QByteArray out;
        EXPECT_EQ(Run(c.commandLine, env, &out), 2) << out.constData();
        EXPECT_TRUE(out.contains(c.says)) << out.constData();
        EXPECT_FALSE(out.contains("message: [Warning]")) << out.constData();
        // lessonkit play: status 2 at once (no dialog waited on), the message on standard
        // error, and a trace that ends without completion.
        QByteArray err;
        const QString trace = root + "trace.jsonl";
        EXPECT_EQ(sxtest::RunLessonkit({"play", "--args", c.commandLine, "--root", root + "kit", "--trace", trace,
                                        "--timeout", "60"},
                                       nullptr, &err, 50000),
                  2)
            << err.constData();
        EXPECT_TRUE(err.contains(c.says)) << err.constData();
        EXPECT_TRUE(err.contains("lessonkit play: ")) << err.constData();
        const QList<QByteArray> lines = sxtest::ReadFile(trace).trimmed().split('\n');
        EXPECT_TRUE(lines.last().contains("\"ev\":\"end\"") && lines.last().contains("\"completed\":false"))
            << lines.last().constData();
    }
}

TEST_F(PlayerRun, NamedPipesInPlaceOfLessonFilesAreRefusedAndTheRunEnds)
{
    const QString lessons = root + "lessons/";
    auto pipeAt = [](const QString& path) {
        QFile::remove(path);
        QDir().mkpath(QFileInfo(path).absolutePath());
        ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0) << path.toStdString();
    };
    // The outline, a package, and the store beside a good outline.
    pipeAt(lessons + "pipe/DEMO.svx");
    pipeAt(lessons + "COURSE.ZIP");
    Build(sxtest::SourceDir() + "/examples/demo/demo.json", lessons + "store");
    pipeAt(lessons + "store/DEMO.mdb");
    // A lesson that runs to its end by itself, showing a picture in a frame picture; both
    // picture files are pipes.
    QImage pic(16, 12, QImage::Format_RGB32);
    pic.fill(Qt::green);
    QDir().mkpath(root + "src");
    ASSERT_TRUE(pic.save(root + "src/pic.png"));
    sxtest::WriteFile(root + "src/pipes.json", R"({"name": "PIPES", "outline": [
          {"level": 0, "caption": "L", "id": 0, "type": 1},
          {"level": 1, "caption": "Opt", "id": 1, "type": 3},
          {"level": 2, "caption": "Page", "id": 100, "type": 9}],
        "tables": {"Lesson": [{"ID#": 0, "Type": "1", "Name": "L",
                               "Preferences": ["UseFrame=-1", "LessonFrame=FRAME.PNG", "Width=320", "Height=240"]},
                              {"ID#": 1, "Type": "3", "Name": "Opt"}],
                   "Elements": [{"ID#": 100, "Type": "9", "Name": "Page", "ObjectList": [
                       "[STARTOFOBJECT]", "[IMAGEOBJECT]", "ActionName=Pic", "Reference=",
                       "PersistentBackground=False", "PersistentForeground=False", "ObjectID=101",
                       "ChangeAction=False", "FileName=PIC.PNG     PIC.PNG", "PropertyString=", "[ENDOFOBJECT]"]}]},
        "files": {"PIC.PNG": "pic.png", "FRAME.PNG": "pic.png"}})");
    Build(root + "src/pipes.json", lessons + "pipes");
    pipeAt(lessons + "pipes/PIC.PNG");
    pipeAt(lessons + "pipes/FRAME.PNG");

    struct Case {
        const char* name;
        QString lesson;
        int status;          // both programs
        QByteArray says;     // in the player's messages
        QStringList errors;  // procedures of the errors lessonkit's trace holds
    } cases[] = {
        {"outline", lessons + "pipe/DEMO.svx", 2, "] Unable to open the lesson.", {"OpenLesson"}},
        {"package", lessons + "COURSE.ZIP", 2, "] Unable to open the lesson.", {"OpenLesson"}},
        {"store beside its outline", lessons + "store/DEMO.svx", 2, "Please inform Halvorine.", {}},
        {"picture and frame picture", lessons + "pipes/PIPES.svx", 0, "",
         {"SorvexForm:Load_Form Lessonframe", "Set_File File does not exist:  PIC.PNG"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray out;
        EXPECT_EQ(Run("|USER=ANNE|LESSON=" + c.lesson, Env(QString()), &out), c.status) << out.constData();
        EXPECT_TRUE(out.contains(c.says)) << out.constData();

        QByteArray err;
        const QString trace = root + "trace.jsonl";
        EXPECT_EQ(sxtest::RunLessonkit({"play", c.lesson, "--root", root + "kit", "--trace", trace, "--timeout", "20"},
                                       nullptr, &err, 40000),
                  c.status)
            << err.constData();
        EXPECT_TRUE(err.contains(c.says)) << err.constData();
        const QByteArray text = sxtest::ReadFile(trace);
        for (const QString& proc : c.errors)
            EXPECT_TRUE(text.contains("\"ev\":\"error\"") && text.contains(("\"proc\":\"" + proc).toUtf8()))
                << proc.toStdString() << "\n" << text.constData();
        const QList<QByteArray> lines = text.trimmed().split('\n');
        EXPECT_TRUE(lines.last().contains("\"ev\":\"end\"")) << lines.last().constData();
        EXPECT_EQ(lines.last().contains("\"completed\":true"), c.status == 0) << lines.last().constData();
    }
}

TEST_F(PlayerRun, ATooTallLessonEndsWithMessageSeventeen)
{
    Build(Source("TALL", {"Height=2000", "PassRate=0"}), root + "lessons/tall");
    const QString win = LearnerFile("TALL.svx", root + "lessons/tall/");
    QProcessEnvironment env = Env(QString());
    env.insert("SORVEX_TEST_CLIPBOARD", win);
    QByteArray out;
    EXPECT_EQ(Run(QString(), env, &out), 0);
    EXPECT_TRUE(out.contains("message: [Warning] This lesson requires a larger display resolution.")) << out.constData();
    EXPECT_TRUE(sxtest::ReadFile(win).endsWith("P\r\n"));
}

TEST_F(PlayerRun, TwoPlayersStartedAtOnceTheSecondEnds)
{
    // A lesson that holds at a pause nobody can end, so that a player keeps running.
    sxtest::WriteFile(root + "held.json", R"({"name": "DEMO", "outline": [
          {"level": 0, "caption": "L", "id": 0, "type": 1},
          {"level": 1, "caption": "Opt", "id": 1, "type": 3},
          {"level": 2, "caption": "Page", "id": 100, "type": 9}],
        "tables": {"Lesson": [{"ID#": 0, "Type": "1", "Name": "L"}, {"ID#": 1, "Type": "3", "Name": "Opt"}],
                   "Elements": [{"ID#": 100, "Type": "9", "Name": "Page", "ObjectList": [
                       "[STARTOFOBJECT]", "[PAUSEOBJECT]", "ActionName=Hold", "ObjectID=5",
                       "ChangeAction=False", "PropertyString=0    0.001", "[ENDOFOBJECT]"]}]}})");
    Build(root + "held.json", root + "lessons/demo");
    const QString cmd = "|USER=ANNE|LESSON=" + root + "lessons/demo/DEMO.svx";
    QProcess a, b;
    for (QProcess* p : {&a, &b}) {
        p->setProcessEnvironment(Env(QString())); // runs until it is ended
        p->start(sxtest::ParserPath(), {cmd});
    }
    ASSERT_TRUE(a.waitForStarted(30000));
    ASSERT_TRUE(b.waitForStarted(30000));
    // One of them ends by itself, soon; the other keeps running.
    QProcess* ended = nullptr;
    QProcess* running = nullptr;
    for (int i = 0; i < 200 && !ended; ++i) {
        if (a.waitForFinished(50))
            ended = &a, running = &b;
        else if (b.state() == QProcess::NotRunning || b.waitForFinished(50))
            ended = &b, running = &a;
    }
    ASSERT_NE(ended, nullptr);
    EXPECT_EQ(ended->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(ended->exitCode(), 0);
    EXPECT_FALSE(running->waitForFinished(1500));
    EXPECT_EQ(running->state(), QProcess::Running);
    // A third one, later, also ends at once.
    QProcess c;
    c.setProcessEnvironment(Env(QString()));
    c.start(sxtest::ParserPath(), {cmd});
    EXPECT_TRUE(c.waitForFinished(10000));
    EXPECT_EQ(running->state(), QProcess::Running);
    // The first one dies without cleaning up: its lock and socket stay behind, yet the
    // next player is the first again and plays (its marker file is removed at the end).
    running->kill();
    running->waitForFinished();
    sxtest::WriteFile(temp + "ANNE.par", "");
    EXPECT_EQ(Run(cmd, Env("completed")), 0);
    EXPECT_FALSE(QFileInfo::exists(temp + "ANNE.par"));
}
