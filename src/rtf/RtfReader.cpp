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

constexpr int kMaxNumber = 1000000000;   // parameters are clamped to +/- this
constexpr int kMaxTableColumns = 64;
constexpr int kMaxPictureSide = 8000;     // pixels of a decoded picture
constexpr int kMaxPictureBytes = 32 * 1024 * 1024;

// The code page of a font's \fcharset.
int CodePageOfCharset(int charset)
{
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

enum class Dest { Text, Skip, FontTable, ColourTable, Picture, FieldInstruction, ListLevel };
enum class PictureType { None, Png, Jpeg, Dib, Unsupported };
enum class ListKind { None, Bullet, Decimal };

struct CharState {
    int font = -1;
    int halfPoints = 24;
    bool bold = false, italic = false, underline = false, strike = false, hidden = false;
    int colour = 0, highlight = 0;
    int vertical = 0; // 1 superscript, -1 subscript
    QString href;
    bool operator==(const CharState&) const = default;
};

struct TabStop {
    int twips = 0;
    QTextOption::TabType type = QTextOption::LeftTab;
    bool operator==(const TabStop&) const = default;
};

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

struct Group {
    CharState ch;
    ParaState para;
    Dest dest = Dest::Text;
    int uc = 1;
    bool star = false;       // "\*" seen: the next control word names a destination
    QString fieldHref;       // the HYPERLINK target of this field group
    int listOwner = -1;      // a \pn group: the group whose paragraph it sets
};

struct Font {
    QString name;
    int codePage = 0;
};

class Reader {
public:
    Reader(const QString& text, QTextDocument& doc) : s_(text), doc_(doc), cursor_(&doc) {}

    RtfPage Run();

private:
    // Input.
    const QString& s_;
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
    int codePage_ = 1252;
    QHash<int, Font> fonts_;
    int fontEntry_ = -1;
    QString fontName_;
    QVector<QColor> colours_;
    int red_ = 0, green_ = 0, blue_ = 0;
    bool colourSet_ = false;

    // Text waiting to be written with the format it was read under.
    QString pending_;
    CharState pendingState_;
    // The formats of the last few states written: text goes back and forth between a
    // handful of them (plain, then bold, then plain again).
    struct CachedFormat {
        CharState state;
        QTextCharFormat format;
    };
    QVector<CachedFormat> formatCache_;
    int formatNext_ = 0;
    // The same for paragraphs: most paragraphs repeat the one before.
    bool blockCached_ = false;
    ParaState cachedPara_;
    QTextBlockFormat cachedBlock_;

    // Lists and tables.
    QTextList* list_ = nullptr;
    ListKind listKind_ = ListKind::None;
    QTextTable* table_ = nullptr;
    int row_ = 0, column_ = 0;
    bool rowEnded_ = false;
    QVector<int> cellRights_;

    // The picture being read.
    PictureType picType_ = PictureType::None;
    QByteArray picData_;
    int picNibble_ = -1;
    int picW_ = 0, picH_ = 0, picGoalW_ = 0, picGoalH_ = 0, picScaleX_ = 100, picScaleY_ = 100;
    int pictureCount_ = 0;

    // The field instruction being read.
    QString fieldInstruction_;

    // Decoders of other code pages, made once.
    QHash<int, std::shared_ptr<QStringDecoder>> decoders_;

    Group& Top() { return stack_.back(); }
    bool Skipping() const { return overflow_ > 0 || stack_.back().dest == Dest::Skip; }

    void OpenGroup();
    void CloseGroup();
    void ControlWord(const QString& word, bool hasParam, int param);
    void ControlSymbol(QChar c);
    void Text(const QString& text);
    void Character(char16_t c) { Text(QString(QChar(c))); }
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

int Clamp(long long v) { return static_cast<int>(std::clamp<long long>(v, -kMaxNumber, kMaxNumber)); }

RtfPage Reader::Run()
{
    doc_.clear();
    doc_.setUndoRedoEnabled(false);
    cursor_ = QTextCursor(&doc_);
    // One edit: the layout hears of the new content once, at the end.
    cursor_.beginEditBlock();
    stack_.reserve(kMaxGroupDepth + 1);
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
            if (i_ >= n)
                break;
            const QChar d = s_.at(i_);
            if (d.isLetter() && d.unicode() < 128) {
                const qsizetype start = i_;
                while (i_ < n && s_.at(i_).unicode() < 128 && s_.at(i_).isLetter())
                    ++i_;
                // Control words are at most 32 letters; longer ones are nobody's.
                const QString word = s_.mid(start, std::min<qsizetype>(i_ - start, 32));
                bool has = false;
                const int param = ReadNumber(has);
                if (i_ < n && s_.at(i_) == u' ')
                    ++i_;
                if (ucSkip_ > 0 && word != u"bin") {
                    --ucSkip_;
                    continue;
                }
                ControlWord(word, has, param);
            } else {
                ++i_;
                ControlSymbol(d);
            }
        } else if (c == u'\r' || c == u'\n') {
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
                if (fieldInstruction_.size() < 4096)
                    fieldInstruction_ += c;
            } else if (dest == Dest::Text) {
                // A run of plain characters at once.
                const qsizetype start = i_ - 1;
                while (i_ < n) {
                    const QChar e = s_.at(i_);
                    if (e == u'{' || e == u'}' || e == u'\\' || e == u'\r' || e == u'\n')
                        break;
                    ++i_;
                }
                Text(s_.mid(start, i_ - start));
            }
        }
    }
    Flush();
    if (Top().dest == Dest::Picture)
        FinishPicture();
    if (!stack_.isEmpty())
        EndParagraph(false);
    cursor_.endEditBlock();
    return page_;
}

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
    if (overflow_ > 0 || stack_.size() >= kMaxGroupDepth) {
        ++overflow_;
        return;
    }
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
    const Group closing = stack_.back();
    if (closing.dest == Dest::Picture && stack_[stack_.size() - 2].dest != Dest::Picture) {
        stack_.removeLast();
        FinishPicture();
        return;
    }
    if (closing.dest == Dest::FieldInstruction && stack_[stack_.size() - 2].dest != Dest::FieldInstruction) {
        stack_.removeLast();
        FinishFieldInstruction(Top());
        return;
    }
    if (closing.dest == Dest::FontTable || closing.dest == Dest::ColourTable)
        formatCache_.clear(); // the tables the formats are made from have changed
    if (closing.dest == Dest::FontTable && fontEntry_ >= 0 && !fontName_.trimmed().isEmpty()) {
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
    if (!inst.startsWith(QStringLiteral("HYPERLINK"), Qt::CaseInsensitive))
        return;
    QString target = inst.mid(9).trimmed();
    const qsizetype q1 = target.indexOf(u'"');
    if (q1 >= 0) {
        const qsizetype q2 = target.indexOf(u'"', q1 + 1);
        target = target.mid(q1 + 1, q2 < 0 ? -1 : q2 - q1 - 1);
    } else {
        target = target.section(u' ', 0, 0);
    }
    field.fieldHref = target;
}

