/*
 * Declares the lesson's user variables from its Preferences text and runs the assignments of
 * variable action objects. ExtractUserVariables reads the Preferences field of a Lesson record
 * from the open store and passes it to ExtractUserVariablesFromText, which cuts out the block
 * between the markers and calls MakeVariable for each declaration line. ReadVariableActionRecord
 * turns a record body into a VariableActionRecord. RunVariableAction then judges its conditions
 * and hands the assignment lines to DoExpressionEvaluation, which evaluates each line numerically
 * or as text according to its target variable and stores the result by ID.
 */
#include "vars/UserVariables.h"

#include "data/LessonStore.h"
#include "data/Outline.h"
#include "diag/Guarded.h"
#include "platform/Convert.h"
#include "platform/SxError.h"
#include "vars/Conditions.h"
#include "vars/Expression.h"
#include "vars/Variables.h"

namespace sx {

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// One field of a declaration: the text between "|" KEY and the next "|".
QString ItemField(const QString& text, const QString& key) { return ReadItemField(text, key); }

// A record key: the text after the first KEY= (any case) up to the next CR LF; empty
// when the key is absent or no CR LF follows.
QString RecordKey(const QString& body, const QString& key)
{
    // The first match anywhere in the body wins, even one inside another key's value.
    const qsizetype at = body.indexOf(key, 0, Qt::CaseInsensitive);
    if (at < 0)
        return QString();
    const qsizetype from = at + key.size();
    // A value counts only when a CR LF ends it, so a key on a last line without CR LF reads as
    // empty.
    const qsizetype end = body.indexOf(kCrLf, from);
    if (end < 0)
        return QString();
    return body.mid(from, end - from);
}

// A whole number of a declaration: 0 when the text is not a number.
template <class Int, Int (*Convert)(double)>
Int NumberOrZero(const QString& text)
{
    const QString t = text.trimmed();
    // For example "12" gives 12, while "abc" or an empty field gives 0.
    if (!IsNumeric(t))
        return 0;
    return Convert(CDbl(t));
}

// Only trailing spaces are cut, not tabs, so "[12]  " becomes "[12]".
QString RTrimSpaces(const QString& s)
{
    qsizetype n = s.size();
    while (n > 0 && s[n - 1] == u' ')
        --n;
    return s.left(n);
}

} // namespace

bool MakeVariable(const QString& name, const QString& description, int16_t type, int32_t id)
{
    // The result is LoggedStep's: false when the step raised an error and it was logged.
    return LoggedStep(QStringLiteral("MakeVariable"), [&] {
        VariableClass v;
        v.Name = name;
        // A missing or non-numeric ID field reaches here as 0 and is stored as the text "0".
        v.ID = QString::number(id);
        v.UserVariable = true;
        v.System = false;
        v.Description = description;
        v.VariableType = type;
        AddVariable(v);
    });
}

void ExtractUserVariablesFromText(const QString& preferences)
{
    LoggedStep(QStringLiteral("ExtractUserVariables"), [&] {
        const QString startMarker = QStringLiteral("[STARTUSERVARIABLES]");
        const qsizetype s = preferences.indexOf(startMarker);
        const qsizetype e = preferences.indexOf(QStringLiteral("[ENDUSERVARIABLES]"));
        if (s < 0 || e < 0)
            return;
        // The 2 skips the CR LF after the start marker; for example, a marker at 10 gives from =
        // 10 + 20 + 2 = 32.
        const qsizetype from = s + startMarker.size() + 2;
        const qsizetype to = e - 1; // the carriage return before the end marker is included
        // Missing markers, or an end marker before the first line, leave no variables declared.
        if (to <= from)
            return;
        const QString content = preferences.mid(from, to - from);
        // Splitting on CR and dropping a leading LF reads CR LF lines; the included CR before the
        // end marker leaves an empty last part.
        for (QString line : content.split(u'\r')) {
            if (line.startsWith(u'\n'))
                line.remove(0, 1);
            // The first empty line ends the list, so declarations after a blank line are not read.
            if (line.isEmpty())
                break;
            const QString name = ItemField(line, QStringLiteral("NAME="));
            const QString description = ItemField(line, QStringLiteral("DESCRIPTION="));
            const int16_t type = NumberOrZero<int16_t, CInt>(ItemField(line, QStringLiteral("TYPE=")));
            const int32_t id = NumberOrZero<int32_t, CLng>(ItemField(line, QStringLiteral("ID=")));
            MakeVariable(name, description, type, id);
        }
    });
}

