// The numeric and text evaluators: values, quirks kept on purpose, and errors.
#include "VarsFixture.h"

#include "vars/Expression.h"

#include <cfloat>
#include <cmath>

using namespace sx;
using varstest::VarsTest;

namespace {

// Each test reads and clears the fixture's errors list, where every logged error appears as the
// routine name, a space and the error number.
class Expression : public VarsTest {};

TEST_F(Expression, NumericValues)
{
    struct Case { const char* text; double value; } cases[] = {
        {"2+3*4", 14}, {"(2+3)*4", 20}, {"2^3^2", 64}, {"10-2-3", 5}, {"8-3-2", 3},
        {"-3+5", 2}, {"2*-3", -6}, {"7\\2", 3}, {"7%3", 1}, {"7.6\\2", 4},
        {"-7%3", -1}, {"7%-3", 1}, {"-7\\2", -3}, {"2.5\\1", 2}, {"3.5\\1", 4},
        {"abs(2-5)", 3}, {"abs(2)+1", 3}, {"ABS(-1)", 1}, {"abs(-abs(-2))", 2},
        {"und(2.5)", 2}, {"und(3.5)", 4}, {"und(-2.5)", -2},
        {"sqr(16)", 4}, {"int(-2.5)", -3}, {"fix(-2.5)", -2}, {"sgn(-4)", -1}, {"sgn(0)", 0},
        {"sgn(7)", 1}, {"exp(0)", 1}, {"log(1)", 0}, {"sin(0)", 0}, {"cos(0)", 1},
        {"atn(0)", 0}, {"tan(0)", 0},
        {"", 0}, {"   ", 0}, {"+5", 5}, {"--3", 3}, {"2--3", 5}, {"((3))", 3},
        {"2 * ( 3 + 4 )", 14}, {"6/4", 1.5}, {"2^-1", 0.5}, {"1e3", 1000}, {"&H10", 16},
        {"1,000+1", 1001}, {"7+8%3", 9}, {"8%3*2", 2}, {"2*8%3", 1}, {"9\\2*2", 2}, {"2^2*3", 12},
        {"7%4\\2", 1}, {"1+", 1}, {"*5", 0}, {"-abs(-3)", -3}, {"(1)+abs(-2)", 3},
        // The sign binds after the power: -2^2 splits at ^ into (-2)^2.
        {"-2^2", 4},
        // Constants are single-precision numbers.
        {"0.1", static_cast<double>(0.1f)}, {"0.1+0.2", static_cast<double>(0.1f) + static_cast<double>(0.2f)},
        {"-2147483648\\1", -2147483648.0},
    };
    for (const auto& c : cases) {
        // Clearing before each case means an error is blamed on the case that logged it and not on
        // an earlier one.
        errors.clear();
        EXPECT_DOUBLE_EQ(NumericExpressionValue(QString::fromLatin1(c.text)), c.value) << c.text;
        EXPECT_TRUE(errors.isEmpty()) << c.text << " " << errors.join(u';').toStdString();
    }
    // NumberText prints the single-precision 0.1, widened to double, with 15 significant digits,
    // which exposes its rounding error.
    EXPECT_EQ(NumberText(NumericExpressionValue(QStringLiteral("0.1"))), QStringLiteral("0.100000001490116"));
}

TEST_F(Expression, ErrorsAreLoggedAndGiveZero)
{
    struct Case { const char* text; int number; } cases[] = {
        {"(2+3", ErrMissingCloseParen}, {"2+3)", ErrTooManyCloseParens}, {"abs(2))", ErrTooManyCloseParens},
        {"round(2.5)", ErrTypeMismatch}, {"abc", ErrTypeMismatch}, {"abs()", ErrTypeMismatch},
        {"1 2", ErrTypeMismatch},
        // An exponent with a sign is cut at the sign: "1e" is no constant.
        {"1e-5", ErrTypeMismatch},
        {"1/0", ErrDivisionByZero}, {"0/0", ErrOverflow}, {"5\\0", ErrDivisionByZero},
        {"5%0", ErrDivisionByZero}, {"5\\0.4", ErrDivisionByZero}, {"5%0.5", ErrDivisionByZero},
        {"0^-1", ErrDivisionByZero}, {"(-8)^(1/3)", ErrInvalidCall},
        {"sqr(-1)", ErrInvalidCall}, {"log(0)", ErrInvalidCall}, {"log(-1)", ErrInvalidCall},
        {"exp(1000)", ErrOverflow}, {"1e38*1e38*1e38*1e38*1e38*1e38*1e38*1e38*1e38", ErrOverflow},
        {"1e39", ErrOverflow}, {"3000000000\\1", ErrOverflow}, {"1%3000000000", ErrOverflow},
        {"-2147483648\\-1", ErrOverflow}, {"10^400", ErrOverflow},
    };
    for (const auto& c : cases) {
        errors.clear();
        const double v = NumericExpressionValue(QString::fromLatin1(c.text));
        EXPECT_EQ(v, 0.0) << c.text;
        ASSERT_EQ(errors.size(), 1) << c.text;
        // The logged text has to carry the routine name NumericExpressionValue, not only the
        // number.
        EXPECT_EQ(errors[0], QStringLiteral("NumericExpressionValue ") + QString::number(c.number)) << c.text;
    }
}

TEST_F(Expression, ErrorTexts)
{
    // EvaluateExpr reports a failure by throwing SxError instead of logging it, so the lambda
    // returns the description, or an empty string when nothing is thrown.
    const auto text = [](const QString& expr) {
        try {
            EvaluateExpr(expr);
        } catch (const SxError& e) {
            return e.description();
        }
        return QString();
    };
    // The expression quoted in the message has lost its surrounding spaces.
    EXPECT_EQ(text(QStringLiteral(" (2+3 ")), QStringLiteral("Missing ) in '(2+3'"));
    EXPECT_EQ(text(QStringLiteral("2+3)")), QStringLiteral("Too many )s in '2+3)'"));
    // An unknown function such as round is reported as a constant that can't be evaluated.
    EXPECT_EQ(text(QStringLiteral("round(2.5)")), QStringLiteral("Error evaluating 'round(2.5)' as a constant."));
}

TEST_F(Expression, DeepInputIsAnErrorNotACrash)
{
    // 100000 nested parentheses must end in the single logged error 28 with the value 0, not a
    // crash.
    const QString nested = QString(100000, u'(') + u'1' + QString(100000, u')');
    errors.clear();
    EXPECT_EQ(NumericExpressionValue(nested), 0.0);
    EXPECT_EQ(errors, QStringList{QStringLiteral("NumericExpressionValue 28")});

    QString functions;
    // Nesting 5000 calls of abs runs into the same limit as plain parentheses.
    for (int i = 0; i < 5000; ++i)
        functions += QStringLiteral("abs(");
    functions += u'1' + QString(5000, u')');
    errors.clear();
    EXPECT_EQ(NumericExpressionValue(functions), 0.0);
    EXPECT_EQ(errors, QStringList{QStringLiteral("NumericExpressionValue 28")});

    // Within the limit the same shapes evaluate.
    EXPECT_EQ(NumericExpressionValue(QString(200, u'(') + u'7' + QString(200, u')')), 7.0);
    // 300 ones joined by '+' form a flat chain of 299 additions that evaluates in full, so a long
    // expression alone does not trigger the depth error.
    QStringList ones(300, QStringLiteral("1"));
    EXPECT_EQ(NumericExpressionValue(ones.join(u'+')), 300.0);
}

TEST_F(Expression, RandomValues)
{
    // The expected values fit low + floor(r × count) × step, where count is the number of steps
    // from low to high plus one. For rnd(1,6,1) and r = 0.5 that gives 0.5 × 6 = 3, so 1 + 3 = 4.
    // For rnd(0,1,0.1) and r = 0.35 it gives floor(0.35 × 11) = 3, so 0.3.
    struct Case { const char* text; float r; double value; } cases[] = {
        {"rnd(1,6,1)", 0.0f, 1}, {"rnd(1,6,1)", 0.5f, 4}, {"rnd(1,6,1)", 0.9999f, 6},
        {"rnd(0,1,0.25)", 0.99f, 1}, {"rnd(0,1,0.25)", 0.5f, 0.5}, {"rnd(0,1,0.25)", 0.3f, 0.25},
        // The result is cut to the decimals of the step as written (0.1, one decimal).
        {"rnd(0,1,0.1)", 0.35f, 0.3},
        {"rnd(10,20,0)", 0.5f, 15},   // a step of 0 counts as 1
        {"rnd(1,2)", 0.5f, 0},        // not two commas
        {"rnd(1,2,3,4)", 0.5f, 0},
        {"rnd(2*3,2*3,1)", 0.5f, 6},  // the parts are expressions
    };
    for (const auto& c : cases) {
        // The fixture's generator hands out the values in this list as its draws, so each case
        // controls its own draw.
        random_->values = {c.r};
        errors.clear();
        EXPECT_DOUBLE_EQ(NumericExpressionValue(QString::fromLatin1(c.text)), c.value) << c.text << " r=" << c.r;
        EXPECT_TRUE(errors.isEmpty()) << c.text;
    }
    // The right part is evaluated before the left part.
    random_->values = {0.0f, 0.9999f};
    // Draws 0.0 then 0.9999 give 5 only if the right rnd takes 0.0 (giving 1) and the left takes
    // 0.9999 (giving 6): 6 - 1 = 5.
    EXPECT_DOUBLE_EQ(NumericExpressionValue(QStringLiteral("rnd(1,6,1)-rnd(1,6,1)")), 5.0);
    // A part that is no number: logged under RandomValue, and the value is 1.
    random_->values = {0.5f};
    errors.clear();
    EXPECT_DOUBLE_EQ(NumericExpressionValue(QStringLiteral("rnd(1,x,1)")), 1.0);
    EXPECT_EQ(errors, QStringList{QStringLiteral("RandomValue 13")});
}

TEST_F(Expression, RandomWithTheLegacyGeneratorStaysInRange)
{
    // setRandom hands back the generator it replaces, which is restored at the end so later tests
    // draw from the fixture's generator again.
    auto old = Services::setRandom(std::make_unique<LegacyRandom>());
    for (int i = 0; i < 500; ++i) {
        const double d = NumericExpressionValue(QStringLiteral("rnd(1,6,1)"));
        // Whatever the legacy sequence gives, a die roll must be a whole number from 1 to 6.
        EXPECT_TRUE(d >= 1 && d <= 6 && d == std::floor(d)) << d;
        const double q = NumericExpressionValue(QStringLiteral("rnd(0,1,0.25)"));
        EXPECT_TRUE(q == 0 || q == 0.25 || q == 0.5 || q == 0.75 || q == 1) << q;
    }
    Services::setRandom(std::move(old));
}

TEST_F(Expression, TextValues)
{
    // Quoted pieces next to each other join, and a space between them survives ("a b"). The fourth
    // INSTR argument chooses the compare: 1 ignores case and finds "h" in "Hello", 0 does not. A
    // name not followed directly by "(", or a name that isn't known, stays as text with its quotes
    // removed. FORMAT yields an empty string.
    struct Case { const char* text; const char* value; } cases[] = {
        {"UCASE(\"abc\")\"-\"LEFT(\"hello\",2)", "ABC-he"},
        {"\"a\" \"b\"", "a b"},
        {"LEN(\"hello\")", "5"},
        {"LEN(\"\")", "0"},
        {"PCASE(\"hELLO wORLD\")", "Hello world"},
        {"LCASE(\"ABC\")", "abc"},
        {"STRING(3,\"xyz\")", "xxx"},
        {"\"<\"SPACE(2)\">\"", "<  >"},
        {"STRIP(\"hello world\",\"o\")", "hell wrld"},
        {"STRIP(\"abab\",\"ab\")", "bb"},   // only the first character of each occurrence goes
        {"INSTR(\"hello\",\"l\")", "3"},
        {"INSTR(4,\"hello\",\"l\")", "4"},
        {"INSTR(1,\"Hello\",\"h\",1)", "1"},
        {"INSTR(1,\"Hello\",\"h\",0)", "0"},
        {"INSTR(\"a\")", ""},
        {"RIGHT(\"hello\",3)", "llo"},
        {"LEFT(\"hello\",10)", "hello"},
        {"MID(\"hello\",2)", "ello"},
        {"MID(\"hello\",2,2)", "el"},
        {"MID(\"hello\",9)", ""},
        {"MID(\"hello\")", ""},
        {"TRIM(\"  a  \")", "a"},
        {"\"[\"LTRIM(\"  a  \")\"]\"", "[a  ]"},
        {"\"[\"RTRIM(\"  a  \")\"]\"", "[  a]"},
        {"ltrim(\"  a\")", "a"},
        {"LEFT(UCASE(\"hello\"),3)", "HEL"},
        {"LEFT(\"a,b\",2)", "a,"},
        {"\"(not a call)\"", "(not a call)"},
        {"FORMAT(\"x\")\"y\"", "y"},
        {"NOSUCH(\"x\")", "NOSUCH(x)"},
        {"LEFT (\"ab\",1)", "LEFT (ab,1)"},  // no space between name and "("
    };
    for (const auto& c : cases) {
        errors.clear();
        EXPECT_EQ(TextExpressionValue(QString::fromLatin1(c.text)), QString::fromLatin1(c.value)) << c.text;
        EXPECT_TRUE(errors.isEmpty()) << c.text << " " << errors.join(u';').toStdString();
    }
    // Double quotes of values travel as the character 0 and come back at the end.
    const QString quoted = u'"' + SwapQuotes(0, QStringLiteral("say \"hi\"")) + u'"';
    EXPECT_EQ(TextExpressionValue(QStringLiteral("UCASE(") + quoted + u')'), QStringLiteral("SAY \"HI\""));
}

TEST_F(Expression, TextErrorsGiveTheArgumentText)
{
    // A call that fails is replaced by its argument text with the quotes removed, and
    // EvaluateTheChunk logs the number. LEFT with no length gives a subscript error, and INSTR
    // fails on a start of 0 or a compare mode of 2.
    struct Case { const char* text; const char* value; int number; } cases[] = {
        {"LEFT(\"abc\",-1)", "abc,-1", ErrInvalidCall},
        {"MID(\"abc\",0)", "abc,0", ErrInvalidCall},
        {"MID(\"abc\",1,-1)", "abc,1,-1", ErrInvalidCall},
        {"STRING(2,\"\")", "2,", ErrInvalidCall},
        {"SPACE(-1)", "-1", ErrInvalidCall},
        {"SPACE(100000)", "100000", ErrOutOfMemory},
        {"LEFT(\"abc\")", "abc", ErrSubscript},
        {"LEFT(\"abc\",x)", "abc,x", ErrTypeMismatch},
        {"INSTR(0,\"abc\",\"b\")", "0,abc,b", ErrInvalidCall},
        {"INSTR(1,\"abc\",\"b\",2)", "1,abc,b,2", ErrInvalidCall},
    };
    for (const auto& c : cases) {
        errors.clear();
        EXPECT_EQ(TextExpressionValue(QString::fromLatin1(c.text)), QString::fromLatin1(c.value)) << c.text;
        EXPECT_EQ(errors, QStringList{QStringLiteral("EvaluateTheChunk ") + QString::number(c.number)}) << c.text;
    }
}

TEST_F(Expression, Helpers)
{
    // Parentheses inside the quoted "a(b)" are not counted, so the call spans the whole argument.
    // The text before and after the call is kept apart in before and after.
    const InnermostCall call = FindInnermostCall(QStringLiteral("x LEFT(\"a(b)\",1) y"));
    EXPECT_EQ(call.name, QStringLiteral("LEFT"));
    EXPECT_EQ(call.argument, QStringLiteral("\"a(b)\",1"));
    EXPECT_EQ(call.before, QStringLiteral("x "));
    EXPECT_EQ(call.after, QStringLiteral(" y"));
    const InnermostCall trim = FindInnermostCall(QStringLiteral("\"a\"rTrim(\" b \")"));
    // The name comes back in upper case whatever case was written.
    EXPECT_EQ(trim.name, QStringLiteral("RTRIM"));
    EXPECT_EQ(trim.before, QStringLiteral("\"a\""));
    // The shortest name wins: AMID( is a call of MID.
    EXPECT_EQ(FindInnermostCall(QStringLiteral("AMID(\"x\",1)")).name, QStringLiteral("MID"));
    // Parentheses with no known name in front of them give no call, which is shown by an empty
    // name.
    EXPECT_TRUE(FindInnermostCall(QStringLiteral("(a)(b)")).name.isEmpty());

    // GetParameters splits only at commas outside quotes. A trailing empty part is dropped, but a
    // leading one is kept as an empty string.
    EXPECT_EQ(GetParameters(QStringLiteral("\"a,b\",c")), (QStringList{QStringLiteral("\"a,b\""), QStringLiteral("c")}));
    EXPECT_EQ(GetParameters(QStringLiteral("a,")), QStringList{QStringLiteral("a")});
    EXPECT_EQ(GetParameters(QStringLiteral(",a")), (QStringList{QString(), QStringLiteral("a")}));
    EXPECT_TRUE(GetParameters(QString()).isEmpty());

    EXPECT_EQ(DelChar(QStringLiteral("abab"), QStringLiteral("ab")), QStringLiteral("bb"));
    // "aabb" first matches at index 1. Removing that 'a' leaves "abb", which matches at 0, and
    // removing that 'a' leaves "bb".
    EXPECT_EQ(DelChar(QStringLiteral("aabb"), QStringLiteral("ab")), QStringLiteral("bb"));
    // With no pattern given, DelChar removes the double quotes.
    EXPECT_EQ(DelChar(QStringLiteral("\"x\"")), QStringLiteral("x"));
    EXPECT_EQ(DelChar(QStringLiteral("abc"), QString()), QString());
    // Mode 1 undoes mode 0, so a round trip gives back the original text.
    EXPECT_EQ(SwapQuotes(1, SwapQuotes(0, QStringLiteral("a\"b"))), QStringLiteral("a\"b"));
    EXPECT_FALSE(SwapQuotes(0, QStringLiteral("a\"b")).contains(u'"'));
}

} // namespace

