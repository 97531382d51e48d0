#pragma once
// The expression evaluators of variable actions: numeric expressions (numbers, the
// operators ^ * / \ % + -, parentheses and the functions sin und atn abs cos exp fix int
// log rnd sgn sqr tan) and text expressions (quoted pieces and the functions STRIP PCASE
// FORMAT LCASE UCASE SPACE STRING LEN INSTR LEFT MID RIGHT TRIM LTRIM RTRIM). Variables
// have been replaced by their values before evaluation (ConvertFromIDs).
#include <QString>
#include <QStringList>

namespace sx {

// Error numbers of the numeric evaluator's syntax errors.
constexpr int ErrTooManyCloseParens = -2147220503;
constexpr int ErrMissingCloseParen = -2147220502;
// Deeper nesting than this (parentheses, operators, function calls) is an error
// (ErrOutOfStack) rather than a risk to the program's stack.
constexpr int MaxExpressionDepth = 1000;
// Longest text a text function may produce (SPACE, STRING); longer is ErrOutOfMemory.
constexpr int MaxFunctionResult = 65536;
// Longest a text expression may grow while its calls are worked out; beyond it the
// work stops (logged, ErrOutOfMemory) and the text stands as it is.
constexpr int MaxTextExpression = 1 << 20;

// The value of a numeric expression; raises SxError on bad syntax, bad constants,
// division by zero, results out of range and the like.
double EvaluateExpr(const QString& text);
// EvaluateExpr, with any error logged under "NumericExpressionValue" and 0 returned.
double NumericExpressionValue(const QString& text);
// rnd(lo,hi,step): a random multiple of step from lo; errors logged, result 1.
double RandomValue(const QString& inside);

// The value of a text expression: innermost calls first, then the quotes removed and
// the character 0 turned back into double quotes.
QString TextExpressionValue(const QString& text);

struct InnermostCall {
    QString argument;   // the text between "(" and ")"
    QString name;       // upper case; empty when there is no call
    QString before;     // the text before the name
    QString after;      // the text after ")"
};
InnermostCall FindInnermostCall(const QString& text);
// A text function applied to its argument text; errors logged under "EvaluateTheChunk"
// and the argument text returned unchanged.
QString EvaluateTheChunk(const QString& argument, const QString& name);
// The parts between separators that lie outside double quotes (a trailing empty part
// does not count; an empty text has none).
QStringList GetParameters(const QString& text, QChar separator = u',');
// While the text contains c, the character where c begins is removed.
QString DelChar(const QString& text, const QString& c = QStringLiteral("\""));
// Mode 0: every double quote becomes the character 0; mode 1: the reverse.
QString SwapQuotes(int mode, const QString& text);

} // namespace sx
