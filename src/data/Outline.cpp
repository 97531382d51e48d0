/*
 * Reads and writes the lesson outline file and keeps its items as a flat vector in tree order,
 * where an item's parent is the nearest earlier item of a lower level. loadFromFile checks that
 * the file opens and is not too large, then hands the bytes to loadFromBytes. loadFromBytes parses
 * a magic/version line, an item count, that many tab-separated item lines and a closing END line;
 * it empties the items on any error and applies convertLegacy on success. toBytes writes the same
 * layout back with escaped fields. Item accessors check positions and throw SxError, while remove
 * and addChild keep selected_ and newPos_ on the same items. The lookups read "|KEY=value|" fields
 * from data texts of the process-wide Outline().
 */
#include "data/Outline.h"

#include "diag/Guarded.h"
#include "diag/Logs.h"
#include "platform/Convert.h"
#include "platform/SxError.h"
#include "platform/TextFiles.h"

#include <QFile>
#include <QSaveFile>

#include <algorithm>
#include <limits>

namespace sx {

// ---------------------------------------------------------------------------------
// The outline file (docs/outline-format.md).

namespace {

const QString kMagic = QStringLiteral("SORVEX-OUTLINE");
const QString kItems = QStringLiteral("ITEMS");
const QString kEnd = QStringLiteral("END");

void AppendHex4(QString& out, char16_t u)
{
    static const char digits[] = "0123456789ABCDEF";
    out += u"\\u";
    for (int shift = 12; shift >= 0; shift -= 4)
        out += QChar(digits[(u >> shift) & 0xF]);
}

// Escapes a text for one field: "\" and the structural characters (tab, CR, LF) by
// name, other control characters and lone surrogates as \uXXXX, the rest as is.
QString EscapeField(const QString& text)
{
    QString out;
    out.reserve(text.size() + 8);
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t u = text[i].unicode();
        switch (u) {
        case u'\\': out += u"\\\\"; continue;
        case u'\t': out += u"\\t"; continue;
        case u'\r': out += u"\\r"; continue;
        case u'\n': out += u"\\n"; continue;
        default: break;
        }
        // Covers control characters other than tab, CR and LF (those are handled above) and DEL.
        if (u < 0x20 || u == 0x7F) {
            AppendHex4(out, u);
        } else if (QChar::isHighSurrogate(u) && i + 1 < n && QChar::isLowSurrogate(text[i + 1].unicode())) {
            out += text[i];
            out += text[++i];
        } else if (QChar::isSurrogate(u)) {
            AppendHex4(out, u);
        } else {
            out += text[i];
        }
    }
    return out;
}

int HexValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9') return u - u'0';
    if (u >= u'a' && u <= u'f') return u - u'a' + 10;
    if (u >= u'A' && u <= u'F') return u - u'A' + 10;
    return -1;
}

bool UnescapeField(QStringView text, QString& out, QString& why)
{
    out.clear();
    out.reserve(text.size());
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (c != u'\\') {
            out += c;
            continue;
        }
        // A backslash at the end of the field is an error, not a literal backslash.
        if (i + 1 >= n) {
            why = QStringLiteral("a \"\\\" ends the field");
            return false;
        }
        const QChar e = text[++i];
        switch (e.unicode()) {
        case u'\\': out += u'\\'; break;
        case u't': out += u'\t'; break;
        case u'r': out += u'\r'; break;
        case u'n': out += u'\n'; break;
        case u'u': {
            if (n - (i + 1) < 4) {
                why = QStringLiteral("\\u needs four hexadecimal digits");
                return false;
            }
            int v = 0;
            for (int k = 1; k <= 4; ++k) {
                const int h = HexValue(text[i + k]);
                if (h < 0) {
                    why = QStringLiteral("\\u needs four hexadecimal digits");
                    return false;
                }
                v = v * 16 + h;
            }
            out += QChar(char16_t(v));
            // Skips the four digits; the loop's ++i then moves past the last one.
            i += 4;
            break;
        }
        default:
            why = QStringLiteral("unknown escape \"\\%1\"").arg(e);
            return false;
        }
    }
    return true;
}

