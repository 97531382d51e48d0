// User variables: declarations in the preference text, variable action records and
// their assignments.
#include "VarsFixture.h"

#include "data/LessonStore.h"
#include "platform/SxError.h"
#include "vars/UserVariables.h"

using namespace sx;
using varstest::VarsTest;

namespace {

class UserVariables : public VarsTest {};

// The block sits between other preference lines, so a test shows that only the lines between the
// markers are read.
QString Prefs(const QString& block)
{
    return QStringLiteral("AutoScoring=1\r\n[STARTUSERVARIABLES]\r\n") + block +
           QStringLiteral("[ENDUSERVARIABLES]\r\nWidth=800\r\n");
}

TEST_F(UserVariables, DeclarationsFromThePreferenceText)
{
    // The declarations show the edge cases. The ID " 13 " is read as 13. A second ID 12, the name
    // "count" in another case, and the system name Score are each rejected. The empty line stops
    // the reading before AfterTheGap.
    ExtractUserVariablesFromText(Prefs(QStringLiteral(
        "|NAME=Count||DESCRIPTION=How many||TYPE=0||ID=12|\r\n"
        "|NAME=Greeting||DESCRIPTION=||TYPE=1||ID= 13 |\r\n"
        "|NAME=Odd||TYPE=x||ID=y|\r\n"
        "|NAME=Again||TYPE=1||ID=12|\r\n"
        "|NAME=count||TYPE=1||ID=14|\r\n"
        "|NAME=Score||TYPE=0||ID=15|\r\n"
        "\r\n"
        "|NAME=AfterTheGap||TYPE=0||ID=16|\r\n")));
    const VariableClass* count = FindVariable(QStringLiteral("12"));
    ASSERT_NE(count, nullptr);
    EXPECT_EQ(count->Name, QStringLiteral("Count"));
    EXPECT_EQ(count->Description, QStringLiteral("How many"));
    EXPECT_EQ(count->VariableType, 0);
    EXPECT_TRUE(count->UserVariable);
    EXPECT_FALSE(count->System);
    EXPECT_TRUE(count->value.isEmpty());
    const VariableClass* greeting = FindVariable(QStringLiteral("13"));
    ASSERT_NE(greeting, nullptr);
    EXPECT_EQ(greeting->VariableType, 1);
    const VariableClass* odd = FindVariable(QStringLiteral("0"));   // non-numeric ID and TYPE read as 0
    ASSERT_NE(odd, nullptr);
    EXPECT_EQ(odd->Name, QStringLiteral("Odd"));
    EXPECT_EQ(odd->VariableType, 0);
    EXPECT_FALSE(IsVariable(QStringLiteral("14")));  // the name is taken (any case)
    EXPECT_FALSE(IsVariable(QStringLiteral("15")));  // a system variable's name
    EXPECT_FALSE(IsVariable(QStringLiteral("16")));  // the empty line ended the reading
    // Names are matched without regard to case, and a variable with no value gives empty text.
    EXPECT_EQ(ValueByName(QStringLiteral("COUNT")).toText(), QString());
    // One MakeVariable 457 is logged for each rejected declaration: the repeated ID, the repeated
    // name and the system name.
    EXPECT_EQ(errors, (QStringList{QStringLiteral("MakeVariable 457"), QStringLiteral("MakeVariable 457"),
                                   QStringLiteral("MakeVariable 457")}));
    EXPECT_EQ(VariableList().size(), SystemVariableCount + 3);
}

TEST_F(UserVariables, NoBlockNoVariables)
{
    // These three texts have no start marker, have a start marker with no end, or have the end
    // before the start, and none of them adds a variable.
    ExtractUserVariablesFromText(QStringLiteral("AutoScoring=1\r\n|NAME=Count||ID=12|\r\n"));
    ExtractUserVariablesFromText(QStringLiteral("[STARTUSERVARIABLES]\r\n|NAME=Count||ID=12|\r\n"));
    ExtractUserVariablesFromText(QStringLiteral("[ENDUSERVARIABLES][STARTUSERVARIABLES]"));
    EXPECT_EQ(VariableList().size(), SystemVariableCount);
    // From the open store: the lesson record's Preferences text.
    StoreTable lesson;
    lesson.name = QStringLiteral("Lesson");
    lesson.columns = {QStringLiteral("ID#"), QStringLiteral("Preferences")};
    lesson.rows = {{QStringLiteral("0"), Prefs(QStringLiteral("|NAME=Count||TYPE=0||ID=12|\r\n"))}};
    SetStore(LessonDatabaseClass::FromTables({lesson}));
    // ExtractUserVariables(0) reads the Preferences text of the row whose ID# is 0.
    ExtractUserVariables(0);
    SetStore(nullptr);
    EXPECT_TRUE(IsVariable(QStringLiteral("12")));
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(UserVariables, Assignments)
{
    // As the cases use them, type 0 holds numbers and type 1 holds text.
    MakeVariable(QStringLiteral("Count"), QString(), 0, 12);
    MakeVariable(QStringLiteral("Name"), QString(), 1, 3);
    MakeVariable(QStringLiteral("Letter"), QString(), 1, 7);
    MakeVariable(QStringLiteral("Half"), QString(), 0, 8);
    SetValueByID(QStringLiteral("3"), VarValue::Text(QStringLiteral("Ann")));

    // The cases run in order on the same variables, so each one starts from the values the earlier
    // ones left. In the second case, 12 holds 1, so (1 + 1) × 10 = 20. The 1/0 case stores 0, and
    // the last case then sets 5.
    struct Case { const char* lines; const char* id; const char* value; } cases[] = {
        {"[12]=[12]+1", "12", "1"},                    // empty reads as nothing: +1
        {"[12]=[12]+1\r\n[12]=[12]*10", "12", "20"},  // later lines see earlier ones
        {"[7]=\"Dear \"[3]", "7", "Dear Ann"},
        {"[7]=UCASE([3])\"!\"", "7", "ANN!"},
        {"[0000]=5", "0000", "5"},
        {"[8]=0.1", "8", "0.100000001490116"},
        {"[8] = 2*3", "8", "6"},
        {"[12]=", "12", "20"},                         // nothing after "=": skipped
        {"[12]", "12", "20"},                          // no "=": skipped
        {"[99]=1", "12", "20"},                        // not a variable: skipped
        {"[12]=1/0", "12", "0"},                       // an error stores 0
        {"[12]=5\r\n\r\n[12]=6", "12", "5"},          // an empty line ends the run
    };
    for (const auto& c : cases) {
        // A count of 1 does not stop the run after one line: the second case runs both of its
        // lines.
        DoExpressionEvaluation(QString::fromLatin1(c.lines), 1);
        EXPECT_EQ(ValueByID(QString::fromLatin1(c.id)).toText(), QString::fromLatin1(c.value)) << c.lines;
    }
    // The only error logged across all the cases is number 11, from 1/0.
    EXPECT_EQ(errors, QStringList{QStringLiteral("NumericExpressionValue 11")});

    // A value holding double quotes stays whole in a text assignment.
    SetValueByID(QStringLiteral("3"), VarValue::Text(QStringLiteral("say \"hi\", (ok)")));
    DoExpressionEvaluation(QStringLiteral("[7]=\"<\"[3]\">\""), 1);
    // Quotes, a comma and parentheses in the value all survive being joined into text.
    EXPECT_EQ(ValueByID(QStringLiteral("7")).toText(), QStringLiteral("<say \"hi\", (ok)>"));

    // A count of 0 runs nothing.
    DoExpressionEvaluation(QStringLiteral("[12]=99"), 0);
    EXPECT_EQ(ValueByID(QStringLiteral("12")).toText(), QStringLiteral("5"));

    // A target without its closing bracket ends the run.
    errors.clear();
    // The run stops at "[12=1", logs DoExpressionEvaluation 5, and never reaches the second line,
    // so 12 keeps 5.
    DoExpressionEvaluation(QStringLiteral("[12=1\r\n[12]=2"), 2);
    EXPECT_EQ(ValueByID(QStringLiteral("12")).toText(), QStringLiteral("5"));
    EXPECT_EQ(errors, QStringList{QStringLiteral("DoExpressionEvaluation 5")});
}

TEST_F(UserVariables, VariableActionRecord)
{
    MakeVariable(QStringLiteral("Count"), QString(), 0, 12);
    // The record gives the expression lines up to the marker spelled as it is here. The response
    // block holds one condition: ATTEMPT < 1.
    const QString body = QStringLiteral(
        "[VARIABLEOBJECT]\r\n"
        "PropertyString=0\r\n"
        "ActionName=Add one\r\n"
        "Reference=ref\r\n"
        "objectid=4711\r\n"
        "ExpressionNumber=2\r\n"
        "Expression=[12]=[12]+1\r\n[12]=[12]*3\r\n[ENDOFEXPRESSSION]\r\n"
        "ChangeAction=False\r\n"
        "[STARTRESPONSE]\r\nFILTER=\r\nCONDITIONS=1\r\n") +
        varstest::CondLine(QStringLiteral("IF"), varstest::VarLhs(QStringLiteral("ATTEMPT"), QStringLiteral("0005")),
                           QStringLiteral("<"), QStringLiteral(" 1")) +
        QStringLiteral("\r\n[ENDRESPONSE]\r\n[ENDOFOBJECT]");
    const VariableActionRecord r = ReadVariableActionRecord(body);
    EXPECT_EQ(r.ID, 4711);
    EXPECT_EQ(r.NumExpressions, 2);
    EXPECT_EQ(r.Expressions, QStringLiteral("[12]=[12]+1\r\n[12]=[12]*3"));
    EXPECT_FALSE(r.ChangeAction);
    EXPECT_EQ(r.ActionName, QStringLiteral("Add one"));
    EXPECT_EQ(r.ReferencedAction, QStringLiteral("ref"));
    // Conditions keeps the whole response block, markers included.
    EXPECT_TRUE(r.Conditions.startsWith(QStringLiteral("[STARTRESPONSE]")));
    EXPECT_TRUE(r.Conditions.endsWith(QStringLiteral("[ENDRESPONSE]")));

    // ATTEMPT is empty (0) so the condition holds: (0+1)*3.
    RunVariableAction(r);
    EXPECT_EQ(ValueByID(QStringLiteral("12")).toText(), QStringLiteral("3"));
    SetSystemValue(VarATTEMPT, VarValue::Number(1));
    RunVariableAction(r);
    // ATTEMPT is now 1, so the condition fails, the expressions do not run, and 12 stays 3.
    EXPECT_EQ(ValueByID(QStringLiteral("12")).toText(), QStringLiteral("3"));

    QString change = body;
    // A change action also carries ChangeID and OriginalID, which are read only in this form.
    change.replace(QStringLiteral("ChangeAction=False"), QStringLiteral("ChangeAction=True\r\nChangeID=5\r\nOriginalID=6"));
    const VariableActionRecord c = ReadVariableActionRecord(change);
    EXPECT_TRUE(c.ChangeAction);
    EXPECT_EQ(c.ChangeID, 5);
    EXPECT_EQ(c.OriginalID, 6);

    QString noId = body;
    noId.replace(QStringLiteral("objectid=4711"), QStringLiteral("objectid=abc"));
    // An objectid that is not a number makes the reader throw SxError.
    EXPECT_THROW(ReadVariableActionRecord(noId), SxError);
    QString noMarker = body;
    noMarker.replace(QStringLiteral("[ENDOFEXPRESSSION]"), QStringLiteral("[ENDOFEXPRESSION]"));
    // Without the marker spelled as the reader expects, no expression lines are taken.
    EXPECT_EQ(ReadVariableActionRecord(noMarker).Expressions, QString());
}

} // namespace
