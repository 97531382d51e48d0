/*
 * Answers the player's own options and turns the raw arguments into the one command-line string
 * that the start-up reads. AnswerBeforeStart and PlayerCommandLine both join the arguments with
 * blanks first, pass the legacy pipe form, DESIGNMODE and anything holding "://" through
 * untouched, and look inside a folder only through OutlineFilesIn. AnswerBeforeStart runs first
 * and answers -1 to let the run go on; PlayerCommandLine then makes a path absolute. Both judge a
 * folder by the same count of outline files, so a folder that passes the first always becomes its
 * single outline file in the second.
 */
#include "shell/CommandLine.h"

#include <QDir>
#include <QFileInfo>
#include <QTextStream>

#ifndef SORVEX_VERSION
// Used only when the build defines no version of its own.
#define SORVEX_VERSION "0"
#endif

namespace sx {

namespace {

// The legacy form is told by a leading '|', as in "|USER=A|LESSON=B|", or by the exact,
// case-sensitive word DESIGNMODE.
bool IsLegacyForm(const QString& text)
{
    return text.startsWith(u'|') || text == u"DESIGNMODE";
}

bool IsWebAddress(const QString& text)
{
    return text.contains(QStringLiteral("://"));
}

// Arguments split by the shell are rejoined, so an unquoted path with blanks, such as My
// Lessons/a.svx, becomes one path again.
QString Joined(const QStringList& args)
{
    return args.join(u' ');
}

} // namespace

QString PlayerHelpText()
{
    return QStringLiteral(
        "Usage: parser [LESSON]\n"
        "       parser '|KEY=VALUE|KEY=VALUE|...'\n"
        "Plays a Sorvex lesson full screen, judges the learner's answers and writes the results.\n"
        "\n"
        "LESSON is one of:\n"
        "  LESSON.svx      the outline file of a lesson; its store (LESSON.mdb) and pictures\n"
        "                  lie beside it\n"
        "  PACKAGE         a zip package holding the outline, the store and the files\n"
        "                  (any file name; it is unpacked into the TEMP folder)\n"
        "  FOLDER          a folder holding exactly one .svx file\n"
        "Without LESSON the player reads a learner file named on the clipboard (a .WIN file\n"
        "that a launching menu hands over) or else asks for a lesson in an open-file dialog.\n"
        "\n"
        "The legacy form, as the lesson editor starts the player, is one argument of\n"
        "|KEY=VALUE| pairs:\n"
        "  USER=NAME       the run user (a plain file name); a file NAME.par in the TEMP\n"
        "                  folder marks a test run (F10 leaves, errors are logged)\n"
        "  LESSON=PATH     the lesson's outline file or package\n"
        "  ININAME=FILE    read the five folders from section [Paths] of this INI file\n"
        "  TESTINGFROM=N   start at outline item N instead of the beginning\n"
        "  LESSONPREFERENCEPOS=ID  start at the outline entity with this ID (turns the\n"
        "                  exit key on)\n"
        "  BACKGROUNDEND=N with LESSONPREFERENCEPOS: show the background list up to\n"
        "                  object position N first\n"
        "  QCMODE=-1       show the flow-control window (quality control)\n"
        "\n"
        "Keys while a lesson plays:\n"
        "  F10             leave the lesson (the lesson's exit key; a lesson may choose\n"
        "                  another one or switch it off)\n"
        "\n"
        "Options:\n"
        "  --help          print this text and exit\n"
        "  --version       print the version and exit\n"
        "\n"
        "Exit status: 0 when a lesson was played (to its end or left early), 2 when no\n"
        "lesson could be opened.\n");
}

QString PlayerVersionText()
{
    return QStringLiteral("parser %1\n").arg(QLatin1String(SORVEX_VERSION));
}

QStringList OutlineFilesIn(const QString& folder)
{
    // Hidden files are included, and the case-blind name order keeps the list in the error message
    // stable.
    const QFileInfoList entries =
        QDir(folder).entryInfoList(QDir::Files | QDir::Hidden, QDir::Name | QDir::IgnoreCase);
    QStringList out;
    for (const QFileInfo& e : entries)
        if (e.suffix().compare(QLatin1String("svx"), Qt::CaseInsensitive) == 0)
            out << e.fileName();
    return out;
}

int AnswerBeforeStart(const QStringList& args)
{
    QTextStream out(stdout);
    QTextStream err(stderr);
    // Only the first argument is read as an option; a "--help" further along becomes part of the
    // joined path.
    if (!args.isEmpty() && (args[0] == u"--help" || args[0] == u"-h")) {
        out << PlayerHelpText();
        return 0;
    }
    if (!args.isEmpty() && args[0] == u"--version") {
        out << PlayerVersionText();
        return 0;
    }
    // Any other leading "--" is refused, but a single-dash word such as "-x" falls through and is
    // treated as a path.
    if (!args.isEmpty() && args[0].startsWith(QStringLiteral("--"))) {
        err << "parser: unknown option " << args[0] << " (see parser --help)\n";
        return 2;
    }
    const QString text = Joined(args);
    if (text.isEmpty() || IsLegacyForm(text) || IsWebAddress(text))
        return -1;
    const QFileInfo info(text);
    // A file, or a path that does not exist, is left for the player to open or report.
    if (!info.isDir())
        return -1;
    const QStringList outlines = OutlineFilesIn(text);
    // Exactly one outline: the run goes on and PlayerCommandLine picks that file.
    if (outlines.size() == 1)
        return -1;
    if (outlines.isEmpty())
        err << "parser: " << text << " holds no lesson: no .svx file in that folder\n";
    else
        err << "parser: " << text << " holds " << outlines.size() << " lessons (" << outlines.join(QStringLiteral(", "))
            << "): name the .svx file to play\n";
    return 2;
}

QString PlayerCommandLine(const QStringList& args)
{
    const QString text = Joined(args);
    if (text.isEmpty() || IsLegacyForm(text) || IsWebAddress(text))
        return text;
    const QFileInfo info(text);
    if (info.isDir()) {
        const QStringList outlines = OutlineFilesIn(text);
        if (outlines.size() == 1)
            return QDir(info.absoluteFilePath()).filePath(outlines.first());
        // Zero or several outlines: the text stays as given, though AnswerBeforeStart has normally
        // ended the run with status 2 before this.
        return text;
    }
    // A missing file too: the player's message then names the full path.
    return info.absoluteFilePath();
}

} // namespace sx
