// lessonkit dump LESSON.svx: the lesson (outline and the store beside it) as lesson
// source JSON on standard output, such that `lessonkit build` of it gives the same
// outline and the same table contents. The store is read as the player reads it, through
// the store reader process.
#include "Commands.h"
#include "LessonSource.h"

#include "data/LessonStore.h"
#include "data/Outline.h"

#include <QFile>
#include <QFileInfo>
#include <QTextStream>

namespace lessonkit {

namespace {

int Fail(const QString& text)
{
    QTextStream(stderr) << "lessonkit dump: " << text << "\n";
    return 2;
}

} // namespace

int Dump(const QStringList& args)
{
    if (args.size() != 1)
        return Fail(QStringLiteral("usage: lessonkit dump LESSON.svx"));
    const QFileInfo svx(args[0]);
    sx::LessonOutline outline;
    QString error;
    if (!outline.loadFromFile(svx.filePath(), &error))
        return Fail(svx.filePath() + QStringLiteral(": ") + error);

    const QString base = svx.absolutePath() + u'/' + svx.completeBaseName();
    int status = 0;
    QString description;
    auto db = sx::LessonDatabaseClass::Open(base, status, &description);
    if (!db)
        return Fail(base + QStringLiteral(".mdb: error ") + QString::number(status) + u' ' + description);

    QVector<sx::StoreTable> tables;
    for (int t = 0; t < 4; ++t)
        tables.append(db->Table(t));
    const QJsonDocument json = ToSourceJson(svx.completeBaseName(), db->JetVersion() == 3 ? 3 : 4, outline, tables);
    QFile out;
    if (!out.open(stdout, QIODevice::WriteOnly))
        return Fail(QStringLiteral("cannot write to standard output"));
    out.write(json.toJson(QJsonDocument::Indented));
    out.flush();
    return 0;
}

} // namespace lessonkit
