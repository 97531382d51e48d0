/*
 * Keeps one process-wide table of variables: a vector plus two case-insensitive indexes, name to
 * ID and ID to vector position, filled by BuildVariableTable and AddVariable. Each read goes
 * through Read, which computes most system variables afresh from the engine state, the clock and
 * VarSources, and returns the stored value for the rest. ConvertFromIDs expands [ID] and [-object]
 * references in expressions. SubstituteVariables expands [name] references in displayed texts and
 * enters the objects that name system variables into three refresh tables. IsCorrect and
 * GetCorrectAnswer judge ANSWER against the current element's stored answers.
 */
#include "vars/Variables.h"

#include "data/Outline.h"
#include "diag/Guarded.h"
#include "engine/EngineState.h"
#include "platform/Convert.h"
#include "platform/Services.h"
#include "platform/SxError.h"
#include "shell/PlayerSettings.h"
#include "vars/Conditions.h"
#include "vars/VariableSources.h"

#include <QHash>
#include <QRegularExpression>
#include <cmath>

namespace sx {

namespace {

// One row of kSystem; refresh is 'E', 'I' or 'R', and Register files any other character under
// table 2.
struct SystemVariableInfo {
    const char* name;
    char refresh;
};

// Code order; the refresh class says when texts naming the variable are substituted again.
constexpr SystemVariableInfo kSystem[SystemVariableCount] = {
    {"ANSWER", 'R'},        {"CORRECT", 'R'},      {"INCORRECT", 'R'},     {"SELECTEDVALUE", 'R'},
    {"SELECTEDNAME", 'R'},  {"ATTEMPT", 'I'},      {"OPSCORE", 'R'},       {"OPTOTAL", 'E'},
    {"SCORE", 'R'},         {"TOTAL", 'E'},        {"%SCORE", 'R'},        {"CORRECTANSWER", 'R'},
    {"QUESTIONANSWER", 'E'}, {"RESPONSETIME", 'R'}, {"DATE", 'E'},         {"DAY", 'E'},
    {"MONTH", 'E'},         {"YEAR", 'E'},         {"TIME", 'E'},          {"FIRSTNAME", 'E'},
    {"LASTNAME", 'E'},      {"FULLNAME", 'E'},     {"USERID", 'E'},        {"LESSON", 'E'},
    {"COLOURS", 'E'},       {"TIMEOUT", 'R'},      {"RESOLUTION", 'E'},    {"TIMER", 'E'},
    {"STARTTIME", 'E'},     {"CHECKBOXES", 'R'},   {"HYPERTEXT", 'R'},     {"LEFTMOUSE", 'R'},
    {"RIGHTMOUSE", 'R'},    {"ELAPSEDTIME", 'E'},  {"RUNTOTAL", 'E'},      {"RUNOPTOTAL", 'E'},
    {"RUN%SCORE", 'R'},     {"ELEMENTNUMBER", 'E'}, {"OPTIONTIME", 'E'},
};

// byID values are positions in vars. They stay valid because vars is only appended to or cleared
// as a whole, never shortened in the middle. byName leads to an ID, so a name lookup takes two
// steps.
struct Table {
    QVector<VariableClass> vars;
    QHash<QString, int> byID;       // upper-cased ID -> index in vars
    QHash<QString, QString> byName; // upper-cased name -> ID
    // Indexed 0 for class E, 1 for class I, 2 for class R, as Register and RefreshTable choose
    // them.
    QVector<int32_t> refresh[3];
};

// A function-local static, so the table is created on first use and shared by every function here.
Table& T()
{
    static Table t;
    return t;
}

// Every key is upper-cased before storing and looking up, which makes "firstname" and "FIRSTNAME"
// the same variable.
QString Key(const QString& s) { return s.toUpper(); }

[[noreturn]] void Missing() { throw SxError(ErrInvalidCall); }

int IndexOfID(const QString& id)
{
    const auto it = T().byID.constFind(Key(id));
    return it == T().byID.constEnd() ? -1 : it.value();
}

// Gives the code only for variables flagged System whose ID parses to 0..38; for example "0005"
// gives 5. Anything else gives -1, and Read then returns the stored value.
int SystemCode(const VariableClass& v)
{
    if (!v.System)
        return -1;
    bool ok = false;
    const int code = v.ID.toInt(&ok);
    return ok && code >= 0 && code < SystemVariableCount ? code : -1;
}

// A total of 0 or below gives 0 instead of dividing. Otherwise score/total*100 goes through
// RoundHalfEven; for example 3 of 4 gives 75.
double Percent(double score, double total)
{
    if (total <= 0)
        return 0.0;
    return RoundHalfEven(score / total * 100.0);
}

// The value a read of a system variable gives: computed ones anew, the others stored.
VarValue ReadSystem(int code, const VariableClass& v)
{
    VariableSources& src = VarSources();
    const EngineState& e = EngineNow();
    // Only the codes listed here are computed. ANSWER, ATTEMPT, STARTTIME, the names and the
    // others fall to default and return what was last stored.
    switch (code) {
    case VarCORRECT: return VarValue::Boolean(IsCorrect());
    case VarINCORRECT: return VarValue::Boolean(!IsCorrect());
    case VarOPSCORE: return VarValue::Number(src.OptionScore(e.OptionID));
    case VarOPTOTAL: {
        const double possible = PossibleOptionScore(e.OptionID);
        const double score = src.OptionScore(e.OptionID);
        // The larger of the outline's possible option score and the scored total; for example
        // possible 10 with score 12 gives 12.
        return VarValue::Number(score > possible ? score : possible);
    }
    case VarSCORE: return VarValue::Number(src.TotalScore());
    case VarTOTAL: return VarValue::Number(PossibleLessonScore());
    case VarPERCENTSCORE: return VarValue::Number(Percent(src.TotalScore(), PossibleLessonScore()));
    case VarCORRECTANSWER: return VarValue::Text(GetCorrectAnswer());
    case VarQUESTIONANSWER: return VarValue::Text(src.ScoreAnswer(e.ElementID));
    case VarDATE:
        return VarValue::Text(Services::clock().now().date().toString(QStringLiteral("dd/MM/yyyy")));
    case VarDAY: return VarValue::Number(Services::clock().now().date().day());
    case VarMONTH: return VarValue::Number(Services::clock().now().date().month());
    case VarYEAR: return VarValue::Number(Services::clock().now().date().year());
    case VarTIME:
        return VarValue::Text(Services::clock().now().time().toString(QStringLiteral("HH:mm:ss")));
    case VarCHECKBOXES: {
        QString s;
        // One letter per check box in list order; for example ticked, unticked, ticked gives
        // "TFT", and no boxes give an empty text.
        for (bool ticked : src.InteractionCheckBoxes())
            s += ticked ? u'T' : u'F';
        return VarValue::Text(s);
    }
    case VarELAPSEDTIME: {
        // Measured from the stored STARTTIME text. When that entry is missing, start is empty, and
        // TimeDifference then returns an empty text.
        const int i = IndexOfID(SystemVariableID(VarSTARTTIME));
        const QString start = i < 0 ? QString() : T().vars[i].value.toText();
        return VarValue::Text(TimeDifference(start, ShortTime(Services::clock().now().time())));
    }
    case VarRUNTOTAL: return VarValue::Number(src.PossibleScore());
    case VarRUNOPTOTAL: return VarValue::Number(src.OptionMaxScore(e.OptionID));
    case VarRUNPERCENTSCORE: return VarValue::Number(Percent(src.TotalScore(), src.PossibleScore()));
    case VarELEMENTNUMBER:
        // An element number of 0 reads as an empty text rather than the number 0.
        return e.ElementNumber == 0 ? VarValue::Text(QString()) : VarValue::Number(e.ElementNumber);
    case VarOPTIONTIME:
        return VarValue::Text(
            TimeDifference(e.OptionStartTime, ShortTime(Services::clock().now().time())));
    default: return v.value;
    }
}

VarValue Read(const VariableClass& v)
{
    const int code = SystemCode(v);
    return code < 0 ? v.value : ReadSystem(code, v);
}

// "H:M" with whole hours and minutes; false when the text is no such time.
bool ReadHoursMinutes(const QString& text, int& h, int& m)
{
    // Allows surrounding spaces and an optional seconds part, which is matched but ignored;
    // "9:05:30" reads as 9 and 5.
    static const QRegularExpression re(QStringLiteral("^\\s*(\\d{1,2}):(\\d{1,2})(?::\\d{1,2})?\\s*$"));
    const auto match = re.match(text);
    if (!match.hasMatch())
        return false;
    h = match.captured(1).toInt();
    m = match.captured(2).toInt();
    // Values outside a clock, such as "25:10" or "10:75", are refused even though the pattern
    // matched.
    return h < 24 && m < 60;
}

void Register(int32_t objectID, char cls)
{
    // Each object ID appears at most once per table, however often its texts name variables of
    // that class.
    const int table = cls == 'E' ? 0 : cls == 'I' ? 1 : 2;
    QVector<int32_t>& t = T().refresh[table];
    if (!t.contains(objectID))
        t.append(objectID);
}

} // namespace

QString SystemVariableName(int code)
{
    // Codes outside 0..38 give an empty name rather than reading past kSystem.
    return code >= 0 && code < SystemVariableCount ? QString::fromLatin1(kSystem[code].name) : QString();
}

// Pads the code with zeros to four digits; for example 5 gives "0005" and 38 gives "0038".
QString SystemVariableID(int code) { return QStringLiteral("%1").arg(code, 4, 10, QLatin1Char('0')); }

char SystemVariableClass(int code)
{
    return code >= 0 && code < SystemVariableCount ? kSystem[code].refresh : 0;
}

void AddSystemVariable(const QString& name, const QString& code)
{
    Table& t = T();
    // Both keys are checked before anything is appended, so a clash leaves the table untouched.
    if (t.byID.contains(Key(code)) || t.byName.contains(Key(name)))
        throw SxError(ErrDuplicateKey);
    VariableClass v;
    v.Name = name;
    v.ID = code;
    v.System = true;
    t.vars.append(v);
    // The index is taken after append, so it is the new entry's position.
    t.byID.insert(Key(code), static_cast<int>(t.vars.size() - 1));
    t.byName.insert(Key(name), code);
}

void BuildVariableTable()
{
    // Emptying first also clears the refresh tables, and it makes the duplicate check in
    // AddSystemVariable pass for all 39 entries.
    ClearVariableTable();
    for (int code = 0; code < SystemVariableCount; ++code)
        AddSystemVariable(SystemVariableName(code), SystemVariableID(code));
    // The values are set only after every system entry exists, because SetValueByID throws for an
    // ID not in the table.
    SetSystemValue(VarSTARTTIME, VarValue::Text(ShortTime(Services::clock().now().time())));
    const int depth = Services::screen().colourDepth();
    // 2 raised to the colour depth; for example a depth of 24 gives 16777216.
    SetSystemValue(VarCOLOURS, VarValue::Text(NumberText(std::ldexp(1.0, depth))));
    SetSystemValue(VarFULLNAME, VarValue::Text(QStringLiteral("TRAINEE STUDENT")));
    SetSystemValue(VarFIRSTNAME, VarValue::Text(QStringLiteral("TRAINEE")));
    SetSystemValue(VarLASTNAME, VarValue::Text(QStringLiteral("STUDENT")));
}

void ClearVariableTable()
{
    Table& t = T();
    t.vars.clear();
    t.byID.clear();
    t.byName.clear();
    ClearRefreshTables();
}

const QVector<VariableClass>& VariableList() { return T().vars; }

void AddVariable(const VariableClass& v)
{
    Table& t = T();
    if (t.byID.contains(Key(v.ID)) || t.byName.contains(Key(v.Name)))
        throw SxError(ErrDuplicateKey);
    t.vars.append(v);
    t.byID.insert(Key(v.ID), static_cast<int>(t.vars.size() - 1));
    t.byName.insert(Key(v.Name), v.ID);
}

const VariableClass* FindVariable(const QString& id)
{
    const int i = IndexOfID(id);
    // The pointer refers into vars and is invalidated by any later AddVariable or
    // ClearVariableTable.
    return i < 0 ? nullptr : &T().vars[i];
}

VarValue ValueByID(const QString& id)
{
    const int i = IndexOfID(id);
    if (i < 0)
        Missing();
    // Goes through Read, so system variables get their computed value, not the stored one.
    return Read(T().vars[i]);
}

VarValue ValueByName(const QString& name)
{
    const auto it = T().byName.constFind(Key(name));
    if (it == T().byName.constEnd())
        Missing();
    // A name resolves to its ID first, so it passes through the same ID lookup and Read as a
    // direct ID read.
    return ValueByID(it.value());
}

void SetValueByID(const QString& id, const VarValue& v)
{
    const int i = IndexOfID(id);
    if (i < 0)
        Missing();
    // Overwrites the stored value only. For computed system variables a later read still returns
    // the computed value.
    T().vars[i].value = v;
}

void SetValueByName(const QString& name, const VarValue& v)
{
    const auto it = T().byName.constFind(Key(name));
    if (it == T().byName.constEnd())
        Missing();
    SetValueByID(it.value(), v);
}

VarValue SystemValue(int code) { return ValueByID(SystemVariableID(code)); }
void SetSystemValue(int code, const VarValue& v) { SetValueByID(SystemVariableID(code), v); }

bool IsVariable(const QString& id) { return IndexOfID(id) >= 0; }

QString LookupVariableText(const QString& name)
{
    const auto it = T().byName.constFind(Key(name));
    if (it == T().byName.constEnd())
        return u'[' + name + u']';
    // A value that cannot be read leaves the reference as it was written.
    return IgnoringErrorsOr(u'[' + name + u']', [&] { return ValueByID(it.value()).toText(); });
}

QString GetTheID(const QString& text)
{
    const qsizetype a = text.indexOf(u'[');
    if (a < 0)
        return QStringLiteral("-1");
    const qsizetype b = text.indexOf(u']', a + 1);
    if (b < 0)
        throw SxError(ErrInvalidCall);
    // Only the first bracketed part counts; "a[12]b[13]" gives "12".
    return text.mid(a + 1, b - a - 1);
}

QString ValueOfID(const QString& text)
{
    // A reference that does not resolve stays as it was written.
    return IgnoringErrorsOr(text, [&]() -> QString {
        const QString t = text.trimmed();
        // A non-numeric reference such as a name is returned unchanged.
        if (!IsNumeric(t))
            return text;
        // The number is converted through CDbl and CLng. A negative result addresses a lesson
        // object, so "-7" reads the value of object 7.
        const int32_t n = CLng(CDbl(t));
        if (n < 0) {
            // The most negative int32 has no positive counterpart, so it is kept as written rather
            // than negated.
            if (n == INT32_MIN)
                return text;
            const std::optional<ObjectState> o = VarSources().ObjectById(-n);
            return o ? o->value.toText() : text;
        }
        // A non-negative reference is looked up by its trimmed text, so the text must match the
        // variable's ID as written, such as "0019" for FIRSTNAME.
        return ValueByID(t).toText();
    });
}

QString ConvertFromIDs(const QString& text, bool wrap, const QString& wrapper, bool quoteValues)
{
    return LoggedOr(QStringLiteral("ConvertFromIDs"), text, [&] {
        QString out;
        // Text before each "[" is copied only when its reference is replaced, so out always covers
        // text up to pos.
        qsizetype pos = 0; // the text from pos on is not yet copied
        for (;;) {
            const qsizetype a = text.indexOf(u'[', pos);
            if (a < 0)
                break;
            const qsizetype b = text.indexOf(u']', a + 1);
            // A missing "]" throws, and LoggedOr then returns the whole original text.
            if (b < 0)
                throw SxError(ErrInvalidCall);
            const QString id = text.mid(a + 1, b - a - 1);
            out += QStringView(text).mid(pos, a - pos);
            pos = b + 1;
            if (id.isEmpty()) {
                // An empty "[]" is copied through as is, without a lookup.
                out += QStringLiteral("[]");
                continue;
            }
            QString value = ValueOfID(id);
            if (quoteValues)
                value.replace(u'"', QChar(0));
            if (wrap) {
                if (wrapper == QLatin1String("*"))
                    value = u'[' + value + u']';
                else
                    value = wrapper + value + wrapper;
            }
            out += value;
            // out.size() - pos measures how far the output has outgrown the part of the input it
            // replaces. Passing the limit throws, and the whole text comes back unchanged.
            if (out.size() - pos > MaxSubstitutionGrowth)
                throw SxError(ErrOutOfMemory);
        }
        out += QStringView(text).mid(pos);
        return out;
    });
}

namespace {

// 'C' upper-cases and 'S' removes every space; each filter letter is independent and may appear
// anywhere in the filter text.
QString ApplyFilters(QString s, const QString& filters)
{
    if (filters.contains(u'C'))
        s = s.toUpper();
    if (filters.contains(u'S'))
        s.remove(u' ');
    return s;
}

double NumberOrZero(const QString& s)
{
    // Any text that CDbl rejects counts as 0, so two unreadable answers compare equal under 'N'.
    return IgnoringErrorsOr(0.0, [&] { return CDbl(s); });
}

bool AnswerFits(const QString& answer, const QString& expected, const QString& filters)
{
    const QString a = ApplyFilters(answer, filters);
    const QString x = ApplyFilters(expected, filters);
    // 'W' takes precedence over 'N', and without either the filtered texts must match exactly.
    if (filters.contains(u'W'))
        return Match(x, a, -1);
    if (filters.contains(u'N'))
        return NumberOrZero(a) == NumberOrZero(x);
    return a == x;
}

} // namespace

bool IsCorrect()
{
    return LoggedOr(QStringLiteral("IsCorrect"), false, [&]() -> bool {
        const EngineState& e = EngineNow();
        const ElementAnswers& p = e.Answers;
        const QString answer = SystemValue(VarANSWER).toText();
        switch (e.ElementType) {
        // The answer is a comma list of letters. Wrapping it in commas lets ",A," match only whole
        // items, and only letters A to J are checked.
        case 6: {
            const QString s = u',' + answer.toUpper() + u',';
            int found = 0;
            for (int i = 0; i < 10; ++i) {
                const QString item = u',' + QChar(u'A' + i) + u',';
                if (s.contains(item)) {
                    // Any chosen letter that is not a correct choice fails at once.
                    if (!p.Choice[static_cast<size_t>(i)])
                        return false;
                    ++found;
                }
            }
            // Every correct letter must be given too. For example, with A and C correct and
            // Answers 2, "C,A" gives true and "A" gives false; a letter repeated in the answer is
            // counted once.
            return found == p.Answers;
        }
        case 7: return CBool(answer) == p.YesTrue;
        case 8:
            if (answer.toUpper() == QLatin1String("YES"))
                return p.YesTrue;
            return !p.YesTrue;
        case 10: {
            const QString& f = e.ResponseFilters;
            // The first stored answer is always compared, even when blank. The other three are
            // compared only when not blank after trimming.
            if (AnswerFits(answer, p.Answer[0], f))
                return true;
            for (size_t i = 1; i < 4; ++i)
                if (!p.Answer[i].trimmed().isEmpty() && AnswerFits(answer, p.Answer[i], f))
                    return true;
            return false;
        }
        default: return false;
        }
    });
}

QString GetCorrectAnswer()
{
    return LoggedOr(QStringLiteral("GetCorrectAnswer"), QString(), [&]() -> QString {
        const EngineState& e = EngineNow();
        const ElementAnswers& p = e.Answers;
        switch (e.ElementType) {
        case 6: {
            QStringList letters;
            for (int i = 0; i < 10; ++i)
                if (p.Choice[static_cast<size_t>(i)])
                    letters << QString(QChar(u'A' + i));
            // The correct letters in alphabetical order, for example "A,C".
            return letters.join(u',');
        }
        case 7: return p.YesTrue ? QStringLiteral("True") : QStringLiteral("False");
        case 8: return p.YesTrue ? QStringLiteral("Yes") : QStringLiteral("No");
        case 10: {
            QStringList answers;
            // Empty answers are left out, so answers A and C with B empty give "A,C".
            for (const QString& a : p.Answer)
                if (!a.isEmpty())
                    answers << a;
            return answers.join(u',');
        }
        default: return QString();
        }
    });
}

QString TimeDifference(const QString& start, const QString& now)
{
    int h1 = 0, m1 = 0, h2 = 0, m2 = 0;
    if (!ReadHoursMinutes(start, h1, m1) || !ReadHoursMinutes(now, h2, m2))
        return QString();
    int minutes = m2 - m1;
    // A negative minute difference borrows an hour. For example, start "23:50" and now "0:10" give
    // minutes -40 and hours -24, which become 20 and 0, so the result is "0:20".
    int hours = h2 - h1 - (minutes < 0 ? 1 : 0);
    if (hours < 0)
        hours += 24;
    if (minutes < 0)
        minutes += 60;
    // No zero padding: 1 hour 5 minutes gives "1:5".
    return QString::number(hours) + u':' + QString::number(minutes);
}

QString SubstituteVariables(const QString& text, int32_t objectID, bool* refersToSystem)
{
    if (refersToSystem)
        *refersToSystem = false;
    const bool translate = Settings().TranslationPresent;
    QString out;
    qsizetype pos = 0;  // the text from pos on is not yet copied
    // Kept apart from pos, so that a bracket that is not a variable is skipped by the search but
    // stays in the uncopied span and is copied with the next chunk.
    qsizetype from = 0; // where the search for the next reference goes on
    for (;;) {
        const qsizetype a = text.indexOf(u'[', from);
        if (a < 0)
            break;
        const qsizetype b = text.indexOf(u']', a + 1);
        if (b < 0)
            break;
        from = b + 1;
        QString name = text.mid(a + 1, b - a - 1);
        if (translate) {
            // The translated name replaces the written one for the lookup and for the value; when
            // the file has no entry the written name is used.
            if (const std::optional<QString> t = VarSources().TranslateVariableName(name))
                name = *t;
        }
        const auto it = T().byName.constFind(Key(name));
        if (it == T().byName.constEnd())
            continue; // not a variable: the reference stays as written (copied later)
        const QString value = LookupVariableText(name);
        // Stops before this reference when replacing it would pass the growth limit. This and all
        // later references stay as written.
        if (out.size() + (a - pos) + value.size() - (b + 1) > MaxSubstitutionGrowth)
            break;
        if (const VariableClass* v = FindVariable(it.value()); v && v->System) {
            if (refersToSystem)
                *refersToSystem = true;
            const int code = SystemCode(*v);
            // Only objects given by the caller are registered, and only for codes 0..38.
            if (objectID != NoObjectID && code >= 0)
                Register(objectID, SystemVariableClass(code));
        }
        out += QStringView(text).mid(pos, a - pos);
        out += value;
        pos = b + 1;
    }
    out += QStringView(text).mid(pos);
    return out;
}

const QVector<int32_t>& RefreshTable(int table)
{
    static const QVector<int32_t> none;
    // An index outside 0..2 gives a shared empty list rather than reading past refresh.
    return table >= 0 && table < 3 ? T().refresh[table] : none;
}

void ClearRefreshTables()
{
    for (auto& t : T().refresh)
        t.clear();
}

} // namespace sx
