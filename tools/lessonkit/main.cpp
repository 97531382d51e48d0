// lessonkit: build lesson sources into lesson files, pack them, dump them back, and
// play lessons headless under a script.
#include "Commands.h"
#include "Help.h"

#include <QCoreApplication>
#include <QStringList>
#include <QTextStream>
#include <cstring>

namespace {

int Usage()
{
    QTextStream(stderr) << lessonkit::OverallHelp();
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
        return Usage();
    const char* cmd = argv[1];
    // Help is printed before any application is made (no display is needed).
    if (lessonkit::IsHelpOption(QString::fromLocal8Bit(cmd))) {
        QTextStream(stdout) << lessonkit::OverallHelp();
        return 0;
    }
    if (argc == 3 && lessonkit::IsHelpOption(QString::fromLocal8Bit(argv[2]))) {
        const QString help = lessonkit::CommandHelp(QString::fromLocal8Bit(cmd));
        if (!help.isEmpty()) {
            QTextStream(stdout) << help;
            return 0;
        }
    }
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
