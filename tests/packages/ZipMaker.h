#pragma once
// Builds real zip files with libzip, including the hostile ones a package must survive.
#include <QByteArray>
#include <QDateTime>
#include <QFile>
#include <QString>
#include <QVector>

#include <zip.h>

#include <sys/stat.h>

namespace sxtest {

struct ZipEntry {
    QByteArray name;
    QByteArray data;
    bool symlink = false;   // stored as a Unix symbolic link whose target is `data`
    bool directory = false;
    qint64 mtime = 0;       // seconds since the epoch; 0: now
    bool store = false;     // no compression
};

// Writes the zip; false on any libzip failure.
inline bool MakeZip(const QString& path, const QVector<ZipEntry>& entries)
{
    QFile::remove(path);
    int err = 0;
    zip_t* za = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    if (!za)
        return false;
    // libzip keeps the data pointers until zip_close.
    QVector<QByteArray> keep;
    keep.reserve(entries.size());
    for (const ZipEntry& e : entries) {
        zip_int64_t idx;
        if (e.directory) {
            idx = zip_dir_add(za, e.name.constData(), ZIP_FL_ENC_UTF_8);
        } else {
            keep.append(e.data);
            zip_source_t* src = zip_source_buffer(za, keep.last().constData(),
                                                  static_cast<zip_uint64_t>(keep.last().size()), 0);
            if (!src) {
                zip_discard(za);
                return false;
            }
            idx = zip_file_add(za, e.name.constData(), src, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
            if (idx < 0)
                zip_source_free(src);
        }
        if (idx < 0) {
            zip_discard(za);
            return false;
        }
        if (e.symlink)
            zip_file_set_external_attributes(za, static_cast<zip_uint64_t>(idx), 0, ZIP_OPSYS_UNIX,
                                             static_cast<zip_uint32_t>(S_IFLNK | 0777) << 16);
        if (e.store)
            zip_set_file_compression(za, static_cast<zip_uint64_t>(idx), ZIP_CM_STORE, 0);
        else
            zip_set_file_compression(za, static_cast<zip_uint64_t>(idx), ZIP_CM_DEFLATE, 9);
        if (e.mtime)
            zip_file_set_mtime(za, static_cast<zip_uint64_t>(idx), static_cast<time_t>(e.mtime), 0);
    }
    return zip_close(za) == 0;
}

} // namespace sxtest