// A whole number written with decimal digits only (no sign, no blanks), at most max.
bool ParseCount(QStringView text, qint64 max, qint64& value)
{
    // Capping the text at 12 digits keeps v * 10 well inside qint64, so max alone decides the
    // range. Leading zeros are accepted: "007" gives 7.
    if (text.isEmpty() || text.size() > 12)
        return false;
    qint64 v = 0;
    for (QChar c : text) {
        if (c < u'0' || c > u'9')
            return false;
        v = v * 10 + (c.unicode() - u'0');
    }
    if (v > max)
        return false;
    value = v;
    return true;
}

// Writes the message only when error is non-null, and always returns false so callers can return
// its result directly.
bool Fail(QString* error, const QString& text)
{
    if (error)
        *error = text;
    return false;
}

} // namespace

void LessonOutline::clear()
{
    items_.clear();
    // The selection goes back to item 0 and there is no new item (-1).
    selected_ = 0;
    newPos_ = -1;
}

bool LessonOutline::loadFromFile(const QString& path, QString* error)
{
    // Cleared first so the outline is empty whatever later step fails.
    clear();
    QFile f;
    QString why;
    if (!OpenRegularFile(f, path, &why))
        return Fail(error, QStringLiteral("The outline file %1 cannot be opened: %2").arg(path, why));
    if (f.size() > OutlineMaxFileBytes)
        return Fail(error, QStringLiteral("The outline file %1 is too large (%2 bytes; at most %3)")
                               .arg(path)
                               .arg(f.size())
                               .arg(OutlineMaxFileBytes));
    // Read at most one byte beyond the limit, in case the size was not known.
    const QByteArray bytes = f.read(OutlineMaxFileBytes + 1);
    // A read error is checked before parsing, so a partial read is never parsed.
    if (f.error() != QFileDevice::NoError)
        return Fail(error, QStringLiteral("The outline file %1 cannot be read: %2")
                               .arg(path, f.errorString()));
    f.close();
    if (!loadFromBytes(bytes, &why))
        return Fail(error, QStringLiteral("The outline file %1 is not valid: %2").arg(path, why));
    return true;
}

