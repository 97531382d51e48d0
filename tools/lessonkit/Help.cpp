/*
 * Keeps one fixed table of help entries and builds the tool's help texts from it. OverallHelp
 * makes the general usage text, with one line per entry in table order, from each entry's name and
 * summary. CommandHelp returns one entry's full text, found by exact name. IsHelpOption recognises
 * the two help flags. The table sits in an anonymous namespace, so only these functions read it.
 * It is kept apart from Commands(): play and check have entries here but are not in that list,
 * since they make their own application.
 */
#include "Help.h"

namespace lessonkit {

namespace {

struct HelpEntry {
    // The exact, case-sensitive name that CommandHelp matches, and the first column of the
    // overview line.
    const char* command;
    // Keep it short enough that the padded name plus summary stays on one terminal line.
    const char* summary; // one line for the overview
    // Returned whole by CommandHelp and decoded as UTF-8, so it must end in a newline like the
    // others.
    const char* text;    // the command's own help
};

// One entry a command, in the order of the overview.
constexpr HelpEntry kHelp[] = {
    {"build", "build a lesson source (JSON) into a lesson folder",
     "Usage: lessonkit build SRC.json OUTDIR\n"
     "Builds the lesson source SRC.json into the folder OUTDIR: NAME.svx (the outline),\n"
     "NAME.mdb (the lesson store) and the files that the source lists, copied beside them.\n"
     "NAME is the source's \"name\". OUTDIR is made when missing; the files are written to\n"
     "a folder beside it first and moved into place when all are complete.\n"
     "\n"
     "Exit status: 0 when built; 2 for wrong arguments or a source that does not read\n"
     "(the message names the file, the JSON path and the fault; nothing is written);\n"
     "1 when the files cannot be written.\n"},
    {"pack", "build a lesson source into one zip package",
     "Usage: lessonkit pack SRC.json OUT.zip\n"
     "Builds the lesson source SRC.json like build does, as one zip package OUT.zip: the\n"
     "outline first, then the store and the lesson's files. The player plays a package\n"
     "under any file name. Prints the package's path and the entries it wrote.\n"
     "\n"
     "Exit status: 0 when written; 2 for wrong arguments or a source that does not read;\n"
     "1 when the package cannot be written.\n"},
    {"dump", "print a built lesson back as lesson source JSON",
     "Usage: lessonkit dump LESSON.svx\n"
     "Prints the lesson (the outline LESSON.svx and the store NAME.mdb beside it) as lesson\n"
     "source JSON on standard output. Building that output gives the same outline and the\n"
     "same table contents. The lesson's other files are not listed.\n"
     "\n"
     "Exit status: 0 when printed; 2 for wrong arguments or a lesson that does not open.\n"},
    {"check", "check a whole lesson without a learner and list its faults",
     "Usage: lessonkit check LESSON [--json]\n"
     "\n"
     "Opens LESSON (an outline file NAME.svx beside its NAME.mdb, or a lesson package) as the\n"
     "player does, without a learner and without showing anything, visits every outline item\n"
     "and every object of its lists and responses, and prints one line for each fault:\n"
     "\n"
     "  <outline path>: <object name>: <fault>\n"
     "\n"
     "The outline path is the captions from the lesson down to the item, joined by \" > \".\n"
     "The object name is the object's ActionName (#ID when it has none), \"response N\" for\n"
     "the response record with Response_ID N, or \"-\" for the item itself.\n"
     "\n"
     "Faults: missing picture, sound and video files; records that do not read; conditions\n"
     "and expressions that do not parse; change actions whose original is not on the list;\n"
     "responses that can never match; navigation targets that do not exist; options that no\n"
     "menu button or jump leads to.\n"
     "\n"
     "  --json   one JSON object a line instead, with the fields path, object, fault and\n"
     "           kind (a short fault code; docs/lesson-check.md lists them)\n"
     "\n"
     "Exit status: 0 when the lesson is clean, 1 when faults were found, 2 on bad arguments\n"
     "or a lesson that cannot be opened.\n"},
    {"play", "play a lesson headless under a script and trace what happens",
     "Usage: lessonkit play [LESSON] [options]\n"
     "Plays a lesson with the real player on an offscreen display. A script stands in for\n"
     "the learner; a trace (JSON lines) tells what the lesson did. LESSON is what the player\n"
     "would be given: an outline file, a package or a web address.\n"
     "\n"
     "Options:\n"
     "  --args TEXT       the player's command line is TEXT instead (LESSON left out);\n"
     "                    --args '' looks for a learner file on the clipboard\n"
     "  --script FILE     the learner's commands, one a line (docs/lessonkit-script.md)\n"
     "  --trace FILE      write the trace to FILE (JSON lines)\n"
     "  --shots DIR       the folder for the script's screenshots (shot NAME)\n"
     "  --root DIR        the player's five folders become DIR/, DIR/SYSTEM/, DIR/DEVELOP/,\n"
     "                    DIR/TEMP/ and DIR/DATA/: logs, results and statistics land there\n"
     "  --clipboard TEXT  the clipboard holds TEXT at start (a learner file's path)\n"
     "  --timeout SECONDS end the run after this much wall time (default 120)\n"
     "  --seed N          start the random source at N, so random choices repeat\n"
     "  --now DATETIME    the player's clock starts at this ISO date and time\n"
     "  --fast            the clock is virtual and jumps to the next timer when the lesson\n"
     "                    has nothing else to do (pauses take no wall time)\n"
     "  --print-pdf FILE  documents the lesson prints go into the PDF file FILE instead of\n"
     "                    the printer dialog; '' stands for a cancelled dialog\n"
     "  --scale N         show the lesson window N times larger (N a whole number, default\n"
     "                    1; fit: as large as the offscreen screen allows), drawn crisp;\n"
     "                    shots are then that size, script positions stay the lesson's\n"
     "\n"
     "Exit status: 0 when the lesson ended; 3 when the time limit ended it; 2 for bad\n"
     "arguments, a bad script, or a lesson that cannot be opened (the player's message\n"
     "goes to standard error).\n"},
    {"synth", "write a large synthetic lesson source (for benchmarks)",
     "Usage: lessonkit synth OUT.json ELEMENTS MEMO_CHARS\n"
     "Writes a lesson source with ELEMENTS elements and about MEMO_CHARS characters of\n"
     "text in its lists, for timing the player on large lessons.\n"
     "\n"
     "Exit status: 0 when written; 2 for wrong arguments; 1 when it cannot be written.\n"},
};

} // namespace

// The text is built again on each call. Its command lines follow the table's order, so reordering
// kHelp reorders the overview.
QString OverallHelp()
{
    // This fixed header comes before the command list, and the list is appended directly after
    // "Commands:".
    QString out = QStringLiteral(
        "Usage: lessonkit COMMAND [ARGUMENTS]\n"
        "Builds lessons for the Sorvex lesson player from a JSON source, packs them, prints\n"
        "them back, and plays them headless under a script.\n"
        "\n"
        "Commands:\n");
    // A field width of -6 left-aligns the name and pads it to six characters. For example, "pack"
    // becomes "pack  ", so the line reads "  pack    build a lesson source into one zip package".
    // All names here are at most five characters, so the summaries line up in one column. A longer
    // name would not be cut; it would only push its summary to the right.
    for (const HelpEntry& e : kHelp)
        out += QStringLiteral("  %1  %2\n").arg(QLatin1String(e.command), -6).arg(QLatin1String(e.summary));
    // This footer points to the per-command help and the two documents. It is appended after the
    // list, so it always comes last.
    out += QStringLiteral(
        "\n"
        "lessonkit COMMAND --help tells more about one command. The lesson source is described\n"
        "in docs/lesson-source.md, the play script in docs/lessonkit-script.md.\n");
    return out;
}

// Searches the table from the start and stops at the first entry whose name matches exactly.
// "Build" or "build " finds nothing.
QString CommandHelp(const QString& command)
{
    // The comparison with QLatin1String needs no temporary QString for each entry.
    for (const HelpEntry& e : kHelp)
        if (command == QLatin1String(e.command))
            return QString::fromUtf8(e.text);
    // An unknown or empty name gives a null QString, so a caller can use isEmpty() to tell that
    // there is no such command.
    return QString();
}

bool IsHelpOption(const QString& arg)
{
    // Only these two exact spellings count. "-help", "--HELP" and "--help=x" are treated as
    // ordinary arguments.
    return arg == u"--help" || arg == u"-h";
}

} // namespace lessonkit
