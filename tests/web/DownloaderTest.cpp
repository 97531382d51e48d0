// The resource downloader and the lesson browser window in-process, against the test's
// own HTTP server: Escape ends a stalled wait, a foreground fetch while the queue runs,
// files of an earlier run, hostile names, and the browser window in both modes.
#include "LessonServer.h"

#include "data/Packages.h"
#include "diag/Logs.h"
#include "engine/EngineState.h"
#include "platform/Services.h"
#include "web/LessonBrowser.h"
#include "web/ResourceDownloader.h"
#include "web/WebDelivery.h"
#include "web/WebHost.h"

#include <QDirIterator>
#include <QCursor>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWebEngineView>
#include <gtest/gtest.h>

#include <csignal>
#include <functional>

using namespace sx;

namespace {

// Runs the resource downloader and the lesson browser window in this process against
// webtest::LessonServer, which serves files from a temporary site folder and can be told to make a
// file slow or stall. RecordingHost answers the downloader's host calls with the test's TEMP
// folder and writes each not-found box, fetch result, desktop-browser address and shown window
// into the fixture's Seen, where the tests read them. DownloaderTest installs the host and
// WebDelivery and points lessons at the server before each test. ProgressPointerTest swaps in
// WatchedPointer so each pointer picture is recorded with the engine's Downloading flag, and
// EscapeWhenAsked presses Escape to end a wait once the server has seen a given request.
struct Seen {
    QStringList boxes;
    QStringList fetched; // "name ok|failed bytes"
    QStringList desktop; // addresses given to the desktop's browser
    std::function<void(LessonBrowser&)> shown;
};

// A host with a fixed temp folder that records each call instead of showing anything.
class RecordingHost : public WebHost {
public:
    RecordingHost(QString temp, Seen& seen) : temp_(std::move(temp)), seen_(seen) {}
    QString TempPath() override { return temp_; }
    void ResourceNotFound(const QString& address) override { seen_.boxes << address; }
    void Fetched(const QString& name, bool ok, qint64 bytes) override
    {
        // Recorded as name, ok or failed, then the byte count, for example PKG.ZIP ok 300000.
        seen_.fetched << QStringLiteral("%1 %2 %3").arg(name, ok ? "ok" : "failed").arg(bytes);
    }
    void OpenInDesktopBrowser(const QString& address) override { seen_.desktop << address; }
    // Runs the test's hook, if one is set, with each shown window so the test can reach its view.
    void BrowserShown(LessonBrowser& window, int) override
    {
        if (seen_.shown)
            seen_.shown(window);
    }

private:
    QString temp_;
    Seen& seen_;
};

class DownloaderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        // Paths keep a trailing slash because they are joined by concatenation; TEMP is the
        // download folder.
        root = tmp.path() + "/";
        temp = root + "TEMP/";
        QDir().mkpath(temp);
        // The server serves root/site, so lesson files sit under site/lessons and are requested as
        // /lessons/name.
        ASSERT_TRUE(server.Start(root + "site"));
        InstallWebHost(std::make_unique<RecordingHost>(temp, seen));
        InstallWebDelivery();
        // The tests use WebDelivery's own calls, so the installed Web() must be one.
        web = dynamic_cast<WebDelivery*>(&Web());
        ASSERT_NE(web, nullptr);
        web->SetLessonAddress(server.Url("lessons/"));
    }
    void TearDown() override
    {
        // The web is removed before its host, the reverse of SetUp's order.
        InstallWeb(nullptr);
        InstallWebHost(nullptr);
    }
    void Serve(const QString& name, const QByteArray& bytes) { sxtest::WriteFile(root + "site/lessons/" + name, bytes); }
    // True once the server has logged a request for this lesson file.
    bool Requested(const QString& name) const { return server.Requests().contains("/lessons/" + name); }
    QStringList FilesUnder(const QString& folder) const
    {
        QStringList out;
        QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
        // Paths are made relative to root, for example TEMP/C.PNG, and sorted so comparisons don't
        // depend on directory order.
        while (it.hasNext())
            out << it.next().mid(root.size());
        out.sort();
        return out;
    }

    QTemporaryDir tmp;
    QString root, temp;
    Seen seen;
    webtest::LessonServer server;
    WebDelivery* web = nullptr;
};

