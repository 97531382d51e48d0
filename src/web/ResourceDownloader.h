#pragma once
// The resource downloader of web lessons: files under the lesson's web folder become files
// in TempPath. A background queue is fetched one file after the other; a file needed at
// once is fetched in the foreground while GetResource waits, yielding to the event loop.
//
// Transport: HTTP and HTTPS through one QNetworkAccessManager, so the queue reuses its
// connection. TLS certificates are verified (Qt's default; nothing is ignored). Redirects
// are followed only to the same scheme, host and port (at most MaxRedirects); a redirect
// elsewhere, or a loop, fails the fetch. A fetch that receives nothing for
// TransferTimeoutMs fails; Escape ends any wait at once.
//
// Names: a resource name becomes TempPath + its last component (after the last "/" or
// "\"); an empty name, ".", ".." and names holding NUL are refused and nothing is
// requested. The name is requested as the lesson writes it; only after a 404 is it asked
// once more in lower case (web servers are often case-sensitive and keep the case the
// author gave). A file arrives as TempPath + name + ".part" and is renamed to its name
// only when the whole body has arrived (as many bytes as Content-Length said), so a broken
// fetch never leaves a truncated file that a later run would take as present. Files in
// TempPath from earlier runs count as present and are not fetched again. A body larger than
// MaxResourceBytes (as announced, or as it arrives) is refused.
//
// The learner sees a fetch on the mouse pointer: progress picture (received / size x 10,
// rounded) + 1 while a file arrives (the browser window's progress bar takes its place for
// the lesson package), the first picture once GetResource has waited ten passes, and the
// default pointer again when a fetch ends or StopDownload stops them. The engine's
// downloading flag is on while GetResource works on a file from the web.
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <optional>

class QFile;
class QNetworkAccessManager;
class QNetworkReply;

namespace sx {

constexpr int TransferTimeoutMs = 30000;
constexpr int MaxRedirects = 5;
constexpr qint64 MaxResourceBytes = qint64(1) << 30;

// TempPath + the last component of the name; nullopt for a refused name.
std::optional<QString> DownloadTarget(const QString& tempPath, const QString& name);

// One fetch of one address into one file; ends with exactly one ended().
class FileFetch : public QObject {
    Q_OBJECT
public:
    FileFetch(QNetworkAccessManager& nam, const QString& name, const QUrl& url, const QString& target,
              QObject* parent = nullptr);
    ~FileFetch() override;
    void Start();
    void Cancel();
    const QString& Name() const { return name_; }
    // The address as the lesson names it (before any lower-case retry).
    QString Address() const { return asked_.toString(); }
    const QString& Target() const { return target_; }
    bool Ok() const { return ok_; }
    bool Ended() const { return ended_; }
    qint64 Bytes() const { return bytes_; }
    const QString& Why() const { return why_; }

signals:
    void progress(qint64 received, qint64 total);
    void ended(bool ok);

private:
    void Request(const QUrl& url);
    void Take();
    void Finished();
    void Fail(const QString& why);

    QNetworkAccessManager& nam_;
    QString name_;
    QUrl url_;
    QUrl asked_;
    QString target_;
    QString part_;
    QFile* file_ = nullptr;
    QPointer<QNetworkReply> reply_;
    qint64 bytes_ = 0;
    bool lowerTried_ = false;
    bool ok_ = false;
    bool ended_ = false;
    QString why_;
};

class ResourceDownloader : public QObject {
    Q_OBJECT
public:
    ResourceDownloader();
    ~ResourceDownloader() override;

    // The web folder of the lesson (ending with "/"); empty for a local lesson.
    void SetLessonUrl(const QString& url) { lessonUrl_ = url; }
    const QString& LessonUrl() const { return lessonUrl_; }
    // The background queue holds the lesson package itself.
    void SetLessonDownload(bool on)
    {
        lessonDownload_ = on;
        if (on)
            lessonDownloaded_ = false;
    }
    bool LessonDownload() const { return lessonDownload_; }
    // The lesson package has arrived (the browser window offers "Start lesson").
    bool LessonDownloaded() const { return lessonDownloaded_; }
    // The progress of the background fetch in percent; -1 when unknown.
    int Progress() const { return progress_; }

    // Queues the name unless its file is already in TempPath (or queued, or received).
    void AddResource(const QString& name);
    // Fetches the queue in the background, one file after the other.
    void StartDownload();
    // Stops both fetches and forgets the queue.
    void StopDownload();
    // The background queue waits while a list is read (nested), and goes on after.
    void Pause();
    void Resume();
    // The local path of the file: fetched in the foreground when it is not there yet;
    // empty text when it cannot be had.
    QString GetResource(const QString& name);
    // The local path recorded for a fetched name (any case), or empty.
    QString CheckReceived(const QString& name) const;
    // Deletes the local copy of the name so that the next fetch goes to the network.
    void DeleteCacheFile(const QString& name);
    // The name the background fetch is fetching now (upper case), or empty.
    const QString& CurrentDownload() const { return current_; }
    // Escape: the wait under way ends.
    void Abort() { abort_ = true; }
    // The names whose fetch is under way (the browser's Exit deletes their copies).
    QStringList FetchingNow() const;
    // The box of a failed fetch is not shown while the lesson browser is.
    static void SetBrowserVisible(bool visible);

signals:
    void progressChanged(int percent);

private:
    QUrl AddressOf(const QString& name) const;
    void Next();
    void BackgroundEnded(bool ok);
    void DropBackground();
    void Record(const FileFetch& f);
    void Report(const FileFetch& f, const QString& proc, bool box);
    template <typename Done>
    bool WaitUntil(Done done);
    bool Aborted() const;

    QNetworkAccessManager* nam_;
    QString lessonUrl_;
    bool lessonDownload_ = false;
    bool lessonDownloaded_ = false;
    QStringList queue_;
    QHash<QString, QString> received_; // upper-case name -> local path
    QString current_;
    QPointer<FileFetch> background_;
    QPointer<FileFetch> foreground_;
    int paused_ = 0;
    bool abort_ = false;
    bool stopping_ = false;
    int progress_ = -1;
};

} // namespace sx