QChar Reader::DecodeByte(int byte)
{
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
    case Dest::Text: Text(QString(DecodeByte(byte))); break;
    case Dest::FontTable: fontName_ += DecodeByte(byte); break;
    case Dest::FieldInstruction: fieldInstruction_ += DecodeByte(byte); break;
    case Dest::Picture:
        if (picData_.size() < kMaxPictureBytes)
            picData_.append(static_cast<char>(byte));
        break;
    default: break;
    }
}

void Reader::ControlSymbol(QChar c)
{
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
    case u'*': Top().star = true; return;
    case u'\\': case u'{': case u'}':
        if (!Skipping() && Top().dest == Dest::Text)
            Text(QString(c));
        else if (!Skipping() && Top().dest == Dest::FieldInstruction)
            fieldInstruction_ += c;
        else if (!Skipping() && Top().dest == Dest::FontTable)
            fontName_ += c;
        return;
    case u'~': if (!Skipping() && Top().dest == Dest::Text) Character(0x00A0); return;
    case u'-': if (!Skipping() && Top().dest == Dest::Text) Character(0x00AD); return;
    case u'_': if (!Skipping() && Top().dest == Dest::Text) Character(0x2011); return;
    case u'\r': case u'\n': ControlWord(QStringLiteral("par"), false, 0); return;
    case u'\t': ControlWord(QStringLiteral("tab"), false, 0); return;
    default: return; // \| \: and the rest: nothing to show
    }
}