// Presses Escape on a window once the server has been asked for the name.
class EscapeWhenAsked : public QObject {
public:
    EscapeWhenAsked(const webtest::LessonServer& server, const QString& path) : server_(server), path_(path)
    {
        window_.show();
        connect(&poll_, &QTimer::timeout, this, [this] {
            // Checked every 10 ms; pressed_ keeps it to a single key press.
            if (!pressed_ && server_.Requests().contains(path_)) {
                pressed_ = true;
                QTest::keyClick(&window_, Qt::Key_Escape);
            }
        });
        poll_.start(10);
    }
    bool pressed_ = false;

private:
    const webtest::LessonServer& server_;
    QString path_;
    QWidget window_;
    QTimer poll_;
};

// The real pointer, noting each picture it is asked to show with the engine's downloading
// flag at that moment, and whether the program's pointer really changed with it.
struct PointerChange {
    int picture;
    bool downloading;
    bool overridden; // a drawn picture is the program's pointer
};

// Keeps the real pointer behaviour and records each change of picture.
class WatchedPointer : public QtMousePointer {
public:
    explicit WatchedPointer(std::vector<PointerChange>& seen) : seen_(seen) {}
    void showProgressPicture(int picture) override
    {
        // Compared before the base call, which makes the new picture the current one; repeats of
        // the same picture are not recorded.
        const bool change = picture != progressPicture();
        QtMousePointer::showProgressPicture(picture);
        if (!change)
            return;
        // overridden is true only while an override cursor with a real pixmap is set.
        const QCursor* shown = QGuiApplication::overrideCursor();
        seen_.push_back({picture, EngineNow().Downloading, shown && !shown->pixmap().isNull()});
    }

private:
    std::vector<PointerChange>& seen_;
};

class ProgressPointerTest : public DownloaderTest {
protected:
    void SetUp() override
    {
        DownloaderTest::SetUp();
        // The old pointer is kept so TearDown can put it back.
        previous = Services::setPointer(std::make_unique<WatchedPointer>(changes));
    }
    void TearDown() override
    {
        // Browser visibility is static and would otherwise outlast the test.
        ResourceDownloader::SetBrowserVisible(false);
        Services::setPointer(std::move(previous));
        DownloaderTest::TearDown();
    }
    std::vector<int> Pictures() const
    {
        std::vector<int> out;
        for (const PointerChange& c : changes)
            out.push_back(c.picture);
        return out;
    }
    // The pictures climb from the first towards the last and the default pointer comes
    // back at the end; a slow link shows several steps on the way.
    void ExpectClimbThenDefault() const
    {
        const std::vector<int> p = Pictures();
        ASSERT_GE(p.size(), 6u) << ::testing::PrintToString(p);
        EXPECT_LE(p.front(), 2) << ::testing::PrintToString(p);
        EXPECT_EQ(p[p.size() - 2], 11) << ::testing::PrintToString(p);
        EXPECT_EQ(p.back(), 0);
        // Pictures rise strictly up to 11, the last one before the final 0.
        for (size_t i = 1; i + 1 < p.size(); ++i)
            EXPECT_GT(p[i], p[i - 1]) << ::testing::PrintToString(p);
        // Every picture before the final reset must have been drawn as the override cursor.
        for (size_t i = 0; i + 1 < p.size(); ++i)
            EXPECT_TRUE(changes[i].overridden) << "picture " << p[i] << " not shown";
        EXPECT_FALSE(changes.back().overridden);
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
        EXPECT_EQ(Services::pointer().progressPicture(), 0);
    }

    std::vector<PointerChange> changes;
    std::unique_ptr<MousePointer> previous;
};

} // namespace