bool LessonOutline::loadFromBytes(const QByteArray& bytes, QString* error)
{
    clear();
    if (bytes.size() > OutlineMaxFileBytes)
        return Fail(error, QStringLiteral("too large (%1 bytes; at most %2)")
                               .arg(bytes.size())
                               .arg(OutlineMaxFileBytes));
    const QString text = DecodeText(bytes);
    const QStringView all(text);

    // Lines end with LF, optionally preceded by CR.
    qsizetype at = 0;
    int lineNo = 0;
    // Splits at LF and strips one trailing CR. A final LF yields no extra empty line, because at
    // then equals the size: "A\nB\n" gives "A" and "B". lineNo counts from 1 for the error
    // messages.
    auto nextLine = [&](QStringView& line) -> bool {
        if (at >= all.size())
            return false;
        qsizetype end = all.indexOf(u'\n', at);
        if (end < 0)
            end = all.size();
        line = all.mid(at, end - at);
        if (line.endsWith(u'\r'))
            line.chop(1);
        at = end + 1;
        ++lineNo;
        return true;
    };
    // Empties the items so a partial parse is never left behind, and prefixes the current line
    // number to the message.
    auto bad = [&](const QString& why) {
        items_.clear();
        return Fail(error, QStringLiteral("line %1: %2").arg(lineNo).arg(why));
    };

    QStringView line;
    if (!nextLine(line))
        return Fail(error, QStringLiteral("the file is empty"));
    {
        const qsizetype space = line.indexOf(u' ');
        // The first line must be the magic text, one space, then decimal digits only, equal to
        // OutlineFormatVersion; a sign or extra blanks fail ParseCount.
        if (space < 0 || line.left(space) != kMagic)
            return bad(QStringLiteral("not an outline file (the first line must be \"%1 %2\")")
                           .arg(kMagic)
                           .arg(OutlineFormatVersion));
        qint64 version = 0;
        if (!ParseCount(line.mid(space + 1), 1000000, version))
            return bad(QStringLiteral("the format version is not a number"));
        if (version != OutlineFormatVersion)
            return bad(QStringLiteral("format version %1 is not supported (this program reads %2)")
                           .arg(version)
                           .arg(OutlineFormatVersion));
    }
    qint64 expected = 0;
    if (!nextLine(line))
        return bad(QStringLiteral("the file ends before the item count"));
    {
        const qsizetype space = line.indexOf(u' ');
        if (space < 0 || line.left(space) != kItems)
            return bad(QStringLiteral("\"%1 <count>\" expected").arg(kItems));
        // This bound only keeps the parse in range; the real limit, OutlineMaxItems, is checked
        // next. A count of zero is refused because item 0 is the lesson.
        if (!ParseCount(line.mid(space + 1), std::numeric_limits<qint64>::max() / 16, expected))
            return bad(QStringLiteral("the item count is not a number"));
        if (expected > OutlineMaxItems)
            return bad(QStringLiteral("too many items (%1; at most %2)").arg(expected).arg(OutlineMaxItems));
        if (expected == 0)
            return bad(QStringLiteral("the outline has no items (item 0 is the lesson)"));
    }
    // Reserving is bounded because expected is already at most OutlineMaxItems.
    items_.reserve(static_cast<qsizetype>(expected));
    QString field[3];
    for (qint64 k = 0; k < expected; ++k) {
        if (!nextLine(line))
            return bad(QStringLiteral("truncated: %1 of %2 items present").arg(k).arg(expected));
        // An END line that comes before the count is reached is reported as truncation, not as a
        // bad item.
        if (line == kEnd)
            return bad(QStringLiteral("truncated: %1 of %2 items present").arg(k).arg(expected));
        qsizetype tabs[3];
        qsizetype from = 0;
        // Exactly three tabs give the four fields level, caption, data and legacy. For example,
        // "1\tIntro\t|ID=5|\t" gives level 1, caption "Intro", data "|ID=5|" and an empty legacy
        // text.
        for (int t = 0; t < 3; ++t) {
            tabs[t] = line.indexOf(u'\t', from);
            if (tabs[t] < 0)
                return bad(QStringLiteral("an item needs four fields separated by tabs"));
            from = tabs[t] + 1;
        }
        if (line.indexOf(u'\t', from) >= 0)
            return bad(QStringLiteral("an item has more than four fields"));
        qint64 level = 0;
        const QStringView levelText = line.left(tabs[0]);
        // A minus sign gets its own message; ParseCount would reject it too.
        if (levelText.startsWith(u'-'))
            return bad(QStringLiteral("negative level"));
        if (!ParseCount(levelText, std::numeric_limits<int16_t>::max(), level))
            return bad(QStringLiteral("the level must be a whole number from 0 to %1")
                           .arg(std::numeric_limits<int16_t>::max()));
        if (k == 0 && level != 0)
            return bad(QStringLiteral("item 0 (the lesson) must have level 0"));
        if (k > 0 && level < 1)
            return bad(QStringLiteral("only item 0 may have level 0"));
        // Levels may drop by any amount but rise by at most one, so every item after 0 has a
        // parent. For example, levels 0, 1, 2, 1, 3 fail at the 3, whose previous item has level
        // 1.
        if (k > 0 && level > items_.back().level + 1)
            return bad(QStringLiteral("level %1 is more than one below the previous item's %2")
                           .arg(level)
                           .arg(items_.back().level));
        QString why;
        // field[] is reused across items; UnescapeField clears each entry before filling it.
        for (int t = 0; t < 3; ++t) {
            const qsizetype start = tabs[t] + 1;
            const qsizetype end = t < 2 ? tabs[t + 1] : line.size();
            if (!UnescapeField(line.mid(start, end - start), field[t], why))
                return bad(why);
        }
        OutlineItem item;
        item.level = static_cast<int16_t>(level);
        item.caption = field[0];
        item.data = field[1];
        item.legacy = field[2];
        items_.append(std::move(item));
    }
    // Exactly expected items must be followed by END. Blank lines after it are allowed; any other
    // text fails.
    if (!nextLine(line))
        return bad(QStringLiteral("truncated: the closing \"%1\" line is missing").arg(kEnd));
    if (line != kEnd)
        return bad(QStringLiteral("\"%1\" expected after %2 items").arg(kEnd).arg(expected));
    while (nextLine(line))
        if (!line.trimmed().isEmpty())
            return bad(QStringLiteral("text after the closing \"%1\" line").arg(kEnd));
    convertLegacy();
    return true;
}

