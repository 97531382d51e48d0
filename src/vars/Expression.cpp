/*
 * Evaluates the lessons' numeric and text expressions. The numeric evaluator splits a string at
 * its loosest-binding top-level operator and recurses on both halves. When there is no such
 * operator it falls back to outer parentheses, signs, the functions in IsFunctionName and
 * single-precision constants, under a depth limit, and errors are thrown as SxError.
 * TextExpressionValue reads text from left to right. Whenever a ")" closes a call that
 * CallNameBefore can name, EvaluateTheChunk computes the call and its result is read again in its
 * place. Numeric parameters of text functions go through EvaluateExpr.
 */
#include "vars/Expression.h"

#include "diag/Guarded.h"
#include "diag/Logs.h"
#include "platform/Convert.h"
#include "platform/Services.h"
#include "platform/SxError.h"

#include <cfloat>
#include <climits>
#include <cmath>
#include <vector>

namespace sx {

namespace {

// ---------------------------------------------------------------- numeric evaluator

enum Precedence { NoSplit = 0, AddSub = 1, Modulo = 2, IntDiv = 3, MulDiv = 4, Power = 5 };

// Lower numbers bind more loosely and Evaluate splits at the lowest one it finds, so % binds
// tighter than + and - but looser than \, * and /: "7%3*2" is 7 % 6 = 1.
int PrecedenceOf(QChar c)
{
    switch (c.unicode()) {
    case '+':
    case '-': return AddSub;
    case '%': return Modulo;
    case '\\': return IntDiv;
    case '*':
    case '/': return MulDiv;
    case '^': return Power;
    default: return NoSplit;
    }
}

[[noreturn]] void Raise(int number, const QString& description)
{
    throw SxError(number, description);
}

// Infinity or NaN from any step becomes ErrOverflow, so no non-finite value leaves a checked
// operation.
double Checked(double v)
{
    if (!std::isfinite(v))
        throw SxError(ErrOverflow);
    return v;
}

double Evaluate(const QString& raw, int depth);
double RandomValueAt(const QString& inside, int depth);

// A constant: the text read as a single-precision number.
double Constant(const QString& text)
{
    double d = 0;
    try {
        // The number is read with CDbl and then rounded to float, so "0.1" yields the float
        // nearest 0.1, not the double; a value past float range raises ErrOverflow.
        d = CDbl(text);
        const float f = static_cast<float>(d);
        if (std::isinf(f) || std::isnan(f))
            throw SxError(ErrOverflow);
        return static_cast<double>(f);
    } catch (const SxError& e) {
        // Any conversion error is thrown again with its own number but with a message naming the
        // text.
        Raise(e.number(), QStringLiteral("Error evaluating '") + text + QStringLiteral("' as a constant."));
    }
}

int32_t WholePart(double v) { return CLng(v); } // half to even; overflow raises error 6

double Combine(QChar op, double left, double right)
{
    switch (op.unicode()) {
    case '^': {
        // 0 to a negative power is a division by zero. A negative base needs a whole exponent, so
        // (-8)^(1/3) fails with ErrInvalidCall.
        if (left == 0.0 && right < 0.0)
            throw SxError(ErrDivisionByZero);
        if (left < 0.0 && right != std::trunc(right))
            throw SxError(ErrInvalidCall);
        return Checked(std::pow(left, right));
    }
    case '*': return Checked(left * right);
    case '/':
        // 0/0 is reported as an overflow and any other division by zero as ErrDivisionByZero.
        if (right == 0.0)
            throw SxError(left == 0.0 ? ErrOverflow : ErrDivisionByZero);
        return Checked(left / right);
    case '\\': {
        // Both operands are first rounded to whole numbers and then divided with truncation toward
        // zero. 7.5\2 rounds 7.5 to 8 and gives 4, and -7\2 gives -3.
        const int32_t r = WholePart(right);
        const int32_t l = WholePart(left);
        if (r == 0)
            throw SxError(ErrDivisionByZero);
        // The one quotient of two 32-bit values that does not fit 32 bits.
        if (l == INT32_MIN && r == -1)
            throw SxError(ErrOverflow);
        return static_cast<double>(l / r);
    }
    case '%': {
        const int32_t r = WholePart(right);
        const int32_t l = WholePart(left);
        if (r == 0)
            throw SxError(ErrDivisionByZero);
        // Any whole number modulo -1 is 0, and answering early keeps INT32_MIN % -1 out of the C++
        // remainder. Otherwise the sign follows the left side: -7 % 3 gives -1.
        if (r == -1)
            return 0.0;
        return static_cast<double>(l % r);
    }
    case '+': return Checked(left + right);
    case '-': return Checked(left - right);
    default: throw SxError(ErrInvalidCall);
    }
}

// Every name is three letters plus "(", matched against the lower-cased first four characters of a
// term.
bool IsFunctionName(const QString& lower4)
{
    static const char* const names[] = {"sin(", "und(", "atn(", "abs(", "cos(", "exp(", "fix(",
                                        "int(", "log(", "rnd(", "sgn(", "sqr(", "tan("};
    for (const char* n : names)
        if (lower4 == QLatin1String(n))
            return true;
    return false;
}

double ApplyFunction(const QString& name, const QString& inside, int depth)
{
    // rnd( receives its raw argument text and splits it at commas itself; every other function
    // evaluates its argument first.
    if (name == QLatin1String("rnd("))
        return RandomValueAt(inside, depth);
    const double x = Evaluate(inside, depth);
    switch (name[0].unicode()) {
    case 's':
        if (name == QLatin1String("sin("))
            return Checked(std::sin(x));
        if (name == QLatin1String("sgn("))
            return x > 0 ? 1.0 : x < 0 ? -1.0 : 0.0;
        // What is left under 's' is sqr(, the square root, which refuses negatives.
        if (x < 0) // sqr(
            throw SxError(ErrInvalidCall);
        return std::sqrt(x);
    case 'u': return RoundHalfEven(x);
    case 'a':
        if (name == QLatin1String("atn("))
            return std::atan(x);
        return std::fabs(x);
    case 'c': return Checked(std::cos(x));
    case 'e': return Checked(std::exp(x));
    // fix( truncates toward zero and int( floors: for -2.5, fix( gives -2 and int( gives -3.
    case 'f': return std::trunc(x);
    case 'i': return std::floor(x);
    case 'l':
        if (x <= 0)
            throw SxError(ErrInvalidCall);
        return std::log(x);
    case 't': return Checked(std::tan(x));
    default: throw SxError(ErrInvalidCall);
    }
}

double Evaluate(const QString& raw, int depth)
{
    // Each nested call raises depth by one; past MaxExpressionDepth the whole expression fails
    // with ErrOutOfStack.
    if (depth > MaxExpressionDepth)
        throw SxError(ErrOutOfStack);
    const QString text = raw.trimmed();
    // An empty or blank operand counts as 0, so "3+" gives 3.
    if (text.isEmpty())
        return 0.0;

    int parens = 0;
    int deepest = 0;      // the deepest nesting of parentheses met
    int operators = 0;    // split candidates: each costs one level of evaluation
    bool signNext = true; // the last non-space character was an operator or "("
    qsizetype split = -1;
    int splitPrecedence = NoSplit;
    // One pass finds the split point: a top-level operator of the lowest precedence, the rightmost
    // among equals because <= replaces an earlier one. Every level is therefore left-associative:
    // "8-3-2" is (8-3)-2 = 3, and "2^3^2" is (2^3)^2 = 64.
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u' ')
            continue;
        if (c == u'(') {
            if (++parens > deepest)
                deepest = parens;
            signNext = true;
            continue;
        }
        if (c == u')') {
            if (--parens < 0)
                Raise(ErrTooManyCloseParens, QStringLiteral("Too many )s in '") + text + u'\'');
            signNext = false;
            continue;
        }
        const int p = PrecedenceOf(c);
        if (p == NoSplit) {
            signNext = false;
            continue;
        }
        // A + or - at the start, after "(" or after another operator is a sign and never a split
        // point, so "2*-3" splits at "*".
        if (p == AddSub && signNext)
            continue; // a sign; the state stays (a further sign may follow)
        if (parens == 0) {
            ++operators;
            if (split < 0 || p <= splitPrecedence) {
                split = i;
                splitPrecedence = p;
            }
        }
        signNext = true;
    }
    if (parens != 0)
        Raise(ErrMissingCloseParen, QStringLiteral("Missing ) in '") + text + u'\'');
    // Refuse at once what would go too deep, before copies of the text pile up.
    if (depth + deepest + operators > MaxExpressionDepth)
        throw SxError(ErrOutOfStack);