TEST_F(ProgressPointerTest, AForegroundFetchOnASlowLinkFillsThePointerWithTheDownloadingFlagOn)
{
    // 60 KB served slowly, so the wait spans several pointer steps.
    Serve("SLOW.PNG", QByteArray(60 * 1024, 's'));
    server.SetFaults({{"SLOW.PNG", "slow"}});
    EXPECT_FALSE(EngineNow().Downloading);
    // GetResource waits for the file and returns its path in TEMP.
    EXPECT_EQ(web->GetResource("SLOW.PNG"), temp + "SLOW.PNG");
    ExpectClimbThenDefault();
    // A foreground wait starts the climb at picture 1.
    EXPECT_EQ(Pictures().front(), 1);
    for (size_t i = 0; i + 1 < changes.size(); ++i)
        EXPECT_TRUE(changes[i].downloading) << "picture " << changes[i].picture;
    EXPECT_FALSE(EngineNow().Downloading);
    // A file at hand needs no wait: the pointer stays as it is.
    changes.clear();
    EXPECT_EQ(web->GetResource("SLOW.PNG"), temp + "SLOW.PNG");
    EXPECT_TRUE(changes.empty());
    EXPECT_FALSE(EngineNow().Downloading);
    // A failed fetch ends with the default pointer and the flag off too.
    EXPECT_EQ(web->GetResource("MISSING.PNG"), QString());
    ASSERT_FALSE(changes.empty());
    EXPECT_EQ(changes.back().picture, 0);
    EXPECT_FALSE(EngineNow().Downloading);
}

TEST_F(ProgressPointerTest, TheBackgroundQueueShowsItsProgressAndWaitingForItShowsThePointer)
{
    Serve("QUEUED.PNG", QByteArray(60 * 1024, 'q'));
    server.SetFaults({{"QUEUED.PNG", "slow"}});
    // Queued and started with nobody waiting, yet the pointer still shows the queue's progress.
    web->AddToDownloadList("QUEUED.PNG");
    web->StartDownload();
    // Nobody waits for it yet: the flag stays off while the queue runs.
    ASSERT_TRUE(QTest::qWaitFor([&] { return Services::pointer().progressPicture() > 0; }, 10000));
    EXPECT_FALSE(EngineNow().Downloading);
    // Waiting for a queued file joins the running fetch, so the server sees one request only.
    EXPECT_EQ(web->GetResource("QUEUED.PNG"), temp + "QUEUED.PNG");
    ExpectClimbThenDefault();
    EXPECT_FALSE(EngineNow().Downloading);
    EXPECT_EQ(server.Requests(), QStringList({"/lessons/QUEUED.PNG"}));
}

TEST_F(ProgressPointerTest, StopDownloadGivesTheDefaultPointerBack)
{
    // 200 KB served slowly, so the fetch is still running when it is stopped.
    Serve("LONG.PNG", QByteArray(200 * 1024, 'l'));
    server.SetFaults({{"LONG.PNG", "slow"}});
    web->AddToDownloadList("LONG.PNG");
    web->StartDownload();
    ASSERT_TRUE(QTest::qWaitFor([&] { return Services::pointer().progressPicture() > 1; }, 10000));
    EXPECT_NE(QGuiApplication::overrideCursor(), nullptr);
    web->StopDownloads();
    EXPECT_EQ(Services::pointer().progressPicture(), 0);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    // Stopping leaves no partial file in TEMP.
    EXPECT_FALSE(QFileInfo::exists(temp + "LONG.PNG"));
}

TEST_F(ProgressPointerTest, WhileTheBrowserWindowShowsTheLessonArriveTheQueueLeavesThePointerAlone)
{
    Serve("PKG.ZIP", QByteArray(30 * 1024, 'z'));
    Serve("EXTRA.PNG", QByteArray(30 * 1024, 'e'));
    // Both files are slow, so any pointer use would be caught in changes.
    server.SetFaults({{"PKG.ZIP", "slow"}, {"EXTRA.PNG", "slow"}});
    // As while the delivery shows the browser window: its progress bar shows the package.
    ResourceDownloader::SetBrowserVisible(true);
    web->AddToDownloadList("PKG.ZIP");
    // Marks the queued package as the lesson, which LessonDownloaded reports once it has arrived.
    web->SetLessonDownload(true);
    web->StartDownload();
    ASSERT_TRUE(QTest::qWaitFor([&] { return web->Downloader().LessonDownloaded(); }, 30000));
    ResourceDownloader::SetBrowserVisible(false);
    EXPECT_TRUE(changes.empty()) << ::testing::PrintToString(Pictures());
    // Other files of the queue show the pointer again.
    web->AddToDownloadList("EXTRA.PNG");
    web->StartDownload();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(temp + "EXTRA.PNG"); }, 30000));
    EXPECT_EQ(changes.back().picture, 0);
    // At least two progress pictures and then the final 0.
    EXPECT_GE(changes.size(), 3u) << ::testing::PrintToString(Pictures());
}

