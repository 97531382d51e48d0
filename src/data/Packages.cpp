/*
 * Opens a lesson that lives in a folder, a zip package or at a web address, and sets the lesson
 * fields of PlayerSettings as it goes. Archive and ListEntries serve every package query.
 * FindLessonInPackage and PackageLessonDate scan the listing for the outline entry. ExtractPackage
 * checks every entry against the shared PackageLimits before WriteEntry puts each one into
 * TempPath through a temporary file and a rename. OpenLesson runs its numbered steps in order
 * inside LoggedOr: a failing step throws SxError, and any false result except an exit in the
 * browser ends in message MSG_NOLESSON. All web fetching goes through the WebLessons object set by
 * InstallWeb.
 */
#include "data/Packages.h"

#include "data/LessonStore.h"
#include "data/Outline.h"
#include "diag/Guarded.h"
#include "diag/Logs.h"
#include "platform/Installed.h"
#include "platform/Paths.h"
#include "platform/RegularFile.h"
#include "platform/Services.h"
#include "platform/SxError.h"
#include "platform/TextFiles.h"
#include "shell/Messages.h"
#include "shell/Forms.h"
#include "shell/PlayerSettings.h"

#include <QFile>
#include <QFileInfo>

#include <zip.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sx {

namespace {

// A function-local static, so the limits exist before first use. SetPackageLimits overwrites it
// and ExtractPackage reads it by reference, so a change applies from the next extraction on.
PackageLimits& Limits()
{
    static PackageLimits l;
    return l;
}

// An open archive, closed (discarded, nothing is ever written) on scope exit.
class Archive {
public:
    // On any failure za_ stays null, which operator bool reports. A file that is not an archive
    // has its descriptor closed here.
    explicit Archive(const QString& path)
    {
        // A regular file only, opened without blocking; libzip owns the descriptor
        // once it has opened the archive.
        const int fd = OpenRegularFile(QFile::encodeName(path).constData(), O_RDONLY);
        if (fd < 0)
            return;
        int err = 0;
        za_ = zip_fdopen(fd, ZIP_RDONLY, &err);
        if (!za_)
            ::close(fd);
    }
    ~Archive()
    {
        if (za_)
            zip_discard(za_);
    }
    // Copying is deleted so that exactly one object discards each zip_t.
    Archive(const Archive&) = delete;
    Archive& operator=(const Archive&) = delete;
    zip_t* get() const { return za_; }
    explicit operator bool() const { return za_ != nullptr; }

private:
    zip_t* za_ = nullptr;
};

// One row of the archive listing. A field whose ZIP_STAT_ flag libzip did not set stays 0 or
// empty, so a size of 0 can also mean the size is unknown.
struct Entry {
    zip_uint64_t index = 0;
    QString name;        // as stored
    zip_uint64_t size = 0;
    zip_uint64_t packed = 0;
    time_t mtime = 0;
    bool directory = false;
    bool symlink = false;
};

// Entries in the archive's order; false when the listing fails.
bool ListEntries(zip_t* za, QVector<Entry>& out)
{
    const zip_int64_t n = zip_get_num_entries(za, 0);
    if (n < 0)
        return false;
    for (zip_int64_t i = 0; i < n; ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(za, static_cast<zip_uint64_t>(i), 0, &st) != 0)
            return false;
        Entry e;
        e.index = static_cast<zip_uint64_t>(i);
        // Each field is taken only when libzip marks it valid, otherwise the default is kept.
        e.name = (st.valid & ZIP_STAT_NAME) && st.name ? QString::fromUtf8(st.name) : QString();
        e.size = (st.valid & ZIP_STAT_SIZE) ? st.size : 0;
        e.packed = (st.valid & ZIP_STAT_COMP_SIZE) ? st.comp_size : 0;
        e.mtime = (st.valid & ZIP_STAT_MTIME) ? st.mtime : 0;
        // A trailing slash or backslash marks a directory by name alone, whatever system wrote the
        // entry.
        e.directory = e.name.endsWith(u'/') || e.name.endsWith(u'\\');
        zip_uint8_t opsys = 0;
        zip_uint32_t attr = 0;
        // Only entries written on Unix carry a st_mode in the external attributes. Entries from
        // other systems are judged by name alone and are never marked as links.
        if (zip_file_get_external_attributes(za, e.index, 0, &opsys, &attr) == 0 &&
            opsys == ZIP_OPSYS_UNIX) {
            // The mode is the top 16 bits: attr 0xA1FF0000 gives mode 0xA1FF, which is 0120777, so
            // S_ISLNK is true.
            const mode_t mode = static_cast<mode_t>(attr >> 16);
            e.symlink = S_ISLNK(mode);
            if (S_ISDIR(mode))
                e.directory = true;
        }
        out.append(e);
    }
    // Reached only when every entry was stat'd. If the listing fails part-way, out may hold some
    // rows, but every caller stops on false.
    return true;
}

