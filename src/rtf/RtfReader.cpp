/*
 * Parses RTF in one pass into a QTextDocument and returns the page geometry it declares. Run scans
 * the input and keeps a stack of Group states (character format, paragraph format, destination)
 * that is pushed on "{" and popped on "}". Each control word is looked up in the Words table, and
 * ControlWord applies it to the top group, the font or colour tables, the picture buffer or the
 * field buffer. Plain text collects in pending_, and Flush inserts each run of equal character
 * state at once, with character and block formats cached. Place moves the cursor into or out of a
 * table, EndParagraph applies block and list formats, and FinishPicture turns collected bytes into
 * an image resource.
 */
#include "rtf/RtfReader.h"

#include <QBuffer>
#include <QColor>
#include <QHash>
#include <QImage>
#include <QImageReader>
#include <QStringDecoder>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <QTextTable>
#include <QUrl>
#include <QVector>
#include <algorithm>
#include <memory>

namespace sx::rtf {

namespace {

// Windows-1252 at 0x80..0x9F; the rest of the code page is Latin-1.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Clamping every parameter keeps later arithmetic, such as adding cell edges or scaling, inside
// int range.
constexpr int kMaxNumber = 1000000000;   // parameters are clamped to +/- this
constexpr int kMaxTableColumns = 64;
constexpr int kMaxPictureSide = 8000;     // pixels of a decoded picture
// This caps the bytes gathered for one picture, whether they come from hex digits or \bin.
constexpr int kMaxPictureBytes = 32 * 1024 * 1024;

// The code page of a font's \fcharset.
int CodePageOfCharset(int charset)
{
    // Any charset not listed gives 0, which DecodeByte and Font read as "use the document's code
    // page".
    switch (charset) {
    case 0: return 1252;
    case 161: return 1253;
    case 162: return 1254;
    case 163: return 1258;
    case 177: return 1255;
    case 178: return 1256;
    case 186: return 1257;
    case 204: return 1251;
    case 238: return 1250;
    case 222: return 874;
    default: return 0; // the document's
    }
}

// Where the characters of the current group go; Skip discards them, and ListLevel takes only list
// words.
enum class Dest { Text, Skip, FontTable, ColourTable, Picture, FieldInstruction, ListLevel };
enum class PictureType { None, Png, Jpeg, Dib, Unsupported };
enum class ListKind { None, Bullet, Decimal };

// A group's character formatting, compared whole to decide whether pending text may grow, and used
// as the key of formatCache_; halfPoints 24 becomes 12 pt in CharFormat.
struct CharState {
    int font = -1;
    int halfPoints = 24;
    bool bold = false, italic = false, underline = false, strike = false, hidden = false;
    int colour = 0, highlight = 0;
    int vertical = 0; // 1 superscript, -1 subscript
    QString href;
    bool operator==(const CharState&) const = default;
};

// Hashes every field that operator== compares, so equal states land on the same cache entry.
size_t qHash(const CharState& st, size_t seed = 0)
{
    return qHashMulti(seed, st.font, st.halfPoints, st.bold, st.italic, st.underline, st.strike, st.hidden,
                      st.colour, st.highlight, st.vertical, st.href);
}

struct TabStop {
    int twips = 0;
    QTextOption::TabType type = QTextOption::LeftTab;
    bool operator==(const TabStop&) const = default;
};

// Lengths are in twips; nextTab holds the type set by \tqr, \tqc or \tqdec until the next \tx uses
// it.
struct ParaState {
    Qt::Alignment align = Qt::AlignLeft;
    int left = 0, right = 0, first = 0, before = 0, after = 0, line = 0;
    bool lineMultiple = false;
    QVector<TabStop> tabs;
    QTextOption::TabType nextTab = QTextOption::LeftTab;
    ListKind list = ListKind::None;
    bool inTable = false;
    bool operator==(const ParaState&) const = default;
};

// Copied from the parent when a brace opens and dropped when it closes, so formatting set inside a
// group ends with it.
struct Group {
    CharState ch;
    ParaState para;
    Dest dest = Dest::Text;
    int uc = 1;
    bool star = false;       // "\*" seen: the next control word names a destination
    QString fieldHref;       // the HYPERLINK target of this field group
    // An index into stack_, set by \pn to the group below it.
    int listOwner = -1;      // a \pn group: the group whose paragraph it sets
};

// Every control word the reader acts on, looked up once per word read.
enum class Word : unsigned char {
    Unknown, Bin, Fldinst, Pn, Shppict, Fonttbl, Colortbl, Pict, Fldrslt, SkipDestination,
    F, Fcharset, Cpg, Red, Green, Blue,
    Pngblip, Jpegblip, Dibitmap, OtherPicture, Picw, Pich, Picwgoal, Pichgoal, Picscalex, Picscaley,
    Pnlvlblt, Pnlvlbody, PnNumbered, Pnlvlcont,
    Rtf, Ansicpg, Deff, Margl, Margr, Margt, Margb, Paperw, Paperh, Uc, U,
    Plain, Fs, B, I, Ul, Ulnone, Strike, V, Cf, Cb, Super, Sub, Nosupersub,
    Pard, Ql, Qr, Qc, Qj, Li, Ri, Fi, Sb, Sa, Sl, Slmult, Tqr, Tqc, Tqdec, Tx, Ls, Intbl,
    Par, Line, Tab, Cell, Row, Trowd, Cellx, Special,
};

struct WordEntry {
    Word word = Word::Unknown;
    // The table's character field, 0 for every word that is not Special.
    char16_t character = 0; // for Special: the character it stands for
};

// What a control word's name stands for (Unknown for the words the reader passes over).
WordEntry LookUpWord(QStringView name);

struct Font {
    QString name;
    // 0 when the font sets no code page, so the document's code page applies.
    int codePage = 0;
};

// Used once per document: s_ is held by reference, so the input must outlive Run.
class Reader {
public:
    Reader(const QString& text, QTextDocument& doc) : s_(text), doc_(doc), cursor_(&doc) {}

    RtfPage Run();

private:
    // Input.
    const QString& s_;
    // The read position, advanced by Run, ReadNumber, ControlSymbol's hex escape and \bin.
    qsizetype i_ = 0;
    // Output.
    QTextDocument& doc_;
    QTextCursor cursor_;
    RtfPage page_;

    QVector<Group> stack_;
    int overflow_ = 0; // groups opened beyond the depth cap, skipped whole
    int ucSkip_ = 0;   // fallback characters still to skip after \uN

    // Document tables.
    int defaultFont_ = 0;
    // \ansicpg replaces it, and \rtf or \ansi set it back.
    int codePage_ = 1252;
    QHash<int, Font> fonts_;
    // The font entry being read in the font table, -1 until its \f word.
    int fontEntry_ = -1;
    QString fontName_;
    QVector<QColor> colours_;
    int red_ = 0, green_ = 0, blue_ = 0;
    // Whether any colour component appeared since the last ";"; an entry without one becomes an
    // invalid QColor, which CharFormat never applies.
    bool colourSet_ = false;

