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
// lessonkit dump LESSON.svx (Dump.cpp).
int Dump(const QStringList& args);
// `play` makes its own application (offscreen GUI).
int Play(int argc, char** argv);

} // namespace lessonkit