namespace {

// DelChar as it is described: while c occurs, the character where its first occurrence
// begins is removed.
QString DelCharByTheBook(QString s, const QString& c)
{
    // The search starts again from the start after every removal because removing one character
    // can join a new occurrence. For example, "xyxyy" with "xyy" becomes "xyyy", then "yyy".
    for (qsizetype at = s.indexOf(c); at >= 0; at = s.indexOf(c))
        s.remove(at, 1);
    return s;
}

TEST(ExpressionHelpers, DelCharAgreesWithItsDescription)
{
    const char* patterns[] = {"ab", "xyy", "aba", "aa", "abc", "ba", "yy"};
    const char alphabet[] = "abxy";
    uint32_t seed = 12345;
    for (int round = 0; round < 3000; ++round) {
        QString text;
        // The multiply-and-add generator with a fixed seed makes every run test the same texts.
        // Its upper bits pick lengths from 0 to 13 over the letters a, b, x and y.
        seed = seed * 1103515245u + 12345u;
        const int len = static_cast<int>((seed >> 16) % 14);
        for (int i = 0; i < len; ++i) {
            seed = seed * 1103515245u + 12345u;
            text += QLatin1Char(alphabet[(seed >> 16) % 4]);
        }
        for (const char* p : patterns) {
            const QString c = QString::fromLatin1(p);
            // ASSERT stops at the first text that differs, so one bad case does not flood the
            // output with thousands of failures.
            ASSERT_EQ(DelChar(text, c), DelCharByTheBook(text, c)) << text.toStdString() << " / " << p;
        }
    }
    EXPECT_EQ(DelChar(QStringLiteral("xyxyy"), QStringLiteral("xyy")), QStringLiteral("yyy"));
}

TEST(ExpressionHelpers, LongInputsWorkOut)
{
    // Long runs of calls, deep nesting and long texts to strip (the scan goes on after
    // each call rather than from the start).
    QString calls;
    for (int i = 0; i < 8000; ++i)
        calls += QStringLiteral("LEN(\"x\")");
    // Each of the 8000 LEN calls yields "1", so the result is 8000 ones in a row.
    EXPECT_EQ(TextExpressionValue(calls), QString(8000, u'1'));
    QString nested;
    for (int i = 0; i < 6000; ++i)
        nested += QStringLiteral("UCASE(");
    nested += QStringLiteral("\"a\"") + QString(6000, u')');
    // 6000 nested UCASE calls still evaluate, which is deeper than the abs nesting the numeric
    // evaluator rejects.
    EXPECT_EQ(TextExpressionValue(nested), QStringLiteral("A"));
    QString strip = QStringLiteral("STRIP(\"");
    for (int i = 0; i < 30000; ++i)
        strip += QStringLiteral("ab");
    strip += QStringLiteral("\",\"ab\")");
    // Each "ab" loses its 'a', which leaves one 'b' for each of the 30000 pairs.
    EXPECT_EQ(TextExpressionValue(strip), QString(30000, u'b'));
}

} // namespace