QByteArray LessonOutline::toBytes() const
{
    QString out;
    // Lines end in CR LF, which the reader accepts as LF with an optional CR, so a saved file
    // loads again. The level is written as a plain decimal, not escaped.
    out += kMagic + u' ' + QString::number(OutlineFormatVersion) + QStringLiteral("\r\n");
    out += kItems + u' ' + QString::number(items_.size()) + QStringLiteral("\r\n");
    for (const OutlineItem& it : items_) {
        out += QString::number(it.level);
        out += u'\t';
        out += EscapeField(it.caption);
        out += u'\t';
        out += EscapeField(it.data);
        out += u'\t';
        out += EscapeField(it.legacy);
        out += u"\r\n";
    }
    out += kEnd + QStringLiteral("\r\n");
    return out.toUtf8();
}

bool LessonOutline::saveToFile(const QString& path) const
{
    return ReplaceFileAtomically(path, toBytes());
}

void LessonOutline::convertLegacy()
{
    if (items_.isEmpty())
        return;
    // Only leading spaces are skipped, not tabs. When the data is empty or all spaces, every
    // item's data is replaced by its legacy text, including items whose data was not empty.
    QStringView first(items_[0].data);
    while (first.startsWith(u' '))
        first = first.mid(1);
    if (!first.isEmpty())
        return;
    for (OutlineItem& it : items_) {
        it.data = it.legacy;
        it.legacy.clear();
    }
}

// ---------------------------------------------------------------------------------
// Items.

void LessonOutline::check(int pos) const
{
    // With no items, every position is refused.
    if (pos < 0 || pos >= count())
        throw SxError(ErrSubscript);
}

const OutlineItem& LessonOutline::item(int pos) const
{
    check(pos);
    return items_[pos];
}

QString LessonOutline::dataText(int pos) const { return item(pos).data; }

void LessonOutline::setDataText(int pos, const QString& text)
{
    check(pos);
    items_[pos].data = text;
}

QString LessonOutline::legacyText(int pos) const { return item(pos).legacy; }

void LessonOutline::setLegacyText(int pos, const QString& text)
{
    check(pos);
    items_[pos].legacy = text;
}

QString LessonOutline::caption(int pos) const { return item(pos).caption; }

int16_t LessonOutline::level(int pos) const { return item(pos).level; }

int LessonOutline::parentPos(int pos) const
{
    check(pos);
    // The walk goes back to the first lower level. Item 0 has nothing before it, so it gives -1.
    const int16_t lv = items_[pos].level;
    for (int q = pos - 1; q >= 0; --q)
        if (items_[q].level < lv)
            return q;
    return -1;
}

void LessonOutline::remove(int pos)
{
    check(pos);
    items_.removeAt(pos);
    // Positions after the removed item move up by one, so the selection shifts with its item. When
    // the selected item itself is removed, selected_ stays and now names the item that followed
    // it. newPos_ is dropped when its own item goes.
    if (selected_ > pos)
        --selected_;
    if (newPos_ > pos)
        --newPos_;
    else if (newPos_ == pos)
        newPos_ = -1;
}

int LessonOutline::addChild(int parent, const QString& caption)
{
    check(parent);
    const int16_t lv = items_[parent].level;
    // The child's level, lv + 1, must still fit in int16_t.
    if (lv >= std::numeric_limits<int16_t>::max())
        throw SxError(ErrOverflow);
    int at = parent + 1;
    // Skips the parent's descendants (levels above lv). For example, a parent at 2 with level 1,
    // followed by levels 2, 3, 1 at positions 3, 4, 5, gives at = 5.
    while (at < count() && items_[at].level > lv)
        ++at;
    OutlineItem it;
    it.level = static_cast<int16_t>(lv + 1);
    it.caption = caption;
    items_.insert(at, std::move(it));
    // The insert shifts items from at onward, so a selection there moves with its item.
    if (selected_ >= at)
        ++selected_;
    newPos_ = at;
    return at;
}