void ExtractUserVariables(int32_t id)
{
    const QString text = LoggedOr(QStringLiteral("ExtractUserVariables"), QString(), [&] {
        LessonDatabaseClass* db = Store();
        if (!db)
            return QString();
        int status = 0;
        const QString prefs = db->Content(TableLesson, id, QStringLiteral("Preferences"), status);
        // Any status other than StoreStatusOk yields empty text, in which no markers are found.
        return status == StoreStatusOk ? prefs : QString(); // no record: no user variables
    });
    ExtractUserVariablesFromText(text);
}

void DoExpressionEvaluation(const QString& expressions, int16_t count)
{
    // The count only decides whether the lines run at all; it does not limit how many are read.
    if (count <= 0)
        return;
    LoggedStep(QStringLiteral("DoExpressionEvaluation"), [&] {
        for (const QString& line : expressions.split(kCrLf)) {
            if (line.isEmpty())
                break;
            const qsizetype eq = line.indexOf(u'=');
            if (eq < 0)
                continue;
            // The target is the text before the first '='; later '=' signs stay in the expression,
            // so "[12] =[3]+1" gives target "[12]" and expression "[3]+1".
            const QString target = RTrimSpaces(line.left(eq));
            const QString expression = line.mid(eq + 1);
            if (expression.isEmpty())
                continue;
            const QString id = GetTheID(target);
            const VariableClass* v = FindVariable(id);
            if (!v)
                continue;
            // System variables are always numeric, type 0 is numeric, type 1 is text, and lines
            // whose target has any other type are skipped.
            if (v->System || v->VariableType == 0) {
                const double value = NumericExpressionValue(ConvertFromIDs(expression));
                SetValueByID(id, VarValue::Number(value));
            } else if (v->VariableType == 1) {
                const QString value =
                    TextExpressionValue(ConvertFromIDs(expression, true, QStringLiteral("\""), true));
                SetValueByID(id, VarValue::Text(value));
            }
        }
    });
}

VariableActionRecord ReadVariableActionRecord(const QString& body)
{
    VariableActionRecord r;
    r.ID = CLngText(RecordKey(body, QStringLiteral("ObjectID=")));
    const QString count = RecordKey(body, QStringLiteral("ExpressionNumber=")).trimmed();
    // A non-numeric count gives 0, so DoExpressionEvaluation later does nothing.
    r.NumExpressions = IsNumeric(count) ? CInt(CDbl(count)) : 0;

    const QString key = QStringLiteral("Expression=");
    const qsizetype at = body.indexOf(key, 0, Qt::CaseInsensitive);
    if (at >= 0) {
        const qsizetype from = at + key.size();
        const qsizetype marker = body.indexOf(QStringLiteral("[ENDOFEXPRESSSION]"), from);
        // Without the end marker the Expressions stay empty; a CR LF right before the marker is
        // dropped, so "[1]=2\r\n" before the marker gives "[1]=2".
        if (marker >= 0) {
            qsizetype end = marker;
            if (end - from >= 2 && QStringView(body).mid(end - 2, 2) == kCrLf)
                end -= 2;
            r.Expressions = body.mid(from, end - from);
        }
    }

    r.ChangeAction = CBool(RecordKey(body, QStringLiteral("ChangeAction=")));
    // For other records ChangeID and OriginalID stay 0.
    if (r.ChangeAction) {
        r.ChangeID = CLngText(RecordKey(body, QStringLiteral("ChangeID=")));
        r.OriginalID = CLngText(RecordKey(body, QStringLiteral("OriginalID=")));
    }
    r.ActionName = RecordKey(body, QStringLiteral("ActionName="));
    r.ReferencedAction = RecordKey(body, QStringLiteral("Reference="));

    const QString startMarker = QStringLiteral("[STARTRESPONSE]");
    const QString endMarker = QStringLiteral("[ENDRESPONSE]");
    const qsizetype cs = body.indexOf(startMarker);
    if (cs >= 0) {
        // The end marker is sought from the start marker on, and the kept text includes both
        // markers.
        const qsizetype ce = body.indexOf(endMarker, cs);
        if (ce >= 0)
            r.Conditions = body.mid(cs, ce + endMarker.size() - cs);
    }
    return r;
}

void RunVariableAction(const VariableActionRecord& record)
{
    // An empty Conditions text means the assignments always run.
    if (!record.Conditions.isEmpty() && !ConditionTrue(record.Conditions))
        return;
    DoExpressionEvaluation(record.Expressions, record.NumExpressions);
}

} // namespace sx