    if (split >= 0) {
        // The right operand is evaluated before the left, so rnd( calls draw their random numbers
        // from right to left.
        const double right = Evaluate(text.mid(split + 1), depth + 1);
        const double left = Evaluate(text.left(split), depth + 1);
        return Combine(text[split], left, right);
    }
    if (text.startsWith(u'(') && text.endsWith(u')'))
        return Evaluate(text.mid(1, text.size() - 2), depth + 1);
    // A leading sign covers only what is left after splitting: "-2^2" splits at "^" first, and its
    // left part "-2" lands here, giving (-2)^2 = 4.
    if (text.startsWith(u'-'))
        return -Evaluate(text.mid(1), depth + 1);
    if (text.startsWith(u'+'))
        return Evaluate(text.mid(1), depth + 1);
    // A call needs at least one argument character. "sin(1)" is 6 long and passes; the argument is
    // everything from index 4 up to the closing ")".
    if (text.size() > 5 && text.endsWith(u')')) {
        const QString name = text.left(4).toLower();
        if (IsFunctionName(name))
            return ApplyFunction(name, text.mid(4, text.size() - 5), depth + 1);
    }
    // Anything else must be a number; text such as "abc" raises the CDbl error with Constant's
    // message.
    return Constant(text);
}

double RandomValueAt(const QString& inside, int depth)
{
    try {
        // rnd(lo,hi,step) needs exactly three comma parts, else the answer is 0; a step of 0
        // counts as 1.
        const QStringList parts = inside.split(u',');
        if (parts.size() != 3)
            return 0.0;
        const double lo = Evaluate(parts[0], depth + 1);
        const double hi = Evaluate(parts[1], depth + 1);
        double step = Evaluate(parts[2], depth + 1);
        if (step == 0.0)
            step = 1.0;
        const double r = Services::random().next();
        // k is the number of steps from lo to hi, rounded. With lo 1, hi 6 and step 1, k is 5; r =
        // 0.5 picks trunc(6 * 0.5) = 3 steps, giving 4.
        const double k = std::trunc(std::fabs(hi - lo) / step + 0.5);
        const double result = Checked(lo + std::trunc((k + 1.0) * r) * step);
        // Cut (not round) to the decimals of step, as step is written.
        const QString stepText = NumberText(static_cast<float>(step), 7);
        // A step written without a point leaves the result uncut, and so does a result in exponent
        // form or one with no more decimals than the step.
        const qsizetype point = stepText.indexOf(u'.');
        if (point < 0)
            return result;
        const qsizetype decimals = stepText.size() - point - 1;
        const QString resultText = NumberText(result);
        if (resultText.contains(u'E'))
            return result;
        const qsizetype rp = resultText.indexOf(u'.');
        if (rp < 0 || resultText.size() - rp - 1 <= decimals)
            return result;
        return CDbl(resultText.left(rp + 1 + decimals));
    } catch (const SxError& e) {
        // Other errors in rnd( are logged and give 1. Depth errors must reach the top so that the
        // limit holds for the whole expression.
        if (e.number() == ErrOutOfStack)
            throw; // too deep: the whole expression fails
        LogError(QStringLiteral("RandomValue"), e);
        return 1.0;
    }
}

