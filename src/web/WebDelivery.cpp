/*
 * Forwards the player's web-lesson calls to one ResourceDownloader it owns, opens lesson addresses
 * in a modal LessonBrowser or in the desktop's browser, and remembers what the learner answered
 * when asked before a file opens. Every call that needs the surrounding player goes through the
 * installed WebHost returned by Host(). The WebDeliveryDownloads methods reach the same downloader
 * through whatever WebLessons object is installed, and act only when that object is a WebDelivery.
 * WebLesson and MayOpen depend on SetLessonAddress having been called, because one reads the
 * downloader's lesson URL and the other reads the stored address.
 */
#include "web/WebDelivery.h"

#include "diag/Guarded.h"
#include "diag/Logs.h"
#include "objects/PendingFeatures.h"
#include "platform/Installed.h"
#include "web/LessonBrowser.h"
#include "web/ResourceDownloader.h"
#include "web/WebHost.h"

#include <QUrl>

namespace sx {

namespace {
Installed<WebHost> g_host;

// Reduces a path to its file name in upper case, cutting after the last '/' or '\', so
// "docs\a.pdf" and "x/A.PDF" both give "A.PDF". With neither separator, lastIndexOf gives -1 and
// cut + 1 = 0 keeps the whole trimmed name.
QString FileKey(const QString& file)
{
    QString name = file.trimmed();
    const qsizetype cut = std::max(name.lastIndexOf(u'/'), name.lastIndexOf(u'\\'));
    return name.mid(cut + 1).toUpper();
}
} // namespace

WebHost& Host() { return g_host.get(); }
void InstallWebHost(std::unique_ptr<WebHost> host) { g_host.install(std::move(host)); }

bool IsBrowsableAddress(const QString& address)
{
    const QUrl url(address.trimmed());
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == u"http" || scheme == u"https") && !url.host().isEmpty();
}

WebDelivery::WebDelivery() : downloader_(std::make_unique<ResourceDownloader>()) {}
WebDelivery::~WebDelivery() = default;

void WebDelivery::SetLessonAddress(const QString& address)
{
    // The address is kept in two places: here it forms MayOpen's keys, and in the downloader it
    // decides WebLesson().
    lessonAddress_ = address;
    downloader_->SetLessonUrl(address);
}

void WebDelivery::StopDownloads() { downloader_->StopDownload(); }
void WebDelivery::AddToDownloadList(const QString& name) { downloader_->AddResource(name); }
void WebDelivery::StartDownload() { downloader_->StartDownload(); }
void WebDelivery::DeleteCachedCopy(const QString& name) { downloader_->DeleteCacheFile(name); }
void WebDelivery::SetLessonDownload(bool on) { downloader_->SetLessonDownload(on); }
QString WebDelivery::GetResource(const QString& name) { return downloader_->GetResource(name); }
bool WebDelivery::WebLesson() { return !downloader_->LessonUrl().isEmpty(); }

void WebDelivery::OpenBrowser(const QString& address, int mode)
{
    // The step runs inside LoggedStep under this name, so each early return leaves only the
    // lambda.
    LoggedStep(QStringLiteral("frmBrowser.Load_Form"), [&] {
        if (!IsBrowsableAddress(address)) {
            LogError(QStringLiteral("frmBrowser.Load_Form ") + address, 0,
                     QStringLiteral("Only http and https addresses are opened"));
            return;
        }
        // The player is covered while the desktop browser opens and stays covered until the splash
        // wait ends.
        const auto openOutside = [&] {
            Cover().Cover(true);
            Host().OpenInDesktopBrowser(address);
            Cover().WaitOnSplash();
            Cover().Cover(false);
        };
        if (!LessonBrowser::WebViewCanStart()) {
            openOutside();
            return;
        }
        LessonBrowser window(address, mode, *downloader_);
        // The flag is true only while exec() runs the modal window, and it is cleared again as
        // soon as the window closes.
        ResourceDownloader::SetBrowserVisible(true);
        Host().BrowserShown(window, mode);
        window.showMaximized();
        window.exec();
        ResourceDownloader::SetBrowserVisible(false);
        if (mode == 1 && window.ViewStopped())
            openOutside();
        if (mode == 0 && window.ExitPressed()) {
            // The learner gives the lesson up while it downloads.
            const QStringList fetching = downloader_->FetchingNow();
            downloader_->StopDownload();
            for (const QString& name : fetching)
                downloader_->DeleteCacheFile(name);
            Host().EndProgram();
        }
    });
}

void WebDelivery::CloseBrowser() { ResourceDownloader::SetBrowserVisible(false); }

bool WebDelivery::MayOpen(const QString& file)
{
    // Files of a lesson that is not a web lesson are never asked about.
    if (!WebLesson())
        return true;
    // Answers are kept per lesson address and file name, so the learner is asked at most once for
    // each pair; "C:\x\run.exe" and "run.EXE" in the same lesson share the key "address|RUN.EXE".
    const QString key = lessonAddress_ + u'|' + FileKey(file);
    if (allowed_.contains(key))
        return true;
    if (refused_.contains(key))
        return false;
    // A refusal is logged only here, when the learner is first asked; a repeated refusal taken
    // from refused_ is not logged again.
    const bool allow = Host().AskFirst(file.trimmed(), lessonAddress_);
    (allow ? allowed_ : refused_).insert(key);
    if (!allow)
        LogError(QStringLiteral("AskFirst ") + file.trimmed(), 0, QStringLiteral("Not allowed by the learner"));
    return allow;
}

void WebDeliveryDownloads::Announce(const QString& fileName)
{
    // Web() may hold some other WebLessons, in which case the cast gives null and nothing happens.
    auto* web = dynamic_cast<WebDelivery*>(&Web());
    if (!web || !web->WebLesson())
        return;
    web->Downloader().AddResource(fileName);
    web->Downloader().StartDownload();
}

void WebDeliveryDownloads::Pause()
{
    if (auto* web = dynamic_cast<WebDelivery*>(&Web()))
        web->Downloader().Pause();
}

void WebDeliveryDownloads::Resume()
{
    if (auto* web = dynamic_cast<WebDelivery*>(&Web()))
        web->Downloader().Resume();
}

void InstallWebDelivery()
{
    InstallWeb(std::make_unique<WebDelivery>());
    InstallDownloads(std::make_unique<WebDeliveryDownloads>());
}

} // namespace sx
