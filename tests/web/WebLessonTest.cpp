// Whole web lessons through `lessonkit play` against the test's own HTTP server: a lesson
// played from its address, a local package that names its web address, the version file
// and the update, the faults of the server, the case of names, the files kept from an
// earlier run, the ask-first box and the addresses the browser window refuses.
#include "LessonServer.h"
#include "engine/LessonFixture.h"

#include <QDirIterator>
#include <QFileInfo>

using namespace enginetest;

namespace {

// Each test gets a fresh LessonServer serving root + "site"; the server process ends when the
// fixture is destroyed, so fault switches and the request log never carry over from one test to
// the next.
class WebLessonTest : public LessonTest {
protected:
    void SetUp() override
    {
        LessonTest::SetUp();
        // A fatal assertion in SetUp skips the test body, so no test runs against port 0 when
        // python3 cannot start or never prints its port line.
        ASSERT_TRUE(server.Start(root + "site")) << "python3 could not serve the lessons";
    }

    // The server maps its "lessons/" path to this folder, so Site(name) is the file behind
    // server.Url("lessons/" + name).
    QString Site(const QString& name) const { return root + "site/lessons/" + name; }
    // The folder under the run where the tests expect the player to keep fetched files between
    // runs.
    QString Temp(const QString& name) const { return root + "run/TEMP/" + name; }

    // A lesson of one page that shows the picture `picture`; the picture is served beside
    // the package (under `served`), not packed.
    static QJsonObject OnePicture(const QString& name, const QString& picture = "PIC.PNG",
                                  const QJsonArray& more = {})
    {
        // The page item carries the image record 101 whose FileName line names the picture,
        // followed by the records in `more`, which Concat appends to the same list.
        QJsonObject lesson = LessonJson(
            name, {{0, "Root", 0, 1},
                   {1, "Opt", 10, 3},
                   {2, "Page", 100, 9, Concat({Image(101, "Pic", {"FileName=" + picture + "     " + picture}), more})}});
        // An empty "files" map packs nothing beside the outline, so the picture can only reach the
        // player by a fetch from the server.
        lesson.insert("files", QJsonObject{});
        return lesson;
    }

    // Writes a 40x30 red PNG under the served name into site/lessons, the folder that also holds
    // the packages, so a package address's folder resolves the picture.
    void ServePicture(const QString& served = "PIC.PNG")
    {
        QImage red(40, 30, QImage::Format_RGB32);
        red.fill(Qt::red);
        QDir().mkpath(root + "site/lessons");
        red.save(Site(served), "PNG");
    }

    // Packs the lesson to `zip` (default: on the site as NAME.ZIP); returns its address.
    QString Pack(const QJsonObject& lesson, QString zip = QString())
    {
        // The source goes to root/src/NAME.json and is packed from there. The returned address is
        // always the site's lessons/NAME.ZIP, even when `zip` points elsewhere; the local-package
        // test ignores it for that reason.
        const QString name = lesson.value("name").toString();
        if (zip.isEmpty())
            zip = Site(name + ".ZIP");
        const QString src = root + "src/" + name + ".json";
        sxtest::WriteFile(src, QJsonDocument(lesson).toJson());
        QByteArray err;
        EXPECT_EQ(sxtest::RunLessonkit({"pack", src, zip}, nullptr, &err), 0) << err.constData();
        return server.Url("lessons/" + name + ".ZIP");
    }

    // Writes a version file with CRLF lines; the tests use an empty date for the case where no
    // update check should happen.
    void Version(const QString& name, const QString& date)
    {
        sxtest::WriteFile(Site(name + ".ver"), ("[Version]\r\nDate=" + date + "\r\n").toUtf8());
    }

