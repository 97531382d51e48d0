// `lessonkit build SRC.json OUTDIR`: the outline, the store and the lesson's files in a
// folder. Everything is written into a new folder beside OUTDIR first and moved into
// place at the end, so that a failed build leaves nothing half-written behind.
#include "Commands.h"
#include "LessonSource.h"

#include "platform/SxError.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTextStream>
#include <cstdio>

namespace lessonkit {

namespace {

// Fails when the file cannot be opened, when fewer bytes are written than given, or when the flush
// fails; the error names the path and Qt's reason.
bool WriteBytes(const QString& path, const QByteArray& bytes, QString* error)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.flush()) {
        *error = QStringLiteral("%1: %2").arg(path, f.errorString());
        return false;
    }
    return true;
}

// Writes the lesson's files into `stage` (an empty folder).
bool StageLesson(const LessonSource& src, const QByteArray& svx, const QByteArray& mdb, const QString& stage,
                 QString* error)
{
    // The outline goes to NAME.svx and the store to NAME.mdb before any listed file is copied.
    if (!WriteBytes(stage + u'/' + src.name + QStringLiteral(".svx"), svx, error)
        || !WriteBytes(stage + u'/' + src.name + QStringLiteral(".mdb"), mdb, error))
        return false;
    for (const LessonFileEntry& f : src.files) {
        // An entry name may contain folders, so its parent folders are made inside the stage
        // first.
        const QString to = stage + u'/' + f.name;
        QDir().mkpath(QFileInfo(to).absolutePath());
        QFile in(f.from);
        // QFile::copy does not overwrite an existing file, so two entries with the same name make
        // the build fail here.
        if (!in.copy(to)) {
            *error = QStringLiteral("%1: cannot copy to %2: %3").arg(f.from, to, in.errorString());
            return false;
        }
    }
    return true;
}

// Moves the staged files into `target`: the whole folder when there is none yet,
// otherwise file by file, each replacing the file of the same name in one step.
bool MoveIntoPlace(QTemporaryDir& stage, const QString& target, QString* error)
{
    // When the target does not exist yet, the whole stage is renamed onto it, which needs no
    // copying file by file.
    if (!QFileInfo::exists(target)) {
        // The staging folder was made private; the lesson folder gets ordinary rights.
        QFile::setPermissions(stage.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                                | QFileDevice::ReadGroup | QFileDevice::ExeGroup
                                                | QFileDevice::ReadOther | QFileDevice::ExeOther);
        if (QDir().rename(stage.path(), target)) {
            // The temporary folder is now the lesson folder, so its automatic removal must be
            // turned off or the destructor would delete the result.
            stage.setAutoRemove(false);
            return true;
        }
        // When the rename fails, the target is created and filled file by file like an existing
        // one.
        if (!QDir().mkpath(target)) {
            *error = QStringLiteral("%1: cannot create the folder").arg(target);
            return false;
        }
    }
    // Hidden files are included and subfolders walked, so every staged file reaches the target at
    // the same relative path.
    QDirIterator it(stage.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString from = it.next();
        const QString to = target + u'/' + QDir(stage.path()).relativeFilePath(from);
        QDir().mkpath(QFileInfo(to).absolutePath());
        // std::rename replaces a file of the same name in one step; files already in the target
        // that the build did not stage are left as they are.
        if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0) {
            *error = QStringLiteral("%1: cannot be replaced").arg(to);
            return false;
        }
    }
    return true;
}

} // namespace

bool WriteLessonFolder(const LessonSource& src, const QString& outDir, QString* error)
{
    // The outline and store bytes are made before any folder is touched, so an error in them
    // leaves the disk unchanged.
    const QByteArray svx = OutlineBytes(src);
    const QByteArray mdb = StoreBytes(src);
    const QString target = QDir::cleanPath(QFileInfo(outDir).absoluteFilePath());
    if (QFileInfo::exists(target) && !QFileInfo(target).isDir()) {
        *error = QStringLiteral("%1: exists and is not a folder").arg(target);
        return false;
    }
    const QString parent = QFileInfo(target).absolutePath();
    if (!QDir().mkpath(parent)) {
        *error = QStringLiteral("%1: cannot create the folder").arg(parent);
        return false;
    }
    // The stage sits in the target's parent, so the rename in MoveIntoPlace stays within one
    // folder; QTemporaryDir replaces XXXXXX with a unique suffix and removes the stage on return
    // unless it became the target.
    QTemporaryDir stage(parent + QStringLiteral("/.lessonkit-build-XXXXXX"));
    if (!stage.isValid()) {
        *error = QStringLiteral("%1: cannot create a folder to build in: %2").arg(parent, stage.errorString());
        return false;
    }
    return StageLesson(src, svx, mdb, stage.path(), error) && MoveIntoPlace(stage, target, error);
}

// Exit codes: 2 for wrong usage or an SxError while reading the source, 1 when writing the folder
// fails, 0 on success.
int BuildCommand(const QStringList& args)
{
    QTextStream err(stderr);
    if (args.size() != 2) {
        err << "usage: lessonkit build SRC.json OUTDIR\n";
        return 2;
    }
    LessonSource src;
    try {
        src = ReadLessonSource(args[0]);
        QString error;
        if (!WriteLessonFolder(src, args[1], &error)) {
            err << "lessonkit build: " << error << "\n";
            return 1;
        }
    } catch (const sx::SxError& e) {
        err << "lessonkit build: " << e.description() << "\n";
        return 2;
    }
    return 0;
}

int SynthCommand(const QStringList& args)
{
    QTextStream err(stderr);
    bool ok1 = false, ok2 = false;
    // A missing argument reads as an empty string and fails the number check, so the size test
    // below catches a short list as well as a long one.
    const int elements = args.value(1).toInt(&ok1);
    const qint64 chars = args.value(2).toLongLong(&ok2);
    if (args.size() != 3 || !ok1 || !ok2 || elements < 0 || chars < 0) {
        err << "usage: lessonkit synth OUT.json ELEMENTS MEMO_CHARS\n";
        return 2;
    }
    // The synthetic lesson is written as compact source JSON named SYNTH, which "lessonkit build"
    // or "pack" can read back.
    const sx::SyntheticLesson lesson = sx::MakeSyntheticLesson(elements, chars);
    const QByteArray json = ToSourceJson(QStringLiteral("SYNTH"), 4, lesson.outline, lesson.tables).toJson(QJsonDocument::Compact);
    QFile f(args[0]);
    if (!f.open(QIODevice::WriteOnly) || f.write(json) != json.size()) {
        err << "lessonkit synth: " << args[0] << ": " << f.errorString() << "\n";
        return 1;
    }
    return 0;
}

} // namespace lessonkit
