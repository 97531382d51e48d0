#pragma once
// What `lessonkit --help` and `lessonkit COMMAND --help` print; the manual page is made
// from the same text.
#include <QString>

namespace lessonkit {

// The overview: every command with one line on what it does.
QString OverallHelp();
// The help of one command, or empty text when the command has none of its own here
// (it then answers --help itself).
QString CommandHelp(const QString& command);
// Whether an argument asks for help.
bool IsHelpOption(const QString& arg);

} // namespace lessonkit