    // Picks the "fetch" trace events of one file by their "name" field; tests count them and read
    // their "ok" and "bytes" fields.
    static QVector<TraceEvent> Fetches(const PlayResult& r, const QString& name)
    {
        QVector<TraceEvent> out;
        for (const TraceEvent& e : r.Of("fetch"))
            if (e.o.value("name").toString() == name)
                out << e;
        return out;
    }
    // Matches an error whose "proc" starts with `procStart` and contains `about`; passing an empty
    // `about` matches any error of that proc.
    static bool HasError(const PlayResult& r, const QString& procStart, const QString& about)
    {
        for (const TraceEvent& e : r.Of("error"))
            if (e.o.value("proc").toString().startsWith(procStart) && e.o.value("proc").toString().contains(about))
                return true;
        return false;
    }
    // A substring match on the text of each "message" event, so a test can look for part of a box.
    static bool HasBox(const PlayResult& r, const QString& text)
    {
        for (const TraceEvent& e : r.Of("message"))
            if (e.o.value("text").toString().contains(text))
                return true;
        return false;
    }
    // The boxes of a run, for failure messages.
    static std::string Boxes(const PlayResult& r)
    {
        // One compact JSON line per box, streamed after a failed expectation to show every box of
        // the run.
        QStringList out;
        for (const TraceEvent& e : r.Of("message"))
            out << QString::fromUtf8(QJsonDocument(e.o).toJson(QJsonDocument::Compact));
        return out.join(u'\n').toStdString();
    }
    // No partial download anywhere under the run's folders.
    QStringList Partials() const
    {
        QStringList out;
        // Walks every file under root/run, subfolders included; a name ending in ".part" is a
        // download left unfinished, and every test expects none.
        QDirIterator it(root + "run", QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString p = it.next();
            if (p.endsWith(".part"))
                out << p;
        }
        return out;
    }

    webtest::LessonServer server;
};

} // namespace

TEST_F(WebLessonTest, PlaysFromItsAddressAndKeepsItsFilesForTheNextRun)
{
    // The picture sits on the site beside the package, and the package itself packs no files.
    ServePicture();
    const QString url = Pack(OnePicture("WEBA"));
    Version("WEBA", "");
    const PlayResult r = Play({url, "--real"});
    ASSERT_EQ(r.status, 0) << r.err.constData();
    EXPECT_TRUE(r.Summary().contains("show:101"));
    // The first run fetches the version file, the package and the picture exactly once each, and
    // each fetch reports success with a byte count equal to the size of the file on the site.
    for (const QString& name : {"WEBA.ver", "WEBA.ZIP", "PIC.PNG"}) {
        const auto f = Fetches(r, name);
        ASSERT_EQ(f.size(), 1) << name.toStdString();
        EXPECT_TRUE(f[0].o.value("ok").toBool()) << name.toStdString();
        EXPECT_EQ(f[0].o.value("bytes").toInteger(), QFileInfo(Site(name)).size()) << name.toStdString();
    }
    // A package played from an address shows the "Lesson browser" box; the local-package test
    // expects no such box.
    EXPECT_TRUE(HasBox(r, "Lesson browser"));
    EXPECT_FALSE(HasBox(r, "could not be found"));
    // The fetched picture is kept in the run's TEMP folder under its name.
    EXPECT_TRUE(QFileInfo::exists(Temp("PIC.PNG")));
    EXPECT_EQ(Partials(), QStringList());

    // The next run fetches the package and the version file again, the picture not.
    server.ClearRequests();
    const PlayResult again = Play({url, "--real"});
    ASSERT_EQ(again.status, 0) << again.err.constData();
    EXPECT_TRUE(again.Summary().contains("show:101"));
    EXPECT_TRUE(server.Requests().contains("/lessons/WEBA.ZIP"));
    // The picture is neither requested from the server nor traced as a fetch, so the second run
    // uses the copy kept by the first.
    EXPECT_FALSE(server.Requests().contains("/lessons/PIC.PNG"));
    EXPECT_TRUE(Fetches(again, "PIC.PNG").isEmpty());
}

TEST_F(WebLessonTest, NamesAreAskedAsWrittenAndInLowerCaseOnlyAfterANotFound)
{
    // Only the lower-case pic.png exists on the site, while the lesson names Pic.Png, so the
    // request as written gets a not-found.
    ServePicture("pic.png");
    const QString url = Pack(OnePicture("WEBC", "Pic.Png"));
    Version("WEBC", "");
    const PlayResult r = Play({url, "--real"});
    ASSERT_EQ(r.status, 0) << r.err.constData();
    EXPECT_TRUE(r.Summary().contains("show:101"));
    const QStringList asked = server.Requests();
    const qsizetype written = asked.indexOf("/lessons/Pic.Png"), lower = asked.indexOf("/lessons/pic.png");
    ASSERT_GE(written, 0) << asked.join(' ').toStdString();
    // The lower-case request must come after the one as written, never instead of it.
    EXPECT_GT(lower, written);
    // The kept file takes the name as the lesson writes it, not as the server holds it.
    EXPECT_TRUE(QFileInfo::exists(Temp("Pic.Png")));
}

