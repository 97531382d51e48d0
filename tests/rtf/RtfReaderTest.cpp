// The RTF reader: snippets of RTF in, the text document's runs out (text, font, size,
// weight, colour, alignment, ...), and malformed input read without a crash or a hang.
#include "rtf/RtfReader.h"

#include <QBuffer>
#include <QImage>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextList>
#include <QStringDecoder>
#include <QTextTable>
#include <gtest/gtest.h>

using namespace sx::rtf;

namespace {

// One run of text as the tests compare it; colour stays an invalid QColor when the fragment sets
// no foreground, and align is the block's alignment, so runs of different paragraphs never compare
// equal by accident.
struct TextRun {
    QString text;
    QString font;
    double size = 0;
    bool bold = false, italic = false, underline = false, strike = false;
    QColor colour;
    Qt::Alignment align;
};

// The runs of the document, adjacent fragments of one format joined; a paragraph break
// is a run "\n" of its own.
QVector<TextRun> Runs(const QTextDocument& doc)
{
    // Walks every block and every fragment in document order, building the list the tests index
    // into.
    QVector<TextRun> runs;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        // Each block after the first is preceded by a "\n" run, so a document of n paragraphs
        // yields at least n - 1 break runs.
        if (b != doc.begin())
            runs.append(TextRun{QStringLiteral("\n")});
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            const QTextCharFormat cf = f.charFormat();
            // The font is the first family name, or an empty string when the format sets none;
            // bold means a weight of at least QFont::Bold.
            TextRun r{f.text(), cf.fontFamilies().toStringList().value(0), cf.fontPointSize(),
                  cf.fontWeight() >= QFont::Bold, cf.fontItalic(), cf.fontUnderline(), cf.fontStrikeOut(),
                  cf.hasProperty(QTextFormat::ForegroundBrush) ? cf.foreground().color() : QColor(),
                  b.blockFormat().alignment()};
            if (!runs.isEmpty()) {
                TextRun& last = runs.last();
                // A fragment joins the previous run only when every compared property matches and
                // the previous run is not a paragraph break, so breaks always stay runs of their
                // own.
                if (last.text != u"\n" && last.font == r.font && last.size == r.size && last.bold == r.bold
                    && last.italic == r.italic && last.underline == r.underline && last.strike == r.strike
                    && last.colour == r.colour && last.align == r.align) {
                    last.text += r.text;
                    continue;
                }
            }
            runs.append(r);
        }
    }
    return runs;
}

// Reads the RTF into a fresh document and, when page is given, copies the page settings the reader
// returns into it.
QVector<TextRun> Read(const QString& rtf, RtfPage* page = nullptr)
{
    QTextDocument doc;
    const RtfPage p = ReadRtf(rtf, doc);
    if (page)
        *page = p;
    return Runs(doc);
}

QString PlainOf(const QString& rtf)
{
    QTextDocument doc;
    ReadRtf(rtf, doc);
    // toRawText keeps the characters as read (U+2028 line separators, U+00A0, U+FFFC), where
    // toPlainText would turn some of them into newlines or spaces.
    return doc.toRawText();
}

// Font 0 is Arial and the default through \deff0, font 1 Times New Roman; colour entry 0 is empty,
// so \cf0 is the automatic colour, 1 is red and 2 is blue.
const QString kHead = QStringLiteral("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss Arial;}{\\f1\\froman Times New Roman;}}"
                                     "{\\colortbl;\\red255\\green0\\blue0;\\red0\\green0\\blue255;}");

// Lowercase hex digits of the bytes, the form \pict data takes in the RTF text.
QString Hex(const QByteArray& bytes) { return QString::fromLatin1(bytes.toHex()); }

} // namespace