// Destinations that hold nothing to show.
bool SkippedDestination(const QString& w)
{
    static const QStringList skipped{
        QStringLiteral("stylesheet"), QStringLiteral("info"), QStringLiteral("header"),
        QStringLiteral("headerl"), QStringLiteral("headerr"), QStringLiteral("headerf"),
        QStringLiteral("footer"), QStringLiteral("footerl"), QStringLiteral("footerr"),
        QStringLiteral("footerf"), QStringLiteral("footnote"), QStringLiteral("annotation"),
        QStringLiteral("pntext"), QStringLiteral("listtext"), QStringLiteral("nonshppict"),
        QStringLiteral("object"), QStringLiteral("template"), QStringLiteral("revtbl"),
        QStringLiteral("filetbl"), QStringLiteral("listtable"), QStringLiteral("listoverridetable"),
        QStringLiteral("xe"), QStringLiteral("tc"), QStringLiteral("txe"), QStringLiteral("rxe"),
        QStringLiteral("pntxta"), QStringLiteral("pntxtb"), QStringLiteral("themedata"),
        QStringLiteral("colorschememapping"), QStringLiteral("datastore"),
        QStringLiteral("latentstyles"), QStringLiteral("generator"), QStringLiteral("private"),
        QStringLiteral("userprops"), QStringLiteral("docvar"), QStringLiteral("background"),
        QStringLiteral("shpinst"), QStringLiteral("atnid"), QStringLiteral("atnauthor"),
        QStringLiteral("bkmkstart"), QStringLiteral("bkmkend")};
    return skipped.contains(w);
}

