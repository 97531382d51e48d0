#pragma once
// Helpers shared by the test programs.
#include <QByteArray>
#include <QString>
#include <QStringList>

namespace sxtest {

// Runs a program and returns its exit code (-1 when it could not start or crashed);
// stdout and stderr are returned when asked for.
int RunProgram(const QString& program, const QStringList& args, QByteArray* out = nullptr,
               QByteArray* err = nullptr, int timeoutMs = 120000);

// Runs lessonkit with the arguments.
int RunLessonkit(const QStringList& args, QByteArray* out = nullptr, QByteArray* err = nullptr,
                 int timeoutMs = 120000);

// Writes a file (creating its folder).
void WriteFile(const QString& path, const QByteArray& bytes);
QByteArray ReadFile(const QString& path);

QString LessonkitPath();
QString ParserPath();
QString SourceDir();
// A real Access file of tests/fixtures/real-mdb/ (see the README there).
QString RealMdbFixture(const QString& name);

} // namespace sxtest
