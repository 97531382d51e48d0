// Web lessons over loopback, against the test server (tests/web/lesson_server.py):
//  - a 50 MB package fetched by the resource downloader, against curl fetching the same
//    address in the same run: both times and the ratio of the throughputs;
//  - a lesson of 500 resource files of 20 KB fetched by the background queue: files per
//    second.
// Run: build/bench_web (prints its figures; exits non-zero when it could not measure).
#include "web/ResourceDownloader.h"
#include "web/WebHost.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QFileInfo>

#include <cstdio>

using namespace sx;

namespace {

// Installed as the web host before any downloader is made, so downloads land in the TEMP folder
// under the temporary directory, and each address reported as not found is printed.
class BenchHost : public WebHost {
public:
    explicit BenchHost(QString temp) : temp_(std::move(temp)) {}
    QString TempPath() override { return temp_; }
    void ResourceNotFound(const QString& address) override { std::printf("failed: %s\n", qPrintable(address)); }

private:
    QString temp_;
};

// Fills the file in 1 MB blocks of random 32-bit words, writing only the bytes still needed from
// the last block; for a 20 KB file that is one pass with n = 20480.
void Write(const QString& path, qint64 size)
{
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    QByteArray block(1 << 20, '\0');
    for (qint64 done = 0; done < size;) {
        const qint64 n = std::min<qint64>(block.size(), size - done);
        // Stepping by 4 stays inside the block even when n is not a multiple of 4, because the
        // block's 1 MB length is.
        for (qsizetype i = 0; i < n; i += 4)
            *reinterpret_cast<quint32*>(block.data() + i) = QRandomGenerator::global()->generate();
        f.write(block.constData(), n);
        done += n;
    }
}

} // namespace

int main(int argc, char** argv)
{
    // Set before the QApplication is built, so the benchmark runs without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    const QString site = dir.path() + "/site/", temp = dir.path() + "/TEMP/";
    QDir().mkpath(site);
    QDir().mkpath(temp);
    constexpr qint64 big = 50LL << 20;
    Write(site + "BIG.ZIP", big);
    constexpr int files = 500;
    // Names run R000.PNG to R499.PNG (i = 7 gives R007.PNG); the same pattern is used below to
    // queue the files and to check that they arrived.
    for (int i = 0; i < files; ++i)
        Write(site + QStringLiteral("R%1.PNG").arg(i, 3, 10, QChar('0')), 20 << 10);

    QProcess server;
    server.start("python3", {QStringLiteral(SOURCE_DIR) + "/tests/web/lesson_server.py", site});
    // The server's first output is taken as the sign that it is ready, and it carries the port.
    if (!server.waitForReadyRead(10000)) {
        std::printf("bench_web: the test server did not start\n");
        return 1;
    }
    // The port is the second space-separated word of that output: "serving 8123" gives 8123, and a
    // missing word gives 0.
    const int port = server.readAllStandardOutput().trimmed().split(' ').value(1).toInt();
    const QString base = QStringLiteral("http://127.0.0.1:%1/").arg(port);
    InstallWebHost(std::make_unique<BenchHost>(temp));

    // curl first, then the downloader, each once warmed up and then timed three times; the best.
    double curlBest = 1e9, oursBest = 1e9;
    // Round 0 only warms up; rounds 1 to 3 feed the best times.
    for (int round = 0; round < 4; ++round) {
        QElapsedTimer t;
        t.start();
        QProcess curl;
        curl.start("curl", {"-s", "-o", dir.path() + "/curl.out", base + "BIG.ZIP"});
        if (!curl.waitForFinished(120000) || curl.exitCode() != 0) {
            std::printf("bench_web: curl could not fetch the package\n");
            return 1;
        }
        const double curlS = t.nsecsElapsed() / 1e9;
        ResourceDownloader d;
        d.SetLessonUrl(base);
        // Each round starts without a copy of the package in the temp folder.
        QFile::remove(temp + "BIG.ZIP");
        t.restart();
        const QString got = d.GetResource("BIG.ZIP");
        const double oursS = t.nsecsElapsed() / 1e9;
        // An empty path or a size other than 50 MB counts as a failed fetch and ends the run.
        if (got.isEmpty() || QFileInfo(got).size() != big) {
            std::printf("bench_web: the downloader could not fetch the package\n");
            return 1;
        }
        if (round > 0) {
            curlBest = std::min(curlBest, curlS);
            oursBest = std::min(oursBest, oursS);
        }
    }
    const double mb = big / 1048576.0;
    // The ratio is curl's time over the downloader's, which equals the downloader's throughput
    // over curl's: curl 0.5 s and downloader 1.0 s give 0.50.
    std::printf("50 MB package over loopback: downloader %.3f s (%.0f MB/s), curl %.3f s (%.0f MB/s), "
                "throughput ratio %.2f\n",
                oursBest, mb / oursBest, curlBest, mb / curlBest, curlBest / oursBest);

    // The background queue: 500 files of 20 KB.
    ResourceDownloader d;
    d.SetLessonUrl(base);
    for (int i = 0; i < files; ++i)
        d.AddResource(QStringLiteral("R%1.PNG").arg(i, 3, 10, QChar('0')));
    d.SetLessonDownload(true);
    QElapsedTimer t;
    t.start();
    d.StartDownload();
    QElapsedTimer limit;
    limit.start();
    // Events are processed in waits of up to 50 ms until the queue reports the lesson downloaded
    // or two minutes pass.
    while (!d.LessonDownloaded() && limit.elapsed() < 120000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    if (!d.LessonDownloaded()) {
        std::printf("bench_web: the background queue did not finish\n");
        return 1;
    }
    const double s = t.nsecsElapsed() / 1e9;
    int present = 0;
    for (int i = 0; i < files; ++i)
        present += QFile::exists(temp + QStringLiteral("R%1.PNG").arg(i, 3, 10, QChar('0')));
    std::printf("500 files of 20 KB in the background: %.3f s, %.0f files/s (%d arrived)\n", s, files / s, present);
    server.closeWriteChannel();
    server.waitForFinished(5000);
    // The exit status is non-zero unless every one of the 500 files is in the temp folder.
    return present == files ? 0 : 1;
}
