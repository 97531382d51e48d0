#pragma once
// The web half of the player as the rest of it reaches it: WebLessons (data: opening a web
// lesson, GetResource, the browser window, asking first) and WebDownloads (objects: the
// files that lesson objects name). Both are served by one ResourceDownloader.
#include "data/Packages.h"
#include "objects/PendingFeatures.h"

#include <QSet>
#include <memory>

namespace sx {

class ResourceDownloader;

class WebDelivery : public WebLessons {
public:
    WebDelivery();
    ~WebDelivery() override;
    bool Available() override { return true; }
    void SetLessonAddress(const QString& address) override;
    void StopDownloads() override;
    void AddToDownloadList(const QString& name) override;
    void StartDownload() override;
    void DeleteCachedCopy(const QString& name) override;
    void SetLessonDownload(bool on) override;
    QString GetResource(const QString& name) override;
    void OpenBrowser(const QString& address, int mode) override;
    void CloseBrowser() override;
    bool WebLesson() override;
    bool MayOpen(const QString& file) override;

    ResourceDownloader& Downloader() { return *downloader_; }

private:
    std::unique_ptr<ResourceDownloader> downloader_;
    QString lessonAddress_;
    QSet<QString> allowed_, refused_; // "address|FILE" answered by the learner
};

// What lesson objects announce goes to the downloader of the installed WebDelivery (none:
// nothing happens).
class WebDeliveryDownloads : public WebDownloads {
public:
    void Announce(const QString& fileName) override;
    void Pause() override;
    void Resume() override;
};

// Installs the web half (WebLessons and WebDownloads); the wiring calls it.
void InstallWebDelivery();
// Only http and https addresses open in the browser window; others are refused (logged).
bool IsBrowsableAddress(const QString& address);

} // namespace sx