// ---------------------------------------------------------------- text evaluator

QString Quoted(const QString& s) { return u'"' + s + u'"'; }

const QString& Param(const QStringList& p, int i)
{
    // A missing parameter raises ErrSubscript, and the wrapper in EvaluateTheChunk then gives the
    // argument back unchanged.
    if (i >= p.size())
        throw SxError(ErrSubscript);
    return p[i];
}

QString TextArg(const QStringList& p, int i) { return DelChar(Param(p, i)); }

// The parameter's text, after DelChar, is evaluated as a numeric expression and rounded with CLng:
// "2.5" gives 2 and "1+2" gives 3.
int32_t WholeArg(const QStringList& p, int i) { return CLng(EvaluateExpr(TextArg(p, i))); }

QString Repeat(int32_t n, QChar c)
{
    // A negative count raises ErrInvalidCall, and a count beyond MaxFunctionResult raises
    // ErrOutOfMemory before any text is built.
    if (n < 0)
        throw SxError(ErrInvalidCall);
    if (n > MaxFunctionResult)
        throw SxError(ErrOutOfMemory);
    return QString(n, c);
}

// InStr with a 1-based start; compare 0 exact, 1 without regard to case.
int InStr(int32_t start, const QString& s1, const QString& s2, int32_t compare)
{
    // Start 2 with "abcabc" and "a" searches from index 1, finds index 3 and answers 4. An empty
    // s2 answers start itself when start lies within s1.
    if (start <= 0 || (compare != 0 && compare != 1))
        throw SxError(ErrInvalidCall);
    if (s1.isEmpty() || start > s1.size())
        return 0;
    if (s2.isEmpty())
        return start;
    const qsizetype at =
        s1.indexOf(s2, start - 1, compare == 1 ? Qt::CaseInsensitive : Qt::CaseSensitive);
    return at < 0 ? 0 : static_cast<int>(at + 1);
}