// Each case is a single run, checked against the expected text, font, point size, style flags and
// colour.
TEST(RtfReader, CharacterFormatsBecomeRuns)
{
    struct Case {
        const char* name;
        QString body;
        QString text;
        QString font;
        double size;
        bool bold, italic, underline, strike;
        QColor colour;
    };
    // Without \fs the size is expected to be 12 points; \fs counts half-points, so \fs36 gives 18.
    const Case cases[] = {
        {"plain", "Hello}", "Hello", "Arial", 12, false, false, false, false, QColor()},
        {"bold", "\\b Bold\\b0}", "Bold", "Arial", 12, true, false, false, false, QColor()},
        {"italic", "\\i It}", "It", "Arial", 12, false, true, false, false, QColor()},
        {"underline", "\\ul Un\\ulnone}", "Un", "Arial", 12, false, false, true, false, QColor()},
        {"strike", "\\strike St}", "St", "Arial", 12, false, false, false, true, QColor()},
        {"font and size", "\\f1\\fs36 Big}", "Big", "Times New Roman", 18, false, false, false, false, QColor()},
        {"colour", "\\cf1 Red}", "Red", "Arial", 12, false, false, false, false, QColor(255, 0, 0)},
        {"second colour", "\\cf2 Blue}", "Blue", "Arial", 12, false, false, false, false, QColor(0, 0, 255)},
        {"auto colour", "\\cf0 Auto}", "Auto", "Arial", 12, false, false, false, false, QColor()},
        {"group keeps format inside", "{\\b\\i X}}", "X", "Arial", 12, true, true, false, false, QColor()},
        {"plain resets", "\\b\\i\\fs40\\plain P}", "P", "Arial", 12, false, false, false, false, QColor()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QVector<TextRun> runs = Read(kHead + c.body);
        // An ASSERT in this loop ends the whole test, so the cases after a failing one are not
        // checked.
        ASSERT_EQ(runs.size(), 1);
        EXPECT_EQ(runs[0].text, c.text);
        EXPECT_EQ(runs[0].font, c.font);
        EXPECT_DOUBLE_EQ(runs[0].size, c.size);
        EXPECT_EQ(runs[0].bold, c.bold);
        EXPECT_EQ(runs[0].italic, c.italic);
        EXPECT_EQ(runs[0].underline, c.underline);
        EXPECT_EQ(runs[0].strike, c.strike);
        EXPECT_EQ(runs[0].colour, c.colour);
    }
}

TEST(RtfReader, FormatsEndWithTheirGroupAndSplitRuns)
{
    // Groups nest three deep: bold covers "B { C} D", italic only "C", and " E" is outside both,
    // giving five runs.
    const QVector<TextRun> runs = Read(kHead + "A {\\b B {\\i C} D} E}");
    ASSERT_EQ(runs.size(), 5);
    EXPECT_EQ(runs[0].text, "A ");
    EXPECT_FALSE(runs[0].bold);
    EXPECT_EQ(runs[1].text, "B ");
    EXPECT_TRUE(runs[1].bold);
    EXPECT_EQ(runs[2].text, "C");
    EXPECT_TRUE(runs[2].bold && runs[2].italic);
    EXPECT_EQ(runs[3].text, " D");
    EXPECT_TRUE(runs[3].bold && !runs[3].italic);
    EXPECT_EQ(runs[4].text, " E");
    EXPECT_FALSE(runs[4].bold);
}

TEST(RtfReader, ParagraphsCarryAlignmentIndentsSpacingAndTabs)
{
    QTextDocument doc;
    ReadRtf(kHead + "\\pard\\qc Centre\\par\\pard\\qr\\li720\\ri360\\fi-360\\sb240\\sa120 Right\\par"
                    "\\pard\\qj\\tx1440\\tqr\\tx2880 J\\tab x\\par\\pard Left}", doc);
    // Four \par-separated paragraphs make four blocks; the trailing "Left" has no \par but is
    // still a block.
    ASSERT_EQ(doc.blockCount(), 4);
    const QTextBlock b0 = doc.begin(), b1 = b0.next(), b2 = b1.next(), b3 = b2.next();
    EXPECT_EQ(b0.text(), "Centre");
    EXPECT_EQ(b0.blockFormat().alignment(), Qt::AlignHCenter);
    EXPECT_EQ(b1.blockFormat().alignment(), Qt::AlignRight);
    // Twips become pixels at 15 to 1 here: \li720 gives 48, \ri360 24, \fi-360 -24, \sb240 16 and
    // \sa120 8.
    EXPECT_DOUBLE_EQ(b1.blockFormat().leftMargin(), 48);   // 720 twips
    EXPECT_DOUBLE_EQ(b1.blockFormat().rightMargin(), 24);
    EXPECT_DOUBLE_EQ(b1.blockFormat().textIndent(), -24);
    EXPECT_DOUBLE_EQ(b1.blockFormat().topMargin(), 16);
    EXPECT_DOUBLE_EQ(b1.blockFormat().bottomMargin(), 8);
    EXPECT_EQ(b2.blockFormat().alignment(), Qt::AlignJustify);
    EXPECT_EQ(b2.text(), "J\tx");
    // \tx1440 gives a left tab at 96 pixels; \tqr marks the tab stop that follows it, \tx2880, as
    // a right tab.
    const QList<QTextOption::Tab> tabs = b2.blockFormat().tabPositions();
    ASSERT_EQ(tabs.size(), 2);
    EXPECT_DOUBLE_EQ(tabs[0].position, 96);
    EXPECT_EQ(tabs[0].type, QTextOption::LeftTab);
    EXPECT_EQ(tabs[1].type, QTextOption::RightTab);
    EXPECT_EQ(b3.blockFormat().alignment(), Qt::AlignLeft);
    // The last \pard must drop the margins and alignment of the paragraphs before it.
    EXPECT_DOUBLE_EQ(b3.blockFormat().leftMargin(), 0); // \pard resets
}

TEST(RtfReader, SpecialCharactersAndEscapes)
{
    struct Case {
        const char* name;
        QString body;
        QString plain;
    };
    const Case cases[] = {
        {"escaped braces and backslash", "a\\{b\\}c\\\\d}", "a{b}c\\d"},
        {"line break", "one\\line two}", QStringLiteral("one\u2028two")},
        {"dashes and quotes", "\\emdash\\endash\\lquote\\rquote\\ldblquote\\rdblquote\\bullet}",
         QStringLiteral("\u2014\u2013\u2018\u2019\u201C\u201D\u2022")},
        {"non-breaking space and hyphens", "a\\~b\\-c\\_d}", QStringLiteral("a\u00A0b\u00ADc\u2011d")},
        {"hex in code page 1252", "caf\\'e9 \\'80 \\'93q\\'94}", QStringLiteral("caf\u00E9 \u20AC \u201Cq\u201D")},
        {"unicode with fallback", "\\u8364?x\\uc2\\u-3913\\'3f\\'3fy}", QStringLiteral("\u20ACx\uF0B7y")},
        {"unicode fallback is a hex escape", "\\u233\\'e9!}", QStringLiteral("\u00E9!")},
        {"source line ends are not text", "a\r\nb\nc}", "abc"},
        {"unknown words are skipped", "x\\foobar12 y\\zzz-4 z}", "xyz"},
        {"unknown starred destination is skipped", "a{\\*\\mystery hidden {deep}}b}", "ab"},
        {"info, style sheet, header and footnote are skipped",
         "{\\info{\\title T}}{\\stylesheet{\\s0 Normal;}}{\\header H}{\\footnote F}body}", "body"},
        {"hidden text", "a{\\v secret}b}", "ab"},
        {"old bullet text is skipped", "{\\pntext\\'b7\\tab}{\\*\\pn\\pnlvlblt{\\pntxtb\\'b7}}item}", "item"},
        {"hyperlink field shows its result",
         "{\\field{\\*\\fldinst{HYPERLINK \"http://x.example/\"}}{\\fldrslt{\\ul link}}} after}", "link after"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PlainOf(kHead + c.body), c.plain);
    }
}

TEST(RtfReader, CodePageOfTheDocumentAndOfTheFont)
{
    // Windows-1251 by the document's \ansicpg, and by a font's \fcharset.
    const QString cyrillic = QStringLiteral("\u0416");
    // The Windows-1251 checks run only where Qt has that decoder; elsewhere only the default code
    // page is checked.
    if (QStringDecoder("windows-1251").isValid()) {
        EXPECT_EQ(PlainOf("{\\rtf1\\ansi\\ansicpg1251 \\'c6}"), cyrillic);
        // \fcharset204 on font 1 switches \'c6 to Cyrillic while in that font; back in font 0 the
        // same byte reads as in code page 1252.
        EXPECT_EQ(PlainOf("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}{\\f1\\fcharset204 Arial Cyr;}}\\f1\\'c6\\f0\\'c6}"),
                  cyrillic + QStringLiteral("\u00C6"));
    }
    // With no \ansicpg, byte C6 reads as in code page 1252, U+00C6.
    EXPECT_EQ(PlainOf("{\\rtf1\\ansi \\'c6}"), QStringLiteral("\u00C6"));
}

TEST(RtfReader, HyperlinkFieldIsAnAnchor)
{
    QTextDocument doc;
    ReadRtf(kHead + "{\\field{\\*\\fldinst HYPERLINK \"http://x.example/a\"}{\\fldrslt link}} no}", doc);
    // The first fragment of the first block holds the field result "link".
    const QTextFragment f = doc.begin().begin().fragment();
    EXPECT_EQ(f.text(), "link");
    EXPECT_TRUE(f.charFormat().isAnchor());
    EXPECT_EQ(f.charFormat().anchorHref(), "http://x.example/a");
    // The text after the field, " no", must not carry the anchor.
    EXPECT_FALSE((++doc.begin().begin()).fragment().charFormat().isAnchor());
}

TEST(RtfReader, BulletsAndNumbers)
{
    QTextDocument doc;
    // The bullet \pn group starts a disc list for "one" and "two"; after \pard a \pndec group
    // starts a decimal list for "n1"; the final \pard paragraph has none.
    ReadRtf(kHead + "{\\*\\pn\\pnlvlblt}\\fi-360\\li720 one\\par two\\par\\pard{\\*\\pn\\pnlvlbody\\pndec}n1\\par\\pard plain}",
            doc);
    ASSERT_EQ(doc.blockCount(), 4);
    QTextBlock b = doc.begin();
    ASSERT_NE(b.textList(), nullptr);
    EXPECT_EQ(b.textList()->format().style(), QTextListFormat::ListDisc);
    // Consecutive bullet paragraphs share one QTextList rather than each getting its own.
    EXPECT_EQ(b.next().textList(), b.textList());
    b = b.next().next();
    ASSERT_NE(b.textList(), nullptr);
    EXPECT_EQ(b.textList()->format().style(), QTextListFormat::ListDecimal);
    EXPECT_EQ(b.next().textList(), nullptr);
}

TEST(RtfReader, SimpleTables)
{
    QTextDocument doc;
    ReadRtf(kHead + "before\\par\\trowd\\cellx1440\\cellx4320\\pard\\intbl A1\\cell A2\\cell\\row"
                    "\\trowd\\cellx1440\\cellx4320\\pard\\intbl {\\b B1}\\cell B2\\cell\\row\\pard after}", doc);
    QTextTable* table = nullptr;
    // Searches block by block for the first one inside a table; "before" is outside, so the table
    // is found on a later block.
    for (QTextBlock b = doc.begin(); b.isValid() && !table; b = b.next())
        table = qobject_cast<QTextTable*>(QTextCursor(b).currentTable());
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->rows(), 2);
    EXPECT_EQ(table->columns(), 2);
    // Selects from a cell's first to its last cursor position to read the cell's text alone.
    auto cellText = [&](int r, int c) {
        QTextCursor cur = table->cellAt(r, c).firstCursorPosition();
        cur.setPosition(table->cellAt(r, c).lastCursorPosition().position(), QTextCursor::KeepAnchor);
        return cur.selectedText();
    };
    EXPECT_EQ(cellText(0, 0), "A1");
    EXPECT_EQ(cellText(0, 1), "A2");
    EXPECT_EQ(cellText(1, 0), "B1");
    EXPECT_EQ(cellText(1, 1), "B2");
    const QVector<QTextLength> widths = table->format().columnWidthConstraints();
    ASSERT_EQ(widths.size(), 2);
    // Widths are the differences of the \cellx boundaries: 1440 twips gives 96 pixels, and 4320 -
    // 1440 = 2880 gives 192.
    EXPECT_DOUBLE_EQ(widths[0].rawValue(), 96);
    EXPECT_DOUBLE_EQ(widths[1].rawValue(), 192);
    EXPECT_TRUE(doc.toPlainText().startsWith("before"));
    EXPECT_TRUE(doc.toPlainText().endsWith("after"));
}