    // Text waiting to be written with the format it was read under.
    QString pending_;
    // The character state that every character in pending_ was read under.
    CharState pendingState_;
    // The formats made so far, by the state they were made from: a document goes back and
    // forth between a few dozen of them (plain, then bold, then plain again).
    QHash<CharState, QTextCharFormat> formatCache_;
    // The same for paragraphs: most paragraphs repeat the one before.
    bool blockCached_ = false;
    // A one-entry cache holding the last paragraph state and the block format built from it.
    ParaState cachedPara_;
    QTextBlockFormat cachedBlock_;

    // Lists and tables.
    QTextList* list_ = nullptr;
    // The kind of list_, so a paragraph of another kind starts a new list.
    ListKind listKind_ = ListKind::None;
    QTextTable* table_ = nullptr;
    // The cell that holds the cursor; column_ can reach columns() after the last \cell, and Place
    // then adds the cell.
    int row_ = 0, column_ = 0;
    // Set by \row, so the next text in a table starts a new row in EnterTable.
    bool rowEnded_ = false;
    // Right edges of the cells from \cellx, in twips; \trowd empties it.
    QVector<int> cellRights_;

    // The picture being read.
    PictureType picType_ = PictureType::None;
    QByteArray picData_;
    // A high hex digit that is waiting for its partner, or -1.
    int picNibble_ = -1;
    // Scales are percentages, so 100 means unscaled.
    int picW_ = 0, picH_ = 0, picGoalW_ = 0, picGoalH_ = 0, picScaleX_ = 100, picScaleY_ = 100;
    // Keeps each picture's resource name unique within the document.
    int pictureCount_ = 0;

    // The field instruction being read.
    QString fieldInstruction_;

    // Decoders of other code pages, made once.
    QHash<int, std::shared_ptr<QStringDecoder>> decoders_;

    Group& Top() { return stack_.back(); }
    // True inside a group past the depth cap or a skipped destination; both suppress output and
    // most control words.
    bool Skipping() const { return overflow_ > 0 || stack_.back().dest == Dest::Skip; }