bool IsOutlineEntry(const Entry& e)
{
    // The text can match anywhere in the upper-cased name, so "unit.svx.bak" counts as well as
    // "lesson.SVX".
    return !e.directory && !e.symlink && e.name.toUpper().contains(QStringLiteral(".SVX"));
}

// The name an entry is unpacked under, or empty when it is skipped.
QString FlatName(const Entry& e)
{
    if (e.directory || e.symlink)
        return QString();
    // Only the last component is kept, so "pkg/sub/lesson.svx" unpacks as "lesson.svx". A
    // component that IsPlainFileName rejects makes the entry be skipped.
    const QString last = LastComponent(e.name);
    return IsPlainFileName(last) ? last : QString();
}

// Writes one entry into `folder` as `name`: into a fresh file beside it, then renamed
// into place (so a link planted under that name is replaced, never followed).
int WriteEntry(zip_t* za, const Entry& e, const QString& folder, const QString& name)
{
    // folder ends in a separator, so the temporary file is created inside TempPath, beside the
    // target, and the rename stays on one file system. mkstemp fills in the X's and creates the
    // file exclusively.
    QByteArray tmpl = QFile::encodeName(folder + QStringLiteral(".sxunpack-XXXXXX"));
    const int fd = ::mkstemp(tmpl.data());
    if (fd < 0)
        return PackageWriteFailed;
    ::fchmod(fd, 0644);
    // Used for every failure up to the close: it closes the descriptor, removes the temporary file
    // and passes the code on.
    auto fail = [&](int code) {
        ::close(fd);
        ::unlink(tmpl.constData());
        return code;
    };
    zip_file_t* zf = zip_fopen_index(za, e.index, 0);
    if (!zf)
        return fail(PackageWriteFailed);
    char buf[65536];
    zip_uint64_t written = 0;
    for (;;) {
        const zip_int64_t n = zip_fread(zf, buf, sizeof buf);
        if (n < 0) {
            zip_fclose(zf);
            return fail(PackageWriteFailed);
        }
        // zip_fread returns 0 at the end of the entry's data.
        if (n == 0)
            break;
        written += static_cast<zip_uint64_t>(n);
        // Checked before the chunk is written, so no more than e.size bytes reach the file. For
        // example, a header declaring 100 bytes whose data yields 150 is refused at the chunk that
        // pushes the count past 100. An entry whose size was not given (0) is refused as soon as
        // it yields any data.
        if (written > e.size) { // more than the header declared
            zip_fclose(zf);
            return fail(PackageRefused);
        }
        // write may take only part of the chunk, so this loops until the whole chunk is out and
        // retries when a signal interrupts it.
        for (zip_int64_t done = 0; done < n;) {
            const ssize_t w = ::write(fd, buf + done, static_cast<size_t>(n - done));
            if (w < 0) {
                if (errno == EINTR)
                    continue;
                zip_fclose(zf);
                return fail(PackageWriteFailed);
            }
            done += w;
        }
    }
    if (zip_fclose(zf) != 0) // a CRC mismatch shows here
        return fail(PackageWriteFailed);
    // close can report a write error that was deferred. The temporary file is then removed,
    // because fail would close the descriptor a second time.
    if (::close(fd) != 0) {
        ::unlink(tmpl.constData());
        return PackageWriteFailed;
    }
    const QByteArray target = QFile::encodeName(folder + name);
    // On failure the temporary file goes and the target keeps whatever it held before.
    if (::rename(tmpl.constData(), target.constData()) != 0) {
        ::unlink(tmpl.constData());
        return PackageWriteFailed;
    }
    return PackageOk;
}

QString WithoutExtension(const QString& file)
{
    // Cuts at the last dot: "unit.1.svx" gives "unit.1". A name without a dot is returned whole.
    const qsizetype dot = file.lastIndexOf(u'.');
    return dot < 0 ? file : file.left(dot);
}

bool IsWebText(const QString& text)
{
    return text.contains(QStringLiteral("HTTP://"), Qt::CaseInsensitive);
}