TEST_F(DownloaderTest, EscapeEndsTheWaitForAStalledFileAndLeavesNothingBehind)
{
    Serve("STALL.PNG", QByteArray(4096, 'x'));
    server.SetFaults({{"STALL.PNG", "stall"}});
    // In the foreground.
    {
        // Escape is pressed once the server has the request, and the fetch then returns empty.
        EscapeWhenAsked escape(server, "/lessons/STALL.PNG");
        EXPECT_EQ(web->GetResource("STALL.PNG"), QString());
        EXPECT_TRUE(escape.pressed_);
    }
    // The not-found box gets the full address and the fetch is reported as failed; the byte count
    // is not compared.
    EXPECT_EQ(seen.boxes, QStringList({server.Url("lessons/STALL.PNG")}));
    EXPECT_EQ(seen.fetched.value(0).section(' ', 0, 1), "STALL.PNG failed");
    // While the background queue fetches it: the wait ends and the queue goes on.
    Serve("NEXT.PNG", "next");
    // Forgets the earlier request so EscapeWhenAsked waits for the queue's own.
    server.ClearRequests();
    web->AddToDownloadList("STALL.PNG");
    web->AddToDownloadList("NEXT.PNG");
    web->StartDownload();
    {
        EscapeWhenAsked escape(server, "/lessons/STALL.PNG");
        EXPECT_EQ(web->GetResource("STALL.PNG"), QString());
        EXPECT_TRUE(escape.pressed_);
    }
    // The queue goes on to NEXT.PNG after the stalled file, and only NEXT.PNG is left in TEMP.
    EXPECT_EQ(web->GetResource("NEXT.PNG"), temp + "NEXT.PNG");
    EXPECT_EQ(FilesUnder(temp), QStringList({"TEMP/NEXT.PNG"}));
}

TEST_F(DownloaderTest, AForegroundFetchGoesOnWhileTheQueueWaitsForAStalledFile)
{
    Serve("A.PNG", QByteArray(4096, 'a'));
    Serve("C.PNG", "the file C");
    server.SetFaults({{"A.PNG", "stall"}});
    web->AddToDownloadList("A.PNG");
    web->StartDownload();
    // Waits until the queue is stuck on A.PNG before asking for C.PNG.
    ASSERT_TRUE(QTest::qWaitFor([&] { return Requested("A.PNG"); }, 10000));
    EXPECT_EQ(web->Downloader().CurrentDownload(), "A.PNG");
    const QString c = web->GetResource("C.PNG");
    EXPECT_EQ(c, temp + "C.PNG");
    EXPECT_EQ(sxtest::ReadFile(c), "the file C");
    // The queue's current file is unchanged: the foreground fetch ran beside it.
    EXPECT_EQ(web->Downloader().CurrentDownload(), "A.PNG");
    web->StopDownloads();
    // Stopping drops A.PNG without leaving a file or showing a box.
    EXPECT_EQ(FilesUnder(temp), QStringList({"TEMP/C.PNG"}));
    EXPECT_EQ(seen.boxes, QStringList());
}

TEST_F(DownloaderTest, FilesOfAnEarlierRunAreNotFetchedAgain)
{
    // A file already in TEMP counts as fetched, so both the queue and GetResource use it as it is.
    sxtest::WriteFile(temp + "OLD.PNG", "from before");
    Serve("OLD.PNG", "from the web");
    web->AddToDownloadList("OLD.PNG");
    web->StartDownload();
    EXPECT_EQ(web->GetResource("OLD.PNG"), temp + "OLD.PNG");
    EXPECT_EQ(sxtest::ReadFile(temp + "OLD.PNG"), "from before");
    // Deleting the cached copy sends the next fetch to the web.
    web->DeleteCachedCopy("OLD.PNG");
    EXPECT_EQ(sxtest::ReadFile(web->GetResource("OLD.PNG")), "from the web");
    // Only the fetch after DeleteCachedCopy reached the server.
    EXPECT_EQ(server.Requests(), QStringList({"/lessons/OLD.PNG"}));
}

