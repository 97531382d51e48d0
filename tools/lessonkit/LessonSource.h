#pragma once
// Lesson sources: a lesson written as JSON (name, store format, outline, the rows of the
// four store tables, the lesson's files), read into memory for `build` and `pack`, and
// written back from an outline and store tables for `dump`.
#include "data/JetWriter.h"
#include "data/LessonStore.h"
#include "data/Outline.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QString>
#include <QVector>

namespace lessonkit {

// One of the lesson's files: its name in the lesson folder (may hold "/" folders) and
// the file it is copied from.
struct LessonFileEntry {
    QString name;
    QString from;
};

struct LessonSource {
    QString name;                 // the built files are name + ".svx" and name + ".mdb"
    int jet = 4;                  // 4 or 3
    bool responseTableType = true;
    QDateTime packageDate;        // date of the entries in a package
    QVector<sx::OutlineItem> outline;
    QVector<sx::JetTable> tables; // the four store tables, in store order
    QVector<LessonFileEntry> files;
};

// Reads a lesson source file. A malformed source throws SxError(ErrInvalidCall) whose
// description names the file, the JSON path and what is wrong, for example
// "lesson.json: tables.Elements[2].Name: text longer than 20 characters".
LessonSource ReadLessonSource(const QString& path);
// The same from JSON text; `file` names it in messages and `baseDir` is the folder that
// the "files" paths are relative to.
LessonSource ParseLessonSource(const QByteArray& json, const QString& file, const QString& baseDir);

// The lesson as source JSON: `build` of it gives the same outline and the same table
// contents. Tables are matched by name (any case); their values are text as the store
// reader gives them (numbers as decimal text, Yes/No as "-1"/"0" (or "1"/"True"), dates
// as ISO text); columns the store format does not have are left out, and an empty date
// is left out too (it builds as 2000-01-01T00:00:00). Memo texts made of CR LF ended
// lines are written as arrays of lines. `files` maps lesson file names to the paths
// written for them (relative to where the JSON will be kept).
QJsonDocument ToSourceJson(const QString& name, int jet, const QVector<sx::OutlineItem>& outline,
                           const QVector<sx::StoreTable>& tables,
                           const QVector<LessonFileEntry>& files = {});
QJsonDocument ToSourceJson(const QString& name, int jet, const sx::LessonOutline& outline,
                           const QVector<sx::StoreTable>& tables,
                           const QVector<LessonFileEntry>& files = {});
// The same from tables of typed values (a synthetic lesson, say).
QJsonDocument ToSourceJson(const QString& name, int jet, const QVector<sx::OutlineItem>& outline,
                           const QVector<sx::JetTable>& tables,
                           const QVector<LessonFileEntry>& files = {});

// The outline file and store bytes of a source.
QByteArray OutlineBytes(const LessonSource& src);
QByteArray StoreBytes(const LessonSource& src); // throws SxError when a row cannot be stored

// Writes the lesson's files into a folder (created when missing) or a zip package;
// false with `error` set when they cannot be written. Nothing half-written stays.
// StoreBytes' SxError passes through.
bool WriteLessonFolder(const LessonSource& src, const QString& outDir, QString* error);
bool WriteLessonPackage(const LessonSource& src, const QString& zipPath, QString* error);

} // namespace lessonkit