TEST_F(WebLessonTest, EachFaultOfAResourceEndsInItsBoxAndLogLineAndLeavesNoFile)
{
    ServePicture();
    const QString url = Pack(OnePicture("WEBF"));
    Version("WEBF", "");
    // Each fault name is handed to the server through faults.json; how the server misbehaves for
    // each one is up to the server script.
    for (const QString fault : {"404", "reset", "short", "loop", "huge", "offsite"}) {
        SCOPED_TRACE(fault.toStdString());
        // SetFaults replaces the whole map, so only the current fault applies to PIC.PNG on this
        // pass.
        server.SetFaults({{"PIC.PNG", fault}});
        const PlayResult r = Play({url, "--real"});
        ASSERT_EQ(r.status, 0) << r.err.constData();
        // A resource that cannot be fetched does not stop the lesson: the run still exits with 0
        // and reaches "end:1".
        EXPECT_TRUE(r.Summary().contains("end:1"));
        const auto f = Fetches(r, "PIC.PNG");
        ASSERT_FALSE(f.isEmpty());
        for (const TraceEvent& e : f)
            EXPECT_FALSE(e.o.value("ok").toBool());
        EXPECT_TRUE(HasError(r, "FXUrl", "PIC.PNG"));
        // The box text is the picture's full address, a space, then the message.
        EXPECT_TRUE(HasBox(r, server.Url("lessons/PIC.PNG") + " A resource file could not be found"));
        EXPECT_FALSE(QFileInfo::exists(Temp("PIC.PNG")));
        // Besides no kept file, no ".part" file may remain anywhere under the run.
        EXPECT_EQ(Partials(), QStringList());
    }
}

TEST_F(WebLessonTest, APackageThatCannotBeFetchedEndsWithMessageSixAndNoFile)
{
    ServePicture();
    const QString url = Pack(OnePicture("WEBP"));
    Version("WEBP", "");
    // A package is tried with three faults, fewer than a resource in the test above.
    for (const QString fault : {"404", "reset", "short"}) {
        SCOPED_TRACE(fault.toStdString());
        server.SetFaults({{"WEBP.ZIP", fault}});
        const PlayResult r = Play({url, "--real"});
        // Unlike a missing resource, a missing package ends the run with status 2 and "message:6".
        EXPECT_EQ(r.status, 2) << r.err.constData();
        EXPECT_TRUE(r.Summary().contains("message:6"));
        EXPECT_TRUE(HasError(r, "FXUrl", "WEBP.ZIP"));
        EXPECT_FALSE(QFileInfo::exists(Temp("WEBP.ZIP")));
        EXPECT_EQ(Partials(), QStringList());
    }
    // On a slow link the package arrives whole.
    server.SetFaults({{"WEBP.ZIP", "slow"}});
    const PlayResult slow = Play({url, "--real"});
    ASSERT_EQ(slow.status, 0) << slow.err.constData();
    const auto f = Fetches(slow, "WEBP.ZIP");
    ASSERT_EQ(f.size(), 1);
    EXPECT_EQ(f[0].o.value("bytes").toInteger(), QFileInfo(Site("WEBP.ZIP")).size());
}

TEST_F(WebLessonTest, AVersionDateThatDiffersFetchesThePackageAgain)
{
    ServePicture();
    const QString url = Pack(OnePicture("WEBV"));
    // With a dated version file, the one run fetches the package twice, as both the trace and the
    // server log show.
    Version("WEBV", "2001-01-01");
    const PlayResult r = Play({url, "--real"});
    ASSERT_EQ(r.status, 0) << r.err.constData();
    EXPECT_EQ(Fetches(r, "WEBV.ZIP").size(), 2);
    EXPECT_EQ(server.Requests().count("/lessons/WEBV.ZIP"), 2);
    // Without a date there is no update check.
    Version("WEBV", "");
    server.ClearRequests();
    const PlayResult same = Play({url, "--real"});
    ASSERT_EQ(same.status, 0) << same.err.constData();
    EXPECT_EQ(server.Requests().count("/lessons/WEBV.ZIP"), 1);
}