void LessonOutline::mark(int pos)
{
    check(pos);
    items_[pos].mark = true;
}

QVector<int> LessonOutline::children(int pos) const
{
    check(pos);
    QVector<int> out;
    const int16_t lv = items_[pos].level;
    // An item's parent is the nearest earlier item of a lower level: inside the subtree
    // an item is a direct child when no item between it and pos has a lower level.
    int lowest = std::numeric_limits<int>::max();
    // In a loader-valid outline the first subtree item has level lv + 1, so only items at lv + 1
    // are taken. After a level-1 item, the levels 2, 3, 2, 4 give the first and third of them.
    for (int q = pos + 1; q < count() && items_[q].level > lv; ++q) {
        if (items_[q].level <= lowest) {
            out.append(q);
            lowest = items_[q].level;
        }
    }
    return out;
}

// No level check here, unlike loadFromBytes, and selected_ and newPos_ are left as they are.
void LessonOutline::append(const OutlineItem& item) { items_.append(item); }

LessonOutline& Outline()
{
    // A function-local static: it is built on the first call, and every caller shares that one
    // instance.
    static LessonOutline outline;
    return outline;
}

// ---------------------------------------------------------------------------------
// Lookups.

QString ReadItemField(const QString& text, const QString& key)
{
    // The key is upper-cased but the search is case-sensitive, so keys in data texts must be upper
    // case. For "|ID=12||TYPE=5|", the key "type=" gives "5".
    const QString needle = u'|' + key.toUpper();
    const qsizetype at = text.indexOf(needle, 0, Qt::CaseSensitive);
    if (at < 0)
        return QString();
    const qsizetype from = at + needle.size();
    const qsizetype end = text.indexOf(u'|', from);
    if (end < 0)
        return QString();
    return text.mid(from, end - from);
}

bool IsContainerType(int16_t type) { return type == 2 || type == 3 || type == 4 || type == 11; }

// As the complement of IsContainerType, it also counts type 0 (a missing or unreadable TYPE=) as
// an element.
bool IsElementType(int16_t type) { return !IsContainerType(type); }

int32_t Get_ID(int pos)
{
    // A position or conversion error is logged under "Get_ID" and gives 0.
    return LoggedOr(QStringLiteral("Get_ID"), int32_t{0}, [&] {
        return CLngText(ReadItemField(Outline().dataText(pos), QStringLiteral("ID=")));
    });
}

int16_t ItemType(int pos)
{
    // -1 (for example, parentPos of item 0) gives 0 without touching the outline; other errors
    // give 0 through IgnoringErrorsOr.
    if (pos == -1)
        return 0;
    return IgnoringErrorsOr(0, [&] { return CIntText(ReadItemField(Outline().dataText(pos), QStringLiteral("TYPE="))); });
}

int16_t ItemType() { return ItemType(Outline().selectedPos()); }

int Find_Tlist_ID(int32_t id, int start)
{
    return LoggedOr(QStringLiteral("Find_Tlist_ID"), 0, [&]() -> int {
        const LessonOutline& o = Outline();
        // Both bars are part of the needle, so ID 12 does not match "|ID=123|".
        const QString needle = QStringLiteral("|ID=") + QString::number(id) + u'|';
        const int n = o.count();
        // start + 1 computed wide: a start at the top of the range finds nothing.
        for (qint64 q = qint64(start) + 1; q < n; ++q) {
            const int p = static_cast<int>(q);
            // An item must both hold the ID and be a container; a non-container item with the same
            // ID is skipped.
            if (o.dataText(p).contains(needle) && IsContainerType(ItemType(p)))
                return p;
        }
        // Returning start when nothing is found lets the caller detect a miss by comparing the
        // result with start.
        return start;
    });
}

} // namespace sx