TEST_F(DownloaderTest, HostileNamesAreRefusedOrKeptInsideTempPath)
{
    // Empty and dot names, names ending in a parent step, and a name with an embedded NUL are each
    // refused by GetResource and by the queue, so the server sees nothing.
    for (const QString name : {QString(""), QString("."), QString(".."), QString("dir/.."), QString("a\\.."),
                               QString("A") + QChar(0) + "B.PNG"}) {
        EXPECT_EQ(web->GetResource(name), QString()) << name.toStdString();
        web->AddToDownloadList(name);
    }
    web->StartDownload();
    EXPECT_EQ(server.Requests(), QStringList());
    // A name with folders is asked for as written and kept under its last component.
    Serve("sub/deep/EVIL.PNG", "evil");
    // Requested as sub/deep/EVIL.PNG but stored in TEMP as EVIL.PNG.
    EXPECT_EQ(web->GetResource("sub/deep/EVIL.PNG"), temp + "EVIL.PNG");
    sxtest::WriteFile(root + "site/OUT.PNG", "out");
    // ../OUT.PNG reaches site/OUT.PNG on the server, yet the copy lands in TEMP and not in root.
    EXPECT_EQ(web->GetResource("../OUT.PNG"), temp + "OUT.PNG");
    EXPECT_EQ(FilesUnder(temp), QStringList({"TEMP/EVIL.PNG", "TEMP/OUT.PNG"}));
    EXPECT_FALSE(QFileInfo::exists(root + "OUT.PNG"));
    EXPECT_EQ(seen.boxes, QStringList());
}

TEST_F(DownloaderTest, TheBrowserWindowShowsTheStartPageAndOffersTheLessonWhenItHasArrived)
{
    // The web view must be able to start, or this test would show nothing.
    ASSERT_TRUE(LessonBrowser::WebViewCanStart());
    sxtest::WriteFile(root + "site/lessons/Sorvex.HTM",
                      "<html><body style='background:#2040c0;margin:0'><h1 style='color:white'>Lesson</h1>"
                      "<script>window.open('http://127.0.0.1:1/popup');</script></body></html>");
    Serve("PKG.ZIP", QByteArray(300000, 'z'));
    // Mode 0 is the lesson start page with a progress label for the package.
    LessonBrowser window(server.Url("lessons/Sorvex.HTM"), 0, web->Downloader());
    QSignalSpy loaded(window.View(), &QWebEngineView::loadFinished);
    window.resize(800, 600);
    window.show();
    ASSERT_TRUE(loaded.wait(60000));
    EXPECT_TRUE(loaded.first().value(0).toBool());
    // Before the package arrives, the label says it is loading and the window is not Ready.
    EXPECT_EQ(window.LabelText(), "Lesson loading...");
    EXPECT_FALSE(window.Ready());
    // Stopped first so the package is queued afresh as the lesson download.
    web->StopDownloads();
    web->AddToDownloadList("PKG.ZIP");
    web->SetLessonDownload(true);
    web->StartDownload();
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.Ready(); }, 60000));
    EXPECT_EQ(window.LabelText(), "Lesson ready");
    EXPECT_EQ(seen.fetched, QStringList({"PKG.ZIP ok 300000"}));
    // The page is on the screen below the tool bar (a screenshot of the window).
    QImage shot;
    // Waits until the page's blue background shows at 400,500, below the tool bar.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        shot = window.grab().toImage();
        return shot.pixelColor(400, 500) == QColor(0x20, 0x40, 0xc0);
    }, 30000)) << "page colour " << shot.pixelColor(400, 500).name().toStdString();
    shot.save(root + "browser.png");
    // The pop-up opened nothing; "Start lesson" closes the window.
    EXPECT_FALSE(server.Requests().contains("/popup"));
    window.PressStartLesson();
    EXPECT_FALSE(window.isVisible());
    EXPECT_FALSE(window.ExitPressed());
}

