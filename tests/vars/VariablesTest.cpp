// The variable table: system variables, substitution in displayed texts, references by
// ID, CORRECT / CORRECTANSWER and the time differences.
#include "VarsFixture.h"

#include "data/LessonStore.h"
#include "data/Outline.h"
#include "platform/SxError.h"
#include "support/TestSupport.h"
#include "vars/UserVariables.h"

#include <QTemporaryDir>

using namespace sx;
using varstest::VarsTest;

namespace {

// Checks the variable table against the fixed world VarsTest builds: a clock at 13/12/2026
// 09:05:30, a screen of depth 16, lesson objects and check boxes set by the test, and error log
// lines gathered in errors as "proc number". The Variables fixture adds LessonWorth and Scored,
// which fill the global outline, lesson store and score list with one scoring option 12 holding
// element 30, so the computed score variables have data to read. Tests read values back as text
// through Sys, ValueOfID, ConvertFromIDs or SubstituteVariables and compare them with literal
// expectations.
class Variables : public VarsTest {
protected:
    void TearDown() override
    {
        // The store and outline are globals that LessonWorth fills; resetting them before the base
        // TearDown keeps one test's lesson out of the next.
        SetStore(nullptr);
        Outline().clear();
        VarsTest::TearDown();
    }
    // Gives a system variable's value as text, looked up by its code, which is the form every
    // expectation in this file compares.
    static QString Sys(int code) { return SystemValue(code).toText(); }
    // A lesson whose one scoring option (ID 12) holds one element (ID 30) worth
    // `possible` points: the outline and the store's Lesson table.
    static void LessonWorth(int possible)
    {
        Outline().clear();
        // Each line's data holds its ID and TYPE between bars; levels 0, 1 and 2 put page 30 under
        // part 12 under the lesson.
        struct Line { int level; const char* caption; const char* data; } lines[] = {
            {0, "Lesson", "|ID=0||TYPE=1|"}, {1, "Part", "|ID=12||TYPE=3|"}, {2, "Page", "|ID=30||TYPE=5|"},
        };
        for (const Line& l : lines) {
            OutlineItem it;
            it.level = static_cast<int16_t>(l.level);
            it.caption = QString::fromLatin1(l.caption);
            it.data = QString::fromLatin1(l.data);
            Outline().append(it);
        }
        // Row 0's Preferences carry element 30's worth as ELEMENT30=possible and row 12's mark
        // option 12 as scoring; the total variables read these.
        StoreTable lesson;
        lesson.name = QStringLiteral("Lesson");
        lesson.columns = {QStringLiteral("ID#"), QStringLiteral("Name"), QStringLiteral("Preferences")};
        lesson.rows = {
            {QStringLiteral("0"), QStringLiteral("Lesson"), QStringLiteral("ELEMENT30=%1\r\n").arg(possible)},
            {QStringLiteral("12"), QStringLiteral("Part"), QStringLiteral("Scoring=1\r\n")},
        };
        SetStore(LessonDatabaseClass::FromTables({lesson}));
    }
    // The score list: one scoring entry of option 12 with this score and maximum.
    static void Scored(int score, int max)
    {
        // Cleared first, so after each call the list holds exactly one entry and a loop can
        // rescore without entries piling up.
        ScoreList().Clear();
        ScoreClass e;
        e.ID = 30;
        e.OptionID = 12;
        e.Scoring = true;
        e.Score = score;
        e.MaxScore = max;
        ScoreList().Add(e);
    }
};

TEST_F(Variables, TableHoldsTheSystemVariablesInCodeOrder)
{
    const auto& list = VariableList();
    // IDs are the four-digit code, and OPTIONTIME at 38 is the last entry, so ID 0039 below names
    // nothing and throws.
    ASSERT_EQ(list.size(), SystemVariableCount);
    EXPECT_EQ(list[0].Name, QStringLiteral("ANSWER"));
    EXPECT_EQ(list[0].ID, QStringLiteral("0000"));
    EXPECT_EQ(list[10].Name, QStringLiteral("%SCORE"));
    EXPECT_EQ(list[38].Name, QStringLiteral("OPTIONTIME"));
    EXPECT_EQ(list[38].ID, QStringLiteral("0038"));
    EXPECT_TRUE(list[5].System);
    EXPECT_EQ(Sys(VarSTARTTIME), QStringLiteral("09:05"));
    // The fixture's screen has depth 16, and 2 to the 16th is 65536.
    EXPECT_EQ(Sys(VarCOLOURS), QStringLiteral("65536"));
    EXPECT_EQ(Sys(VarFIRSTNAME), QStringLiteral("TRAINEE"));
    EXPECT_EQ(Sys(VarLASTNAME), QStringLiteral("STUDENT"));
    // FULLNAME joins FIRSTNAME and LASTNAME with one space.
    EXPECT_EQ(Sys(VarFULLNAME), QStringLiteral("TRAINEE STUDENT"));
    EXPECT_THROW(ValueByName(QStringLiteral("NOSUCH")), SxError);
    EXPECT_THROW(ValueByID(QStringLiteral("0039")), SxError);
    // Lookup by name ignores case; a second system variable named ANSWER is refused with a throw.
    EXPECT_EQ(ValueByName(QStringLiteral("firstname")).toText(), QStringLiteral("TRAINEE"));
    EXPECT_THROW(AddSystemVariable(QStringLiteral("ANSWER"), QStringLiteral("0099")), SxError);
}

TEST_F(Variables, ComputedScoreVariables)
{
    // Worked: 7 of 9 is 77.8, shown 78; 7 of a run total of 10 is 70; 1/8 = 12.5 gives 12 but 3/8
    // = 37.5 gives 38, so half-way values go to the even neighbour; 1/6 = 16.7 gives 17; a total
    // of 0 or -1 gives 0.
    struct Case { int score, lessonTotal, runTotal; const char* percent; const char* runPercent; } cases[] = {
        {7, 9, 10, "78", "70"}, {1, 8, 8, "12", "12"}, {3, 8, 8, "38", "38"}, {5, 0, -1, "0", "0"},
        {1, 6, 6, "17", "17"},
    };
    for (const auto& c : cases) {
        // Scored's maximum becomes RUNTOTAL and LessonWorth's element worth becomes TOTAL, so
        // PERCENTSCORE divides by the lesson total and RUNPERCENTSCORE by the run total.
        Scored(c.score, c.runTotal);
        LessonWorth(c.lessonTotal);
        EXPECT_EQ(Sys(VarPERCENTSCORE), QString::fromLatin1(c.percent)) << c.score << "/" << c.lessonTotal;
        EXPECT_EQ(Sys(VarRUNPERCENTSCORE), QString::fromLatin1(c.runPercent)) << c.score << "/" << c.runTotal;
        EXPECT_EQ(Sys(VarSCORE), NumberText(c.score));
        EXPECT_EQ(Sys(VarTOTAL), NumberText(c.lessonTotal));
        EXPECT_EQ(Sys(VarRUNTOTAL), NumberText(c.runTotal));
    }
    // Option 12: scored 7 of a maximum of 6 met so far; its elements are worth 5.
    Scored(7, 6);
    LessonWorth(5);
    // The OP variables look only at the score entries and elements of the engine's current option.
    Engine().OptionID = 12;
    EXPECT_EQ(Sys(VarOPSCORE), QStringLiteral("7"));
    EXPECT_EQ(Sys(VarOPTOTAL), QStringLiteral("7")); // raised to the option's score
    // RUNOPTOTAL is the entry's MaxScore, 6, and unlike OPTOTAL it is not raised to the score.
    EXPECT_EQ(Sys(VarRUNOPTOTAL), QStringLiteral("6"));
    LessonWorth(9);
    // With the elements worth 9, above the score of 7, OPTOTAL is simply their worth.
    EXPECT_EQ(Sys(VarOPTOTAL), QStringLiteral("9"));

    // A stored value of a computed variable is kept but not returned.
    SetSystemValue(VarSCORE, VarValue::Text(QStringLiteral("99")));
    EXPECT_EQ(Sys(VarSCORE), QStringLiteral("7"));
    // With an empty score list every score reads 0.
    ScoreList().Clear();
    EXPECT_EQ(Sys(VarSCORE), QStringLiteral("0"));
    EXPECT_EQ(Sys(VarPERCENTSCORE), QStringLiteral("0"));
}

TEST_F(Variables, DatesTimesAndEngineValues)
{
    // DATE is day/month/year from the fixture's clock, 13 December 2026.
    EXPECT_EQ(Sys(VarDATE), QStringLiteral("13/12/2026"));
    EXPECT_EQ(Sys(VarDAY), QStringLiteral("13"));
    EXPECT_EQ(Sys(VarMONTH), QStringLiteral("12"));
    EXPECT_EQ(Sys(VarYEAR), QStringLiteral("2026"));
    EXPECT_EQ(Sys(VarTIME), QStringLiteral("09:05:30"));
    // ELAPSEDTIME counts from STARTTIME 09:05 to now in hours:minutes without zero padding; the 30
    // seconds are dropped.
    EXPECT_EQ(Sys(VarELAPSEDTIME), QStringLiteral("0:0"));
    clock_->advance(65 * 60 * 1000);
    // 65 minutes later it is 10:10:30, which is 1 hour 5 minutes on, shown as 1:5.
    EXPECT_EQ(Sys(VarELAPSEDTIME), QStringLiteral("1:5"));
    EXPECT_EQ(Sys(VarOPTIONTIME), QString()); // no option start yet
    Engine().OptionStartTime = QStringLiteral("10:00");
    // From 10:00 to 10:10:30 gives 0:10.
    EXPECT_EQ(Sys(VarOPTIONTIME), QStringLiteral("0:10"));
    SetSystemValue(VarSTARTTIME, VarValue::Text(QStringLiteral("23:50")));
    clock_->advance(14 * 60 * 60 * 1000); // to 00:10 the next day
    EXPECT_EQ(Sys(VarTIME), QStringLiteral("00:10:30"));
    // 23:50 to 00:10 wraps past midnight, giving 20 minutes rather than a negative span.
    EXPECT_EQ(Sys(VarELAPSEDTIME), QStringLiteral("0:20"));

    // Until the engine has an element number, the variable is empty.
    EXPECT_EQ(Sys(VarELEMENTNUMBER), QString());
    Engine().ElementNumber = 3;
    EXPECT_EQ(Sys(VarELEMENTNUMBER), QStringLiteral("3"));

    EXPECT_EQ(Sys(VarCHECKBOXES), QString());
    sources().checkBoxes = {false, true, false};
    // There is one letter per box, in order: F for unticked and T for ticked.
    EXPECT_EQ(Sys(VarCHECKBOXES), QStringLiteral("FTF"));

    Engine().ElementID = 77;
    ScoreList().SetAnswer(76, QStringLiteral("A"));
    ScoreList().SetAnswer(77, QStringLiteral("B,C"));
    // QUESTIONANSWER reads the answer stored for the engine's current element 77, not the one
    // stored for 76.
    EXPECT_EQ(Sys(VarQUESTIONANSWER), QStringLiteral("B,C"));

    SetSystemValue(VarLEFTMOUSE, VarValue::Boolean(true));
    // A Boolean value shows as True.
    EXPECT_EQ(Sys(VarLEFTMOUSE), QStringLiteral("True"));
}

TEST_F(Variables, TimeDifferences)
{
    // Each case is start, now and expected result. A now before the start wraps over midnight, so
    // 10:30 to 10:10 gives 23:40; an hour of 9 needs no leading zero. A start that is not a time,
    // is empty or has hour 25 gives an empty text.
    struct Case { const char* start; const char* now; const char* diff; } cases[] = {
        {"23:50", "00:10", "0:20"}, {"9:00", "10:05", "1:5"}, {"10:05", "10:05", "0:0"},
        {"10:30", "10:10", "23:40"}, {"00:00", "23:59", "23:59"}, {"x", "10:00", ""}, {"", "10:00", ""},
        {"25:00", "10:00", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TimeDifference(QString::fromLatin1(c.start), QString::fromLatin1(c.now)),
                  QString::fromLatin1(c.diff)) << c.start << " " << c.now;
}

TEST_F(Variables, SubstitutionInDisplayedTexts)
{
    // A user variable named Count with ID 12, set to 3 through its ID.
    MakeVariable(QStringLiteral("Count"), QString(), 0, 12);
    SetValueByID(QStringLiteral("12"), VarValue::Number(3));
    // ANSWER holds a bracketed name to show that inserted values are not scanned again.
    SetSystemValue(VarANSWER, VarValue::Text(QStringLiteral("[FIRSTNAME]")));
    // 1 of 8 is 12.5 per cent, so %SCORE shows 12.
    Scored(1, 8);
    LessonWorth(8);
    // Only a complete bracket around a known name is replaced, whatever its case. Unknown names,
    // lone or unclosed brackets, an empty pair and a doubled opening bracket stay as written, and
    // two adjacent names both resolve.
    struct Case { const char* text; const char* shown; } cases[] = {
        {"Hello [FIRSTNAME]", "Hello TRAINEE"},
        {"[NOSUCHNAME]", "[NOSUCHNAME]"},
        {"[nosuch] and [firstname]", "[nosuch] and TRAINEE"},
        {"a [ b", "a [ b"},
        {"[FIRSTNAME", "[FIRSTNAME"},
        {"[[FIRSTNAME]", "[[FIRSTNAME]"},
        {"[]", "[]"},
        {"[ANSWER]!", "[FIRSTNAME]!"},  // a value is not substituted again
        {"[count] of [%SCORE]%", "3 of 12%"},
        {"[FIRSTNAME][LASTNAME]", "TRAINEESTUDENT"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SubstituteVariables(QString::fromLatin1(c.text)), QString::fromLatin1(c.shown)) << c.text;
}

TEST_F(Variables, TranslatedVariableNames)
{
    // The translation file: section "Variables" of PARSER.INI in the Windows folder.
    QTemporaryDir windows;
    ASSERT_TRUE(windows.isValid());
    // The folder keeps a trailing slash because the file path is built by plain concatenation.
    Settings().WindowsFolder = windows.path() + QStringLiteral("/");
    sxtest::WriteFile(Settings().WindowsFolder + QStringLiteral("PARSER.INI"),
                      "[Other]\r\nNACHNAME=FIRSTNAME\r\n[Variables]\r\nVORNAME=FIRSTNAME\r\n");
    // The file exists but TranslationPresent is still false, so VORNAME is not translated yet.
    EXPECT_EQ(SubstituteVariables(QStringLiteral("[VORNAME]")), QStringLiteral("[VORNAME]"));
    Settings().TranslationPresent = true;
    // A translated name maps onto FIRSTNAME, and an untranslated one such as LASTNAME still works
    // beside it.
    EXPECT_EQ(SubstituteVariables(QStringLiteral("Hallo [VORNAME], [LASTNAME]")), QStringLiteral("Hallo TRAINEE, STUDENT"));
    EXPECT_EQ(SubstituteVariables(QStringLiteral("[NACHNAME]")), QStringLiteral("[NACHNAME]")); // another section
}

// Given an object ID, SubstituteVariables records that object in the refresh table of each system
// variable's class it meets, and it sets the flag when any of the variables was a system variable.
TEST_F(Variables, RefreshTablesTakeEachObjectOncePerClass)
{
    bool system = false;
    SubstituteVariables(QStringLiteral("[FIRSTNAME] [ATTEMPT] [ANSWER] [SCORE]"), 42, &system);
    EXPECT_TRUE(system);
    SubstituteVariables(QStringLiteral("[ANSWER] again"), 42);
    SubstituteVariables(QStringLiteral("[TIMEOUT]"), 7);
    // Object 42 appears once per table although it named ANSWER twice; TIMEOUT put object 7 only
    // in table 2, after 42.
    EXPECT_EQ(RefreshTable(0), QVector<int32_t>{42});
    EXPECT_EQ(RefreshTable(1), QVector<int32_t>{42});
    EXPECT_EQ(RefreshTable(2), (QVector<int32_t>{42, 7}));
    MakeVariable(QStringLiteral("Mine"), QString(), 1, 5);
    // A user variable and an unknown name add nothing and leave the flag false.
    SubstituteVariables(QStringLiteral("[Mine] [NOSUCH]"), 9, &system);
    EXPECT_FALSE(system);
    EXPECT_FALSE(RefreshTable(0).contains(9));
    // ClearRefreshTables empties every table.
    ClearRefreshTables();
    EXPECT_TRUE(RefreshTable(2).isEmpty());
}

TEST_F(Variables, ReferencesByID)
{
    // Three user variables with IDs 5, 6 and 7; value 7 holds quotes and an ID reference to show
    // how conversion treats them.
    MakeVariable(QStringLiteral("Five"), QString(), 1, 5);
    MakeVariable(QStringLiteral("Six"), QString(), 1, 6);
    MakeVariable(QStringLiteral("Seven"), QString(), 1, 7);
    SetValueByID(QStringLiteral("5"), VarValue::Text(QStringLiteral("a much longer value")));
    SetValueByID(QStringLiteral("6"), VarValue::Text(QString()));
    SetValueByID(QStringLiteral("7"), VarValue::Text(QStringLiteral("Ann \"the\" [0019]")));
    // Lesson object 7, for the negative IDs below.
    sources().objects[7].value = VarValue::Text(QStringLiteral("seven"));
    // ValueOfID trims spaces and reads 0019 as FIRSTNAME. It reads a negative number as a lesson
    // object and returns that object's value, so -7.4 still reaches object 7. Text that names
    // nothing comes back unchanged, including IDs with no variable or object, and so does the
    // smallest int.
    struct Case { const char* id; const char* value; } ids[] = {
        {"0019", "TRAINEE"}, {" 0019 ", "TRAINEE"}, {"abc", "abc"}, {"-7", "seven"}, {"-7.4", "seven"},
        {"-8", "-8"}, {"9999", "9999"}, {"5", "a much longer value"}, {"", ""}, {"-2147483648", "-2147483648"},
    };
    for (const auto& c : ids)
        EXPECT_EQ(ValueOfID(QString::fromLatin1(c.id)), QString::fromLatin1(c.value)) << c.id;

    // Values are inserted once and not rescanned, so the [0019] inside value 7 stays.
    EXPECT_EQ(ConvertFromIDs(QStringLiteral("[5][6][7]")), QStringLiteral("a much longer valueAnn \"the\" [0019]"));
    EXPECT_EQ(ConvertFromIDs(QStringLiteral("[]+[0019]")), QStringLiteral("[]+TRAINEE"));
    // With these arguments each value is wrapped in the given quote, and the quotes inside it
    // become QChar(0).
    EXPECT_EQ(ConvertFromIDs(QStringLiteral("<[7]>"), true, QStringLiteral("\""), true),
              QStringLiteral("<\"Ann ") + QChar(0) + QStringLiteral("the") + QChar(0) + QStringLiteral(" [0019]\">"));
    // An empty value with the * quote comes out as [].
    EXPECT_EQ(ConvertFromIDs(QStringLiteral("[6]"), true, QStringLiteral("*")), QStringLiteral("[]"));
    EXPECT_TRUE(errors.isEmpty());
    // An unclosed [5 is left as written and logs one error, ConvertFromIDs 5.
    EXPECT_EQ(ConvertFromIDs(QStringLiteral("x[5]y[5")), QStringLiteral("x[5]y[5"));
    EXPECT_EQ(errors, QStringList{QStringLiteral("ConvertFromIDs 5")});

    // GetTheID trims the text and takes the ID inside the brackets; without brackets it returns
    // -1, and an unclosed bracket throws.
    EXPECT_EQ(GetTheID(QStringLiteral("  [12] ")), QStringLiteral("12"));
    EXPECT_EQ(GetTheID(QStringLiteral("12")), QStringLiteral("-1"));
    EXPECT_THROW(GetTheID(QStringLiteral("[12")), SxError);
    EXPECT_EQ(LookupVariableText(QStringLiteral("five")), QStringLiteral("a much longer value"));
    // A name with no variable comes back in brackets.
    EXPECT_EQ(LookupVariableText(QStringLiteral("None")), QStringLiteral("[None]"));
}

// One answer check: the element type, the ANSWER text, the response filters and the result
// IsCorrect should give.
struct CorrectCase {
    int type;
    const char* answer;
    const char* filters;
    bool correct;
};

TEST_F(Variables, IsCorrectForEveryElementTypeAndFilter)
{
    ElementAnswers& p = Engine().Answers;
    const CorrectCase choice[] = {
        {6, "B,I", "", true}, {6, "I,B", "", true}, {6, "b,i", "", true}, {6, "B, I", "", false},
        {6, "B", "", false}, {6, "B,I,C", "", false}, {6, "B,I,K", "", true}, {6, "", "", false},
        {6, "B,B,I", "", true},
    };
    // Choice indexes letters from A at 0, so 1 and 8 are B and I. Per the cases, an answer passes
    // in any order or case and with repeated letters, but fails with C added, a letter missing or
    // a space after the comma.
    p.Choice[1] = p.Choice[8] = true; // B and I
    p.Answers = 2;
    for (const auto& c : choice) {
        Engine().ElementType = static_cast<int16_t>(c.type);
        SetSystemValue(VarANSWER, VarValue::Text(QString::fromLatin1(c.answer)));
        EXPECT_EQ(IsCorrect(), c.correct) << c.answer;
    }
    // The correct answer lists the chosen letters joined by commas.
    EXPECT_EQ(GetCorrectAnswer(), QStringLiteral("B,I"));

    // A true/false element takes True or -1 as true and false or 0 as false.
    const CorrectCase trueFalse[] = {{7, "True", "", true}, {7, "-1", "", true}, {7, "false", "", false}, {7, "0", "", false}};
    for (const auto& c : trueFalse) {
        Engine().ElementType = 7;
        SetSystemValue(VarANSWER, VarValue::Text(QString::fromLatin1(c.answer)));
        EXPECT_EQ(IsCorrect(), c.correct) << c.answer;
    }
    EXPECT_EQ(GetCorrectAnswer(), QStringLiteral("True"));
    SetSystemValue(VarANSWER, VarValue::Text(QStringLiteral("maybe")));
    errors.clear();
    // An answer that is neither logs IsCorrect 13 and counts as wrong.
    EXPECT_FALSE(IsCorrect());
    EXPECT_EQ(errors, QStringList{QStringLiteral("IsCorrect 13")});

    Engine().ElementType = 8;
    for (bool yes : {true, false}) {
        // YesTrue decides whether Yes or No is the correct reply, and case is ignored.
        p.YesTrue = yes;
        SetSystemValue(VarANSWER, VarValue::Text(QStringLiteral("yes")));
        EXPECT_EQ(IsCorrect(), yes);
        SetSystemValue(VarANSWER, VarValue::Text(QStringLiteral("No")));
        EXPECT_EQ(IsCorrect(), !yes);
        EXPECT_EQ(GetCorrectAnswer(), yes ? QStringLiteral("Yes") : QStringLiteral("No"));
    }

    // Filter C ignores case, S ignores spaces and N compares as numbers, so 3 matches 3.0. Without
    // filters the text must equal one answer, trailing spaces included; the empty answer is left
    // out of GetCorrectAnswer.
    p.Answer = {QStringLiteral("Paris"), QString(), QStringLiteral("paris france"), QStringLiteral("3.0")};
    const CorrectCase typed[] = {
        {10, "Paris", "", true}, {10, "paris", "", false}, {10, "paris", "C", true},
        {10, "PARIS FRANCE", "C", true}, {10, "Pa ris", "S", true}, {10, "Pa ris", "", false},
        {10, "parisfrance", "S", true}, {10, "3", "", false}, {10, "3", "N", true},
        {10, "", "", false}, {10, "paris  france ", "", false},
    };
    for (const auto& c : typed) {
        Engine().ElementType = 10;
        Engine().ResponseFilters = QString::fromLatin1(c.filters);
        SetSystemValue(VarANSWER, VarValue::Text(QString::fromLatin1(c.answer)));
        EXPECT_EQ(IsCorrect(), c.correct) << c.answer << " " << c.filters;
    }
    EXPECT_EQ(GetCorrectAnswer(), QStringLiteral("Paris,paris france,3.0"));
    // W makes * match any run of characters and ? any one character; case still matters unless C
    // is added.
    p.Answer = {QStringLiteral("P*s"), QStringLiteral("?ondon"), QString(), QString()};
    const CorrectCase wild[] = {{10, "Paris", "W", true}, {10, "London", "W", true}, {10, "Parisx", "W", false},
                                {10, "paris", "W", false}, {10, "paris", "WC", true}};
    for (const auto& c : wild) {
        Engine().ResponseFilters = QString::fromLatin1(c.filters);
        SetSystemValue(VarANSWER, VarValue::Text(QString::fromLatin1(c.answer)));
        EXPECT_EQ(IsCorrect(), c.correct) << c.answer << " " << c.filters;
    }

    // Type 5 has no correct answer: IsCorrect is false and the correct-answer text is empty.
    Engine().ElementType = 5;
    EXPECT_FALSE(IsCorrect());
    EXPECT_EQ(GetCorrectAnswer(), QString());
    Engine().ElementType = 8;
    p.YesTrue = true;
    SetSystemValue(VarANSWER, VarValue::Text(QStringLiteral("YES")));
    // CORRECT, INCORRECT and CORRECTANSWER reflect IsCorrect and GetCorrectAnswer for the current
    // element.
    EXPECT_EQ(Sys(VarCORRECT), QStringLiteral("True"));
    EXPECT_EQ(Sys(VarINCORRECT), QStringLiteral("False"));
    EXPECT_EQ(Sys(VarCORRECTANSWER), QStringLiteral("Yes"));
}

} // namespace
