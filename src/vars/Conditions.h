#pragma once
// Condition blocks of responses and conditional objects: a "FILTER=" line of letters
// (C upper case, W wildcard, N numeric, S without spaces), a "CONDITIONS=" count and that
// many fixed-column condition lines:
//   columns 1-5 connective (IF, AND, OR, ELSE), 6-37 left-hand side, 38-42 operator
//   (=, >, <, <=, >=, <>, IN), 43 onwards right-hand side.
// The left-hand side is laid out again in columns: 1-12 a variable's name, 22 the kind
// letter ("V" variable, else lesson object), 23 onwards the ID.
#include <QString>
#include <QStringList>

namespace sx {

// True when the subject fits the wildcard pattern (* any run, ? one character each,
// no backtracking); mode 0 answers the negation. Errors logged under " Match".
bool Match(const QString& pattern, const QString& subject, int mode);

struct LhsValue {
    QString value;
    bool numeric = false;
};
// The value that a condition's left-hand side names, and whether it compares as a
// number. A lesson object that is not on the object list gives "" and a line in the
// quality-control log.
LhsValue Get_LHS(const QString& lhs);

// Applies one condition line to the running result of its block.
void Evaluate_Condition(const QString& filters, const QString& line, bool& running);

// The letters after "FILTER=" (up to the line end); empty without the key.
QString ReadFilters(const QString& block);
// The N lines after the "CONDITIONS=" N line; only lines ended by CR LF are read.
QStringList Get_Conditions(const QString& block);
// The truth of a whole block; errors logged as "ConditionTrue Response=" + block, false.
bool ConditionTrue(const QString& block);
// Whether an object's conditions let it be shown: none at all, or a true block.
bool ConditionsAllowShowing(const QString& block);

} // namespace sx
