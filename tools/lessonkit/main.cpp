// lessonkit: build lesson sources into lesson files, pack them, dump them back, and
// play lessons headless under a script.
#include "Commands.h"

#include <QCoreApplication>
#include <QStringList>
#include <QTextStream>
#include <cstring>

namespace {

int Usage()
{
    QTextStream(stderr) << "usage: lessonkit build SRC.json OUTDIR\n"
                           "       lessonkit pack SRC.json OUT.zip\n"
                           "       lessonkit dump LESSON.svx\n"
                           "       lessonkit check LESSON [--json]\n"
                           "       lessonkit play [LESSON] [--args TEXT] [--script FILE] [--trace FILE]\n"
                           "                      [--shots DIR] [--root DIR] [--clipboard TEXT] [--timeout SECONDS]\n"
                           "                      [--seed N] [--now DATETIME] [--fast]\n"
                           "         --fast: the player's clock is virtual and jumps to the next timer when\n"
                           "                 the lesson has nothing else to do (pauses take no wall time)\n";
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
        return Usage();
    const char* cmd = argv[1];
    // play and check need a GUI application (offscreen); the other commands do not.
    if (std::strcmp(cmd, "play") == 0)
        return lessonkit::Play(argc, argv);
    if (std::strcmp(cmd, "check") == 0)
        return lessonkit::Check(argc, argv);
    QCoreApplication app(argc, argv);
    QStringList args = QCoreApplication::arguments().mid(2);
    for (const auto& c : lessonkit::Commands())
        if (c.name == QString::fromLocal8Bit(cmd))
            return c.run(args);
    return Usage();
}