QString TrimSpaces(const QString& s, bool left, bool right)
{
    // Only U+0020 counts as a space; tabs stay.
    qsizetype a = 0, b = s.size();
    if (left)
        while (a < b && s[a] == u' ')
            ++a;
    if (right)
        while (b > a && s[b - 1] == u' ')
            --b;
    return s.mid(a, b - a);
}

// The text function whose name is `name` (any case); empty when there is none.
QLatin1String TextFunction(QStringView name)
{
    // Names match without regard to case. The answer is the table's upper-case spelling, which is
    // the spelling EvaluateTheChunk compares against.
    static const QLatin1String names[] = {
        QLatin1String("STRIP"), QLatin1String("PCASE"), QLatin1String("FORMAT"), QLatin1String("LCASE"),
        QLatin1String("UCASE"), QLatin1String("SPACE"), QLatin1String("STRING"), QLatin1String("LEN"),
        QLatin1String("INSTR"), QLatin1String("LEFT"), QLatin1String("MID"), QLatin1String("RIGHT"),
        QLatin1String("TRIM")};
    for (const QLatin1String& n : names)
        if (name.compare(n, Qt::CaseInsensitive) == 0)
            return n;
    return QLatin1String();
}

// The call whose "(" stands at `open`: the shortest function name directly before it
// (no name is longer than 6 characters); for TRIM, a letter L or R before it belongs to
// the call. False when no name fits.
bool CallNameBefore(const QString& text, qsizetype open, QString& name, qsizetype& start)
{
    // Candidates grow one character at a time leftward from "(", so the shortest name ending at
    // "(" wins: for "XLEFT(" the tries are "T", "FT", "EFT" and then "LEFT".
    for (qsizetype k = open - 1; k >= 0 && open - k <= 6; --k) {
        const QLatin1String found = TextFunction(QStringView(text).mid(k, open - k));
        if (found.isEmpty())
            continue;
        name = found;
        start = k;
        // LTRIM and RTRIM are not in the table. TRIM is found instead, and an L or R of either
        // case just before it joins the name, moving start back by one.
        if (found == QLatin1String("TRIM") && k > 0) {
            const QChar lr = text[k - 1].toUpper();
            if (lr == u'L' || lr == u'R') {
                name.prepend(lr);
                start = k - 1;
            }
        }
        return true;
    }
    return false;
}

// Where a scan for the innermost call stands: the position, whether it is inside
// quotes, and every "(" met outside quotes so far (the last one is the one that counts).
struct CallScan {
    qsizetype pos = 0;
    bool inQuotes = false;
    std::vector<qsizetype> opens;
};

