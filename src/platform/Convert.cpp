/*
 * Converts between numbers, texts and truth values with the platform's rules, and formats numbers,
 * dates and times. CInt and CLng round half to even through RoundHalfEven, and a NaN or
 * out-of-range result becomes SxError(ErrOverflow). Val reads the leading number leniently through
 * ReadRadix or ScanDecimal, skipping blanks. StrictNumber uses the same two scanners without
 * skipping blanks and demands that they consume the whole trimmed text; IsNumeric, CDbl and CBool
 * build on it. NumberText takes printf's scientific form of a double and rebuilds plain or E
 * notation from its digits.
 */
#include "platform/Convert.h"

#include "platform/SxError.h"

#include <cfenv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace sx {

double RoundHalfEven(double value)
{
    // nearbyint honours the current rounding mode, which is round-to-nearest-even
    // unless someone changed it; make sure.
    if (std::fegetround() != FE_TONEAREST)
        std::fesetround(FE_TONEAREST);
    // The mode stays at FE_TONEAREST afterwards; 2.5 gives 2 and 3.5 gives 4.
    return std::nearbyint(value);
}

int16_t CInt(double value)
{
    // NaN would pass both range tests, since every comparison with NaN is false, so it is rejected
    // first.
    if (std::isnan(value))
        throw SxError(ErrOverflow);
    const double r = RoundHalfEven(value);
    // The range is tested after rounding, so 32767.4 is accepted as 32767, while 32767.5 rounds to
    // 32768 and overflows.
    if (r < -32768.0 || r > 32767.0)
        throw SxError(ErrOverflow);
    return static_cast<int16_t>(r);
}

int32_t CLng(double value)
{
    if (std::isnan(value))
        throw SxError(ErrOverflow);
    const double r = RoundHalfEven(value);
    // The same test as CInt with the Long range: 2147483647.5 rounds to 2147483648 and overflows.
    if (r < -2147483648.0 || r > 2147483647.0)
        throw SxError(ErrOverflow);
    return static_cast<int32_t>(r);
}

namespace {

bool IsBlank(QChar c) { return c == u' ' || c == u'\t' || c == u'\n'; }

// Reads an &H / &O whole number starting at text[i] == '&'. Returns false when the
// prefix is not followed by a digit of its base.
bool ReadRadix(const QString& text, qsizetype i, bool skipBlanks, double& out)
{
    // A lone "&" at the end of the text has no base letter, so it is not a number.
    if (i + 1 >= text.size())
        return false;
    const QChar k = text[i + 1].toUpper();
    int base = 0;
    if (k == u'H')
        base = 16;
    else if (k == u'O')
        base = 8;
    else
        return false;
    qint64 v = 0;
    int digits = 0;
    // Digits are read up to the first character that is not a digit of the base; with skipBlanks,
    // blanks between digits are passed over, so "&H F F" reads as 255.
    for (qsizetype j = i + 2; j < text.size(); ++j) {
        const QChar c = text[j];
        if (skipBlanks && IsBlank(c))
            continue;
        int d = -1;
        if (c >= u'0' && c <= u'9')
            d = c.unicode() - '0';
        else if (base == 16 && c.toUpper() >= u'A' && c.toUpper() <= u'F')
            d = c.toUpper().unicode() - 'A' + 10;
        if (d < 0 || d >= base)
            break;
        // Reading stops, keeping the digits read so far, once another hexadecimal digit could
        // exceed qint64; the same bound applies to octal.
        if (v > (std::numeric_limits<qint64>::max() >> 4))
            break;
        v = v * base + d;
        ++digits;
    }
    if (digits == 0)
        return false;
    // The platform reads up to 32 bits as a signed Long (&HFFFF is -1 for 16 bits,
    // but Val returns it as a Long): keep the value in the 32-bit signed range.
    if (v <= 0xFFFF && digits <= 4)
        v = static_cast<int16_t>(static_cast<uint16_t>(v));
    else if (v <= 0xFFFFFFFFLL)
        v = static_cast<int32_t>(static_cast<uint32_t>(v));
    // Worked cases: "&HFFFF" (4 digits) becomes -1, "&H0FFFF" (5 digits) stays 65535, "&HFFFFFFFF"
    // becomes -1 and "&H10000" stays 65536; values above 32 bits keep their value.
    out = static_cast<double>(v);
    return true;
}

// Scans a decimal number at text[i]; returns the number of characters consumed
// (0 when there is no number) and the value. Blanks are skipped when skipBlanks.
qsizetype ScanDecimal(const QString& text, qsizetype i, bool skipBlanks, double& out)
{
    // buf collects the accepted characters without blanks, and D becomes e, so strtod sees a plain
    // C number.
    std::string buf;
    qsizetype j = i;
    auto skip = [&] {
        while (skipBlanks && j < text.size() && IsBlank(text[j]))
            ++j;
    };
    skip();
    // Only one sign is taken, before the digits; a second sign ends the scan with no digits.
    if (j < text.size() && (text[j] == u'+' || text[j] == u'-')) {
        buf += static_cast<char>(text[j].unicode());
        ++j;
    }
    bool anyDigit = false, point = false;
    for (;;) {
        skip();
        if (j >= text.size())
            break;
        const QChar c = text[j];
        if (c >= u'0' && c <= u'9') {
            buf += static_cast<char>(c.unicode());
            anyDigit = true;
            ++j;
        } else if (c == u'.' && !point) {
            buf += '.';
            point = true;
            ++j;
        } else {
            break;
        }
    }
    // A sign or a point alone, such as "-" or ".", consumes nothing.
    if (!anyDigit)
        return 0;
    // The exponent moves end only when it has at least one digit, so "3E" or "3E+" reads as 3 and
    // leaves the E unconsumed.
    qsizetype end = j;
    // Exponent: E or D, optional sign, digits.
    if (j < text.size() && (text[j].toUpper() == u'E' || text[j].toUpper() == u'D')) {
        qsizetype k = j + 1;
        std::string ex = "e";
        while (skipBlanks && k < text.size() && IsBlank(text[k]))
            ++k;
        if (k < text.size() && (text[k] == u'+' || text[k] == u'-')) {
            ex += static_cast<char>(text[k].unicode());
            ++k;
        }
        bool expDigit = false;
        while (k < text.size()) {
            if (skipBlanks && IsBlank(text[k])) {
                ++k;
                continue;
            }
            if (text[k] < u'0' || text[k] > u'9')
                break;
            ex += static_cast<char>(text[k].unicode());
            expDigit = true;
            ++k;
        }
        if (expDigit) {
            buf += ex;
            end = k;
        }
    }
    // For example " 1 2.5 D 3" builds buf "12.5e3" and gives 12500.
    out = std::strtod(buf.c_str(), nullptr);
    // The count runs from i and includes skipped blanks, so a caller can compare it with the text
    // length.
    return end - i;
}

} // namespace

