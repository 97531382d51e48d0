/*
 * Fetches a web lesson's files into the temp folder. FileFetch streams one reply into a ".part"
 * file, asks a 404 once more with the last path component in lower case, and renames the file to
 * its target only after a complete body; it ends through either Finished or Fail, and both guard
 * so ended() is emitted once. ResourceDownloader runs a queue one fetch at a time: Next starts a
 * FileFetch, and its ended handler records or reports it and calls BackgroundEnded, which calls
 * Next again. GetResource fetches a file in the foreground, or waits for the background fetch of
 * the same name, inside a nested event loop. Pause and Resume count nesting, and Next starts
 * nothing while the count is above zero.
 */
#include "web/ResourceDownloader.h"

#include "diag/Guarded.h"
#include "diag/Logs.h"
#include "engine/EngineState.h"
#include "input/Mouse.h"
#include "platform/Paths.h"
#include "platform/Services.h"
#include "web/WebHost.h"

#include <QApplication>
#include <QEventLoop>
#include <QFile>
#include <QKeyEvent>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <algorithm>

namespace sx {

namespace {

// Set only by SetBrowserVisible; while true, failed fetches show no box, and the lesson package's
// progress goes to the browser's bar instead of the pointer.
bool g_browserVisible = false;

// The progress pointer: picture (received / size x 10, rounded) + 1, that is 1 to 11.
void ShowProgressPointer(qint64 received, qint64 total)
{
    if (total <= 0 || received < 0)
        return;
    // Received is clamped to total, and adding total/2 rounds to the nearest tenth: 450 of 1000
    // bytes gives (4500 + 500) / 1000 = 5, so picture 6; a full file gives picture 11.
    const qint64 tenths = (std::min(received, total) * 10 + total / 2) / total;
    Services::pointer().showProgressPicture(static_cast<int>(tenths) + 1);
}

// Picture 0 is the one WaitUntil treats as the default pointer.
void DefaultPointer() { Services::pointer().showProgressPicture(0); }

// The wait passes of GetResource after which the learner sees the progress pointer.
constexpr int PassesBeforePointer = 10;

// The engine's downloading flag, on for as long as GetResource works on a web file.
struct DownloadingFlag {
    // The destructor clears the flag on every way out of GetResource, including an early return.
    DownloadingFlag() { SetDownloading(true); }
    ~DownloadingFlag() { SetDownloading(false); }
    DownloadingFlag(const DownloadingFlag&) = delete;
    DownloadingFlag& operator=(const DownloadingFlag&) = delete;
};

// Escape pressed anywhere while a fetch is waited for ends the wait; the key goes no
// further (it must not reach the lesson as the exit key).
class EscapeWatch : public QObject {
public:
    // Filtering on the application object sees key presses before any widget does; the destructor
    // removes the filter, so the watch covers only the wait that owns it.
    explicit EscapeWatch(bool& flag) : flag_(flag) { qApp->installEventFilter(this); }
    ~EscapeWatch() override { qApp->removeEventFilter(this); }
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Escape) {
            flag_ = true;
            return true;
        }
        return false;
    }

private:
    bool& flag_;
};

} // namespace

std::optional<QString> DownloadTarget(const QString& tempPath, const QString& name)
{
    // An empty temp path or a name holding NUL yields no target, and callers then request nothing.
    if (tempPath.isEmpty() || name.contains(QChar(0)))
        return std::nullopt;
    const QString last = LastComponent(name);
    // These last components would name the folder itself or its parent rather than a file.
    if (last.isEmpty() || last == u"." || last == u"..")
        return std::nullopt;
    return JoinInside(tempPath, last);
}

// ---------------------------------------------------------------- one fetch

FileFetch::FileFetch(QNetworkAccessManager& nam, const QString& name, const QUrl& url, const QString& target,
                     QObject* parent)
    : QObject(parent), nam_(nam), name_(name), url_(url), asked_(url), target_(target), part_(target + QStringLiteral(".part"))
{
}

