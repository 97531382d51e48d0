// `lessonkit pack SRC.json OUT.zip`: the lesson's files as one zip package, the outline
// first. The archive is written beside OUT.zip and renamed over it when complete.
#include "Commands.h"
#include "LessonSource.h"

#include "platform/SxError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>
#include <zip.h>

namespace lessonkit {

bool WriteLessonPackage(const LessonSource& src, const QString& zipPath, QString* error)
{
    // Both byte arrays are built before the archive is opened. A StoreBytes SxError therefore
    // reaches the caller before any file is touched.
    const QByteArray svx = OutlineBytes(src);
    const QByteArray mdb = StoreBytes(src);
    const QString target = QDir::cleanPath(QFileInfo(zipPath).absoluteFilePath());
    QDir().mkpath(QFileInfo(target).absolutePath());
    int code = 0;
    // ZIP_TRUNCATE makes the archive start empty even when OUT.zip already exists.
    zip_t* z = zip_open(QFile::encodeName(target).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!z) {
        zip_error_t ze;
        zip_error_init_with_code(&ze, code);
        *error = QStringLiteral("%1: %2").arg(target, QString::fromUtf8(zip_error_strerror(&ze)));
        zip_error_fini(&ze);
        return false;
    }
    // Entry dates: the package date, as local time (zip entries carry no zone).
    const QDateTime local(src.packageDate.date(), src.packageDate.time(), Qt::LocalTime);
    // Example: the default package date 2000-01-01T00:00:00 is stamped as midnight local time on
    // every entry.
    const time_t mtime = time_t(local.toSecsSinceEpoch());
    // Records the failing entry's name in `error`. On a failed zip_file_add the source is freed
    // here, because libzip takes ownership of it only on success.
    auto add = [&](const QString& name, zip_source_t* source) {
        if (!source) {
            *error = QStringLiteral("%1: %2").arg(name, QString::fromUtf8(zip_strerror(z)));
            return false;
        }
        const zip_int64_t idx = zip_file_add(z, name.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
        if (idx < 0) {
            zip_source_free(source);
            *error = QStringLiteral("%1: %2").arg(name, QString::fromUtf8(zip_strerror(z)));
            return false;
        }
        zip_file_set_mtime(z, zip_uint64_t(idx), mtime, 0);
        return true;
    };
    // The outline goes in first, then the store, then the lesson files in source order. && stops
    // at the first failure so its message is kept.
    bool ok = add(src.name + QStringLiteral(".svx"), zip_source_buffer(z, svx.constData(), zip_uint64_t(svx.size()), 0))
              && add(src.name + QStringLiteral(".mdb"), zip_source_buffer(z, mdb.constData(), zip_uint64_t(mdb.size()), 0));
    for (const LessonFileEntry& f : src.files)
        ok = ok && add(f.name, zip_source_file(z, QFile::encodeName(f.from).constData(), 0, -1));
    if (ok && zip_close(z) == 0)
        return true; // the buffers above live until here, where the archive is written
    if (ok)
        *error = QStringLiteral("%1: %2").arg(target, QString::fromUtf8(zip_strerror(z)));
    // On any failure the archive is discarded without being written.
    zip_discard(z);
    return false;
}

// Exit status is 2 for wrong arguments or a bad source, 1 when the package cannot be written, and
// 0 on success.
int PackCommand(const QStringList& args)
{
    QTextStream err(stderr);
    if (args.size() != 2) {
        err << "usage: lessonkit pack SRC.json OUT.zip\n";
        return 2;
    }
    try {
        const LessonSource src = ReadLessonSource(args[0]);
        QString error;
        if (!WriteLessonPackage(src, args[1], &error)) {
            err << "lessonkit pack: " << error << "\n";
            return 1;
        }
        QTextStream out(stdout);
        out << "lessonkit pack: wrote " << QDir::cleanPath(QFileInfo(args[1]).absoluteFilePath()) << " ("
            << src.files.size() + 2 << " entries)\n";
        out << "  " << src.name << ".svx\n  " << src.name << ".mdb\n";
        for (const LessonFileEntry& f : src.files)
            out << "  " << f.name << "\n";
    } catch (const sx::SxError& e) {
        err << "lessonkit pack: " << e.description() << "\n";
        return 2;
    }
    return 0;
}

} // namespace lessonkit