double Val(const QString& text)
{
    qsizetype i = 0;
    while (i < text.size() && IsBlank(text[i]))
        ++i;
    // A text whose first non-blank is "&" is read only as a radix number; "&X1" gives 0 and is not
    // retried as decimal.
    if (i < text.size() && text[i] == u'&') {
        double v = 0;
        return ReadRadix(text, i, true, v) ? v : 0.0;
    }
    double v = 0;
    // "  42abc" gives 42, "abc" gives 0 and "-.5" gives -0.5.
    return ScanDecimal(text, i, true, v) > 0 ? v : 0.0;
}

namespace {

bool StrictNumber(const QString& text, double& out)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return false;
    // ReadRadix stops quietly at the first foreign character, so the loop below rejects a text
    // like "&H1G" that ReadRadix alone accepts as 1.
    if (t.startsWith(u'&')) {
        // The whole rest must be digits of the base.
        double v = 0;
        if (!ReadRadix(t, 0, false, v))
            return false;
        const QString digits = t.mid(2);
        const bool hex = t[1].toUpper() == u'H';
        for (QChar c : digits) {
            const bool ok = hex ? (c.isDigit() || (c.toUpper() >= u'A' && c.toUpper() <= u'F'))
                                : (c >= u'0' && c <= u'7');
            if (!ok)
                return false;
        }
        out = v;
        return true;
    }
    // Grouping commas in the whole part are allowed ("1,000").
    QString s = t;
    // Only commas before the first point are removed: "1,000.25" becomes "1000.25", while
    // "1.000,25" keeps its comma and fails the length check below.
    const qsizetype point = s.indexOf(u'.');
    const QString whole = point < 0 ? s : s.left(point);
    if (whole.contains(u',')) {
        QString w = whole;
        w.remove(u',');
        s = w + (point < 0 ? QString() : s.mid(point));
    }
    double v = 0;
    const qsizetype used = ScanDecimal(s, 0, false, v);
    // used equal to the size means nothing follows the number; "12x" fails, and so does "1e",
    // whose exponent without digits stays unconsumed.
    if (used == 0 || used != s.size())
        return false;
    out = v;
    return true;
}

} // namespace

bool IsNumeric(const QString& text)
{
    double v;
    return StrictNumber(text, v);
}