QDateTime ParseVersionDate(const QString& text)
{
    // A text that matches none of the formats gives an invalid QDateTime, which OpenLesson takes
    // to mean that no version date is known.
    const QString t = text.trimmed();
    if (t.isEmpty())
        return QDateTime();
    static const char* const formats[] = {
        "yyyy-MM-ddTHH:mm:ss", "yyyy-MM-dd HH:mm:ss", "yyyy-MM-dd", "M/d/yyyy h:mm:ss AP",
        "M/d/yyyy H:mm:ss", "M/d/yyyy", "d.M.yyyy H:mm:ss", "d.M.yyyy"};
    for (const char* f : formats) {
        const QDateTime d = QDateTime::fromString(t, QString::fromLatin1(f));
        if (d.isValid())
            return d;
    }
    return QDateTime();
}

// Step 3: a copy of the outline left in TempPath by an earlier run goes, but never the
// file being opened.
void RemoveStaleCopy(const QString& file, const QString& openedPath)
{
    // Without TempPath, or with a file name that has separators, JoinInside could not place the
    // name inside TempPath, so nothing is removed.
    const QString temp = Settings().TempPath;
    if (temp.isEmpty() || !IsPlainFileName(file))
        return;
    const auto stale = JoinInside(temp, file);
    if (!stale)
        return;
    const QFileInfo si(*stale);
    // A dangling link does not "exist" but is still removed.
    if (!si.exists() && !si.isSymLink())
        return;
    // When the lesson is opened straight from TempPath, the two paths agree and the copy is kept.
    // When openedPath does not exist, its canonical path is empty and the stale copy is removed.
    const QString opened = QFileInfo(openedPath).canonicalFilePath();
    if (!opened.isEmpty() &&
        (si.canonicalFilePath() == opened || si.absoluteFilePath() == QFileInfo(openedPath).absoluteFilePath()))
        return;
    QFile::remove(*stale);
}

} // namespace

PackageLimits SetPackageLimits(const PackageLimits& limits)
{
    // The previous limits are returned so that a caller can put them back.
    const PackageLimits old = Limits();
    Limits() = limits;
    return old;
}

const PackageLimits& CurrentPackageLimits() { return Limits(); }

namespace {
Installed<WebLessons> g_web;
} // namespace

// The base implementation logs once through LogNotBuilt and answers false, which makes OpenLesson
// throw ErrFileNotFound for any web lesson.
bool WebLessons::Available()
{
    LogNotBuilt(QStringLiteral("Web lessons"));
    return false;
}

// The empty path makes OpenLesson throw ErrFileNotFound.
QString WebLessons::GetResource(const QString&)
{
    LogNotBuilt(QStringLiteral("Web lessons"));
    return QString();
}

void WebLessons::OpenBrowser(const QString&, int) { LogNotBuilt(QStringLiteral("The lesson browser window")); }

WebLessons& Web() { return g_web.get(); }
void InstallWeb(std::unique_ptr<WebLessons> web) { g_web.install(std::move(web)); }

// IsRegularFile turns away directories and devices before libzip sees them. Any file that libzip
// opens counts as a package, whatever its extension.
bool IsPackage(const QString& path)
{
    if (!IsRegularFile(path))
        return false;
    Archive a(path);
    return static_cast<bool>(a);
}

// Only the first outline entry counts. If its name is not plain, the given file is kept and later
// entries are not tried.
QString FindLessonInPackage(const QString& path, const QString& file)
{
    Archive a(path);
    if (!a)
        return file;
    QVector<Entry> entries;
    if (!ListEntries(a.get(), entries))
        return file;
    for (const Entry& e : entries)
        if (IsOutlineEntry(e)) {
            const QString name = FlatName(e);
            return name.isEmpty() ? file : name;
        }
    return file;
}

// Unlike FindLessonInPackage, the last outline entry wins here. With no outline entry the date
// stays null.
QDateTime PackageLessonDate(const QString& path)
{
    Archive a(path);
    if (!a)
        return QDateTime();
    QVector<Entry> entries;
    if (!ListEntries(a.get(), entries))
        return QDateTime();
    QDateTime date;
    for (const Entry& e : entries)
        if (IsOutlineEntry(e))
            date = QDateTime::fromSecsSinceEpoch(e.mtime);
    return date;
}