// Disconnecting before abort keeps the reply's finished signal from reaching Finished on an object
// being destroyed; the partial ".part" file is removed, and no ended() is emitted here.
FileFetch::~FileFetch()
{
    if (reply_) {
        reply_->disconnect(this);
        reply_->abort();
        reply_->deleteLater();
    }
    if (file_) {
        file_->close();
        QFile::remove(part_);
        delete file_;
    }
}

void FileFetch::Start()
{
    file_ = new QFile(part_);
    if (!file_->open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        const QString why = QStringLiteral("cannot write ") + part_;
        // Failing from the event loop rather than inside Start means ended() is never emitted
        // before Start returns; the context object drops the call if the fetch is destroyed first.
        QTimer::singleShot(0, this, [this, why] { Fail(why); });
        return;
    }
    Request(url_);
}

void FileFetch::Request(const QUrl& url)
{
    QNetworkRequest rq(url);
    rq.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
    rq.setMaximumRedirectsAllowed(MaxRedirects);
    rq.setTransferTimeout(TransferTimeoutMs);
    reply_ = nam_.get(rq);
    // An announced Content-Length over the cap aborts before any body is read; the reason is set
    // first, and Finished keeps it because it only fills an empty reason.
    connect(reply_, &QNetworkReply::metaDataChanged, this, [this] {
        const QVariant length = reply_->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > MaxResourceBytes) {
            why_ = QStringLiteral("too large (%1 bytes announced)").arg(length.toLongLong());
            reply_->abort();
        }
    });
    connect(reply_, &QNetworkReply::readyRead, this, [this] { Take(); });
    connect(reply_, &QNetworkReply::downloadProgress, this, &FileFetch::progress);
    connect(reply_, &QNetworkReply::finished, this, [this] { Finished(); });
}

void FileFetch::Take()
{
    if (!reply_ || !file_)
        return;
    // The body of a status that is not success is not the file.
    const int status = reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // This also drops the 404 page before the lower-case retry, so it never lands in the part
    // file.
    if (status >= 300) {
        reply_->readAll();
        return;
    }
    const QByteArray chunk = reply_->readAll();
    // The cap is checked on the running total, which also catches a body with no or a false
    // Content-Length.
    if (bytes_ + chunk.size() > MaxResourceBytes) {
        why_ = QStringLiteral("too large");
        reply_->abort();
        return;
    }
    if (file_->write(chunk) != chunk.size()) {
        why_ = QStringLiteral("cannot write ") + part_;
        reply_->abort();
        return;
    }
    bytes_ += chunk.size();
}

void FileFetch::Finished()
{
    // The reply pointer is cleared before anything else, so a second finished or a later Fail does
    // not touch this reply again.
    QNetworkReply* r = reply_;
    if (!r)
        return;
    r->deleteLater();
    reply_ = nullptr;
    const int status = r->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (r->error() == QNetworkReply::NoError && status < 300)
        Take();
    // A name the server does not know as written is asked once more in lower case.
    if (status == 404 && !lowerTried_) {
        QUrl lower = url_;
        QString path = lower.path();
        const qsizetype slash = path.lastIndexOf(u'/');
        path = path.left(slash + 1) + path.mid(slash + 1).toLower();
        lower.setPath(path);
        lowerTried_ = true;
        if (lower != url_) {
            // The part file and the byte count restart from zero so the retried body is not
            // appended to the first; asked_ keeps the original address for reports.
            bytes_ = 0;
            file_->resize(0);
            file_->seek(0);
            url_ = lower;
            Request(lower);
            return;
        }
    }
    // A status of 0 means the reply carried no HTTP status, and that counts as a failure even with
    // no network error.
    if (r->error() != QNetworkReply::NoError || status >= 300 || status == 0) {
        // A reason set before an abort (too large, cannot write) is kept.
        if (why_.isEmpty())
            why_ = status >= 300 ? QStringLiteral("HTTP status %1").arg(status) : r->errorString();
        Fail(why_);
        return;
    }
    const QVariant length = r->header(QNetworkRequest::ContentLengthHeader);
    // Without a Content-Length header this check is skipped and any length is accepted.
    if (length.isValid() && length.toLongLong() != bytes_) {
        Fail(QStringLiteral("body of %1 bytes, %2 announced").arg(bytes_).arg(length.toLongLong()));
        return;
    }
    if (!file_->flush()) {
        Fail(QStringLiteral("cannot write ") + part_);
        return;
    }
    file_->close();
    delete file_;
    file_ = nullptr;
    // QFile::rename does not overwrite an existing file, so any older target is removed first.
    QFile::remove(target_);
    if (!QFile::rename(part_, target_)) {
        QFile::remove(part_);
        Fail(QStringLiteral("cannot rename ") + part_);
        return;
    }
    // The state is final before the signal, so a slot that reads Ok or Ended sees the result.
    ok_ = true;
    ended_ = true;
    emit ended(true);
}

