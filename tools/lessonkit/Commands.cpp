#include "Commands.h"

#include <QTextStream>

namespace lessonkit {

namespace {
int NotYet(const QStringList&)
{
    QTextStream(stderr) << "lessonkit: not built yet\n";
    return 2;
}
} // namespace

const std::vector<Command>& Commands()
{
    static const std::vector<Command> cmds = {
        {QStringLiteral("build"), BuildCommand},
        {QStringLiteral("pack"), PackCommand},
        {QStringLiteral("synth"), SynthCommand},
        {QStringLiteral("dump"), NotYet},
    };
    return cmds;
}

int Play(int, char**)
{
    QTextStream(stderr) << "lessonkit play: not built yet\n";
    return 2;
}

} // namespace lessonkit
