#include "display/Documents.h"

#include <QAbstractTextDocumentLayout>
#include <QDir>
#include <QStringDecoder>
#include <QFile>
#include <QFileInfo>
#include <QPageLayout>
#include <QPrintDialog>
#include <QPrinter>
#include <QRegularExpression>
#include <QTextDocument>

#include "diag/Guarded.h"
#include "display/Display.h"
#include "display/Overlap.h"
#include "objects/PendingFeatures.h"
#include "objects/SpecialClass.h"
#include "shell/Messages.h"
#include "objects/controls/ControlRegistry.h"
#include "platform/Convert.h"
#include "platform/Installed.h"
#include "platform/Paths.h"
#include "platform/Services.h"
#include "platform/SxError.h"
#include "platform/TextFiles.h"
#include "rtf/RtfReader.h"
#include "shell/PlayerSettings.h"
#include "vars/Variables.h"

namespace sx {

namespace {

Installed<PrinterChoice> g_printers;

// The number after the first control word `word` up to the next "\" (1440 when absent
// or unreadable).
int MarginOf(const QString& text, const QString& word)
{
    const qsizetype at = text.indexOf(word);
    if (at < 0)
        return 1440;
    const qsizetype from = at + word.size();
    const qsizetype end = text.indexOf(u'\\', from);
    bool ok = false;
    const int v = text.mid(from, end < 0 ? -1 : end - from).trimmed().toInt(&ok);
    return ok && v >= 0 && v <= 31680 ? v : 1440;
}

// A value as it goes into a document of the type.
QString Escaped(const QString& value, const QString& ext)
{
    if (ext == u"RTF") {
        QString v = rtf::EscapeForRtf(value);
        // A line break in a value becomes a paragraph break.
        v.replace(QStringLiteral("\\line "), QStringLiteral("\\par "));
        return v;
    }
    if (ext == u"HTM" || ext == u"HTML") {
        QString v = value.toHtmlEscaped();
        v.replace(QStringLiteral("\r\n"), QStringLiteral("<br>"));
        v.replace(u'\n', QStringLiteral("<br>"));
        return v;
    }
    return value;
}

// Every "[name]" replaced; a "[" followed by another "[" before its "]" is left as it is.
QString ReplaceReferences(const QString& text, const QString& ext)
{
    QString out;
    out.reserve(text.size());
    qsizetype i = 0;
    while (i < text.size()) {
        const qsizetype open = text.indexOf(u'[', i);
        if (open < 0) {
            out += text.mid(i);
            break;
        }
        out += text.mid(i, open - i);
        const qsizetype close = text.indexOf(u']', open + 1);
        const qsizetype nextOpen = text.indexOf(u'[', open + 1);
        if (close < 0 || (nextOpen >= 0 && nextOpen < close)) {
            out += u'[';
            i = open + 1;
            continue;
        }
        out += Escaped(LookupVariableText(text.mid(open + 1, close - open - 1)), ext);
        i = close + 1;
    }
    return out;
}

bool IsUtf8(const QByteArray& bytes)
{
    QStringDecoder d(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    (void)d.decode(bytes);
    return !d.hasError();
}

QByteArray EncodeLike(const QString& text, bool utf8)
{
    if (utf8)
        return text.toUtf8();
    QByteArray out;
    out.reserve(text.size());
    for (const QChar c : text)
        out.append(Cp1252Byte(c));
    return out;
}

} // namespace

PreparedDocument PrepareDocument(const QString& path, bool printing)
{
    PreparedDocument result;
    int step = 0;
    const bool ok = LoggedStep([&] { return QStringLiteral("PARSER ") + path + u' ' + QString::number(step); }, [&] {
        step = 1;
        const QString name = QFileInfo(QDir::fromNativeSeparators(path)).fileName();
        const qsizetype dot = name.lastIndexOf(u'.');
        QString ext = dot < 0 ? QString() : name.mid(dot + 1).toUpper();
        if (printing && ext != u"RTF" && ext != u"TXT" && ext != u"HTM" && ext != u"HTML")
            ext = QStringLiteral("TXT");
        step = 2;
        // One name for the copy written and the answer given.
        const QString target = JoinInsideOrThrow(Settings().TempPath, QStringLiteral("PRINT.") + ext);
        QFile::remove(target);
        QFile source;
        if (!OpenRegularFile(source, QDir::fromNativeSeparators(path)))
            throw SxError(ErrFileNotFound);
        step = 3;
        const QByteArray bytes = source.readAll();
        const bool utf8 = IsUtf8(bytes);
        const QString text = DecodeText(bytes);
        if (printing && ext == u"RTF") {
            result.left = MarginOf(text, QStringLiteral("\\margl"));
            result.right = MarginOf(text, QStringLiteral("\\margr"));
            result.top = MarginOf(text, QStringLiteral("\\margt"));
            result.bottom = MarginOf(text, QStringLiteral("\\margb"));
        }
        step = 4;
        const QString prepared = ReplaceReferences(text, ext);
        step = 5;
        if (!ReplaceFileAtomically(target, EncodeLike(prepared, utf8)))
            throw SxError(ErrPathFileAccess);
        result.path = target;
    });
    if (!ok)
        result.path = path;
    return result;
}

bool PrinterChoice::Choose(QPrinter& printer, QWidget* parent)
{
    QPrintDialog dialog(&printer, parent);
    return dialog.exec() == QDialog::Accepted;
}

namespace {

class PdfChoice : public PrinterChoice {
public:
    explicit PdfChoice(QString file) : file_(std::move(file)) {}
    bool Choose(QPrinter& printer, QWidget*) override
    {
        if (file_.isEmpty())
            return false;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(file_);
        return true;
    }

private:
    QString file_;
};

} // namespace

PrinterChoice& Printers() { return g_printers.get(); }
void InstallPrinters(std::unique_ptr<PrinterChoice> printers) { g_printers.install(std::move(printers)); }
std::unique_ptr<PrinterChoice> PdfPrinterChoice(const QString& pdfFile) { return std::make_unique<PdfChoice>(pdfFile); }

void Print_Document(const QString& path, bool record)
{
    UpdateOn();
    QString prepared = path;
    LoggedStep([&] { return QStringLiteral("Print_Document: ") + prepared; }, [&] {
        const PreparedDocument doc = PrepareDocument(path, true);
        prepared = doc.path;
        QFile file;
        if (!OpenRegularFile(file, QDir::fromNativeSeparators(prepared)))
            throw SxError(ErrFileNotFound);
        QString text = DecodeText(file.readAll());
        file.close();
        const QString upper = prepared.toUpper();
        QTextDocument document;
        int left = 1000, right = 1000, top = 1000, bottom = 1000;
        if (upper.contains(QStringLiteral(".RTF"))) {
            rtf::ReadRtf(text, document);
            left = doc.left;
            right = doc.right;
            top = doc.top;
            bottom = doc.bottom;
        } else if (upper.contains(QStringLiteral(".HTM"))) {
            document.setHtml(text);
        } else {
            if (text.endsWith(QChar(12)))
                text.chop(1);
            document.setPlainText(text);
        }
        if (record) {
            // The copy kept with the record: the document's name and the run user's, in TempPath.
            const QFileInfo original(QDir::fromNativeSeparators(path));
            const QString user = Settings().RunUser == u"PARSER"
                                     ? QString::number(static_cast<qint64>(SecondsSinceMidnight(Services::clock().now())))
                                     : Settings().RunUser;
            const QString kept = JoinInsideOrThrow(Settings().TempPath, original.completeBaseName() + u' ' + user + u'.'
                                                                            + original.suffix());
            QFile::remove(kept);
            if (!QFile::copy(prepared, kept))
                throw SxError(ErrPathFileAccess);
        }
        QPrinter printer(QPrinter::HighResolution);
        if (!Printers().Choose(printer, LessonWindow()))
            throw SxError(ErrInvalidCall, QStringLiteral("The printer dialog was cancelled"));
        printer.setPageMargins(QMarginsF(left / 20.0, top / 20.0, right / 20.0, bottom / 20.0), QPageLayout::Point);
        // The document laid out on the page inside the margins, at 96 pixels to the inch.
        const QRectF page = printer.pageRect(QPrinter::Inch);
        document.setDocumentMargin(0);
        document.setPageSize(QSizeF(page.width() * 96.0, page.height() * 96.0));
        document.print(&printer);
    });
    UpdateOff();
}

namespace {

// The desktop's print path: PDF, PostScript and text files go to the CUPS "lp" command
// (an argument list, no shell); other types have none here.
bool DesktopPrints(const QString& path)
{
    const QString ext = QFileInfo(path).suffix().toUpper();
    return ext == u"PDF" || ext == u"PS" || ext == u"TXT";
}

// What a desktop verb answers, in the shell's numbers: above 31 it worked; 0 the system
// ran out of memory or the file is corrupt, 2 no program for it was found, 8 not enough
// memory to start one; anything else, it could not be opened.
constexpr int kShellDone = 42;
constexpr int kShellNoMemoryOrCorrupt = 0;
constexpr int kShellNotFound = 2;
constexpr int kShellOutOfMemory = 8;
constexpr int kShellFailed = 31;

// Runs the verb on the document under the busy pointer: "Open" with the desktop's
// handler for its type, "Print" through the CUPS print command, which only queues the
// job and so is waited for: a print command killed on the way (as the system does when
// memory runs out) counts as out of memory, one that ends with an error as failed.
int RunShellVerb(bool print, const QString& path)
{
    Services::pointer().showBusy(true);
    int result = kShellDone;
    if (!print) {
        if (!Services::programs().openDocument(path))
            result = kShellNotFound;
    } else {
        const DesktopPrograms::Run run = Services::programs().runToEnd(QStringLiteral("lp"), {QStringLiteral("--"), path}, 30000);
        switch (run.outcome) {
        case DesktopPrograms::Run::NotFound: result = kShellNotFound; break;
        case DesktopPrograms::Run::NoResources: result = kShellOutOfMemory; break;
        case DesktopPrograms::Run::Crashed: result = kShellNoMemoryOrCorrupt; break;
        default: result = run.exitCode == 0 ? kShellDone : kShellFailed; break;
        }
    }
    Services::pointer().showBusy(false);
    return result;
}

// The shell's result as the learner hears of it (a web address that was not found is not
// reported).
void ReportShellResult(const QString& path, int result)
{
    if (result > 31)
        return;
    if (result == kShellNotFound && path.contains(QStringLiteral("://")))
        return;
    int message = MSG_APPNOOPEN;
    switch (result) {
    case kShellNoMemoryOrCorrupt: message = MSG_FILENOTFOUND; break;
    case kShellNotFound: message = MSG_APPNOTFOUND; break;
    case kShellOutOfMemory: message = MSG_NOMEMORY; break;
    default: break;
    }
    ShowMessage(message, MB_OK | MB_ICONQUESTION, MSGT_FILEERROR);
}

} // namespace

// The special action's parameter read as a truth value (unreadable: false).
static bool ParameterIsTrue(const SpecialClass& s)
{
    return IgnoringErrorsOr(false, [&] { return CBool(s.SpecialParameter.trimmed()); });
}

void RunDocumentAction(SpecialClass& s)
{
    if (s.SpecialType == 4) {
        const QString path = GetResource(s.FileName);
        if (path.isEmpty())
            return;
        s.FileName = path;
        Print_Document(path, ParameterIsTrue(s));
        return;
    }
    Cover().Cover(true);
    QString path = GetResource(s.FileName);
    if (!path.isEmpty()) {
        if (s.SpecialType == 3 && ParameterIsTrue(s))
            path = PrepareDocument(path, false).path;
        s.FileName = path;
        if (s.SpecialType == 3 || DesktopPrints(path)) {
            ReportShellResult(path, RunShellVerb(s.SpecialType == 5, path));
        } else {
            // No print path of the desktop for this type: our own printing.
            Print_Document(path, false);
        }
        Cover().WaitOnSplash();
    }
    Cover().Cover(false);
}

} // namespace sx