void FileFetch::Fail(const QString& why)
{
    // A Fail after the fetch has ended, such as a late Cancel, changes nothing, which keeps
    // ended() to one emission.
    if (ended_)
        return;
    why_ = why;
    if (reply_) {
        // Disconnecting first keeps the abort's finished signal from entering Finished.
        reply_->disconnect(this);
        reply_->abort();
        reply_->deleteLater();
        reply_ = nullptr;
    }
    if (file_) {
        file_->close();
        delete file_;
        file_ = nullptr;
    }
    QFile::remove(part_);
    ended_ = true;
    emit ended(false);
}

void FileFetch::Cancel() { Fail(QStringLiteral("cancelled")); }

// ---------------------------------------------------------------- the downloader

ResourceDownloader::ResourceDownloader() : nam_(new QNetworkAccessManager(this)) {}
ResourceDownloader::~ResourceDownloader() = default;

void ResourceDownloader::SetBrowserVisible(bool visible) { g_browserVisible = visible; }

QUrl ResourceDownloader::AddressOf(const QString& name) const
{
    if (name.contains(QStringLiteral("HTTP://"), Qt::CaseInsensitive) ||
        name.startsWith(QStringLiteral("HTTPS://"), Qt::CaseInsensitive))
        return QUrl(name);
    return QUrl(lessonUrl_ + name);
}

void ResourceDownloader::AddResource(const QString& name)
{
    const auto target = DownloadTarget(Host().TempPath(), name);
    if (!target) {
        LogError(QStringLiteral("AddResource ") + name, 0, QStringLiteral("Refused file name"));
        // A refused name is still reported to the host as a failed fetch of 0 bytes.
        Host().Fetched(name, false, 0);
        return;
    }
    // Files already present, already received, queued in any case, or being fetched now are not
    // queued again.
    if (QFile::exists(*target) || !CheckReceived(name).isEmpty())
        return;
    for (const QString& q : queue_)
        if (q.compare(name, Qt::CaseInsensitive) == 0)
            return;
    if (current_.compare(name, Qt::CaseInsensitive) == 0)
        return;
    queue_.append(name);
}

void ResourceDownloader::StartDownload()
{
    abort_ = false;
    if (!background_)
        Next();
}