int ExtractPackage(const QString& path)
{
    // WithSlash lets WriteEntry append entry names directly. It is checked before the archive is
    // opened.
    const QString temp = WithSlash(Settings().TempPath);
    if (temp.isEmpty())
        return PackageNoTempPath;
    Archive a(path);
    if (!a)
        return PackageNotAZip;
    const PackageLimits& lim = Limits();
    // The count is checked before listing, so a huge central directory is never walked.
    const zip_int64_t count = zip_get_num_entries(a.get(), 0);
    if (count < 0)
        return PackageNotAZip;
    if (count > lim.maxEntries)
        return PackageRefused;
    QVector<Entry> entries;
    if (!ListEntries(a.get(), entries))
        return PackageNotAZip;

    // Check the whole package before writing anything.
    int64_t total = 0;
    QVector<QPair<const Entry*, QString>> todo;
    // Entries that FlatName skips count toward neither the total nor the ratio.
    for (const Entry& e : entries) {
        const QString name = FlatName(e);
        if (name.isEmpty())
            continue;
        // Checking each entry on its own before adding it keeps both the cast to int64_t and the
        // running total from wrapping.
        if (e.size > static_cast<zip_uint64_t>(lim.maxTotalBytes))
            return PackageRefused;
        total += static_cast<int64_t>(e.size);
        if (total > lim.maxTotalBytes)
            return PackageRefused;
        // With the default limits, a 20 MiB entry packed into 10 KiB has a ratio of 2048 and is
        // refused. Entries under 16 MiB are never ratio-checked, and a large entry with a packed
        // size of 0 is refused outright.
        if (static_cast<int64_t>(e.size) >= lim.ratioMinBytes &&
            (e.packed == 0 || static_cast<double>(e.size) / static_cast<double>(e.packed) > lim.maxRatio))
            return PackageRefused;
        // The pointers refer into entries, which does not change after the listing, so they stay
        // valid.
        todo.append({&e, name});
    }
    // Entries are written in archive order. The first failure stops the rest, and files already
    // written stay in TempPath.
    for (const auto& [e, name] : todo) {
        const int code = WriteEntry(a.get(), *e, temp, name);
        if (code != PackageOk)
            return code;
    }
    return PackageOk;
}

// The whole package is unpacked just to read its .WEB file. The name comes from LessonName, which
// OpenLesson sets from the package's outline entry first.
QString ReadWebAddress(const QString& path)
{
    if (ExtractPackage(path) != PackageOk)
        return QString();
    const auto web = JoinInside(Settings().TempPath, Settings().LessonName + QStringLiteral(".WEB"));
    if (!web)
        return QString();
    QString address = ReadIniValue(*web, QStringLiteral("WebAddress"), QStringLiteral("Address"), QString());
    // Only trailing spaces and tabs are trimmed.
    while (address.endsWith(u' ') || address.endsWith(u'\t'))
        address.chop(1);
    if (address.isEmpty())
        return QString();
    if (address.contains(QStringLiteral(".SVX"), Qt::CaseInsensitive))
        return address.left(address.lastIndexOf(u'/') + 1);
    if (address.endsWith(u'/') || address.endsWith(u'\\'))
        address.chop(1);
    return address + u'/';
}

QString VersionFileName(const QString& lessonFile)
{
    // The first dot counts, so "unit.1.svx" gives "unit.ver".
    const qsizetype dot = lessonFile.indexOf(u'.');
    if (dot < 0)
        return QString();
    return lessonFile.left(dot + 1) + QStringLiteral("ver");
}

