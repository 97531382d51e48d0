#include "vars/Expression.h"

#include "diag/Logs.h"
#include "platform/Convert.h"
#include "platform/Services.h"
#include "platform/SxError.h"

#include <cfloat>
#include <climits>
#include <cmath>

namespace sx {

namespace {

// ---------------------------------------------------------------- numeric evaluator

enum Precedence { NoSplit = 0, AddSub = 1, Modulo = 2, IntDiv = 3, MulDiv = 4, Power = 5 };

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
        d = CDbl(text);
        const float f = static_cast<float>(d);
        if (std::isinf(f) || std::isnan(f))
            throw SxError(ErrOverflow);
        return static_cast<double>(f);
    } catch (const SxError& e) {
        Raise(e.number(), QStringLiteral("Error evaluating '") + text + QStringLiteral("' as a constant."));
    }
}

int32_t WholePart(double v) { return CLng(v); } // half to even; overflow raises error 6

double Combine(QChar op, double left, double right)
{
    switch (op.unicode()) {
    case '^': {
        if (left == 0.0 && right < 0.0)
            throw SxError(ErrDivisionByZero);
        if (left < 0.0 && right != std::trunc(right))
            throw SxError(ErrInvalidCall);
        return Checked(std::pow(left, right));
    }
    case '*': return Checked(left * right);
    case '/':
        if (right == 0.0)
            throw SxError(left == 0.0 ? ErrOverflow : ErrDivisionByZero);
        return Checked(left / right);
    case '\\': {
        const int32_t r = WholePart(right);
        const int32_t l = WholePart(left);
        if (r == 0)
            throw SxError(ErrDivisionByZero);
        if (l == INT32_MIN && r == -1)
            throw SxError(ErrOverflow);
        return static_cast<double>(l / r);
    }
    case '%': {
        const int32_t r = WholePart(right);
        const int32_t l = WholePart(left);
        if (r == 0)
            throw SxError(ErrDivisionByZero);
        if (r == -1)
            return 0.0;
        return static_cast<double>(l % r);
    }
    case '+': return Checked(left + right);
    case '-': return Checked(left - right);
    default: throw SxError(ErrInvalidCall);
    }
}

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
    if (name == QLatin1String("rnd("))
        return RandomValueAt(inside, depth);
    const double x = Evaluate(inside, depth);
    switch (name[0].unicode()) {
    case 's':
        if (name == QLatin1String("sin("))
            return Checked(std::sin(x));
        if (name == QLatin1String("sgn("))
            return x > 0 ? 1.0 : x < 0 ? -1.0 : 0.0;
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
    if (depth > MaxExpressionDepth)
        throw SxError(ErrOutOfStack);
    const QString text = raw.trimmed();
    if (text.isEmpty())
        return 0.0;

    int parens = 0;
    int deepest = 0;      // the deepest nesting of parentheses met
    int operators = 0;    // split candidates: each costs one level of evaluation
    bool signNext = true; // the last non-space character was an operator or "("
    qsizetype split = -1;
    int splitPrecedence = NoSplit;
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
        const double right = Evaluate(text.mid(split + 1), depth + 1);
        const double left = Evaluate(text.left(split), depth + 1);
        return Combine(text[split], left, right);
    }
    if (text.startsWith(u'(') && text.endsWith(u')'))
        return Evaluate(text.mid(1, text.size() - 2), depth + 1);
    if (text.startsWith(u'-'))
        return -Evaluate(text.mid(1), depth + 1);
    if (text.startsWith(u'+'))
        return Evaluate(text.mid(1), depth + 1);
    if (text.size() > 5 && text.endsWith(u')')) {
        const QString name = text.left(4).toLower();
        if (IsFunctionName(name))
            return ApplyFunction(name, text.mid(4, text.size() - 5), depth + 1);
    }
    return Constant(text);
}

double RandomValueAt(const QString& inside, int depth)
{
    try {
        const QStringList parts = inside.split(u',');
        if (parts.size() != 3)
            return 0.0;
        const double lo = Evaluate(parts[0], depth + 1);
        const double hi = Evaluate(parts[1], depth + 1);
        double step = Evaluate(parts[2], depth + 1);
        if (step == 0.0)
            step = 1.0;
        const double r = Services::random().next();
        const double k = std::trunc(std::fabs(hi - lo) / step + 0.5);
        const double result = Checked(lo + std::trunc((k + 1.0) * r) * step);
        // Cut (not round) to the decimals of step, as step is written.
        const QString stepText = NumberText(static_cast<float>(step), 7);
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
    if (i >= p.size())
        throw SxError(ErrSubscript);
    return p[i];
}

QString TextArg(const QStringList& p, int i) { return DelChar(Param(p, i)); }

int32_t WholeArg(const QStringList& p, int i) { return CLng(EvaluateExpr(TextArg(p, i))); }

QString Repeat(int32_t n, QChar c)
{
    if (n < 0)
        throw SxError(ErrInvalidCall);
    if (n > MaxFunctionResult)
        throw SxError(ErrOutOfMemory);
    return QString(n, c);
}

// InStr with a 1-based start; compare 0 exact, 1 without regard to case.
int InStr(int32_t start, const QString& s1, const QString& s2, int32_t compare)
{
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
    qsizetype a = 0, b = s.size();
    if (left)
        while (a < b && s[a] == u' ')
            ++a;
    if (right)
        while (b > a && s[b - 1] == u' ')
            --b;
    return s.mid(a, b - a);
}

bool IsTextFunction(const QString& name)
{
    static const char* const names[] = {"STRIP", "PCASE", "FORMAT", "LCASE", "UCASE", "SPACE", "STRING",
                                        "LEN",   "INSTR", "LEFT",   "MID",   "RIGHT", "TRIM"};
    for (const char* n : names)
        if (name == QLatin1String(n))
            return true;
    return false;
}

} // namespace