    void OpenGroup();
    void CloseGroup();
    void ControlWord(WordEntry word, bool hasParam, int param);
    void ControlSymbol(QChar c);
    void Text(QStringView text);
    // The one-character view points at the parameter and is used before Text returns.
    void Character(char16_t c) { Text(QStringView(&c, 1)); }
    void HexByte(int byte);
    QChar DecodeByte(int byte);
    void Flush();
    void Place();
    QTextCharFormat CharFormat(const CharState& st) const;
    const QTextCharFormat& FormatFor(const CharState& st);
    const QTextBlockFormat& BlockFormatFor(const ParaState& p);
    void EndParagraph(bool insertBlock);
    void EndCell();
    void EndRow();
    void EnterTable();
    void LeaveTable();
    void FinishPicture();
    void FinishFieldInstruction(Group& field);
    int ReadNumber(bool& has);
};

// Parameters are widened to long long first, so the clamp compares without overflow.
int Clamp(long long v) { return static_cast<int>(std::clamp<long long>(v, -kMaxNumber, kMaxNumber)); }

RtfPage Reader::Run()
{
    // Clearing the document and turning undo off keep the build from recording edits; the cursor
    // is made again after clear.
    doc_.clear();
    doc_.setUndoRedoEnabled(false);
    cursor_ = QTextCursor(&doc_);
    // One edit: the layout hears of the new content once, at the end.
    cursor_.beginEditBlock();
    // The depth cap keeps the stack at most this size, so it never reallocates.
    stack_.reserve(kMaxGroupDepth + 1);
    // The root group is never popped (CloseGroup keeps one), so Top() always has a group.
    stack_.append(Group{});
    const qsizetype n = s_.size();
    while (i_ < n) {
        const QChar c = s_.at(i_);
        if (c == u'{') {
            ++i_;
            OpenGroup();
        } else if (c == u'}') {
            ++i_;
            CloseGroup();
        } else if (c == u'\\') {
            ++i_;
            // A backslash at the very end ends reading.
            if (i_ >= n)
                break;
            const QChar d = s_.at(i_);
            // Only ASCII letters start a control word; any other character after a backslash is a
            // control symbol.
            if (d.isLetter() && d.unicode() < 128) {
                const qsizetype start = i_;
                while (i_ < n && s_.at(i_).unicode() < 128 && s_.at(i_).isLetter())
                    ++i_;
                // Control words are at most 32 letters; longer ones are nobody's.
                const QStringView word = QStringView(s_).mid(start, std::min<qsizetype>(i_ - start, 32));
                bool has = false;
                const int param = ReadNumber(has);
                // A single space after a control word only delimits it and is consumed.
                if (i_ < n && s_.at(i_) == u' ')
                    ++i_;
                const WordEntry entry = LookUpWord(word);
                if (ucSkip_ > 0 && entry.word != Word::Bin) {
                    --ucSkip_;
                    continue;
                }
                ControlWord(entry, has, param);
            } else {
                ++i_;
                ControlSymbol(d);
            }
        } else if (c == u'\r' || c == u'\n') {
            // Bare line ends are never text in RTF.
            ++i_;
        } else {
            ++i_;
            if (ucSkip_ > 0) {
                --ucSkip_;
                continue;
            }
            if (Skipping())
                continue;
            const Dest dest = Top().dest;
            if (dest == Dest::Picture) {
                // Picture data comes as hex digits, and anything else, such as spaces, is ignored.
                // Digits pair high first, so "8" then "9" gives 0x89.
                const int v = QChar(c).isDigit() ? c.unicode() - u'0'
                            : (c.unicode() >= u'a' && c.unicode() <= u'f') ? c.unicode() - u'a' + 10
                            : (c.unicode() >= u'A' && c.unicode() <= u'F') ? c.unicode() - u'A' + 10 : -1;
                if (v < 0 || picData_.size() >= kMaxPictureBytes)
                    continue;
                if (picNibble_ < 0) {
                    picNibble_ = v;
                } else {
                    picData_.append(static_cast<char>(picNibble_ * 16 + v));
                    picNibble_ = -1;
                }
            } else if (dest == Dest::FontTable) {
                // ";" ends a font entry and stores the name gathered since the last one.
                if (c == u';') {
                    if (fontEntry_ >= 0)
                        fonts_[fontEntry_].name = fontName_.trimmed();
                    fontName_.clear();
                } else {
                    fontName_ += c;
                }
            } else if (dest == Dest::ColourTable) {
                if (c == u';') {
                    colours_.append(colourSet_ ? QColor(red_, green_, blue_) : QColor());
                    red_ = green_ = blue_ = 0;
                    colourSet_ = false;
                }
            } else if (dest == Dest::FieldInstruction) {
                // The instruction is capped at 4096 characters.
                if (fieldInstruction_.size() < 4096)
                    fieldInstruction_ += c;
            } else if (dest == Dest::Text) {
                // A run of plain characters at once.
                const qsizetype start = i_ - 1;
                // The run stops at a brace, a backslash or a line end, so control words inside
                // text still take effect before the next run.
                while (i_ < n) {
                    const QChar e = s_.at(i_);
                    if (e == u'{' || e == u'}' || e == u'\\' || e == u'\r' || e == u'\n')
                        break;
                    ++i_;
                }
                Text(QStringView(s_).mid(start, i_ - start));
            }
        }
    }
    // At the end of input, pending text is written, an unclosed picture is finished and the last
    // paragraph gets its format without a new empty block after it.
    Flush();
    if (Top().dest == Dest::Picture)
        FinishPicture();
    if (!stack_.isEmpty())
        EndParagraph(false);
    cursor_.endEditBlock();
    return page_;
}

// i_ moves only when digits follow, so in "\b-x" the "-" stays to be read as text. Digits stop
// adding once v reaches kMaxNumber but are still consumed; for example 12345678901 reaches
// 1234567890 and then clamps to 1000000000.
int Reader::ReadNumber(bool& has)
{
    const qsizetype n = s_.size();
    bool negative = false;
    qsizetype j = i_;
    if (j < n && s_.at(j) == u'-') {
        negative = true;
        ++j;
    }
    if (j >= n || !s_.at(j).isDigit() || s_.at(j).unicode() > 127) {
        has = false;
        return 0;
    }
    long long v = 0;
    while (j < n && s_.at(j).unicode() < 128 && s_.at(j).isDigit()) {
        if (v < kMaxNumber)
            v = v * 10 + (s_.at(j).unicode() - u'0');
        ++j;
    }
    i_ = j;
    has = true;
    return Clamp(negative ? -v : v);
}

void Reader::OpenGroup()
{
    ucSkip_ = 0;
    // Past the depth cap, groups are only counted, and everything inside them is skipped until the
    // matching closes.
    if (overflow_ > 0 || stack_.size() >= kMaxGroupDepth) {
        ++overflow_;
        return;
    }
    // The parent's state is inherited except star and fieldHref, which belong to the group that
    // set them.
    Group g = Top();
    g.star = false;
    g.fieldHref.clear();
    stack_.append(g);
}

void Reader::CloseGroup()
{
    ucSkip_ = 0;
    if (overflow_ > 0) {
        --overflow_;
        return;
    }
    if (stack_.size() <= 1)
        return; // a brace too many: ignored
    const Dest closing = stack_.back().dest;
    // Only the outermost picture group finishes the picture, because nested groups keep
    // collecting. It is popped first, so FinishPicture sees the parent's destination.
    if (closing == Dest::Picture && stack_[stack_.size() - 2].dest != Dest::Picture) {
        stack_.removeLast();
        FinishPicture();
        return;
    }
    // The instruction group is popped first, so its target lands on the field group, which its
    // later \fldrslt child reads.
    if (closing == Dest::FieldInstruction && stack_[stack_.size() - 2].dest != Dest::FieldInstruction) {
        stack_.removeLast();
        FinishFieldInstruction(Top());
        return;
    }
    if (closing == Dest::FontTable || closing == Dest::ColourTable)
        formatCache_.clear(); // the tables the formats are made from have changed
    if (closing == Dest::FontTable && fontEntry_ >= 0 && !fontName_.trimmed().isEmpty()) {
        // A font entry closed without its ";".
        fonts_[fontEntry_].name = fontName_.trimmed();
        fontName_.clear();
    }
    stack_.removeLast();
}

void Reader::FinishFieldInstruction(Group& field)
{
    const QString inst = fieldInstruction_.trimmed();
    fieldInstruction_.clear();
    // Only HYPERLINK fields are kept; any other instruction leaves the field group without a
    // target.
    if (!inst.startsWith(QStringLiteral("HYPERLINK"), Qt::CaseInsensitive))
        return;
    // mid(9) steps over the nine letters of HYPERLINK. A quoted target is taken between its
    // quotes, and an unquoted one up to the first space: `HYPERLINK "a b" \o x` gives "a b".
    QString target = inst.mid(9).trimmed();
    const qsizetype q1 = target.indexOf(u'"');
    if (q1 >= 0) {
        const qsizetype q2 = target.indexOf(u'"', q1 + 1);
        // A quote that never closes takes everything after it.
        target = target.mid(q1 + 1, q2 < 0 ? -1 : q2 - q1 - 1);
    } else {
        target = target.section(u' ', 0, 0);
    }
    field.fieldHref = target;
}

QChar Reader::DecodeByte(int byte)
{
    // The current font's code page wins over the document's. 1252 and 0 use the local table, other
    // pages use a decoder named windows-N, and pages Qt lacks fall back to the 1252 table.
    int cp = codePage_;
    const CharState& ch = Top().ch;
    auto f = fonts_.constFind(ch.font);
    if (f != fonts_.constEnd() && f->codePage != 0)
        cp = f->codePage;
    if (byte < 0x80)
        return QChar(byte);
    if (cp == 1252 || cp == 0)
        return byte < 0xA0 ? QChar(kCp1252High[byte - 0x80]) : QChar(byte);
    auto it = decoders_.find(cp);
    if (it == decoders_.end()) {
        auto d = std::make_shared<QStringDecoder>(QByteArray("windows-" + QByteArray::number(cp)).constData());
        it = decoders_.insert(cp, d->isValid() ? d : nullptr);
    }
    if (!*it)
        return byte < 0xA0 ? QChar(kCp1252High[byte - 0x80]) : QChar(byte);
    const char b = static_cast<char>(byte);
    const QString out = (*it)->decode(QByteArrayView(&b, 1));
    (*it)->resetState();
    return out.isEmpty() ? QChar(QChar::ReplacementCharacter) : out.at(0);
}

void Reader::HexByte(int byte)
{
    if (ucSkip_ > 0) {
        --ucSkip_;
        return;
    }
    if (Skipping())
        return;
    switch (Top().dest) {
    case Dest::Text: Character(DecodeByte(byte).unicode()); break;
    case Dest::FontTable: fontName_ += DecodeByte(byte); break;
    case Dest::FieldInstruction: fieldInstruction_ += DecodeByte(byte); break;
    case Dest::Picture:
        // Picture bytes are stored raw and never decoded through a code page.
        if (picData_.size() < kMaxPictureBytes)
            picData_.append(static_cast<char>(byte));
        break;
    default: break;
    }
}

void Reader::ControlSymbol(QChar c)
{
    // The hex escape is read before the ucSkip_ check, because HexByte does its own counting after
    // the digits are consumed.
    if (c == u'\'') {
        // Two hex digits; an escape cut short is dropped.
        int v = 0;
        int digits = 0;
        while (digits < 2 && i_ < s_.size()) {
            const char16_t h = s_.at(i_).unicode();
            int d = -1;
            if (h >= u'0' && h <= u'9') d = h - u'0';
            else if (h >= u'a' && h <= u'f') d = h - u'a' + 10;
            else if (h >= u'A' && h <= u'F') d = h - u'A' + 10;
            // A non-hex character ends the escape unconsumed, so in "\'4x" the escape is dropped
            // and "x" is read normally.
            if (d < 0)
                break;
            v = v * 16 + d;
            ++digits;
            ++i_;
        }
        if (digits == 2)
            HexByte(v);
        return;
    }
    if (ucSkip_ > 0) {
        --ucSkip_;
        return;
    }
    switch (c.unicode()) {
    // Marks the next control word as naming an optional destination.
    case u'*': Top().star = true; return;
    case u'\\': case u'{': case u'}':
        if (!Skipping() && Top().dest == Dest::Text)
            Character(c.unicode());
        else if (!Skipping() && Top().dest == Dest::FieldInstruction)
            fieldInstruction_ += c;
        else if (!Skipping() && Top().dest == Dest::FontTable)
            fontName_ += c;
        return;
    case u'~': if (!Skipping() && Top().dest == Dest::Text) Character(0x00A0); return;
    case u'-': if (!Skipping() && Top().dest == Dest::Text) Character(0x00AD); return;
    case u'_': if (!Skipping() && Top().dest == Dest::Text) Character(0x2011); return;
    // A backslash before a line end breaks the paragraph, like \par.
    case u'\r': case u'\n': ControlWord(WordEntry{Word::Par}, false, 0); return;
    case u'\t': ControlWord(WordEntry{Word::Tab}, false, 0); return;
    default: return; // \| \: and the rest: nothing to show
    }
}

// The words by name. Destinations that hold nothing to show (style sheets, headers,
// footers, footnotes, the information group, embedded objects, ...) are SkipDestination.
const QHash<QStringView, WordEntry>& Words()
{
    // Built on first use and never freed; the QStringView keys point into the static array, so
    // they stay valid.
    static const auto* table = [] {
        struct Named {
            const char16_t* name;
            Word word;
            char16_t character;
        };
        static const Named named[] = {
            {u"bin", Word::Bin, 0}, {u"fldinst", Word::Fldinst, 0}, {u"pn", Word::Pn, 0},
            {u"shppict", Word::Shppict, 0}, {u"fonttbl", Word::Fonttbl, 0}, {u"colortbl", Word::Colortbl, 0},
            {u"pict", Word::Pict, 0}, {u"fldrslt", Word::Fldrslt, 0},
            {u"stylesheet", Word::SkipDestination, 0}, {u"info", Word::SkipDestination, 0},
            {u"header", Word::SkipDestination, 0}, {u"headerl", Word::SkipDestination, 0},
            {u"headerr", Word::SkipDestination, 0}, {u"headerf", Word::SkipDestination, 0},
            {u"footer", Word::SkipDestination, 0}, {u"footerl", Word::SkipDestination, 0},
            {u"footerr", Word::SkipDestination, 0}, {u"footerf", Word::SkipDestination, 0},
            {u"footnote", Word::SkipDestination, 0}, {u"annotation", Word::SkipDestination, 0},
            {u"pntext", Word::SkipDestination, 0}, {u"listtext", Word::SkipDestination, 0},
            {u"nonshppict", Word::SkipDestination, 0}, {u"object", Word::SkipDestination, 0},
            {u"template", Word::SkipDestination, 0}, {u"revtbl", Word::SkipDestination, 0},
            {u"filetbl", Word::SkipDestination, 0}, {u"listtable", Word::SkipDestination, 0},
            {u"listoverridetable", Word::SkipDestination, 0}, {u"xe", Word::SkipDestination, 0},
            {u"tc", Word::SkipDestination, 0}, {u"txe", Word::SkipDestination, 0},
            {u"rxe", Word::SkipDestination, 0}, {u"pntxta", Word::SkipDestination, 0},
            {u"pntxtb", Word::SkipDestination, 0}, {u"themedata", Word::SkipDestination, 0},
            {u"colorschememapping", Word::SkipDestination, 0}, {u"datastore", Word::SkipDestination, 0},
            {u"latentstyles", Word::SkipDestination, 0}, {u"generator", Word::SkipDestination, 0},
            {u"private", Word::SkipDestination, 0}, {u"userprops", Word::SkipDestination, 0},
            {u"docvar", Word::SkipDestination, 0}, {u"background", Word::SkipDestination, 0},
            {u"shpinst", Word::SkipDestination, 0}, {u"atnid", Word::SkipDestination, 0},
            {u"atnauthor", Word::SkipDestination, 0}, {u"bkmkstart", Word::SkipDestination, 0},
            {u"bkmkend", Word::SkipDestination, 0},
            {u"f", Word::F, 0}, {u"fcharset", Word::Fcharset, 0}, {u"cpg", Word::Cpg, 0},
            {u"red", Word::Red, 0}, {u"green", Word::Green, 0}, {u"blue", Word::Blue, 0},
            {u"pngblip", Word::Pngblip, 0}, {u"jpegblip", Word::Jpegblip, 0}, {u"dibitmap", Word::Dibitmap, 0},
            {u"wmetafile", Word::OtherPicture, 0}, {u"emfblip", Word::OtherPicture, 0},
            {u"macpict", Word::OtherPicture, 0}, {u"wbitmap", Word::OtherPicture, 0},
            {u"picw", Word::Picw, 0}, {u"pich", Word::Pich, 0}, {u"picwgoal", Word::Picwgoal, 0},
            {u"pichgoal", Word::Pichgoal, 0}, {u"picscalex", Word::Picscalex, 0}, {u"picscaley", Word::Picscaley, 0},
            {u"pnlvlblt", Word::Pnlvlblt, 0}, {u"pnlvlbody", Word::Pnlvlbody, 0}, {u"pndec", Word::PnNumbered, 0},
            {u"pnucrm", Word::PnNumbered, 0}, {u"pnlcrm", Word::PnNumbered, 0}, {u"pnucltr", Word::PnNumbered, 0},
            {u"pnlcltr", Word::PnNumbered, 0}, {u"pnlvlcont", Word::Pnlvlcont, 0},
            {u"rtf", Word::Rtf, 0}, {u"ansi", Word::Rtf, 0}, {u"ansicpg", Word::Ansicpg, 0}, {u"deff", Word::Deff, 0},
            {u"margl", Word::Margl, 0}, {u"margr", Word::Margr, 0}, {u"margt", Word::Margt, 0},
            {u"margb", Word::Margb, 0}, {u"paperw", Word::Paperw, 0}, {u"paperh", Word::Paperh, 0},
            {u"uc", Word::Uc, 0}, {u"u", Word::U, 0}, {u"plain", Word::Plain, 0}, {u"fs", Word::Fs, 0},
            {u"b", Word::B, 0}, {u"i", Word::I, 0},
            {u"ul", Word::Ul, 0}, {u"uld", Word::Ul, 0}, {u"uldb", Word::Ul, 0}, {u"ulw", Word::Ul, 0},
            {u"uldash", Word::Ul, 0}, {u"ulth", Word::Ul, 0}, {u"ulwave", Word::Ul, 0},
            {u"ulnone", Word::Ulnone, 0}, {u"strike", Word::Strike, 0}, {u"striked", Word::Strike, 0},
            {u"v", Word::V, 0}, {u"cf", Word::Cf, 0}, {u"cb", Word::Cb, 0}, {u"highlight", Word::Cb, 0},
            {u"chcbpat", Word::Cb, 0}, {u"super", Word::Super, 0}, {u"sub", Word::Sub, 0},
            {u"nosupersub", Word::Nosupersub, 0},
            {u"pard", Word::Pard, 0}, {u"ql", Word::Ql, 0}, {u"qr", Word::Qr, 0}, {u"qc", Word::Qc, 0},
            {u"qj", Word::Qj, 0}, {u"li", Word::Li, 0}, {u"ri", Word::Ri, 0}, {u"fi", Word::Fi, 0},
            {u"sb", Word::Sb, 0}, {u"sa", Word::Sa, 0}, {u"sl", Word::Sl, 0}, {u"slmult", Word::Slmult, 0},
            {u"tqr", Word::Tqr, 0}, {u"tqc", Word::Tqc, 0}, {u"tqdec", Word::Tqdec, 0},
            {u"tx", Word::Tx, 0}, {u"tb", Word::Tx, 0}, {u"ls", Word::Ls, 0}, {u"intbl", Word::Intbl, 0},
            {u"par", Word::Par, 0}, {u"sect", Word::Par, 0}, {u"page", Word::Par, 0},
            {u"line", Word::Line, 0}, {u"tab", Word::Tab, 0}, {u"cell", Word::Cell, 0}, {u"row", Word::Row, 0},
            {u"trowd", Word::Trowd, 0}, {u"cellx", Word::Cellx, 0},
            {u"emdash", Word::Special, 0x2014}, {u"endash", Word::Special, 0x2013},
            {u"bullet", Word::Special, 0x2022}, {u"lquote", Word::Special, 0x2018},
            {u"rquote", Word::Special, 0x2019}, {u"ldblquote", Word::Special, 0x201C},
            {u"rdblquote", Word::Special, 0x201D}, {u"emspace", Word::Special, 0x2003},
            {u"enspace", Word::Special, 0x2002}, {u"qmspace", Word::Special, 0x2005},
            {u"zwj", Word::Special, 0x200D}, {u"zwnj", Word::Special, 0x200C},
            {u"zwbo", Word::Special, 0x200B}};
        auto* t = new QHash<QStringView, WordEntry>();
        t->reserve(std::size(named));
        for (const Named& n : named)
            t->insert(QStringView(n.name), WordEntry{n.word, n.character});
        return t;
    }();
    return *table;
}

WordEntry LookUpWord(QStringView name)
{
    const auto& words = Words();
    const auto it = words.constFind(name);
    // Unknown names give a default entry, whose word is Unknown.
    return it == words.constEnd() ? WordEntry{} : *it;
}

void Reader::ControlWord(WordEntry entry, bool has, int param)
{
    const Word w = entry.word;
    Group& g = Top();
    const bool star = g.star;
    // Any control word uses up the star, even an unknown one.
    g.star = false;

    if (w == Word::Bin) {
        // Raw bytes follow: taken into a picture, skipped anywhere else.
        const qsizetype count = std::clamp<qsizetype>(has ? param : 0, 0, s_.size() - i_);
        if (!Skipping() && g.dest == Dest::Picture && picData_.size() + count <= kMaxPictureBytes)
            picData_.append(s_.mid(i_, count).toLatin1());
        i_ += count;
        return;
    }
    // Skipped groups ignore every word except \bin, which is handled above so its bytes are never
    // read as RTF.
    if (Skipping())
        return;

    // Destinations.
    if (star) {
        // Starred destinations other than these are skipped whole; \*\shppict keeps the
        // destination, so the picture in it is read.
        if (w == Word::Fldinst) {
            g.dest = Dest::FieldInstruction;
            fieldInstruction_.clear();
        } else if (w == Word::Pn) {
            // The group below the \pn group owns the paragraph that receives the list kind.
            g.listOwner = static_cast<int>(stack_.size()) - 2;
            g.dest = Dest::ListLevel;
        } else if (w == Word::Shppict) {
            // the picture inside is read as usual
        } else {
            g.dest = Dest::Skip;
        }
        return;
    }
    switch (w) {
    case Word::Fonttbl: g.dest = Dest::FontTable; fontEntry_ = -1; fontName_.clear(); return;
    case Word::Colortbl: g.dest = Dest::ColourTable; colours_.clear(); return;
    case Word::Pict:
        // Pending text is written first, so text before the picture keeps its place.
        Flush();
        g.dest = Dest::Picture;
        picType_ = PictureType::Unsupported;
        picData_.clear();
        picNibble_ = -1;
        picW_ = picH_ = picGoalW_ = picGoalH_ = 0;
        picScaleX_ = picScaleY_ = 100;
        return;
    case Word::Fldinst: g.dest = Dest::FieldInstruction; fieldInstruction_.clear(); return;
    case Word::Fldrslt:
        // The shown result of a field: a hyperlink's text becomes its anchor.
        if (stack_.size() >= 2 && !stack_[stack_.size() - 2].fieldHref.isEmpty())
            g.ch.href = stack_[stack_.size() - 2].fieldHref;
        return;
    case Word::Pn: g.listOwner = static_cast<int>(stack_.size()) - 2; g.dest = Dest::ListLevel; return;
    case Word::SkipDestination: g.dest = Dest::Skip; return;
    default: break;
    }

    // Tables of the document.
    if (g.dest == Dest::FontTable) {
        // fonts_[param] creates the entry, so a font with no name still exists for its code page.
        if (w == Word::F && has) { fontEntry_ = param; fontName_.clear(); fonts_[param]; }
        else if (w == Word::Fcharset && fontEntry_ >= 0) fonts_[fontEntry_].codePage = CodePageOfCharset(param);
        else if (w == Word::Cpg && fontEntry_ >= 0 && has) fonts_[fontEntry_].codePage = param;
        return;
    }
    if (g.dest == Dest::ColourTable) {
        // A word without a parameter sets that component to 0.
        const int v = std::clamp(param, 0, 255);
        if (w == Word::Red) { red_ = v; colourSet_ = true; }
        else if (w == Word::Green) { green_ = v; colourSet_ = true; }
        else if (w == Word::Blue) { blue_ = v; colourSet_ = true; }
        return;
    }
    if (g.dest == Dest::Picture) {
        switch (w) {
        case Word::Pngblip: picType_ = PictureType::Png; break;
        case Word::Jpegblip: picType_ = PictureType::Jpeg; break;
        case Word::Dibitmap: picType_ = PictureType::Dib; break;
        case Word::OtherPicture: picType_ = PictureType::Unsupported; break;
        case Word::Picw: picW_ = param; break;
        case Word::Pich: picH_ = param; break;
        case Word::Picwgoal: picGoalW_ = param; break;
        case Word::Pichgoal: picGoalH_ = param; break;
        case Word::Picscalex: picScaleX_ = param; break;
        case Word::Picscaley: picScaleY_ = param; break;
        default: break;
        }
        return;
    }
    if (g.dest == Dest::ListLevel) {
        // The bounds check covers a \pn opened at the root, where listOwner is -1. \pnlvlbody sets
        // Decimal only when no kind is set yet.
        if (g.listOwner >= 0 && g.listOwner < stack_.size()) {
            ParaState& owner = stack_[g.listOwner].para;
            if (w == Word::Pnlvlblt) owner.list = ListKind::Bullet;
            else if (w == Word::Pnlvlbody && owner.list == ListKind::None) owner.list = ListKind::Decimal;
            else if (w == Word::PnNumbered) owner.list = ListKind::Decimal;
            else if (w == Word::Pnlvlcont) owner.list = ListKind::None;
        }
        return;
    }
    if (g.dest == Dest::FieldInstruction)
        return;

    CharState& ch = g.ch;
    ParaState& para = g.para;
    // A bare word or a non-zero parameter turns it on, so \b sets bold and \b0 clears it.
    const bool on = !has || param != 0;
    switch (w) {
    // Document.
    case Word::Rtf: codePage_ = 1252; return;
    case Word::Ansicpg: if (has && param > 0) codePage_ = param; return;
    // \deff sets both the fallback font and the current group's font.
    case Word::Deff: defaultFont_ = param; ch.font = param; return;
    case Word::Margl: page_.marginLeft = param; return;
    case Word::Margr: page_.marginRight = param; return;
    case Word::Margt: page_.marginTop = param; return;
    case Word::Margb: page_.marginBottom = param; return;
    case Word::Paperw: page_.paperWidth = param; return;
    case Word::Paperh: page_.paperHeight = param; return;
    case Word::Uc: g.uc = std::clamp(param, 0, 8); return;
    case Word::U: {
        int code = param;
        if (code < 0)
            code += 65536;
        if (code >= 0 && code <= 0xFFFF)
            Character(static_cast<char16_t>(code));
        ucSkip_ = g.uc;
        return;
    }
    // Characters.
    case Word::Plain: ch = CharState{}; ch.font = defaultFont_; return;
    case Word::F: ch.font = param; return;
    // \fs without a parameter restores 24 half-points (12 pt).
    case Word::Fs: ch.halfPoints = std::clamp(has ? param : 24, 2, 3276); return;
    case Word::B: ch.bold = on; return;
    case Word::I: ch.italic = on; return;
    case Word::Ul: ch.underline = on; return;
    case Word::Ulnone: ch.underline = false; return;
    case Word::Strike: ch.strike = on; return;
    case Word::V: ch.hidden = on; return;
    case Word::Cf: ch.colour = param; return;
    case Word::Cb: ch.highlight = param; return;
    case Word::Super: ch.vertical = 1; return;
    case Word::Sub: ch.vertical = -1; return;
    case Word::Nosupersub: ch.vertical = 0; return;
    // Paragraphs.
    case Word::Pard: para = ParaState{}; return;
    case Word::Ql: para.align = Qt::AlignLeft; return;
    case Word::Qr: para.align = Qt::AlignRight; return;
    case Word::Qc: para.align = Qt::AlignHCenter; return;
    case Word::Qj: para.align = Qt::AlignJustify; return;
    case Word::Li: para.left = param; return;
    case Word::Ri: para.right = param; return;
    case Word::Fi: para.first = param; return;
    case Word::Sb: para.before = param; return;
    case Word::Sa: para.after = param; return;
    case Word::Sl: para.line = param; return;
    case Word::Slmult: para.lineMultiple = on; return;
    case Word::Tqr: para.nextTab = QTextOption::RightTab; return;
    case Word::Tqc: para.nextTab = QTextOption::CenterTab; return;
    case Word::Tqdec: para.nextTab = QTextOption::DelimiterTab; return;
    // At most 64 stops are kept; each \tx takes the pending type and resets it to left.
    case Word::Tx:
        if (para.tabs.size() < 64)
            para.tabs.append(TabStop{param, para.nextTab});
        para.nextTab = QTextOption::LeftTab;
        return;
    case Word::Ls: para.list = ListKind::Bullet; return;
    case Word::Intbl: para.inTable = true; return;
    // Breaks and special characters.
    case Word::Par: Place(); EndParagraph(true); return;
    case Word::Line: Character(0x2028); return;
    case Word::Tab: Character(u'\t'); return;
    case Word::Cell:
        // Outside any table, \cell becomes a tab.
        if (para.inTable || table_)
            EndCell();
        else
            Character(u'\t');
        return;
    // Only marks the row as ended; EnterTable adds the next row when text in a table comes.
    case Word::Row: EndRow(); return;
    case Word::Trowd: cellRights_.clear(); return;
    case Word::Cellx:
        if (cellRights_.size() < kMaxTableColumns)
            cellRights_.append(param);
        return;
    case Word::Special: Character(entry.character); return;
    default: return; // anything else is not ours to know
    }
}

void Reader::Text(QStringView text)
{
    // Hidden text is dropped here, as is text outside the Text destination.
    if (Skipping() || Top().dest != Dest::Text || Top().ch.hidden || text.isEmpty())
        return;
    Place();
    // A change of character state writes the earlier run first, so each run keeps its own format.
    if (!pending_.isEmpty() && !(pendingState_ == Top().ch))
        Flush();
    if (pending_.isEmpty())
        pendingState_ = Top().ch;
    // The text document's own marks (frame bounds, object places) are never text.
    auto mark = [](QChar c) { return (c.unicode() >= 0xFDD0 && c.unicode() <= 0xFDEF) || c.unicode() == 0xFFFC; };
    // The common case appends the whole view at once; only text that holds marks is copied
    // character by character.
    if (std::none_of(text.begin(), text.end(), mark)) {
        pending_ += text;
        return;
    }
    for (const QChar c : text)
        if (!mark(c))
            pending_ += c;
}

QTextCharFormat Reader::CharFormat(const CharState& st) const
{
    QTextCharFormat f;
    auto font = fonts_.constFind(st.font);
    // An unknown font index falls back to the default font, and with no named font the family is
    // left unset.
    if (font == fonts_.constEnd())
        font = fonts_.constFind(defaultFont_);
    if (font != fonts_.constEnd() && !font->name.isEmpty())
        f.setFontFamilies({font->name});
    f.setFontPointSize(st.halfPoints / 2.0);
    f.setFontWeight(st.bold ? QFont::Bold : QFont::Normal);
    f.setFontItalic(st.italic);
    f.setFontUnderline(st.underline);
    f.setFontStrikeOut(st.strike);
    // Index 0 and invalid entries are never applied, so such text keeps the document's default
    // colours.
    if (st.colour > 0 && st.colour < colours_.size() && colours_[st.colour].isValid())
        f.setForeground(colours_[st.colour]);
    if (st.highlight > 0 && st.highlight < colours_.size() && colours_[st.highlight].isValid())
        f.setBackground(colours_[st.highlight]);
    if (st.vertical != 0)
        f.setVerticalAlignment(st.vertical > 0 ? QTextCharFormat::AlignSuperScript : QTextCharFormat::AlignSubScript);
    if (!st.href.isEmpty()) {
        f.setAnchor(true);
        f.setAnchorHref(st.href);
    }
    // Latin text needs no shaping (kerning and ligatures are cosmetic there), and shaping
    // is most of the cost of laying a long document out; scripts that need it still get it.
    f.setFontStyleStrategy(QFont::PreferNoShaping);
    return f;
}

const QTextCharFormat& Reader::FormatFor(const CharState& st)
{
    constexpr int kCached = 256;
    auto it = formatCache_.constFind(st);
    if (it != formatCache_.constEnd())
        return *it;
    // When the cache is full it is emptied whole instead of evicting one entry.
    if (formatCache_.size() >= kCached)
        formatCache_.clear();
    // The returned reference can move on the next insertion, so callers use it at once.
    return *formatCache_.insert(st, CharFormat(st));
}

void Reader::Flush()
{
    if (pending_.isEmpty())
        return;
    // One insert per run of equally formatted text.
    cursor_.insertText(pending_, FormatFor(pendingState_));
    pending_.clear();
}

// Puts the cursor where the current paragraph goes: into the table or out of it.
void Reader::Place()
{
    if (stack_.isEmpty())
        return;
    const bool inTable = Top().para.inTable;
    // There are three cases: text in a table needs a new table or a new row after \row; text
    // outside a table ends it; and a cell past the last column needs one.
    if (inTable && (!table_ || rowEnded_)) {
        Flush();
        EnterTable();
    } else if (!inTable && table_) {
        Flush();
        LeaveTable();
    } else if (table_ && column_ >= table_->columns()) {
        Flush();
        // For example, with two columns a third \cell sets column_ to 2, and a third column is
        // appended. At 64 columns column_ goes back to 63, the last cell.
        if (table_->columns() < kMaxTableColumns)
            table_->appendColumns(1);
        column_ = table_->columns() - 1; // beyond the cap the rest goes into the last cell
        cursor_ = table_->cellAt(row_, column_).firstCursorPosition();
    }
}

void Reader::EnterTable()
{
    // The column count comes from the \cellx edges, at least 1 when a row declares none.
    const int columns = std::max<int>(1, static_cast<int>(cellRights_.size()));
    if (!table_) {
        QTextTableFormat tf;
        // A plain grid: every cell has its own line. Qt's collapsed borders would draw
        // single lines between cells but cost a fifth of the whole layout of a document
        // with tables (each cell edge looks its neighbours up again).
        tf.setBorder(1);
        tf.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
        tf.setCellPadding(2);
        tf.setCellSpacing(0);
        QVector<QTextLength> widths;
        int previous = 0;
        for (int right : cellRights_) {
            // A cell's width is the step between right edges: \cellx2000 and \cellx5000 give 2000
            // and 3000 twips, each clamped to 1..30000.
            widths.append(QTextLength(QTextLength::FixedLength, TwipsToPixels(std::clamp(right - previous, 1, 30000))));
            previous = right;
        }
        if (!widths.isEmpty())
            tf.setColumnWidthConstraints(widths);
        table_ = cursor_.insertTable(1, columns, tf);
        row_ = 0;
    } else {
        // Later rows may widen the table but never narrow it.
        if (table_->columns() < columns)
            table_->appendColumns(columns - table_->columns());
        table_->appendRows(1);
        ++row_;
    }
    column_ = 0;
    rowEnded_ = false;
    cursor_ = table_->cellAt(row_, 0).firstCursorPosition();
}

void Reader::LeaveTable()
{
    table_ = nullptr;
    rowEnded_ = false;
    // Moving to the end puts the cursor after the table frame, in the block that follows it.
    cursor_.movePosition(QTextCursor::End);
}

void Reader::EndCell()
{
    Place();
    EndParagraph(false);
    if (!table_)
        return;
    ++column_;
    // The cursor moves only while the cell exists; past the end it stays put until Place adds one.
    if (column_ < table_->columns())
        cursor_ = table_->cellAt(row_, column_).firstCursorPosition();
    // Past the last column the cell is made when something goes into it (Place).
}

void Reader::EndRow()
{
    // Pending text belongs to the row's last cell, so it is written before the row is marked
    // ended.
    Flush();
    if (table_)
        rowEnded_ = true;
}

void Reader::EndParagraph(bool insertBlock)
{
    Flush();
    const ParaState& p = Top().para;
    // The format goes to the block the cursor is in, which is the paragraph just ended.
    cursor_.setBlockFormat(BlockFormatFor(p));
    // Consecutive paragraphs of one kind join one QTextList, and a paragraph of another kind or
    // none ends it; inside tables lists are never made.
    if (p.list != ListKind::None && !table_) {
        if (list_ && listKind_ == p.list) {
            list_->add(cursor_.block());
        } else {
            QTextListFormat lf;
            lf.setStyle(p.list == ListKind::Bullet ? QTextListFormat::ListDisc : QTextListFormat::ListDecimal);
            lf.setIndent(1);
            list_ = cursor_.createList(lf);
            listKind_ = p.list;
        }
    } else {
        list_ = nullptr;
        listKind_ = ListKind::None;
    }
    if (insertBlock)
        cursor_.insertBlock(QTextBlockFormat(), FormatFor(Top().ch));
}

const QTextBlockFormat& Reader::BlockFormatFor(const ParaState& p)
{
    if (blockCached_ && cachedPara_ == p)
        return cachedBlock_;
    QTextBlockFormat bf;
    bf.setAlignment(p.align);
    bf.setLeftMargin(TwipsToPixels(std::max(0, p.left)));
    bf.setRightMargin(TwipsToPixels(std::max(0, p.right)));
    bf.setTextIndent(TwipsToPixels(p.first));
    bf.setTopMargin(TwipsToPixels(std::max(0, p.before)));
    bf.setBottomMargin(TwipsToPixels(std::max(0, p.after)));
    if (p.line != 0) {
        // With \slmult, \sl counts 240ths of a line, so \sl360 gives 150%. A positive value
        // without it is a minimum height, and a negative one is an exact height.
        if (p.lineMultiple && p.line > 0)
            bf.setLineHeight(std::clamp(p.line * 100.0 / 240.0, 10.0, 1000.0), QTextBlockFormat::ProportionalHeight);
        else if (p.line > 0)
            bf.setLineHeight(TwipsToPixels(p.line), QTextBlockFormat::MinimumHeight);
        else
            bf.setLineHeight(TwipsToPixels(-static_cast<double>(p.line)), QTextBlockFormat::FixedHeight);
    }
    if (!p.tabs.isEmpty()) {
        QList<QTextOption::Tab> tabs;
        for (const TabStop& t : p.tabs)
            tabs.append(QTextOption::Tab(TwipsToPixels(t.twips), t.type));
        bf.setTabPositions(tabs);
    }
    cachedBlock_ = bf;
    cachedPara_ = p;
    blockCached_ = true;
    return cachedBlock_;
}

QImage DecodePicture(PictureType type, const QByteArray& data)
{
    QByteArray bytes = data;
    QByteArray format;
    switch (type) {
    case PictureType::Png: format = "PNG"; break;
    case PictureType::Jpeg: format = "JPEG"; break;
    case PictureType::Dib: {
        // A device-independent bitmap without its file header: put one in front.
        if (data.size() < 40)
            return {};
        auto le32 = [&](int at) {
            return static_cast<quint32>(static_cast<uchar>(data[at])) | (static_cast<quint32>(static_cast<uchar>(data[at + 1])) << 8)
                 | (static_cast<quint32>(static_cast<uchar>(data[at + 2])) << 16) | (static_cast<quint32>(static_cast<uchar>(data[at + 3])) << 24);
        };
        const quint32 headerSize = le32(0);
        if (headerSize < 12 || headerSize > static_cast<quint32>(data.size()))
            return {};
        quint32 paletteEntries = 0;
        if (headerSize >= 40) {
            // The bit count is read from bytes 14-15 and the colours used from byte 32. A
            // compression value of 3 at byte 16 adds three masks before the pixels.
            const int bits = static_cast<uchar>(data[14]) | (static_cast<uchar>(data[15]) << 8);
            const quint32 used = le32(32);
            // With 8 bits and no colours-used count, that gives 256 entries; with a 40-byte header
            // the pixel offset is 14 + 40 + 1024 = 1078.
            paletteEntries = used != 0 ? std::min<quint32>(used, 256) : (bits <= 8 ? (1u << bits) : 0);
            if (le32(16) == 3) // bit fields
                paletteEntries += 3;
        }
        const quint32 offset = 14 + headerSize + paletteEntries * 4;
        QByteArray header("BM");
        auto put32 = [&](quint32 v) {
            for (int k = 0; k < 4; ++k)
                header.append(static_cast<char>((v >> (8 * k)) & 0xFF));
        };
        // The file size counts the 14-byte header plus the data; the reserved word is zero.
        put32(static_cast<quint32>(14 + data.size()));
        put32(0);
        put32(offset);
        bytes = header + data;
        format = "BMP";
        break;
    }
    default: return {};
    }
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    // Only the header is read for the size, so an oversized picture is refused before any pixels
    // are decoded.
    const QSize size = reader.size();
    if (!size.isValid() || size.width() > kMaxPictureSide || size.height() > kMaxPictureSide)
        return {};
    return reader.read();
}

void Reader::FinishPicture()
{
    // The picture state is cleared even when the picture is not shown.
    const QImage image = DecodePicture(picType_, picData_);
    picData_.clear();
    picType_ = PictureType::None;
    // The group has already been popped, so Top() is the group around the picture, and the picture
    // is shown only when that group takes text.
    if (image.isNull() || Skipping() || Top().dest != Dest::Text)
        return;
    Place();
    Flush();
    // Goal sizes in twips win over the pixel size, and then the scales apply, clamped to 1..1000
    // percent, with a result of 1..4000 pixels. \picscalex50 halves the width.
    double w = picGoalW_ > 0 ? TwipsToPixels(picGoalW_) : image.width();
    double h = picGoalH_ > 0 ? TwipsToPixels(picGoalH_) : image.height();
    w = std::clamp(w * std::clamp(picScaleX_, 1, 1000) / 100.0, 1.0, 4000.0);
    h = std::clamp(h * std::clamp(picScaleY_, 1, 1000) / 100.0, 1.0, 4000.0);
    const QString name = QStringLiteral("rtf-picture:%1").arg(++pictureCount_);
    doc_.addResource(QTextDocument::ImageResource, QUrl(name), QVariant(image));
    QTextImageFormat f;
    f.setName(name);
    f.setWidth(w);
    f.setHeight(h);
    cursor_.insertImage(f);
}

} // namespace

RtfPage ReadRtf(const QString& rtf, QTextDocument& document)
{
    Reader reader(rtf, document);
    return reader.Run();
}

bool LooksLikeRtf(const QString& text)
{
    const QString t = text.trimmed();
    // Leading whitespace before "{\rtf" is allowed.
    return t.startsWith(QStringLiteral("{\\rtf"));
}

QString EscapeForRtf(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype k = 0; k < text.size(); ++k) {
        const char16_t c = text.at(k).unicode();
        if (c == u'\\' || c == u'{' || c == u'}') {
            out += u'\\';
            out += QChar(c);
        } else if (c == u'\r') {
            // CR LF gives a single \line.
            if (k + 1 < text.size() && text.at(k + 1) == u'\n')
                ++k;
            out += QStringLiteral("\\line ");
        } else if (c == u'\n') {
            out += QStringLiteral("\\line ");
        } else if (c >= 0x80) {
            out += QStringLiteral("\\u%1?").arg(static_cast<int>(static_cast<int16_t>(c)));
        } else if (c < 0x20 && c != u'\t') {
            // control characters have no place in the text
        } else {
            // Tabs and printable ASCII pass through unchanged.
            out += QChar(c);
        }
    }
    return out;
}

} // namespace sx::rtf
