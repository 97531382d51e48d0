/*
 * Lists the commands that run without a GUI application as name-and-handler pairs, built once on
 * the first call and returned by reference.
 */
#include "Commands.h"

#include <QTextStream>

namespace lessonkit {

const std::vector<Command>& Commands()
{
    static const std::vector<Command> cmds = {
        {QStringLiteral("build"), BuildCommand},
        {QStringLiteral("pack"), PackCommand},
        {QStringLiteral("synth"), SynthCommand},
        {QStringLiteral("dump"), Dump},
    };
    return cmds;
}

} // namespace lessonkit