// Scans on from `scan` for the first ")" outside quotes that closes a call. On success
// `scan` is left at the call's start (where its name begins): the text before the call
// holds no call, so a scan of the text with the call replaced may go on from there.
bool ScanForCall(const QString& text, CallScan& scan, InnermostCall& call)
{
    for (qsizetype i = scan.pos; i < text.size(); ++i) {
        const QChar c = text[i];
        // A quote character toggles quoting, and parentheses inside quotes are ignored.
        if (c == u'"') {
            scan.inQuotes = !scan.inQuotes;
            continue;
        }
        if (scan.inQuotes)
            continue;
        if (c == u'(') {
            scan.opens.push_back(i);
            continue;
        }
        // A ")" is skipped when no "(" has been recorded. It is also skipped when the last
        // recorded "(" has no function name before it, and that "(" stays recorded.
        if (c != u')' || scan.opens.empty())
            continue;
        const qsizetype open = scan.opens.back();
        qsizetype start = 0;
        if (!CallNameBefore(text, open, call.name, start))
            continue;
        call.argument = text.mid(open + 1, i - open - 1);
        call.before = text.left(start);
        call.after = text.mid(i + 1);
        // Only letters stand between the name's start and "(": outside quotes.
        scan.pos = start;
        scan.inQuotes = false;
        // The call's text, from its start, will be replaced by its result, so every "(" recorded
        // from there on is dropped.
        while (!scan.opens.empty() && scan.opens.back() >= start)
            scan.opens.pop_back();
        return true;
    }
    // With no call found the scan stands at the end, so calling ScanForCall again finds none
    // either.
    scan.pos = text.size();
    return false;
}

} // namespace

double EvaluateExpr(const QString& text) { return Evaluate(text, 0); }

double NumericExpressionValue(const QString& text)
{
    // Errors are logged and the value is 0; RandomValue below answers 1 instead.
    return LoggedOr(QStringLiteral("NumericExpressionValue"), 0.0, [&] { return EvaluateExpr(text); });
}

double RandomValue(const QString& inside)
{
    return LoggedOr(QStringLiteral("RandomValue"), 1.0, [&] { return RandomValueAt(inside, 0); });
}

QString DelChar(const QString& text, const QString& c)
{
    if (c.isEmpty())
        return QString(); // every position holds the empty text: all is removed
    if (c.size() == 1) {
        QString s = text;
        // With a single character, every occurrence is removed at once.
        s.remove(c[0]);
        return s;
    }
    // The characters as a linked list, so that removing one costs nothing; after a
    // removal the search goes back len(c) - 1 characters, where a new first occurrence
    // may now begin.
    const qsizetype n = text.size();
    const qsizetype len = c.size();
    // A text shorter than c cannot contain it and comes back unchanged.
    if (n < len)
        return text;
    std::vector<qsizetype> next(static_cast<size_t>(n)), prev(static_cast<size_t>(n));
    for (qsizetype i = 0; i < n; ++i) {
        next[static_cast<size_t>(i)] = i + 1;
        prev[static_cast<size_t>(i)] = i - 1;
    }
    qsizetype head = 0;
    const auto occursAt = [&](qsizetype i) {
        for (qsizetype j = 0; j < len; ++j) {
            if (i >= n || text[i] != c[j])
                return false;
            i = next[static_cast<size_t>(i)];
        }
        return true;
    };
    qsizetype cur = head;
    while (cur < n) {
        if (!occursAt(cur)) {
            cur = next[static_cast<size_t>(cur)];
            continue;
        }
        // Each occurrence found loses only its first character, which is unlinked. Stepping back
        // len-1 lets what remains form new occurrences: "aabb" with "ab" loses index 1, then the
        // new "ab" at 0 loses its "a", leaving "bb".
        const qsizetype p = prev[static_cast<size_t>(cur)];
        const qsizetype nx = next[static_cast<size_t>(cur)];
        if (p >= 0)
            next[static_cast<size_t>(p)] = nx;
        else
            head = nx;
        if (nx < n)
            prev[static_cast<size_t>(nx)] = p;
        else
            break; // the last character went: nothing after it can match any more
        cur = nx;
        for (qsizetype back = 0; back < len - 1 && prev[static_cast<size_t>(cur)] >= 0; ++back)
            cur = prev[static_cast<size_t>(cur)];
    }
    QString out;
    out.reserve(n);
    // The remaining characters are collected by following next from head.
    for (qsizetype i = head; i < n; i = next[static_cast<size_t>(i)])
        out += text[i];
    return out;
}

