#pragma once
// Our own reader of Rich Text Format into Qt's text document. It needs nothing but Qt GUI
// and can be lifted out with its folder.
//
// What it reads: the font table (names and character sets) and the colour table; fonts,
// sizes, bold, italic, underline, strike-through, super- and subscript, hidden text,
// foreground and highlight colours; paragraphs with alignment, indents, spacing before,
// after and between lines, tab stops, bullets and numbered paragraphs (the old \pn words
// and \ls), line and page breaks; the special characters (\emdash, \bullet, quotes, ...),
// \uN with its fallback and \'hh in the document's or the font's code page; PNG, JPEG and
// device-independent bitmap pictures (scaled as \picwgoal / \picscalex say); simple
// tables (\trowd, \cellx, \intbl, \cell, \row); HYPERLINK fields as anchors; the page
// margins and paper size. Unknown control words and "\*" destinations are skipped as RTF
// readers must, and so are headers, footers, footnotes, style sheets, the information
// group and embedded objects.
//
// Malformed input never throws, crashes or hangs: unbalanced braces are tolerated, numbers
// are clamped, escapes cut off by the end of the text are dropped, and groups nested
// deeper than the depth cap are skipped whole.
#include <QString>

class QTextDocument;

namespace sx::rtf {

// The page settings found in the document, in twips; -1 where the document gives none.
struct RtfPage {
    int marginLeft = -1;
    int marginRight = -1;
    int marginTop = -1;
    int marginBottom = -1;
    int paperWidth = -1;
    int paperHeight = -1;
};

// Groups nested deeper than this are skipped whole.
constexpr int kMaxGroupDepth = 200;

// Replaces the document's content with the RTF text read. Text that is not RTF at all
// (no "{\rtf" at its start) is read the same way, as RTF body text.
RtfPage ReadRtf(const QString& rtf, QTextDocument& document);

// Whether the text starts as an RTF document does ("{\rtf", after blanks).
bool LooksLikeRtf(const QString& text);

// A text made safe to put into RTF: "\", "{" and "}" escaped, line breaks as "\line ",
// and every character beyond 7-bit ASCII as "\uN?".
QString EscapeForRtf(const QString& text);

// Twips to the document's pixels (96 to the inch).
inline double TwipsToPixels(double twips) { return twips / 15.0; }

} // namespace sx::rtf