TEST(RtfReader, EmbeddedPicturesOfEachKind)
{
    QImage img(4, 3, QImage::Format_RGB32);
    img.fill(QColor(10, 200, 30));
    auto encoded = [&](const char* format) {
        QByteArray bytes;
        QBuffer buf(&bytes);
        buf.open(QIODevice::WriteOnly);
        img.save(&buf, format);
        return bytes;
    };
    // A device-independent bitmap is a BMP file without its 14-byte file header.
    const QByteArray dib = encoded("BMP").mid(14);
    struct Case {
        const char* name;
        QString pict;
        double width, height;
    };
    const Case cases[] = {
        {"png at its own size", "{\\pict\\pngblip " + Hex(encoded("PNG")) + "}", 4, 3},
        {"jpeg at the goal size", "{\\pict\\jpegblip\\picwgoal600\\pichgoal300 " + Hex(encoded("JPEG")) + "}", 40, 20},
        {"dib scaled", "{\\pict\\dibitmap0\\picscalex200\\picscaley100 " + Hex(dib) + "}", 8, 3},
        {"inside shppict, with nonshppict skipped",
         "{\\*\\shppict{\\pict\\pngblip " + Hex(encoded("PNG")) + "}}{\\nonshppict{\\pict\\wmetafile8 0102}}", 4, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTextDocument doc;
        ReadRtf(kHead + "a" + c.pict + "b}", doc);
        // The picture takes a single U+FFFC between "a" and "b".
        EXPECT_EQ(doc.toPlainText(), QStringLiteral("a\uFFFCb"));
        // Advancing the first block's iterator once skips the "a" fragment and lands on the image.
        const QTextFragment f = (++doc.begin().begin()).fragment();
        ASSERT_TRUE(f.charFormat().isImageFormat());
        const QTextImageFormat imf = f.charFormat().toImageFormat();
        EXPECT_DOUBLE_EQ(imf.width(), c.width);
        EXPECT_DOUBLE_EQ(imf.height(), c.height);
        // The image is fetched by the format's name from the document's resources, so the reader
        // must register it there.
        const QImage shown = doc.resource(QTextDocument::ImageResource, QUrl(imf.name())).value<QImage>();
        ASSERT_FALSE(shown.isNull());
        EXPECT_EQ(shown.pixelColor(1, 1).green(), 200);
    }
    // A metafile or a broken picture shows nothing.
    EXPECT_EQ(PlainOf(kHead + "a{\\pict\\wmetafile8 0102ff}b}"), "ab");
    // Data that does not decode as an image adds no character at all.
    EXPECT_EQ(PlainOf(kHead + "a{\\pict\\pngblip 89504e47}b}"), "ab");
}

TEST(RtfReader, PageMarginsAndPaper)
{
    RtfPage page;
    Read("{\\rtf1\\paperw12240\\paperh15840\\margl1800\\margr900\\margt720\\margb1440 x}", &page);
    // Paper and page margins stay in twips, unlike paragraph margins, which come out in pixels.
    EXPECT_EQ(page.paperWidth, 12240);
    EXPECT_EQ(page.paperHeight, 15840);
    EXPECT_EQ(page.marginLeft, 1800);
    EXPECT_EQ(page.marginRight, 900);
    EXPECT_EQ(page.marginTop, 720);
    EXPECT_EQ(page.marginBottom, 1440);
    Read("{\\rtf1 x}", &page);
    // The second Read replaces the whole page, so a margin the RTF does not give comes back as -1.
    EXPECT_EQ(page.marginLeft, -1);
}

TEST(RtfReader, MalformedInputIsReadToItsEnd)
{
    struct Case {
        const char* name;
        QString rtf;
        QString plain; // what must come out
    };
    // 100000 nested groups, far more than kMaxGroupDepth allows.
    const QString deep = QString(100000, u'{') + "x" + QString(100000, u'}');
    // Each case checks only that the expected text is contained in the output, so extra
    // surrounding text does not fail it.
    const Case cases[] = {
        {"braces never closed", "{\\rtf1 {\\b open {\\i more", "open more"},
        {"braces closed too often", "{\\rtf1 a}}}} b}", "a b"},
        {"truncated hex escape", "{\\rtf1 a\\'4", "a"},
        {"hex escape without digits", "{\\rtf1 a\\'zz}", "azz"},
        {"backslash at the end", "{\\rtf1 a\\", "a"},
        {"huge numbers", "{\\rtf1\\fs99999999999999999999 big\\li-99999999999999\\u99999999999 x\\uc99999999 y}", "big"},
        {"huge binary count", "{\\rtf1 a{\\pict\\bin999999999999 zz}", "a"},
        {"deep nesting beyond the cap", "{\\rtf1 " + deep + "y}", "y"},
        {"nesting just within the cap", "{\\rtf1 " + QString(kMaxGroupDepth - 2, u'{') + "in" + QString(kMaxGroupDepth - 2, u'}') + "}", "in"},
        {"cells without a table", "{\\rtf1 a\\cell b\\row c}", "a\tbc"},
        {"rows with ever more cells", "{\\rtf1\\trowd\\cellx100\\intbl a\\cell b\\cell c\\cell\\row}", "a"},
        {"empty", "", ""},
        {"not rtf at all", "just text", "just text"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTextDocument doc;
        ReadRtf(c.rtf, doc);
        EXPECT_TRUE(doc.toPlainText().contains(c.plain)) << doc.toPlainText().left(200).toStdString();
    }
    // Beyond the cap the deep group is skipped whole.
    EXPECT_FALSE(PlainOf("{\\rtf1 " + deep + "y}").contains(u'x'));
}

TEST(RtfReader, EscapedValuesCannotChangeTheDocument)
{
    // Braces, control words, a \par, non-Latin-1 characters and a newline, all of which must come
    // through as plain characters.
    const QString hostile = QStringLiteral("}{\\b0\\fs200 x\\par}{\\*\\evil} \u20AC\u0416\n2");
    QTextDocument doc;
    ReadRtf(kHead + "\\b Name: " + EscapeForRtf(hostile) + " end}", doc);
    // The newline comes back as U+2028, and every other character reads back as written.
    EXPECT_EQ(doc.toRawText(), QStringLiteral("Name: }{\\b0\\fs200 x\\par}{\\*\\evil} \u20AC\u0416\u20282 end"));
    const QVector<TextRun> runs = Runs(doc);
    ASSERT_EQ(runs.size(), 1);
    // One bold run at 12 points shows the escaped \b0 and \fs200 did not take effect.
    EXPECT_TRUE(runs[0].bold);
    EXPECT_DOUBLE_EQ(runs[0].size, 12);
}
