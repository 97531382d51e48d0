#pragma once
// Documents that special actions open or print: the copy with the variable references
// replaced (PrepareDocument) and our own printing through the rich-text reader and
// QPrinter (Print_Document). The printer's choice (the printer dialog) is a replaceable
// service, so that tests and lessonkit print into a PDF file.
#include <QString>
#include <memory>

class QPrinter;
class QWidget;

namespace sx {

class SpecialClass;

struct PreparedDocument {
    QString path;          // the prepared copy, or the original path when preparing failed
    int top = 1440, left = 1440, bottom = 1440, right = 1440; // margins in twips
};

// Makes a copy of the document in TempPath ("PRINT." + its extension, one name for the
// writing and the answer) with every "[name]" replaced by the variable's text, escaped
// for RTF or HTML so that a value cannot change the document's structure. When printing,
// a type other than RTF, TXT, HTM or HTML is read as TXT, and the RTF margins are read.
PreparedDocument PrepareDocument(const QString& path, bool printing);

// Prints the prepared document through the printer the learner chooses. With `record`,
// the prepared copy is also kept in TempPath under the document's name and the run user's.
void Print_Document(const QString& path, bool record);

// Where a print goes. The plain one shows the printer dialog (print set-up); false when
// the learner cancels.
class PrinterChoice {
public:
    virtual ~PrinterChoice() = default;
    virtual bool Choose(QPrinter& printer, QWidget* parent);
};
PrinterChoice& Printers();
void InstallPrinters(std::unique_ptr<PrinterChoice> printers);
// A choice that prints into the given PDF file without asking; an empty name cancels.
std::unique_ptr<PrinterChoice> PdfPrinterChoice(const QString& pdfFile);

// Special actions 3 (open with the desktop's program for the type), 4 (print with our own
// printing) and 5 (print through the desktop's print path).
void RunDocumentAction(SpecialClass& special);

} // namespace sx