bool OpenLesson(const QString& folderIn, const QString& fileIn)
{
    PlayerSettings& s = Settings();
    WebLessons& web = Web();
    QString folder = folderIn;
    QString file = fileIn;
    // Kept outside the lambda so that, once it has ended, the code knows whether to close the
    // browser and whether to stay silent.
    bool browserOpened = false;
    bool endedInBrowser = false;
    const bool opened = LoggedOr(QStringLiteral("OpenLesson"), false, [&] {
        // 1.
        s.LessonName = WithoutExtension(file);
        s.LessonFile = file;
        s.LessonFolder = folder;
        web.SetLessonDownload(false);
        bool webPackage = false;
        QString path;
        if (IsWebText(folder)) {
            // For a web folder, path is only the address; step 4 replaces it with the local copy
            // of the fetched file.
            path = folder + file;
        } else {
            // Local names are resolved inside the folder, whatever their case.
            const auto local = IsPlainFileName(file) ? JoinInside(folder, file) : std::nullopt;
            if (!local)
                throw SxError(ErrBadFileName);
            path = *local;
        }

        // 2. A local package that names its web address.
        if (!IsWebText(folder) && IsPackage(path)) {
            file = FindLessonInPackage(path, file);
            s.LessonFile = file;
            s.LessonName = WithoutExtension(file);
            const QString address = ReadWebAddress(path);
            if (!address.isEmpty()) {
                folder = address;
                webPackage = true;
            }
        }

        // 3.
        if (!webPackage)
            RemoveStaleCopy(file, path);

        // 4. A web lesson.
        if (IsWebText(folder)) {
            if (!web.Available())
                throw SxError(ErrFileNotFound, QStringLiteral("Web lessons are not available"));
            web.SetLessonAddress(folder);
            web.StopDownloads();
            // A web lesson's files are read from TempPath from here on.
            s.LessonFolder = s.TempPath;
            QDateTime versionDate;
            const QString versionFile = VersionFileName(s.LessonFile);
            // The cached version file is deleted first, so the date comes from the web and not
            // from an earlier fetch.
            if (!versionFile.isEmpty()) {
                web.DeleteCachedCopy(versionFile);
                web.AddToDownloadList(versionFile);
                web.StartDownload();
                const QString local = web.GetResource(versionFile);
                if (!local.isEmpty())
                    versionDate = ParseVersionDate(ReadIniValue(local, QStringLiteral("Version"),
                                                                QStringLiteral("Date"), QString()));
            }
            double elapsed = 0;
            // For a web package, path stays the local package, and its outline date is what step 4
            // compares.
            if (!webPackage) {
                web.StopDownloads();
                web.AddToDownloadList(file);
                web.SetLessonDownload(true);
                web.StartDownload();
                browserOpened = true;
                web.OpenBrowser(folder + QStringLiteral("Sorvex.HTM"), 0);
                // Exit in the browser window ended the program: no lesson, and no box.
                if (s.ProgramEnded) {
                    endedInBrowser = true;
                    return false;
                }
                // For a web package elapsed stays 0, so any difference in date always triggers the
                // fetch again.
                const qint64 t0 = Services::clock().elapsedMs();
                path = web.GetResource(file);
                elapsed = (Services::clock().elapsedMs() - t0) / 1000.0;
            }
            if (path.isEmpty())
                throw SxError(ErrFileNotFound);
            // A version date that differs at all, not only a newer one, counts. For example, a
            // differing date with a fetch of 2 s deletes the cached copy and fetches it again,
            // while a fetch of 20 s keeps what arrived.
            if (versionDate.isValid() && versionDate != PackageLessonDate(path) &&
                elapsed < RefetchBelowSeconds) {
                web.DeleteCachedCopy(file);
                web.StopDownloads();
                web.AddToDownloadList(file);
                web.StartDownload();
                web.SetLessonDownload(true);
                path = web.GetResource(file);
                if (path.isEmpty())
                    throw SxError(ErrFileNotFound);
            }
        }

        // 5.
        QString outlinePath = path;
        // Whatever route it came by, a local or downloaded file can be a package.
        if (IsPackage(path)) {
            file = FindLessonInPackage(path, file);
            s.LessonFile = file;
            s.LessonName = WithoutExtension(file);
            // A web package was already unpacked by ReadWebAddress in step 2.
            if (!webPackage) {
                const int code = ExtractPackage(path);
                if (code != PackageOk)
                    throw SxError(ErrPathFileAccess,
                                  QStringLiteral("The package could not be unpacked (%1)").arg(code));
            }
            s.LessonFolder = s.TempPath;
            // The outline is loaded from the unpacked copy in TempPath, not from the archive.
            const auto inTemp = JoinInside(s.TempPath, file);
            if (!inTemp)
                throw SxError(ErrBadFileName);
            outlinePath = *inTemp;
        }

        // 6.
        QString why;
        if (!Outline().loadFromFile(outlinePath, &why))
            throw SxError(ErrFileNotFound, why.isEmpty() ? ErrorDescription(ErrFileNotFound) : why);

        // 7. The store (its name is matched whatever its case). A failed open has been
        // reported (message 15); the windows go with it (the display mode is the
        // caller's, EndIt).
        if (OpenLessonStore(WithSlash(s.LessonFolder) + s.LessonName) == StoreStatusOk)
            return true;
        // The store failed to open after the outline had loaded, so the open forms are closed
        // before returning false.
        CloseAllForms();
        return false;
    });
    if (opened)
        return true;
    // The learner chose Exit in the browser: the program is ending, so no message is shown.
    if (endedInBrowser)
        return false;

    // 8.
    if (browserOpened)
        web.CloseBrowser();
    // The title names the attempted location: the web address or folder, followed by the file.
    ShowMessage(MSG_NOLESSON, MB_OK, MessageTitle(folder + file));
    return false;
}

} // namespace sx