void Reader::ControlWord(const QString& w, bool has, int param)
{
    Group& g = Top();
    const bool star = g.star;
    g.star = false;

    if (w == u"bin") {
        // Raw bytes follow: taken into a picture, skipped anywhere else.
        const qsizetype count = std::clamp<qsizetype>(has ? param : 0, 0, s_.size() - i_);
        if (!Skipping() && g.dest == Dest::Picture && picData_.size() + count <= kMaxPictureBytes)
            picData_.append(s_.mid(i_, count).toLatin1());
        i_ += count;
        return;
    }
    if (Skipping())
        return;

    // Destinations.
    if (star) {
        if (w == u"fldinst") {
            g.dest = Dest::FieldInstruction;
            fieldInstruction_.clear();
        } else if (w == u"pn") {
            g.listOwner = static_cast<int>(stack_.size()) - 2;
            g.dest = Dest::ListLevel;
        } else if (w == u"shppict") {
            // the picture inside is read as usual
        } else {
            g.dest = Dest::Skip;
        }
        return;
    }
    if (w == u"fonttbl") { g.dest = Dest::FontTable; fontEntry_ = -1; fontName_.clear(); return; }
    if (w == u"colortbl") { g.dest = Dest::ColourTable; colours_.clear(); return; }
    if (w == u"pict") {
        Flush();
        g.dest = Dest::Picture;
        picType_ = PictureType::Unsupported;
        picData_.clear();
        picNibble_ = -1;
        picW_ = picH_ = picGoalW_ = picGoalH_ = 0;
        picScaleX_ = picScaleY_ = 100;
        return;
    }
    if (w == u"fldinst") { g.dest = Dest::FieldInstruction; fieldInstruction_.clear(); return; }
    if (w == u"fldrslt") {
        // The shown result of a field: a hyperlink's text becomes its anchor.
        if (stack_.size() >= 2 && !stack_[stack_.size() - 2].fieldHref.isEmpty())
            g.ch.href = stack_[stack_.size() - 2].fieldHref;
        return;
    }
    if (w == u"pn") { g.listOwner = static_cast<int>(stack_.size()) - 2; g.dest = Dest::ListLevel; return; }
    if (SkippedDestination(w)) { g.dest = Dest::Skip; return; }

    // Tables of the document.
    if (g.dest == Dest::FontTable) {
        if (w == u"f" && has) { fontEntry_ = param; fontName_.clear(); fonts_[param]; }
        else if (w == u"fcharset" && fontEntry_ >= 0) fonts_[fontEntry_].codePage = CodePageOfCharset(param);
        else if (w == u"cpg" && fontEntry_ >= 0 && has) fonts_[fontEntry_].codePage = param;
        return;
    }
    if (g.dest == Dest::ColourTable) {
        const int v = std::clamp(param, 0, 255);
        if (w == u"red") { red_ = v; colourSet_ = true; }
        else if (w == u"green") { green_ = v; colourSet_ = true; }
        else if (w == u"blue") { blue_ = v; colourSet_ = true; }
        return;
    }
    if (g.dest == Dest::Picture) {
        if (w == u"pngblip") picType_ = PictureType::Png;
        else if (w == u"jpegblip") picType_ = PictureType::Jpeg;
        else if (w == u"dibitmap") picType_ = PictureType::Dib;
        else if (w == u"wmetafile" || w == u"emfblip" || w == u"macpict" || w == u"wbitmap")
            picType_ = PictureType::Unsupported;
        else if (w == u"picw") picW_ = param;
        else if (w == u"pich") picH_ = param;
        else if (w == u"picwgoal") picGoalW_ = param;
        else if (w == u"pichgoal") picGoalH_ = param;
        else if (w == u"picscalex") picScaleX_ = param;
        else if (w == u"picscaley") picScaleY_ = param;
        return;
    }
    if (g.dest == Dest::ListLevel) {
        if (g.listOwner >= 0 && g.listOwner < stack_.size()) {
            ParaState& owner = stack_[g.listOwner].para;
            if (w == u"pnlvlblt") owner.list = ListKind::Bullet;
            else if (w == u"pnlvlbody" && owner.list == ListKind::None) owner.list = ListKind::Decimal;
            else if (w == u"pndec" || w == u"pnucrm" || w == u"pnlcrm" || w == u"pnucltr" || w == u"pnlcltr")
                owner.list = ListKind::Decimal;
            else if (w == u"pnlvlcont") owner.list = ListKind::None;
        }
        return;
    }
    if (g.dest == Dest::FieldInstruction)
        return;

    CharState& ch = g.ch;
    ParaState& para = g.para;
    const bool on = !has || param != 0;
    // Document.
    if (w == u"rtf" || w == u"ansi") { codePage_ = 1252; return; }
    if (w == u"ansicpg") { if (has && param > 0) codePage_ = param; return; }
    if (w == u"deff") { defaultFont_ = param; ch.font = param; return; }
    if (w == u"margl") { page_.marginLeft = param; return; }
    if (w == u"margr") { page_.marginRight = param; return; }
    if (w == u"margt") { page_.marginTop = param; return; }
    if (w == u"margb") { page_.marginBottom = param; return; }
    if (w == u"paperw") { page_.paperWidth = param; return; }
    if (w == u"paperh") { page_.paperHeight = param; return; }
    if (w == u"uc") { g.uc = std::clamp(param, 0, 8); return; }
    if (w == u"u") {
        int code = param;
        if (code < 0)
            code += 65536;
        if (code >= 0 && code <= 0xFFFF)
            Character(static_cast<char16_t>(code));
        ucSkip_ = g.uc;
        return;
    }
    // Characters.
    if (w == u"plain") { ch = CharState{}; ch.font = defaultFont_; return; }
    if (w == u"f") { ch.font = param; return; }
    if (w == u"fs") { ch.halfPoints = std::clamp(has ? param : 24, 2, 3276); return; }
    if (w == u"b") { ch.bold = on; return; }
    if (w == u"i") { ch.italic = on; return; }
    if (w == u"ul" || w == u"uld" || w == u"uldb" || w == u"ulw" || w == u"uldash" || w == u"ulth" || w == u"ulwave") { ch.underline = on; return; }
    if (w == u"ulnone") { ch.underline = false; return; }
    if (w == u"strike" || w == u"striked") { ch.strike = on; return; }
    if (w == u"v") { ch.hidden = on; return; }
    if (w == u"cf") { ch.colour = param; return; }
    if (w == u"cb" || w == u"highlight" || w == u"chcbpat") { ch.highlight = param; return; }
    if (w == u"super") { ch.vertical = 1; return; }
    if (w == u"sub") { ch.vertical = -1; return; }
    if (w == u"nosupersub") { ch.vertical = 0; return; }
    // Paragraphs.
    if (w == u"pard") {
        para = ParaState{};
        return;
    }
    if (w == u"ql") { para.align = Qt::AlignLeft; return; }
    if (w == u"qr") { para.align = Qt::AlignRight; return; }
    if (w == u"qc") { para.align = Qt::AlignHCenter; return; }
    if (w == u"qj") { para.align = Qt::AlignJustify; return; }
    if (w == u"li") { para.left = param; return; }
    if (w == u"ri") { para.right = param; return; }
    if (w == u"fi") { para.first = param; return; }
    if (w == u"sb") { para.before = param; return; }
    if (w == u"sa") { para.after = param; return; }
    if (w == u"sl") { para.line = param; return; }
    if (w == u"slmult") { para.lineMultiple = on; return; }
    if (w == u"tqr") { para.nextTab = QTextOption::RightTab; return; }
    if (w == u"tqc") { para.nextTab = QTextOption::CenterTab; return; }
    if (w == u"tqdec") { para.nextTab = QTextOption::DelimiterTab; return; }
    if (w == u"tx" || w == u"tb") {
        if (para.tabs.size() < 64)
            para.tabs.append(TabStop{param, para.nextTab});
        para.nextTab = QTextOption::LeftTab;
        return;
    }
    if (w == u"ls") { para.list = ListKind::Bullet; return; }
    if (w == u"intbl") { para.inTable = true; return; }
    // Breaks and special characters.
    if (w == u"par" || w == u"sect" || w == u"page") { Place(); EndParagraph(true); return; }
    if (w == u"line") { Character(0x2028); return; }
    if (w == u"tab") { Character(u'\t'); return; }
    if (w == u"cell") {
        if (para.inTable || table_)
            EndCell();
        else
            Character(u'\t');
        return;
    }
    if (w == u"row") { EndRow(); return; }
    if (w == u"trowd") {
        cellRights_.clear();
        return;
    }
    if (w == u"cellx") {
        if (cellRights_.size() < kMaxTableColumns)
            cellRights_.append(param);
        return;
    }
    static const QHash<QString, char16_t> specials{
        {QStringLiteral("emdash"), 0x2014}, {QStringLiteral("endash"), 0x2013},
        {QStringLiteral("bullet"), 0x2022}, {QStringLiteral("lquote"), 0x2018},
        {QStringLiteral("rquote"), 0x2019}, {QStringLiteral("ldblquote"), 0x201C},
        {QStringLiteral("rdblquote"), 0x201D}, {QStringLiteral("emspace"), 0x2003},
        {QStringLiteral("enspace"), 0x2002}, {QStringLiteral("qmspace"), 0x2005},
        {QStringLiteral("zwj"), 0x200D}, {QStringLiteral("zwnj"), 0x200C},
        {QStringLiteral("zwbo"), 0x200B}};
    auto sp = specials.constFind(w);
    if (sp != specials.constEnd())
        Character(*sp);
    // Anything else is not ours to know.
}