namespace {

// The text evaluation as described: find the innermost call from the start, replace it,
// again and again.
QString TextValueByTheBook(const QString& text)
{
    QString s = text;
    for (InnermostCall call = FindInnermostCall(s); !call.name.isEmpty(); call = FindInnermostCall(s))
        s = call.before + EvaluateTheChunk(call.argument, call.name) + call.after;
    // The remaining quotes are removed before the value quotes are swapped back. In the other
    // order, DelChar would delete the restored quotes as well.
    return SwapQuotes(1, DelChar(s));
}

TEST(ExpressionHelpers, TextEvaluationAgreesWithItsDescription)
{
    // Repeated quote and ")" tokens make both balanced and broken shapes common, and the
    // lower-case "r" or "l" before "TRIM(" forms RTRIM or LTRIM calls.
    const char* tokens[] = {"LEFT(", "UCASE(", "STRIP(", "LEN(", "TRIM(", "MID(", "STRING(", "r", "l",
                            "\"", "\"", "(", ")", ")", ")", ",", ",", "a", "b", "1", "2", " ", "ab"};
    const int count = static_cast<int>(sizeof tokens / sizeof tokens[0]);
    uint32_t seed = 777;
    for (int round = 0; round < 4000; ++round) {
        QString text;
        seed = seed * 1103515245u + 12345u;
        const int len = static_cast<int>((seed >> 16) % 16);
        for (int i = 0; i < len; ++i) {
            seed = seed * 1103515245u + 12345u;
            text += QString::fromLatin1(tokens[(seed >> 16) % count]);
        }
        // The evaluator must give exactly what the step-by-step description gives for every
        // generated text.
        ASSERT_EQ(TextExpressionValue(text), TextValueByTheBook(text)) << text.toStdString();
    }
}

} // namespace