void ResourceDownloader::Next()
{
    // Names that arrived since they were queued are skipped; the return after Start keeps at most
    // one background fetch running.
    while (!background_ && !queue_.isEmpty() && paused_ == 0) {
        const QString name = queue_.takeFirst();
        const auto target = DownloadTarget(Host().TempPath(), name);
        if (!target || QFile::exists(*target) || !CheckReceived(name).isEmpty())
            continue;
        // Stored in upper case; GetResource compares its last component with the name it needs.
        current_ = name.toUpper();
        progress_ = -1;
        auto* f = new FileFetch(*nam_, name, AddressOf(name), *target, this);
        background_ = f;
        connect(f, &FileFetch::progress, this, [this](qint64 got, qint64 total) {
            if (total > 0 && got >= 0) {
                // Rounded percent: 450 of 1000 bytes gives (45000 + 500) / 1000 = 45.
                progress_ = static_cast<int>((got * 100 + total / 2) / total);
                emit progressChanged(progress_);
            }
            // The browser window's progress bar shows the lesson package; else the pointer.
            if (!(lessonDownload_ && g_browserVisible))
                ShowProgressPointer(got, total);
        });
        connect(f, &FileFetch::ended, this, [this, f](bool ok) {
            // Only the fetch that is still the background one is handled; a fetch dropped by
            // DropBackground has already been disconnected.
            if (background_ != f)
                return;
            background_ = nullptr;
            // Deleted later because this handler runs inside the fetch's own signal.
            f->deleteLater();
            DefaultPointer();
            if (ok)
                Record(*f);
            else
                Report(*f, QStringLiteral("FXUrl1_URLError: "), true);
            BackgroundEnded(ok);
        });
        f->Start();
        return;
    }
    // Once nothing runs, nothing is queued and nothing is paused, a lesson package download counts
    // as complete at 100 percent, whether or not every file arrived.
    if (!background_ && queue_.isEmpty() && paused_ == 0) {
        current_.clear();
        if (lessonDownload_) {
            lessonDownload_ = false;
            lessonDownloaded_ = true;
            progress_ = 100;
            emit progressChanged(progress_);
        }
    }
}

void ResourceDownloader::BackgroundEnded(bool)
{
    current_.clear();
    // StopDownload sets stopping_ so that no new fetch is started while it tears the fetches down.
    if (!stopping_)
        Next();
}

void ResourceDownloader::Record(const FileFetch& f)
{
    // Keyed by the upper-case last component, so "Dir/Pic.GIF" and "pic.gif" share one entry.
    received_.insert(LastComponent(f.Name()).toUpper(), f.Target());
    Host().Fetched(f.Name(), true, f.Bytes());
}

void ResourceDownloader::Report(const FileFetch& f, const QString& proc, bool box)
{
    Host().Fetched(f.Name(), false, f.Bytes());
    LogError(proc + f.Name(), 0, f.Why());
    if (box && !g_browserVisible)
        Host().ResourceNotFound(f.Address());
}

void ResourceDownloader::DropBackground()
{
    if (!background_)
        return;
    FileFetch* f = background_;
    background_ = nullptr;
    // Disconnecting before Cancel keeps the ended handler from running, so the host hears of the
    // failure here, with no log entry and no box.
    f->disconnect(this);
    f->Cancel();
    Host().Fetched(f->Name(), false, f->Bytes());
    f->deleteLater();
    current_.clear();
    DefaultPointer();
}

void ResourceDownloader::StopDownload()
{
    stopping_ = true;
    DropBackground();
    // Cancelling the foreground fetch ends GetResource's wait, and that fetch is then reported as
    // cancelled.
    if (foreground_)
        foreground_->Cancel();
    stopping_ = false;
    queue_.clear();
    current_.clear();
    progress_ = -1;
    DefaultPointer();
}

void ResourceDownloader::Pause() { ++paused_; }

// Two Pause calls need two Resume calls; an unmatched Resume leaves the count at zero.
void ResourceDownloader::Resume()
{
    if (paused_ > 0)
        --paused_;
    if (paused_ == 0 && !background_)
        Next();
}

QString ResourceDownloader::CheckReceived(const QString& name) const
{
    return received_.value(LastComponent(name).toUpper());
}

void ResourceDownloader::DeleteCacheFile(const QString& name)
{
    received_.remove(LastComponent(name).toUpper());
    if (const auto target = DownloadTarget(Host().TempPath(), name))
        IgnoringErrors([&] { QFile::remove(*target); });
}

