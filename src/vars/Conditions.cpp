/*
 * Evaluates the condition blocks of responses and conditional objects. ConditionTrue reads the
 * filter letters with ReadFilters and the condition lines with Get_Conditions, then hands each
 * line in order to Evaluate_Condition, which folds it into one running truth value. Get_LHS
 * resolves each line's left-hand side to the value of a variable or a lesson object. The
 * right-hand side is a literal, a variable or text with bracketed IDs. The two are compared as
 * numbers or as text, and text may be matched against Match wildcards. Errors inside ConditionTrue
 * are logged and make the block false.
 */
#include "vars/Conditions.h"

#include "diag/Guarded.h"
#include "diag/Logs.h"
#include "engine/EngineState.h"
#include "platform/Convert.h"
#include "platform/SxError.h"
#include "vars/VariableSources.h"
#include "vars/Variables.h"

#include <vector>

namespace sx {

namespace {

// Line ends inside blocks are CR LF; KeyLine, Get_Conditions and Evaluate_Condition all look for
// this exact pair.
const QString kCrLf = QStringLiteral("\r\n");

// A variable named by a condition's four-digit ID. User variables are keyed by their
// decimal ID, so "0012" also finds the user variable 12 when no "0012" exists.
const VariableClass* ConditionVariable(const QString& id4)
{
    if (const VariableClass* v = FindVariable(id4))
        return v;
    // Reached only when no variable has the exact ID. toInt turns "0012" into 12, and a system
    // variable found under "12" is not accepted, so that case also ends in ErrInvalidCall.
    bool ok = false;
    const int n = id4.toInt(&ok);
    if (ok)
        if (const VariableClass* v = FindVariable(QString::number(n)); v && v->UserVariable)
            return v;
    throw SxError(ErrInvalidCall);
}

QString ConditionVariableValue(const QString& id4)
{
    // An unknown ID throws here rather than giving an empty value.
    return ValueByID(ConditionVariable(id4)->ID).toText();
}

bool IsNumericSystemName(const QString& name)
{
    // The system variables that compare as numbers; any other system variable compares as text
    // unless the N filter is set.
    static const char* const names[] = {"OPSCORE", "OPTOTAL", "%SCORE", "RESPONSETIME",
                                        "RUNTOTAL", "RUNOPTOTAL", "RUN%SCORE", "ATTEMPT",
                                        "DAY", "MONTH", "YEAR", "COLOURS"};
    for (const char* n : names)
        if (name == QLatin1String(n))
            return true;
    return false;
}

QString RightPadded(const QString& text, int width)
{
    // Puts width zeros in front and keeps the last width characters, so "12" with width 4 gives
    // "0012" and "123456" gives "3456".
    const QString padded = QString(width, u'0') + text;
    return padded.right(width);
}

QString RTrimSpaces(const QString& s)
{
    // Only trailing U+0020 spaces go; tabs and other white space stay.
    qsizetype n = s.size();
    while (n > 0 && s[n - 1] == u' ')
        --n;
    return s.left(n);
}

double NumberOrZero(const QString& s)
{
    // A text that CDbl cannot read counts as 0, so "abc" = "0" is true under numeric comparison.
    return IgnoringErrorsOr(0.0, [&] { return CDbl(s); });
}

// The value of a key up to the line end (or the end of the text).
QString KeyLine(const QString& text, const QString& key, bool& found)
{
    // The first occurrence of the key in any case is used. The value runs to the next CR LF after
    // it, so "Filter=CW" followed by CR LF gives "CW".
    const qsizetype at = text.indexOf(key, 0, Qt::CaseInsensitive);
    found = at >= 0;
    if (!found)
        return QString();
    const qsizetype from = at + key.size();
    const qsizetype end = text.indexOf(kCrLf, from);
    return end < 0 ? text.mid(from) : text.mid(from, end - from);
}

} // namespace

bool Match(const QString& pattern, const QString& subject, int mode)
{
    return LoggedOr(QStringLiteral(" Match"), false, [&] {
        enum Kind { Star, Any, Literal };
        struct Item {
            Kind kind;
            QString text;
        };
        std::vector<Item> items;
        for (qsizetype i = 0; i < pattern.size();) {
            const QChar c = pattern[i];
            qsizetype j = i + 1;
            if (c == u'*') {
                items.push_back({Star, QString()});
            } else if (c == u'?') {
                while (j < pattern.size() && pattern[j] == u'?')
                    ++j;
                items.push_back({Any, pattern.mid(i, j - i)});
            } else {
                while (j < pattern.size() && pattern[j] != u'*' && pattern[j] != u'?')
                    ++j;
                items.push_back({Literal, pattern.mid(i, j - i)});
            }
            i = j;
        }
        // pos is how much of the subject has been used. floating means a star came before, so the
        // next literal is looked for anywhere from pos on (its first occurrence is taken) instead
        // of exactly at pos.
        bool fits = true;
        qsizetype pos = 0;
        bool floating = false;
        for (const Item& item : items) {
            if (item.kind == Star) {
                floating = true;
            } else if (item.kind == Any) {
                // A run of ? uses that many characters of any kind and anchors the next literal
                // again; running past the end fails.
                pos += item.text.size();
                floating = false;
                if (pos > subject.size()) {
                    fits = false;
                    break;
                }
            } else if (floating) {
                const qsizetype at = subject.indexOf(item.text, pos);
                if (at < 0) {
                    fits = false;
                    break;
                }
                pos = at + item.text.size();
            } else {
                // An anchored literal must stand exactly at pos. Near the end mid gives a shorter
                // view, which cannot be equal.
                if (QStringView(subject).mid(pos, item.text.size()) != item.text) {
                    fits = false;
                    break;
                }
                pos += item.text.size();
            }
        }
        // All items fitted, so the subject must also be used up, unless the pattern ends in a
        // star. "a*c" on "abc": "a" at 0, then the star, then "c" found at 2, so pos is 3, the
        // length, and it fits.
        if (fits)
            fits = (!items.empty() && items.back().kind == Star) || pos >= subject.size();
        // Evaluate_Condition passes 0 for <> and -1 for =; any mode but 0 answers the fit itself.
        return mode == 0 ? !fits : fits;
    });
}

LhsValue Get_LHS(const QString& lhsText)
{
    return LoggedOr(QStringLiteral("Get_LHS"), LhsValue{}, [&]() -> LhsValue {
        LhsValue r;
        // The text is trimmed before the columns are taken. The name in the first 12 characters is
        // used only to pick the numeric system variables.
        const QString lhs = lhsText.trimmed();
        const QString name = lhs.left(12).trimmed();
        const QString kind = lhs.mid(21, 1);
        const QString idText = lhs.mid(22);
        if (kind.compare(QLatin1String("V"), Qt::CaseInsensitive) == 0) {
            // The ID is brought to four digits first, so "12" is looked up as "0012" and, failing
            // that, as user variable 12.
            const VariableClass* v = ConditionVariable(RightPadded(idText, 4));
            r.value = ValueByID(v->ID).toText();
            r.numeric = (v->UserVariable && v->VariableType == 0) || (v->System && IsNumericSystemName(name));
            return r;
        }
        // The object ID is zero-filled to ten characters before conversion; a lesson object's
        // value keeps numeric false.
        const int32_t id = CLngText(RightPadded(idText, 10));
        const std::optional<ObjectState> o = VarSources().ObjectById(id);
        if (!o) {
            LogQuality(QStringLiteral("A condition in ") + CurrentEntityCaption() +
                       QStringLiteral("' refers to an Interactive object which does not exist. (Get_LHS)"));
            return r;
        }
        // Which state counts depends on ActionType and cycle. Type 43 reads its control value, and
        // type 15 with cycle 4 to 7 follows the rules below. Every other object gives its value.
        if (o->ActionType == 43) {
            r.value = o->controlValue.toText();
        } else if (o->ActionType == 15 && o->cycle >= 4 && o->cycle <= 7) {
            if (!o->hasPicture) {
                r.value = BoolText(o->downFrame == 1);
            } else if (o->cycle >= 6) {
                bool one = false;
                // A control value that is no number is not 1: its error is ignored.
                IgnoringErrors([&] { one = o->controlValue.toNumber() == 1.0; });
                r.value = BoolText(!one);
            } else {
                r.value = o->controlValue.toText();
            }
        } else {
            r.value = o->value.toText();
        }
        return r;
    });
}

void Evaluate_Condition(const QString& filters, const QString& line, bool& running)
{
    LoggedStep(QStringLiteral("Evaluate_Condition"), [&] {
        // The right side is not trimmed here because a leading space marks it as a literal.
        const QString connective = line.mid(0, 5).trimmed().toUpper();
        const QString lhs = line.mid(5, 32).trimmed();
        QString op = line.mid(37, 5).trimmed().toUpper();
        const QString rhs = line.mid(42);
        // A line with both sides but no operator compares for equality.
        if (op.isEmpty() && !lhs.isEmpty() && !rhs.trimmed().isEmpty())
            op = QStringLiteral("=");
        // ELSE makes the running result true, and nothing else on the line is read.
        if (connective == QLatin1String("ELSE")) {
            running = true;
            return;
        }
        const LhsValue left = Get_LHS(lhs);
        QString l = left.value;
        bool numeric = left.numeric;
        QString r;
        // The right side's form picks how it is read. Text holding both [ and ] has its IDs
        // converted. Text not starting with a space is a variable whose ID is its last four
        // characters. Text starting with a space is a literal, without that space.
        if (rhs.contains(u'[') && rhs.contains(u']'))
            r = ConvertFromIDs(rhs);
        else if (!rhs.startsWith(u' '))
            r = ConditionVariableValue(rhs.right(4));
        else
            r = rhs.mid(1);

        l = RTrimSpaces(l);
        r = RTrimSpaces(r);
        l.remove(kCrLf);
        r.remove(kCrLf);
        if (filters.contains(u'C')) {
            l = l.toUpper();
            r = r.toUpper();
        }
        if (filters.contains(u'S')) {
            l.remove(u' ');
            r.remove(u' ');
        }
        if (filters.contains(u'N'))
            numeric = true;

        bool result = false;
        // An unreadable side counts as 0. IN holds when the left value followed by a comma occurs
        // in the right side with its spaces removed: left "2" and right "1, 2, 3," give "1,2,3,",
        // which holds "2,". Any other operator takes the truth of the left value alone, through
        // CBool.
        if (numeric) {
            const double a = NumberOrZero(l);
            const double b = NumberOrZero(r);
            if (op == QLatin1String("="))
                result = a == b;
            else if (op == QLatin1String(">"))
                result = a > b;
            else if (op == QLatin1String("<"))
                result = a < b;
            else if (op == QLatin1String("<="))
                result = a <= b;
            else if (op == QLatin1String(">="))
                result = a >= b;
            else if (op == QLatin1String("<>"))
                result = a != b;
            else if (op == QLatin1String("IN"))
                result = QString(r).remove(u' ').contains(l + u',');
            else
                result = CBool(l);
        } else {
            // With W set, = and <> use Match with the right side as the pattern. The ordering
            // operators compare UTF-16 code units, so "B" < "a". IN looks for the left value plus
            // a comma here without removing spaces.
            const bool wild = filters.contains(u'W');
            if (op == QLatin1String("="))
                result = wild ? Match(r, l, -1) : l == r;
            else if (op == QLatin1String("<>"))
                result = wild ? Match(r, l, 0) : l != r;
            else if (op == QLatin1String(">"))
                result = l > r;
            else if (op == QLatin1String("<"))
                result = l < r;
            else if (op == QLatin1String("<="))
                result = l <= r;
            else if (op == QLatin1String(">="))
                result = l >= r;
            else if (op == QLatin1String("IN"))
                result = r.contains(l + u',');
            else
                result = CBool(l);
        }

        // IF starts a new result, and AND and OR fold into it; any other connective leaves the
        // running result unchanged.
        if (connective == QLatin1String("IF"))
            running = result;
        else if (connective == QLatin1String("AND"))
            running = running && result;
        else if (connective == QLatin1String("OR"))
            running = running || result;
    });
}

QString ReadFilters(const QString& block)
{
    bool found = false;
    return KeyLine(block, QStringLiteral("FILTER="), found);
}

QStringList Get_Conditions(const QString& block)
{
    QStringList lines;
    bool found = false;
    const QString count = KeyLine(block, QStringLiteral("CONDITIONS="), found).trimmed();
    if (!found || count.isEmpty())
        return lines;
    const int n = CIntText(count);
    const qsizetype at = block.indexOf(QStringLiteral("CONDITIONS="), 0, Qt::CaseInsensitive);
    // The lines begin after the CR LF that ends the CONDITIONS= line; without that CR LF there are
    // none.
    qsizetype from = block.indexOf(kCrLf, at);
    if (from < 0)
        return lines;
    from += 2;
    // At most n lines are read. A count larger than the complete lines present stops at the last
    // one ended by CR LF.
    for (int i = 0; i < n; ++i) {
        const qsizetype end = block.indexOf(kCrLf, from);
        if (end < 0)
            break;
        lines << block.mid(from, end - from);
        from = end + 2;
    }
    return lines;
}

bool ConditionTrue(const QString& block)
{
    return LoggedOr([&] { return QStringLiteral("ConditionTrue Response=") + block; }, false, [&] {
        const QString filters = ReadFilters(block);
        // The result starts false, so lines that are only AND leave it false. The lines run
        // strictly in order.
        bool running = false;
        for (const QString& line : Get_Conditions(block))
            Evaluate_Condition(filters, line, running);
        return running;
    });
}

bool ConditionsAllowShowing(const QString& block)
{
    // A block of nothing but white space shows without evaluation; any other block must evaluate
    // true.
    return block.trimmed().isEmpty() || ConditionTrue(block);
}

} // namespace sx