double EvaluateExpr(const QString& text) { return Evaluate(text, 0); }

double NumericExpressionValue(const QString& text)
{
    try {
        return EvaluateExpr(text);
    } catch (const std::exception& e) {
        LogError(QStringLiteral("NumericExpressionValue"), e);
        return 0.0;
    }
}

double RandomValue(const QString& inside)
{
    try {
        return RandomValueAt(inside, 0);
    } catch (const SxError& e) {
        LogError(QStringLiteral("RandomValue"), e);
        return 1.0;
    }
}

QString DelChar(const QString& text, const QString& c)
{
    if (c.isEmpty())
        return QString(); // every position holds the empty text: all is removed
    QString s = text;
    if (c.size() == 1) {
        s.remove(c[0]);
        return s;
    }
    qsizetype from = 0;
    for (;;) {
        const qsizetype at = s.indexOf(c, from);
        if (at < 0)
            return s;
        s.remove(at, 1);
        // Only occurrences overlapping the removed character can be new.
        from = at - (c.size() - 1) < 0 ? 0 : at - (c.size() - 1);
    }
}

QString SwapQuotes(int mode, const QString& text)
{
    QString s = text;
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
        if (c == u'"')
            inQuotes = !inQuotes;
        if (c == separator && !inQuotes) {
            parts << current;
            current.clear();
        } else {
            current += c;
        }
    }
    if (!current.isEmpty())
        parts << current;
    return parts;
}

InnermostCall FindInnermostCall(const QString& text)
{
    InnermostCall call;
    bool inQuotes = false;
    qsizetype open = -1;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'"') {
            inQuotes = !inQuotes;
            continue;
        }
        if (inQuotes)
            continue;
        if (c == u'(') {
            open = i;
            continue;
        }
        if (c != u')' || open < 0)
            continue;
        // The shortest name directly before "(" (no name is longer than 6 characters).
        for (qsizetype k = open - 1; k >= 0 && open - k <= 6; --k) {
            QString name = text.mid(k, open - k).toUpper();
            if (!IsTextFunction(name))
                continue;
            qsizetype start = k;
            if (name == QLatin1String("TRIM") && k > 0) {
                const QChar lr = text[k - 1].toUpper();
                if (lr == u'L' || lr == u'R') {
                    name.prepend(lr);
                    start = k - 1;
                }
            }
            call.name = name;
            call.argument = text.mid(open + 1, i - open - 1);
            call.before = text.left(start);
            call.after = text.mid(i + 1);
            return call;
        }
    }
    return call;
}

QString EvaluateTheChunk(const QString& argument, const QString& name)
{
    try {
        const QStringList p = GetParameters(argument, u',');
        if (name == QLatin1String("FORMAT"))
            return QString();
        if (name == QLatin1String("PCASE")) {
            const QString s = TextArg(p, 0);
            return Quoted(s.left(1).toUpper() + s.mid(1).toLower());
        }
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
        if (name == QLatin1String("STRIP"))
            return DelChar(Param(p, 0), TextArg(p, 1));
        if (name == QLatin1String("SPACE"))
            return Quoted(Repeat(WholeArg(p, 0), u' '));
        if (name == QLatin1String("LEN"))
            return QString::number(TextArg(p, 0).size());
        if (name == QLatin1String("INSTR")) {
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
            if (n < 0)
                throw SxError(ErrInvalidCall);
            return Quoted(name == QLatin1String("LEFT") ? s.left(n) : s.right(n));
        }
        if (name == QLatin1String("MID")) {
            if (p.size() != 2 && p.size() != 3)
                return QString();
            const QString s = TextArg(p, 0);
            const int32_t start = WholeArg(p, 1);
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
        return QString();
    } catch (const std::exception& e) {
        LogError(QStringLiteral("EvaluateTheChunk"), e);
        return argument;
    }
}

QString TextExpressionValue(const QString& text)
{
    QString s = text;
    for (;;) {
        const InnermostCall call = FindInnermostCall(s);
        if (call.name.isEmpty())
            break;
        s = call.before + EvaluateTheChunk(call.argument, call.name) + call.after;
        if (s.size() > 64 * MaxFunctionResult) {
            LogError(QStringLiteral("TextExpressionValue"), SxError(ErrOutOfMemory));
            break;
        }
    }
    return SwapQuotes(1, DelChar(s));
}

} // namespace sx