TEST_F(DownloaderTest, TheBrowserWindowOfALessonObjectShowsThePageAlone)
{
    sxtest::WriteFile(root + "site/page.htm", "<html><body>page</body></html>");
    // Mode 1, a lesson object's page: the progress label is hidden and Exit closes the window.
    LessonBrowser window(server.Url("page.htm"), 1, web->Downloader());
    window.show();
    const QList<QLabel*> labels = window.findChildren<QLabel*>("Label1");
    ASSERT_EQ(labels.size(), 1);
    EXPECT_FALSE(labels[0]->isVisible());
    window.PressExit();
    EXPECT_FALSE(window.isVisible());
    EXPECT_TRUE(window.ExitPressed());
}

TEST_F(DownloaderTest, TheBrowserWindowNamesItsPageAndKeepsEachVisitedAddressOnceLatestFirst)
{
    sxtest::WriteFile(root + "site/one.htm", "<html><head><title>Page one</title></head><body>1</body></html>");
    sxtest::WriteFile(root + "site/two.htm", "<html><head><title>Page two</title></head><body>2</body></html>");
    LessonBrowser window(server.Url("one.htm"), 1, web->Downloader());
    QStringList captions;
    QObject::connect(&window, &QWidget::windowTitleChanged, [&](const QString& t) { captions << t; });
    QSignalSpy loaded(window.View(), &QWebEngineView::loadFinished);
    window.show();
    // Loads a page, or with an empty name just waits for the first load, until one more
    // loadFinished has arrived.
    const auto visit = [&](const QString& page) {
        const int before = loaded.count();
        if (!page.isEmpty())
            window.View()->setUrl(QUrl(server.Url(page)));
        return QTest::qWaitFor([&] { return loaded.count() > before; }, 60000);
    };
    ASSERT_TRUE(visit(QString()));
    ASSERT_TRUE(visit("two.htm"));
    ASSERT_TRUE(visit("one.htm"));
    // one.htm, visited twice, appears once and at the front.
    EXPECT_EQ(window.AddressList(), QStringList({server.Url("one.htm"), server.Url("two.htm")}));
    // Busy, then the page's own name; a blank name leaves the caption alone.
    EXPECT_EQ(window.windowTitle(), "Page one");
    ASSERT_GE(captions.size(), 2);
    // Working... is the caption while a page loads.
    EXPECT_EQ(captions.first(), "Working...");
    EXPECT_TRUE(captions.contains("Page two"));
    window.PressExit();
}

TEST_F(DownloaderTest, ALessonObjectsPageWhoseWebViewDiesGoesOnInTheDesktopsBrowser)
{
    ASSERT_TRUE(LessonBrowser::WebViewCanStart());
    sxtest::WriteFile(root + "site/page.htm", "<html><body>page</body></html>");
    QStringList errors;
    // Only QtWebEngine errors count here.
    const int listener = AddLogListener([&](const LogEvent& e) {
        if (e.kind == LogEvent::Error && e.text.contains("QtWebEngine"))
            errors << e.text;
    });
    bool killed = false;
    // Called through RecordingHost::BrowserShown when the window is shown.
    seen.shown = [&](LessonBrowser& window) {
        // Once the page is up, its page process is killed from outside.
        auto* view = window.View();
        QObject::connect(view, &QWebEngineView::loadFinished, &window, [&, view](bool) {
            // The render process is killed once, after the first load that reports a pid.
            const qint64 pid = view->page()->renderProcessPid();
            if (!killed && pid > 0)
                killed = ::kill(static_cast<pid_t>(pid), SIGKILL) == 0;
        });
    };
    // By the time OpenBrowser returns, the view has died and the page has gone to the desktop's
    // browser.
    web->OpenBrowser(server.Url("page.htm"), 1);
    RemoveLogListener(listener);
    ASSERT_TRUE(killed);
    EXPECT_EQ(seen.desktop, QStringList({server.Url("page.htm")}));
    ASSERT_EQ(errors.size(), 1) << errors.join("\n").toStdString();
    EXPECT_TRUE(errors[0].contains("QtWebEngine stopped: its page process was killed")) << errors[0].toStdString();
    // For the rest of the run pages go straight to the desktop's browser.
    EXPECT_FALSE(LessonBrowser::WebViewCanStart());
    web->OpenBrowser(server.Url("page.htm"), 1);
    EXPECT_EQ(seen.desktop.size(), 2);
}