QStringList ResourceDownloader::FetchingNow() const
{
    QStringList names;
    if (background_)
        names << background_->Name();
    if (foreground_)
        names << foreground_->Name();
    return names;
}

// A wait also ends when the engine's DownloadAbort flag is set.
bool ResourceDownloader::Aborted() const { return abort_ || DragState().DownloadAbort; }

template <typename Done>
bool ResourceDownloader::WaitUntil(Done done)
{
    EscapeWatch escape(abort_);
    QEventLoop loop;
    QTimer poll;
    int passes = 0;
    // The condition is polled every 5 ms; after 10 passes, about 50 ms, the first progress picture
    // appears unless a picture is already shown.
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done() || Aborted()) {
            loop.quit();
            return;
        }
        // A wait that goes on shows the learner the progress pointer.
        if (++passes >= PassesBeforePointer && Services::pointer().progressPicture() == 0)
            Services::pointer().showProgressPicture(1);
    });
    poll.start(5);
    // A condition that already holds returns without entering the nested loop.
    if (!done() && !Aborted())
        loop.exec();
    // An aborted wait returns false even when the condition also holds.
    return done() && !Aborted();
}

QString ResourceDownloader::GetResource(const QString& name)
{
    // Both abort flags are cleared so an earlier Escape does not end this call's wait.
    abort_ = false;
    DragState().DownloadAbort = false;
    const DownloadingFlag downloading;
    return LoggedOr(QStringLiteral("GetResource"), QString(), [&]() -> QString {
        const auto target = DownloadTarget(Host().TempPath(), name);
        if (!target) {
            LogError(QStringLiteral("GetResource ") + name, 0, QStringLiteral("Refused file name"));
            Host().Fetched(name, false, 0);
            return QString();
        }
        const QString upper = LastComponent(name).toUpper();
        // After a background wait, the loop checks again from the top, because the file may have
        // arrived under either check.
        for (;;) {
            if (QFile::exists(*target))
                return *target;
            const QString known = CheckReceived(name);
            if (!known.isEmpty())
                return known;
            // The background queue is fetching it now: wait for that fetch.
            if (!current_.isEmpty() && LastComponent(current_) == upper) {
                if (!WaitUntil([&] { return current_.isEmpty() || LastComponent(current_) != upper; })) {
                    // Escape abandons the background fetch too; the queue goes on.
                    if (background_ && LastComponent(current_) == upper) {
                        DropBackground();
                        Next();
                    }
                    LogError(QStringLiteral("GetResource ") + name, 0, QStringLiteral("Abandoned (Escape)"));
                    if (!g_browserVisible)
                        Host().ResourceNotFound(AddressOf(name).toString());
                    return QString();
                }
                // The background fetch's failure was already reported by its ended handler, so
                // nothing more is said here.
                if (!QFile::exists(*target) && CheckReceived(name).isEmpty())
                    return QString(); // the background fetch failed, and said so
                continue;
            }
            // A foreground fetch.
            Services::pointer().showProgressPicture(1);
            auto* f = new FileFetch(*nam_, name, AddressOf(name), *target, this);
            foreground_ = f;
            connect(f, &FileFetch::progress, this, &ShowProgressPointer);
            f->Start();
            const bool arrived = WaitUntil([f] { return f->Ended(); });
            DefaultPointer();
            foreground_ = nullptr;
            // An aborted wait leaves the fetch unfinished; Cancel ends it, so Report below logs
            // "cancelled".
            if (!f->Ended())
                f->Cancel();
            f->deleteLater();
            if (arrived && f->Ok()) {
                Record(*f);
                return f->Target();
            }
            Report(*f, QStringLiteral("FXUrl2_URLError: "), true);
            return QString();
        }
    });
}

} // namespace sx
