#pragma once
// The player's own command-line options, answered before any window is made, and the
// plain lesson path turned into the command line that the start-up reads.
#include <QString>
#include <QStringList>

namespace sx {

// What `parser --help` prints; the manual page is made from the same text.
QString PlayerHelpText();
// What `parser --version` prints.
QString PlayerVersionText();

// The start of a run: --help and --version are printed and end the program (status 0), an
// unknown option or a folder that does not hold exactly one lesson outline is reported on
// standard error (status 2). Anything else starts the player: the answer is then -1.
int AnswerBeforeStart(const QStringList& args);

// The command line that the start-up reads: the arguments joined by blanks, where a path
// becomes its full path (taken from the current folder) and a folder the full path of the
// one outline file it holds. The legacy |KEY=VALUE| form, DESIGNMODE and web addresses stay as given.
QString PlayerCommandLine(const QStringList& args);

// The outline files (".svx", any case) directly inside a folder, sorted by name.
QStringList OutlineFilesIn(const QString& folder);

} // namespace sx