QString SwapQuotes(int mode, const QString& text)
{
    QString s = text;
    // Mode 0 turns every quote into a NUL character; any other mode turns NUL characters back into
    // quotes.
    if (mode == 0)
        s.replace(u'"', QChar(0));
    else
        s.replace(QChar(0), u'"');
    return s;
}

QStringList GetParameters(const QString& text, QChar separator)
{
    QStringList parts;
    QString current;
    bool inQuotes = false;
    for (QChar c : text) {
        // Quotes only toggle the state and stay in the parts, and a separator inside quotes
        // belongs to its part.
        if (c == u'"')
            inQuotes = !inQuotes;
        if (c == separator && !inQuotes) {
            parts << current;
            current.clear();
        } else {
            current += c;
        }
    }
    // An empty last part is dropped, but empty middle parts stay: "a,,b," gives "a", "" and "b",
    // and an empty text gives no parts.
    if (!current.isEmpty())
        parts << current;
    return parts;
}

InnermostCall FindInnermostCall(const QString& text)
{
    InnermostCall call;
    CallScan scan;
    // When no call is found, the answer is an empty InnermostCall, not the partly filled one.
    if (!ScanForCall(text, scan, call))
        return InnermostCall{};
    return call;
}

QString EvaluateTheChunk(const QString& argument, const QString& name)
{
    // Any error gives back the argument text itself, logged under EvaluateTheChunk.
    return LoggedOr(QStringLiteral("EvaluateTheChunk"), argument, [&]() -> QString {
        const QStringList p = GetParameters(argument, u',');
        // FORMAT gives empty text whatever its argument.
        if (name == QLatin1String("FORMAT"))
            return QString();
        if (name == QLatin1String("PCASE")) {
            const QString s = TextArg(p, 0);
            return Quoted(s.left(1).toUpper() + s.mid(1).toLower());
        }
        // LCASE and UCASE change the whole argument, quotes and commas included, and add no quotes
        // of their own.
        if (name == QLatin1String("LCASE"))
            return argument.toLower();
        if (name == QLatin1String("UCASE"))
            return argument.toUpper();
        if (name == QLatin1String("STRING")) {
            const int32_t n = WholeArg(p, 0);
            const QString c = TextArg(p, 1);
            if (c.isEmpty())
                throw SxError(ErrInvalidCall);
            return Quoted(Repeat(n, c[0]));
        }
        // STRIP takes its first parameter raw, without DelChar, and its result is not quoted;
        // LEN's result is likewise an unquoted number.
        if (name == QLatin1String("STRIP"))
            return DelChar(Param(p, 0), TextArg(p, 1));
        if (name == QLatin1String("SPACE"))
            return Quoted(Repeat(WholeArg(p, 0), u' '));
        if (name == QLatin1String("LEN"))
            return QString::number(TextArg(p, 0).size());
        if (name == QLatin1String("INSTR")) {
            // Two parameters search from position 1 exactly, three put a start first, and four add
            // the compare mode last; any other count gives empty text.
            switch (p.size()) {
            case 2: return Quoted(QString::number(InStr(1, TextArg(p, 0), TextArg(p, 1), 0)));
            case 3:
                return Quoted(QString::number(InStr(WholeArg(p, 0), TextArg(p, 1), TextArg(p, 2), 0)));
            case 4:
                return Quoted(QString::number(
                    InStr(WholeArg(p, 0), TextArg(p, 1), TextArg(p, 2), WholeArg(p, 3))));
            default: return QString();
            }
        }
        if (name == QLatin1String("LEFT") || name == QLatin1String("RIGHT")) {
            const QString s = TextArg(p, 0);
            const int32_t n = WholeArg(p, 1);
            // A length past the end of the text gives the whole text.
            if (n < 0)
                throw SxError(ErrInvalidCall);
            return Quoted(name == QLatin1String("LEFT") ? s.left(n) : s.right(n));
        }
        if (name == QLatin1String("MID")) {
            if (p.size() != 2 && p.size() != 3)
                return QString();
            const QString s = TextArg(p, 0);
            const int32_t start = WholeArg(p, 1);
            // MID is 1-based, so start 2 on "abc" gives "bc". A start of 0 or less raises
            // ErrInvalidCall, and other parameter counts give empty text.
            if (start <= 0)
                throw SxError(ErrInvalidCall);
            if (p.size() == 2)
                return Quoted(s.mid(start - 1));
            const int32_t length = WholeArg(p, 2);
            if (length < 0)
                throw SxError(ErrInvalidCall);
            return Quoted(s.mid(start - 1, length));
        }
        if (name == QLatin1String("TRIM"))
            return Quoted(TrimSpaces(TextArg(p, 0), true, true));
        if (name == QLatin1String("LTRIM"))
            return Quoted(TrimSpaces(TextArg(p, 0), true, false));
        if (name == QLatin1String("RTRIM"))
            return Quoted(TrimSpaces(TextArg(p, 0), false, true));
        // A name with no case here gives empty text.
        return QString();
    });
}