double CDbl(const QString& text)
{
    double v = 0;
    // The strict number is tried first, then the truth words: " true " gives -1 and "yes" throws
    // ErrTypeMismatch.
    if (StrictNumber(text, v))
        return v;
    const QString t = text.trimmed();
    if (t.compare(u"True", Qt::CaseInsensitive) == 0)
        return -1.0;
    if (t.compare(u"False", Qt::CaseInsensitive) == 0)
        return 0.0;
    throw SxError(ErrTypeMismatch);
}

// Both steps can throw: ErrTypeMismatch from CDbl, or ErrOverflow from the rounding, as
// CIntText("40000") does.
int16_t CIntText(const QString& text) { return CInt(CDbl(text)); }
int32_t CLngText(const QString& text) { return CLng(CDbl(text)); }

bool CBool(const QString& text)
{
    const QString t = text.trimmed();
    // The words are tried before numbers; any number other than zero, such as "0.1" or "-1", is
    // true.
    if (t.compare(u"True", Qt::CaseInsensitive) == 0)
        return true;
    if (t.compare(u"False", Qt::CaseInsensitive) == 0)
        return false;
    double v = 0;
    if (StrictNumber(t, v))
        return v != 0.0;
    throw SxError(ErrTypeMismatch);
}

bool TextToBool(const QString& text, bool fallback)
{
    try {
        // Only SxError becomes the fallback; other exceptions pass through.
        return CBool(text);
    } catch (const SxError&) {
        return fallback;
    }
}

QString NumberText(double value, int significant)
{
    // Non-finite values get fixed words, because the digit handling below expects a mantissa and
    // an exponent.
    if (std::isnan(value))
        return QStringLiteral("NaN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
    // Zero is answered here, because printf would give "0.000...e+00", and for -0.0 a minus sign
    // as well.
    if (value == 0.0)
        return QStringLiteral("0");
    char buf[64];
    // printf does the rounding to `significant` digits: with 15, 1234.5 becomes
    // "1.23450000000000e+03".
    std::snprintf(buf, sizeof buf, "%.*e", significant - 1, value);
    // buf: [-]d.ddddde[+-]xx
    std::string s(buf);
    const auto epos = s.find('e');
    std::string mant = s.substr(0, epos);
    // exp is the decimal exponent of the first digit; 1234.5 gives 3.
    const int exp = std::atoi(s.c_str() + epos + 1);
    const bool neg = mant[0] == '-';
    if (neg)
        mant.erase(0, 1);
    std::string digits;
    for (char c : mant)
        if (c != '.')
            digits += c;
    // Trailing zeros are dropped but at least one digit remains, so "123450000000000" becomes
    // "12345".
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();
    std::string out;
    // Scientific form is used when the exponent reaches `significant` or the value is below 1E-5:
    // 1e20 gives "1E+20" and 1.5e-7 gives "1.5E-07", while 0.00001234 (exponent -5) stays plain.
    if (exp >= significant || exp < -5) {
        out = digits.substr(0, 1);
        if (digits.size() > 1)
            out += "." + digits.substr(1);
        char e[16];
        std::snprintf(e, sizeof e, "E%c%02d", exp < 0 ? '-' : '+', std::abs(exp));
        out += e;
    } else if (exp >= 0) {
        // A whole number is padded with zeros up to the point, so 1.2e5 turns digits "12" into
        // "120000"; otherwise the point goes after exp+1 digits, so 1234.5 gives "1234.5".
        if (static_cast<int>(digits.size()) <= exp + 1) {
            out = digits + std::string(exp + 1 - digits.size(), '0');
        } else {
            out = digits.substr(0, exp + 1) + "." + digits.substr(exp + 1);
        }
    } else {
        // For values below 1, exponent -3 with digits "25" gives "0.0025".
        out = "0." + std::string(-exp - 1, '0') + digits;
    }
    if (neg)
        out = "-" + out;
    return QString::fromStdString(out);
}

// The formats have literal separators and do not follow the locale.
QString LogDate(const QDateTime& t) { return t.toString(QStringLiteral("MM-dd-yyyy")); }
QString LogTime(const QDateTime& t) { return t.toString(QStringLiteral("HH:mm:ss")); }
QString ShortTime(const QTime& t) { return t.toString(QStringLiteral("HH:mm")); }

double SecondsSinceMidnight(const QDateTime& t)
{
    // The milliseconds of t's own clock time are divided by 1000, so 00:01:30.250 gives 90.25.
    return t.time().msecsSinceStartOfDay() / 1000.0;
}

} // namespace sx
