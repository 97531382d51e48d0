#pragma once
// Helpers shared by the test programs.
#include <QByteArray>
#include <QProcessEnvironment>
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

// A player's home under `root` (a folder path ending in '/'): its settings store
// cfg/SORVEX32/LRK.conf naming the five folders under root/player/ (TEMP made), a private
// runtime folder run/ and a folder lessons/.
void MakePlayerHome(const QString& root);
// The environment of a player run in that home, offscreen, with its own settings and lock
// and its message boxes printed; `end` is SORVEX_TEST_END (empty: not set).
QProcessEnvironment PlayerEnvironment(const QString& root, const QString& end);

QString LessonkitPath();
QString ParserPath();
QString SourceDir();
// A real Access file of tests/fixtures/real-mdb/ (see the README there).
QString RealMdbFixture(const QString& name);

} // namespace sxtest
