#include "shell/Startup.h"

#include <QApplication>
#include <QTextStream>

namespace sx {

int RunPlayer(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("parser"));
    QTextStream(stdout) << "parser: the start-up sequence is not built yet\n";
    return 0;
}

} // namespace sx
