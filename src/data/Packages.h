#pragma once
// Where a lesson's files come from: a folder, a package (one zip archive) or a web
// address. OpenLesson settles LessonFolder, LessonFile and LessonName, unpacks or
// fetches what is needed, loads the outline and opens the store.
//
// Packages are unpacked flat into TempPath: each entry under the last component of
// its name (split on "/" and "\"). Entries with an empty name, ".", "..", directories
// and symbolic links are skipped; nothing is written outside TempPath. A package is
// refused as a whole, before anything is written, when it is absurd (a zip bomb):
//   - more than PackageLimits::maxEntries entries (default 10 000);
//   - more than PackageLimits::maxTotalBytes unpacked in all (default 1 GiB);
//   - an entry of at least PackageLimits::ratioMinBytes (default 16 MiB) unpacked
//     whose unpacked size is more than PackageLimits::maxRatio (default 1000) times
//     its packed size (deflate cannot do much better than 1032:1 on real data).
// An entry that unpacks to more bytes than its header declares is cut off and the
// package refused.
#include <QDateTime>
#include <QString>
#include <cstdint>
#include <memory>

namespace sx {

struct PackageLimits {
    int64_t maxEntries = 10000;
    int64_t maxTotalBytes = int64_t(1) << 30;
    int64_t ratioMinBytes = int64_t(16) << 20;
    double maxRatio = 1000.0;
};
// The limits in use (tests may lower them); returns the previous ones.
PackageLimits SetPackageLimits(const PackageLimits& limits);
const PackageLimits& CurrentPackageLimits();

// Answer codes of the package operations (0 is success; a listing succeeds below 100).
enum PackageCode : int {
    PackageOk = 0,
    PackageNotAZip = 101,      // cannot be opened as a zip archive
    PackageRefused = 102,      // too many entries, too large, or a bomb
    PackageWriteFailed = 103,  // an entry could not be written into TempPath
    PackageNoTempPath = 104,   // TempPath is not set
};

bool IsPackage(const QString& path);
// The file part of the package's first outline entry (upper-case name holds ".SVX"),
// or `file` unchanged when there is none or the listing fails.
QString FindLessonInPackage(const QString& path, const QString& file);
// The date of the last outline entry of the package; an invalid date (0) when none.
QDateTime PackageLessonDate(const QString& path);
// Unpacks the package flat into TempPath; PackageOk or an error code.
int ExtractPackage(const QString& path);
// ExtractPackage, then the "Address" of section "WebAddress" of TempPath + LessonName +
// ".WEB": empty when none; an address naming a ".SVX" file gives its folder; any other
// loses one trailing separator and gets "/".
QString ReadWebAddress(const QString& path);
// LessonFile up to and including its first ".", then "ver"; empty without ".".
QString VersionFileName(const QString& lessonFile);

// The web half of opening a lesson: the resource downloader and the lesson browser
// window (web/WebDelivery). The null implementation fetches nothing, so a web lesson fails
// cleanly (message 6) and the error log says once that web lessons are not built.
// The wiring installs the real one; tests may install a stand-in after the wiring.
class WebLessons {
public:
    virtual ~WebLessons() = default;
    // Whether lessons can be fetched from the web; asked when a lesson is at a web
    // address. The null implementation answers false.
    virtual bool Available();
    virtual void SetLessonAddress(const QString& address) { (void)address; }
    virtual void StopDownloads() {}
    virtual void AddToDownloadList(const QString& name) { (void)name; }
    virtual void StartDownload() {}
    virtual void DeleteCachedCopy(const QString& name) { (void)name; }
    virtual void SetLessonDownload(bool on) { (void)on; }
    // Waits until the resource is present; its local path, or empty.
    virtual QString GetResource(const QString& name);
    // The modal browser window on the address (mode 0); returns when the learner starts.
    virtual void OpenBrowser(const QString& address, int mode);
    virtual void CloseBrowser() {}
    // The lesson came from the web (its files are fetched through GetResource).
    virtual bool WebLesson() { return false; }
    // Before a program or document named by a web lesson runs or opens: asks the learner
    // once per lesson and file (false: refused). Local lessons are not asked.
    virtual bool MayOpen(const QString& file) { (void)file; return true; }
};

WebLessons& Web();
void InstallWeb(std::unique_ptr<WebLessons> web);

// Re-fetch rule of the update check: a package fetched in less than this many seconds
// came from the local cache and is fetched again when the web has a newer one.
constexpr double RefetchBelowSeconds = 15.0;

// Opens the lesson; on failure shows message 6 (title: the attempted location) and
// returns false.
bool OpenLesson(const QString& folder, const QString& file);

} // namespace sx
