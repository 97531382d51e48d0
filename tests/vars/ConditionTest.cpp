// Condition blocks: fixed columns, filters, operators, connectives, left-hand sides
// naming variables and objects, and the wildcard match.
#include "VarsFixture.h"

#include "data/Outline.h"
#include "vars/Conditions.h"
#include "vars/UserVariables.h"

using namespace sx;
using varstest::CondLine;
using varstest::ObjLhs;
using varstest::VarLhs;
using varstest::VarsTest;

namespace {

// Fixture state: ANSWER is "Paris" and ATTEMPT is 2. The user variables are Count (ID 112, value
// 10) and Label (ID 113, text "10"). There is a three-item outline, plus objects 55 to 66 for
// left-hand sides that name objects.
class Conditions : public VarsTest {
protected:
    void SetUp() override
    {
        VarsTest::SetUp();
        SetSystemValue(VarANSWER, VarValue::Text(QStringLiteral("Paris")));
        SetSystemValue(VarATTEMPT, VarValue::Number(2));
        // The third argument is 0 for Count and 1 for Label; the cases then treat Count as numeric
        // and Label as text.
        MakeVariable(QStringLiteral("Count"), QString(), 0, 112);
        MakeVariable(QStringLiteral("Label"), QString(), 1, 113);
        SetValueByID(QStringLiteral("112"), VarValue::Number(10));
        SetValueByID(QStringLiteral("113"), VarValue::Text(QStringLiteral("10")));
        // The entity named in quality-control lines: "Page 3" of the outline.
        Outline().clear();
        for (const char* caption : {"Lesson", "Part", "Page 3"}) {
            OutlineItem it;
            it.caption = QString::fromLatin1(caption);
            Outline().append(it);
        }
        // Position 2 is "Page 3", the entity named in the quality-control line of LeftHandSides.
        Engine().CurrentEntityPos = 2;
        auto& objects = sources().objects;
        // ActionType 15 objects. The cases expect 60 (down frame 1) to read True and 61 (down
        // frame 2) to read False. With a picture, 62 (control 1) reads False and 63 (control 0)
        // reads True. Object 64 (cycle 5) reads its control value "1".
        const auto button = [](int16_t cycle, bool picture, int16_t downFrame, const VarValue& control) {
            ObjectState o;
            o.ActionType = 15;
            o.cycle = cycle;
            o.hasPicture = picture;
            o.downFrame = downFrame;
            o.controlValue = control;
            return o;
        };
        // ActionType 43 with a Boolean control reads "True", the Radio cases.
        objects[55].ActionType = 43;
        objects[55].controlValue = VarValue::Boolean(true);
        objects[60] = button(4, false, 1, VarValue());
        objects[61] = button(4, false, 2, VarValue());
        objects[62] = button(6, true, 0, VarValue::Number(1));
        objects[63] = button(7, true, 0, VarValue::Number(0));
        objects[64] = button(5, true, 0, VarValue::Number(1));
        // Cycle 2 reads the object's own value, "NEXT".
        objects[65] = button(2, false, 0, VarValue());
        objects[65].value = VarValue::Text(QStringLiteral("NEXT"));
        // ActionType 29 reads its value text, "typed".
        objects[66].ActionType = 29;
        objects[66].value = VarValue::Text(QStringLiteral("typed"));
    }
    void TearDown() override
    {
        // Outline() is shared state, so the three items are removed for the tests that follow.
        Outline().clear();
        VarsTest::TearDown();
    }
    // Left-hand sides for the system variables ANSWER and ATTEMPT, with IDs written as four
    // digits.
    static QString Answer() { return VarLhs(QStringLiteral("ANSWER"), QStringLiteral("0000")); }
    static QString Attempt() { return VarLhs(QStringLiteral("ATTEMPT"), QStringLiteral("0005")); }
};

// One condition block: its filter letters, its lines and the expected overall result.
struct BlockCase {
    const char* filters;
    QStringList lines;
    bool truth;
};

// For filters "C" and one line the result is
// "[STARTRESPONSE]\r\nFILTER=C\r\nCONDITIONS=1\r\n<line>\r\n[ENDRESPONSE]". Each line ends in
// CRLF, because a last line without one is not read (see BlockReading).
QString Block(const QString& filters, const QStringList& lines)
{
    QString b = QStringLiteral("[STARTRESPONSE]\r\nFILTER=") + filters + QStringLiteral("\r\nCONDITIONS=") +
                QString::number(lines.size()) + QStringLiteral("\r\n");
    for (const QString& l : lines)
        b += l + QStringLiteral("\r\n");
    return b + QStringLiteral("[ENDRESPONSE]");
}

TEST_F(Conditions, LinesToTruth)
{
    const QString ans = Answer();
    const QString att = Attempt();
    const QString count = VarLhs(QStringLiteral("Count"), QStringLiteral("0112"));
    const QString label = VarLhs(QStringLiteral("Label"), QStringLiteral("0113"));
    // Filters as the cases use them: C ignores case, N compares a text variable as a number, W
    // turns on * and ?, S ignores spaces, and CS combines two filters. An IN list needs a comma
    // after every item. A later IF restarts the result, AND and OR combine with the running
    // result, and an empty block is false.
    const BlockCase cases[] = {
        {"", {CondLine("IF", ans, "=", " Paris")}, true},
        {"", {CondLine("if", ans, "=", " Paris")}, true},
        {"", {CondLine("IF", ans, "=", " paris")}, false},
        {"C", {CondLine("IF", ans, "=", " paris")}, true},
        {"", {CondLine("IF", ans, "<>", " paris")}, true},
        {"", {CondLine("IF", ans, "", " Paris")}, true},           // blank operator means =
        {"", {CondLine("IF", ans, "=", " Paris   ")}, true},       // trailing spaces go
        {"", {CondLine("IF", ans, ">", " Berlin")}, true},
        {"", {CondLine("IF", ans, "<", " Berlin")}, false},
        {"", {CondLine("IF", ans, "<=", " Paris")}, true},
        {"", {CondLine("IF", ans, ">=", " Rome")}, false},
        {"", {CondLine("IF", att, ">=", " 2")}, true},
        {"", {CondLine("IF", att, ">", " 10")}, false},            // ATTEMPT compares as a number
        {"", {CondLine("IF", att, "<>", " 2.0")}, false},
        {"", {CondLine("IF", att, "=", " abc")}, false},           // no number counts as 0
        {"", {CondLine("IF", count, ">", " 9")}, true},            // numeric user variable
        {"", {CondLine("IF", label, ">", " 9")}, false},           // text user variable
        {"N", {CondLine("IF", label, ">", " 9")}, true},
        {"", {CondLine("IF", att, "IN", " 1, 2, 3,")}, true},
        {"", {CondLine("IF", att, "IN", " 1,3,")}, false},
        {"", {CondLine("IF", ans, "IN", " Rome,Paris,")}, true},
        {"", {CondLine("IF", ans, "IN", " Rome,Paris")}, false},   // the last item needs its comma
        {"", {CondLine("IF", ans, "IN", " Rome, Paris,")}, true},
        {"W", {CondLine("IF", ans, "=", " P*s")}, true},
        {"W", {CondLine("IF", ans, "<>", " P*s")}, false},
        {"W", {CondLine("IF", ans, "=", " *a")}, false},
        {"", {CondLine("IF", ans, "=", " P*s")}, false},
        {"S", {CondLine("IF", ans, "=", " Pa r is")}, true},
        {"CS", {CondLine("IF", ans, "=", " PA RIS")}, true},
        {"", {CondLine("IF", ans, "=", "[0000]")}, true},          // a reference on the right
        {"", {CondLine("IF", ans, "=", " [0000]")}, false},        // ... keeps a leading space
        {"", {CondLine("IF", ans, "XX", " whatever")}, false},     // "Paris" is no truth value: unchanged
        {"", {CondLine("IF", ans, "=", " Rome"), CondLine("OR", ans, "=", " Paris")}, true},
        {"", {CondLine("IF", ans, "=", " Paris"), CondLine("AND", ans, "=", " Rome")}, false},
        {"", {CondLine("IF", ans, "=", " Paris"), CondLine("AND", att, "=", " 2")}, true},
        {"", {CondLine("IF", ans, "=", " Rome"), CondLine("ELSE", QString(), QString(), QString())}, true},
        {"", {CondLine("IF", ans, "=", " Paris"), CondLine("IF", ans, "=", " Rome")}, false},
        {"", {CondLine("AND", ans, "=", " Paris")}, false},        // the running result starts false
        {"", {CondLine("OR", ans, "=", " Paris")}, true},
        {"", {CondLine("XOR", ans, "=", " Paris")}, false},        // unknown connective: no effect
        {"", {}, false},
        {"", {CondLine("IF", ObjLhs("Radio", 55), "=", " True")}, true},
        {"", {CondLine("IF", ObjLhs("Toggle", 60), "=", " True")}, true},
        {"", {CondLine("IF", ObjLhs("Toggle", 61), "=", " False")}, true},
        {"", {CondLine("IF", ObjLhs("Toggle", 62), "=", " False")}, true},
        {"", {CondLine("IF", ObjLhs("Toggle", 63), "=", " True")}, true},
        {"", {CondLine("IF", ObjLhs("Toggle", 64), "=", " 1")}, true},
        {"", {CondLine("IF", ObjLhs("Button", 65), "=", " NEXT")}, true},
        {"", {CondLine("IF", ObjLhs("Field", 66), "=", " typed")}, true},
        {"", {CondLine("IF", ObjLhs("Radio", 55), "", " ")}, true}, // no operator: the value as a truth value
    };
    // The block text is printed with any failing case so the offending input is visible.
    for (const auto& c : cases) {
        const QString block = Block(QString::fromLatin1(c.filters), c.lines);
        EXPECT_EQ(ConditionTrue(block), c.truth) << block.toStdString();
    }
    // The comparison that raised the error leaves the running result as it was.
    EXPECT_EQ(errors, QStringList{QStringLiteral("Evaluate_Condition 13")});
    // Every object the cases name exists, so no quality-control line is written.
    EXPECT_TRUE(quality.isEmpty());
}

TEST_F(Conditions, ValuesWithLineBreaks)
{
    SetSystemValue(VarANSWER, VarValue::Text(QStringLiteral("a\r\nb  ")));
    // The line break is dropped and trailing spaces are trimmed, so "a\r\nb  " equals "ab".
    EXPECT_TRUE(ConditionTrue(Block(QString(), {CondLine("IF", Answer(), "=", " ab")})));
}

TEST_F(Conditions, RightHandVariablesByID)
{
    SetSystemValue(VarANSWER, VarValue::Text(QStringLiteral("TRAINEE")));
    // A four-digit right side is read as a variable ID. Both lines compare equal to "TRAINEE", so
    // ID 0019 holds that text, and the leading "xx" does not stop the lookup.
    EXPECT_TRUE(ConditionTrue(Block(QString(), {CondLine("IF", Answer(), "=", "0019")})));
    EXPECT_TRUE(ConditionTrue(Block(QString(), {CondLine("IF", Answer(), "=", "xx0019")})));
    // 0112 is Count's ID; giving it the same text makes the user-variable lookup on the right side
    // match too.
    SetValueByID(QStringLiteral("112"), VarValue::Text(QStringLiteral("TRAINEE")));
    EXPECT_TRUE(ConditionTrue(Block(QString(), {CondLine("IF", Answer(), "=", "0112")})));
    EXPECT_TRUE(errors.isEmpty());
    // A variable that does not exist: logged, the running result stays.
    bool running = true;
    // Called directly with a running result of true, so the test can see that the unknown ID 9999
    // leaves it unchanged.
    Evaluate_Condition(QString(), CondLine("AND", Answer(), "=", "9999"), running);
    EXPECT_TRUE(running);
    EXPECT_EQ(errors, QStringList{QStringLiteral("Evaluate_Condition 5")});
}

TEST_F(Conditions, LeftHandSides)
{
    // Each case gives a left-hand side, its expected value text and whether it is numeric. SCORE
    // reads "0" but is not numeric, while %SCORE is. The name part does not select the variable:
    // "x" with ID 0000 still gives ANSWER's value. A lowercase 'v' at index 21, the place of the
    // 'O' in the object string below, is still read as a variable.
    struct Case { QString lhs; const char* value; bool numeric; } cases[] = {
        {Answer(), "Paris", false},
        {Attempt(), "2", true},
        {VarLhs(QStringLiteral("ATTEMPT"), QStringLiteral("5")), "2", true},      // padded to 0005
        {VarLhs(QStringLiteral("SCORE"), QStringLiteral("0008")), "0", false},    // SCORE is not in the list
        {VarLhs(QStringLiteral("%SCORE"), QStringLiteral("0010")), "0", true},
        {VarLhs(QStringLiteral("Count"), QStringLiteral("112")), "10", true},
        {VarLhs(QStringLiteral("QUESTIONANSWER"), QStringLiteral("12")), "", false}, // 0012 is a system ID
        {VarLhs(QStringLiteral("Label"), QStringLiteral("0113")), "10", false},
        {QStringLiteral("   ") + VarLhs(QStringLiteral("ANSWER"), QStringLiteral("0000")), "Paris", false},
        {VarLhs(QStringLiteral("x"), QStringLiteral("0000")).replace(21, 1, u'v'), "Paris", false},
        {ObjLhs(QStringLiteral("Radio"), 55), "True", false},
    };
    for (const auto& c : cases) {
        const LhsValue v = Get_LHS(c.lhs);
        EXPECT_EQ(v.value, QString::fromLatin1(c.value)) << c.lhs.toStdString();
        EXPECT_EQ(v.numeric, c.numeric) << c.lhs.toStdString();
    }
    EXPECT_TRUE(errors.isEmpty());
    EXPECT_TRUE(quality.isEmpty());

    // A missing object: empty value and one quality-control line naming the entity.
    const LhsValue missing = Get_LHS(ObjLhs(QStringLiteral("Gone"), 999));
    EXPECT_EQ(missing.value, QString());
    EXPECT_EQ(quality, QStringList{QStringLiteral(
                           "A condition in Page 3' refers to an Interactive object which does not exist. (Get_LHS)")});
    // A missing variable: logged under Get_LHS, empty value.
    EXPECT_EQ(Get_LHS(VarLhs(QStringLiteral("X"), QStringLiteral("0777"))).value, QString());
    EXPECT_EQ(errors, QStringList{QStringLiteral("Get_LHS 5")});
    // An object ID that is no number.
    errors.clear();
    // A raw left-hand side: the name padded to index 21, the kind letter 'O', then an ID that is
    // not a number, which gives error 13.
    EXPECT_EQ(Get_LHS(QStringLiteral("Thing                Oabc")).value, QString());
    EXPECT_EQ(errors, QStringList{QStringLiteral("Get_LHS 13")});
}

TEST_F(Conditions, BlockReading)
{
    const QString line = CondLine("IF", Answer(), "=", " Paris");
    // More lines announced than present: the present ones count.
    EXPECT_TRUE(ConditionTrue(QStringLiteral("CONDITIONS=5\r\n") + line + QStringLiteral("\r\n")));
    // A last line without its line end is not read.
    EXPECT_FALSE(ConditionTrue(QStringLiteral("CONDITIONS=1\r\n") + line));
    EXPECT_FALSE(ConditionTrue(QString()));
    // The "conditions=" key is found in lower case, and only the announced two lines are returned,
    // not the third.
    EXPECT_EQ(Get_Conditions(QStringLiteral("x\r\nconditions=2\r\nA\r\nB\r\nC\r\n")),
              (QStringList{QStringLiteral("A"), QStringLiteral("B")}));
    EXPECT_EQ(ReadFilters(QStringLiteral("FILTER=CW\r\nCONDITIONS=0\r\n")), QStringLiteral("CW"));
    errors.clear();
    // A count that is not a number makes the block false and logs error 13 with the whole block
    // text.
    const QString bad = QStringLiteral("CONDITIONS=many\r\n") + line + QStringLiteral("\r\n");
    EXPECT_FALSE(ConditionTrue(bad));
    EXPECT_EQ(errors, QStringList{QStringLiteral("ConditionTrue Response=") + bad + QStringLiteral(" 13")});
}

TEST_F(Conditions, WildcardMatch)
{
    // * matches any run and ? exactly one character; the whole subject must be used and case
    // counts ("A*" fails on "abc"). The cases expect "*a" to fail on "aXa" while "a*a" passes, so
    // a leading star does not reach a later match of the same letter.
    struct Case { const char* pattern; const char* subject; bool fits; } cases[] = {
        {"*a", "aXa", false}, {"a*a", "aXa", true}, {"?b?", "abc", true}, {"?b?", "abcd", false},
        {"*", "", true}, {"*", "anything", true}, {"", "", true}, {"", "a", false}, {"a*", "abc", true},
        {"*c", "abc", true}, {"a?c", "abc", true}, {"a??", "ab", false}, {"???", "ab", false},
        {"??", "ab", true}, {"*b*", "abc", true}, {"A*", "abc", false}, {"a*b*c", "aXbYc", true},
        {"a*?", "ab", true}, {"*?", "", false}, {"abc", "abc", true}, {"abc", "abcd", false},
    };
    for (const auto& c : cases) {
        const QString p = QString::fromLatin1(c.pattern), s = QString::fromLatin1(c.subject);
        // Passing 0 instead of -1 as the third argument expects the opposite result in every case.
        EXPECT_EQ(Match(p, s, -1), c.fits) << c.pattern << " " << c.subject;
        EXPECT_EQ(Match(p, s, 0), !c.fits) << c.pattern << " " << c.subject;
    }
}

} // namespace