QString TextExpressionValue(const QString& text)
{
    // The text is read once from left to right into `done`; a call found there is cut
    // off and its result is read next, so that calls which the result forms are found
    // too, and nothing is scanned twice.
    QString done;
    done.reserve(text.size());
    struct Pending {
        QString text;
        qsizetype pos;
    };
    // pending is a stack of texts still to read, each with its read position. The top is read
    // first, so a call's result is read before the text that followed the call. pendingSize counts
    // the unread characters of the whole stack.
    std::vector<Pending> pending{{text, 0}};
    qsizetype pendingSize = text.size();
    bool inQuotes = false;
    std::vector<qsizetype> opens; // every "(" outside quotes in `done`
    while (!pending.empty()) {
        Pending& p = pending.back();
        if (p.pos >= p.text.size()) {
            pending.pop_back();
            continue;
        }
        // A run of characters that change nothing is copied at once.
        qsizetype j = p.pos;
        if (inQuotes) {
            while (j < p.text.size() && p.text[j] != u'"')
                ++j;
        } else {
            while (j < p.text.size() && p.text[j] != u'"' && p.text[j] != u'(' && p.text[j] != u')')
                ++j;
        }
        if (j > p.pos) {
            done += QStringView(p.text).mid(p.pos, j - p.pos);
            pendingSize -= j - p.pos;
            p.pos = j;
            continue;
        }
        const QChar c = p.text[p.pos++];
        --pendingSize;
        done += c;
        if (c == u'"') {
            inQuotes = !inQuotes;
            continue;
        }
        if (inQuotes)
            continue;
        if (c == u'(') {
            // Positions are kept in done, not in the pending text, so that the call's name and
            // argument can be cut out of done.
            opens.push_back(done.size() - 1);
            continue;
        }
        if (c != u')' || opens.empty())
            continue;
        const qsizetype open = opens.back();
        QString name;
        qsizetype start = 0;
        if (!CallNameBefore(done, open, name, start))
            continue;
        // The ")" just appended is the last character of done, so the argument runs from open+1 up
        // to the character before it. The call, name included, is then cut from done and its
        // result is pushed to be read next. In LEN(LEFT("abc",2)), the LEFT result is read in
        // right after "LEN(", and the original ")" then closes LEN with that result as its
        // argument.
        const QString result = EvaluateTheChunk(done.mid(open + 1, done.size() - open - 2), name);
        done.truncate(start);
        while (!opens.empty() && opens.back() >= start)
            opens.pop_back();
        inQuotes = false; // only letters stood between the name and "("
        if (!result.isEmpty()) {
            pending.push_back({result, 0});
            pendingSize += result.size();
        }
        // The limit counts done plus all unread text; past MaxTextExpression the error is logged
        // and reading stops.
        if (done.size() + pendingSize > MaxTextExpression) {
            LogError(QStringLiteral("TextExpressionValue"), SxError(ErrOutOfMemory));
            break;
        }
    }
    // Whatever is still unread is appended without scanning, top of the stack first, which keeps
    // the text's order.
    for (auto it = pending.rbegin(); it != pending.rend(); ++it)
        done += QStringView(it->text).mid(it->pos);
    // The result passes through DelChar with its default, and then NUL characters turn back into
    // quotes.
    return SwapQuotes(1, DelChar(done));
}

} // namespace sx