TEST_F(WebLessonTest, ALocalPackageWithAWebAddressFetchesItsFilesFromThere)
{
    ServePicture();
    Version("WEBL", "");
    QJsonObject lesson = OnePicture("WEBL");
    // The .WEB file holds a [WebAddress] section pointing at the site's lessons folder; the
    // "files" map packs it into the lesson under the same name.
    sxtest::WriteFile(root + "src/WEBL.WEB", ("[WebAddress]\r\nAddress=" + server.Url("lessons") + "\r\n").toUtf8());
    lesson.insert("files", QJsonObject{{"WEBL.WEB", "WEBL.WEB"}});
    // The package goes to root/local, off the site, so the server never has WEBL.ZIP to serve.
    Pack(lesson, root + "local/WEBL.ZIP");
    const PlayResult r = Play({root + "local/WEBL.ZIP", "--real"});
    ASSERT_EQ(r.status, 0) << r.err.constData();
    EXPECT_TRUE(r.Summary().contains("show:101"));
    EXPECT_TRUE(server.Requests().contains("/lessons/WEBL.ver"));
    EXPECT_TRUE(server.Requests().contains("/lessons/PIC.PNG"));
    // The version file and the picture come from the address in the .WEB file, but the package
    // itself is never requested.
    EXPECT_FALSE(server.Requests().contains("/lessons/WEBL.ZIP"));
    EXPECT_FALSE(HasBox(r, "Lesson browser")); // no package download, no browser window
}

TEST_F(WebLessonTest, AProgramFromAWebLessonRunsOnlyWhenTheLearnerAllowsIt)
{
    ServePicture();
    // A special record 102 naming NOPROG.EXE is appended to the page's list by OnePicture.
    const QJsonArray run = Record("[SPECIALOBJECT]", 102, "Run", {"SpecialType=1", "FileName=NOPROG.EXE", "CommandLine=", "Path="});
    const QString url = Pack(OnePicture("WEBK", "PIC.PNG", run));
    Version("WEBK", "");
    // The program is on the site (a file that is no program), so that no box about a
    // missing file comes between the answers, whenever the background queue fetches it.
    sxtest::WriteFile(Site("NOPROG.EXE"), "not a program");
    // Allowed: the player tries to start it (and says it cannot).
    const PlayResult yes = Play({url, "--real"}, "box ok\nbox yes\n");
    ASSERT_EQ(yes.status, 0) << yes.err.constData();
    EXPECT_TRUE(HasBox(yes, "NOPROG.EXE"));
    // "message:7" appears only when the program was allowed; Boxes lists every box of the run if
    // it does not.
    EXPECT_TRUE(yes.Summary().contains("message:7")) << Boxes(yes);
    // Not allowed (and with no answer at all): nothing starts, and the log says why.
    for (const QString script : {"box ok\nbox no\n", ""}) {
        // Both a "no" and an empty script must keep the program from starting, and each leaves an
        // AskFirst error naming the program.
        const PlayResult no = Play({url, "--real"}, script);
        ASSERT_EQ(no.status, 0) << no.err.constData();
        EXPECT_TRUE(HasBox(no, "NOPROG.EXE"));
        EXPECT_FALSE(no.Summary().contains("message:7"));
        EXPECT_TRUE(HasError(no, "AskFirst", "NOPROG.EXE"));
    }
    // A local lesson is not asked.
    const QString svx = Build(OnePicture("LOCK", "PIC.PNG", run));
    const PlayResult local = Play({svx});
    EXPECT_FALSE(HasBox(local, "NOPROG.EXE"));
    // A local lesson shows no ask box about the program, yet still reaches "message:7".
    EXPECT_TRUE(local.Summary().contains("message:7"));
}

TEST_F(WebLessonTest, TheBrowserActionOpensOnlyWebAddresses)
{
    // None of these addresses is an http address; each must log a frmBrowser error and open no
    // browser window.
    for (const QString address : {"file:///etc/passwd", "javascript:alert(1)", "data:text/html,<b>x</b>"}) {
        SCOPED_TRACE(address.toStdString());
        const QJsonArray open = Record("[SPECIALOBJECT]", 102, "Open", {"SpecialType=2", "CommandLine=" + address});
        const QString svx = Build(OnePicture("BRWX", "PIC.PNG", open));
        const PlayResult r = Play({svx});
        ASSERT_EQ(r.status, 0) << r.err.constData();
        EXPECT_TRUE(HasError(r, "frmBrowser", "")) << address.toStdString();
        EXPECT_FALSE(HasBox(r, "Lesson browser"));
    }
    // A page on the test's own server is the one address expected to open the browser window
    // without a frmBrowser error.
    sxtest::WriteFile(root + "site/page.htm", "<html><body>page</body></html>");
    const QJsonArray open = Record("[SPECIALOBJECT]", 102, "Open", {"SpecialType=2", "CommandLine=" + server.Url("page.htm")});
    const PlayResult r = Play({Build(OnePicture("BRWH", "PIC.PNG", open))});
    ASSERT_EQ(r.status, 0) << r.err.constData();
    EXPECT_TRUE(HasBox(r, "Lesson browser"));
    EXPECT_FALSE(HasError(r, "frmBrowser", ""));
}
