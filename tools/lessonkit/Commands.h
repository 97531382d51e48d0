#pragma once
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace lessonkit {

struct Command {
    QString name;
    std::function<int(const QStringList& args)> run;
};

// Commands that run without a GUI application (build, pack, dump, and internal helpers).
const std::vector<Command>& Commands();
// build, pack and synth (a synthetic lesson source for benchmarks: OUT.json ELEMENTS
// MEMO_CHARS); exit status 0, 2 for bad arguments or a malformed source, 1 when the
// files cannot be written.
int BuildCommand(const QStringList& args);
int PackCommand(const QStringList& args);
int SynthCommand(const QStringList& args);

// lessonkit dump LESSON.svx (Dump.cpp).
int Dump(const QStringList& args);

// `play` makes its own application (offscreen GUI).
int Play(int argc, char** argv);
// `check` too (CheckCommand.cpp): lessonkit check LESSON [--json].
int Check(int argc, char** argv);

} // namespace lessonkit
