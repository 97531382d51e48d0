#pragma once
// The value conversions every module shares: whole numbers round to the nearest,
// halves to the even neighbour, and overflow is an error; the leading-number
// reading of a text; truth values -1/0; the fixed date and time notations.
#include <QDateTime>
#include <QString>
#include <cstdint>

namespace sx {

// Round half to even into 16/32-bit integers. NaN or out of range: SxError(ErrOverflow).
int16_t CInt(double value);
int32_t CLng(double value);
// Round half to even to a whole double (no range limit).
double RoundHalfEven(double value);

// The leading number of a text, as a double: blanks, tabs and line feeds are skipped
// anywhere, then an optional sign, digits with one decimal point and an optional
// exponent (E or D), or &H / &O whole numbers. 0 when the text does not start with a number.
double Val(const QString& text);

// A text that must be a number as a whole (surrounding blanks allowed, "True"/"False"
// read as -1/0, "&H" hex): otherwise SxError(ErrTypeMismatch).
double CDbl(const QString& text);
// Convenience: the strict number rounded into 16/32 bits (type mismatch or overflow).
int16_t CIntText(const QString& text);
int32_t CLngText(const QString& text);

// Whether a text is a number as a whole (what CDbl accepts, less "True"/"False").
bool IsNumeric(const QString& text);

// Truth values: stored and written as -1 (true) and 0 (false).
constexpr int16_t TruthValue(bool b) { return b ? -1 : 0; }
inline QString TruthText(bool b) { return b ? QStringLiteral("-1") : QStringLiteral("0"); }
// The platform's own text of a truth value: "True" / "False".
inline QString BoolText(bool b) { return b ? QStringLiteral("True") : QStringLiteral("False"); }
// A text read as a truth value: "True"/"False" in any case, or a number (non-zero is
// true). Anything else: SxError(ErrTypeMismatch).
bool CBool(const QString& text);
// Lenient form: the default instead of an error.
bool TextToBool(const QString& text, bool fallback);

// The text of a number as the platform writes it: up to `significant` significant
// digits, no trailing zeros, scientific form ("1E+20", "1.5E-07") for very large or
// very small values. Single-precision values use 7 significant digits.
QString NumberText(double value, int significant = 15);

// Fixed notations, independent of regional settings.
QString LogDate(const QDateTime& t);      // "12-11-2026" (month-day-year)
QString LogTime(const QDateTime& t);      // "22:36:52"
QString ShortTime(const QTime& t);        // "22:36" ("short time": hours:minutes)
// Seconds since midnight of the local clock, with the fraction of a second.
double SecondsSinceMidnight(const QDateTime& t);

} // namespace sx
