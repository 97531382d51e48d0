// parser: the lesson player.
#include "shell/CommandLine.h"
#include "shell/Startup.h"

int main(int argc, char** argv)
{
    // --help, --version and a folder without exactly one lesson are answered before any
    // window is made (no display is needed for them).
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    const int status = sx::AnswerBeforeStart(args);
    if (status >= 0)
        return status;
    return sx::RunPlayer(argc, argv);
}
