#include "objects/VariableActionClass.h"

#include "data/ObjectRecords.h"
#include "platform/Convert.h"

namespace sx {

VariableActionClass::VariableActionClass() : LessonObject(KindVariable) { Hide = 0; }

QStringList VariableActionClass::Members() const
{
    return {QStringLiteral("Read_String"), QStringLiteral("Backup"), QStringLiteral("Restore")};
}

void VariableActionClass::Read_String(QString& actionstr)
{
    CommonKeys keys;
    keys.persistent = CommonKeys::Lenient;
    ReadCommon(actionstr, keys);
    const QString n = ReadKey(actionstr, QStringLiteral("ExpressionNumber=")).trimmed();
    NumExpressions = IsNumeric(n) ? CIntText(n) : 0;
    // The assignments run from after "Expression=" to the line end before the end marker
    // (spelled with three S).
    const qsizetype s = actionstr.indexOf(QStringLiteral("Expression="), 0, Qt::CaseInsensitive);
    Expressions.clear();
    if (s >= 0) {
        const qsizetype from = s + 11;
        const qsizetype e = actionstr.indexOf(QStringLiteral("[ENDOFEXPRESSSION]"), from);
        if (e >= 0) {
            qsizetype end = e;
            if (end - 2 >= from && actionstr.mid(end - 2, 2) == u"\r\n")
                end -= 2;
            Expressions = actionstr.mid(from, end - from);
        }
    }
}

} // namespace sx