void Reader::Text(const QString& text)
{
    if (Skipping() || Top().dest != Dest::Text || Top().ch.hidden || text.isEmpty())
        return;
    Place();
    if (!pending_.isEmpty() && !(pendingState_ == Top().ch))
        Flush();
    if (pending_.isEmpty())
        pendingState_ = Top().ch;
    // The text document's own marks (frame bounds, object places) are never text.
    auto mark = [](QChar c) { return (c.unicode() >= 0xFDD0 && c.unicode() <= 0xFDEF) || c.unicode() == 0xFFFC; };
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
    if (font == fonts_.constEnd())
        font = fonts_.constFind(defaultFont_);
    if (font != fonts_.constEnd() && !font->name.isEmpty())
        f.setFontFamilies({font->name});
    f.setFontPointSize(st.halfPoints / 2.0);
    f.setFontWeight(st.bold ? QFont::Bold : QFont::Normal);
    f.setFontItalic(st.italic);
    f.setFontUnderline(st.underline);
    f.setFontStrikeOut(st.strike);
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
    constexpr int kCached = 8;
    for (const CachedFormat& c : std::as_const(formatCache_))
        if (c.state == st)
            return c.format;
    if (formatCache_.size() < kCached) {
        formatCache_.append(CachedFormat{st, CharFormat(st)});
        return formatCache_.back().format;
    }
    formatNext_ = (formatNext_ + 1) % kCached;
    formatCache_[formatNext_] = CachedFormat{st, CharFormat(st)};
    return formatCache_[formatNext_].format;
}

void Reader::Flush()
{
    if (pending_.isEmpty())
        return;
    cursor_.insertText(pending_, FormatFor(pendingState_));
    pending_.clear();
}

// Puts the cursor where the current paragraph goes: into the table or out of it.
void Reader::Place()
{
    if (stack_.isEmpty())
        return;
    const bool inTable = Top().para.inTable;
    if (inTable && (!table_ || rowEnded_)) {
        Flush();
        EnterTable();
    } else if (!inTable && table_) {
        Flush();
        LeaveTable();
    } else if (table_ && column_ >= table_->columns()) {
        Flush();
        if (table_->columns() < kMaxTableColumns)
            table_->appendColumns(1);
        column_ = table_->columns() - 1; // beyond the cap the rest goes into the last cell
        cursor_ = table_->cellAt(row_, column_).firstCursorPosition();
    }
}

void Reader::EnterTable()
{
    const int columns = std::max<int>(1, static_cast<int>(cellRights_.size()));
    if (!table_) {
        QTextTableFormat tf;
        tf.setBorder(1);
        tf.setCellPadding(2);
        tf.setCellSpacing(0);
        tf.setBorderCollapse(true);
        QVector<QTextLength> widths;
        int previous = 0;
        for (int right : cellRights_) {
            widths.append(QTextLength(QTextLength::FixedLength, TwipsToPixels(std::clamp(right - previous, 1, 30000))));
            previous = right;
        }
        if (!widths.isEmpty())
            tf.setColumnWidthConstraints(widths);
        table_ = cursor_.insertTable(1, columns, tf);
        row_ = 0;
    } else {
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
    cursor_.movePosition(QTextCursor::End);
}

void Reader::EndCell()
{
    Place();
    EndParagraph(false);
    if (!table_)
        return;
    ++column_;
    if (column_ < table_->columns())
        cursor_ = table_->cellAt(row_, column_).firstCursorPosition();
    // Past the last column the cell is made when something goes into it (Place).
}

void Reader::EndRow()
{
    Flush();
    if (table_)
        rowEnded_ = true;
}

void Reader::EndParagraph(bool insertBlock)
{
    Flush();
    const ParaState& p = Top().para;
    cursor_.setBlockFormat(BlockFormatFor(p));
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
            const int bits = static_cast<uchar>(data[14]) | (static_cast<uchar>(data[15]) << 8);
            const quint32 used = le32(32);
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
    const QSize size = reader.size();
    if (!size.isValid() || size.width() > kMaxPictureSide || size.height() > kMaxPictureSide)
        return {};
    return reader.read();
}

void Reader::FinishPicture()
{
    const QImage image = DecodePicture(picType_, picData_);
    picData_.clear();
    picType_ = PictureType::None;
    if (image.isNull() || Skipping() || Top().dest != Dest::Text)
        return;
    Place();
    Flush();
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
            out += QChar(c);
        }
    }
    return out;
}

} // namespace sx::rtf
