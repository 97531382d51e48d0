// Interactions, judgements and scores in-process: a built lesson started by the player's
// start-up, the engine on virtual time, the learner's clicks handed to the engine as the
// input handlers hand them over.
#include "AnswerLessons.h"

#include <QImage>
#include "engine/InProcess.h"

#include "data/LessonStore.h"
#include "engine/Interactions.h"
#include "engine/Responses.h"
#include "engine/Scoring.h"
#include "objects/CheckBoxClass.h"
#include "objects/FieldTextClass.h"
#include "objects/MainButtonClass.h"
#include "objects/RadioButtonClass.h"
#include "objects/controls/HostedControl.h"
#include "platform/Convert.h"
#include "shell/Preferences.h"
#include "vars/Variables.h"

using namespace sx;
using namespace answertest;

namespace {

// Records the engine's answer and response notifications in `log` as "answer:TEXT@ATTEMPT" and
// "response:ID/REPEAT/SCORE". Clearing ScoreList in both SetUp and TearDown keeps score entries
// from passing from one test to the next.
class AnswerTest : public enginetest::InProcessTest {
protected:
    void SetUp() override
    {
        InProcessTest::SetUp();
        InstallAnswer();
        ScoreList().Clear();
        Observer().answer = [this](const QString& a, int attempt) {
            log << "answer:" + a + "@" + QString::number(attempt);
        };
        Observer().response = [this](int32_t id, int repeat, double score) {
            log << "response:" + QString::number(id) + "/" + QString::number(repeat) + "/" + QString::number(score);
        };
    }
    void TearDown() override
    {
        ScoreList().Clear();
        InProcessTest::TearDown();
    }
    static QString Var(const char* name) { return ValueByName(QString::fromLatin1(name)).toText(); }
    ObjectPtr Obj(int id) { return ObjectList().itemById(id); }
    // The buttons' answer values (as their records give them).
    void Values(std::initializer_list<std::pair<int, const char*>> values)
    {
        for (const auto& [id, v] : values)
            Obj(id)->Value = QString::fromUtf8(v);
    }
    // The ASSERT returns only from this helper, and the test then carries on. Run() lets the
    // engine finish its work on the click before the caller checks anything.
    void Click(int id, int kind = KindMainButton)
    {
        ASSERT_TRUE(Engine().ButtonsLive) << "not waiting";
        Handle_User_Interaction(QString::number(id), static_cast<int16_t>(kind));
        Run();
    }
    // Returns the logged lines with the given prefix, in the order they were logged.
    QStringList Of(const QString& prefix) const
    {
        QStringList out;
        for (const QString& l : log)
            if (l.startsWith(prefix))
                out << l;
        return out;
    }
    // Root, one linear option and the given elements (under the option).
    QString One(const QString& name, QVector<Entity> elements, QStringList optionPrefs = {"Scoring=-1"},
                QStringList rootPrefs = {}, bool tableType = true)
    {
        // The root gets ID 0 and the option gets ID 10 (type 3, linear). Every element is forced
        // to level 2 under the option, whatever level its Entity gave.
        QVector<Entity> items{{0, "Root", 0, 1, {}, {}, {}, rootPrefs}, {1, "Opt", 10, 3, {}, {}, {}, optionPrefs}};
        for (Entity& e : elements) {
            e.level = 2;
            items << e;
        }
        return Build(Lesson(name, items, tableType));
    }
};

} // namespace

TEST_F(AnswerTest, CheckBoxesTickedFirstAndThirdAnswerWithTheirNames)
{
    Entity q{2, "Q1", 100, 5};
    q.interaction = Concat({CheckBox(1, "A"), CheckBox(2, "B"), CheckBox(3, "C"), Button(4, "OK", "Done")});
    q.responses = {{501, "ALL", {AnswerIs("A,C")}, "NONE", "3"}, {502}};
    q.params = {"MaxScore=5"};
    Start(One("BOXES", {q}));
    Values({{4, "Done"}});
    ASSERT_TRUE(Engine().ButtonsLive);
    EXPECT_EQ(Engine().AnswerKind, KindCheckBox);
    EXPECT_TRUE(IsButton(*Obj(4)));
    EXPECT_FALSE(IsButton(*Obj(1)));
    // "-1" and "True" both count as ticked, so boxes 1 and 3 read "TFT" and form the answer "A,C".
    Obj(1)->Value = "-1";
    Obj(3)->Value = "True";
    // What the variables read of the objects on the list: the boxes' ticks in list
    // order, and an object's value by its ID ([-n]); no such object leaves the text.
    EXPECT_EQ(Var("CHECKBOXES"), "TFT");
    EXPECT_EQ(ValueOfID("-4"), "Done");
    // ID 4 reads object 4's Value. No object has ID 99, so the text comes back unchanged.
    EXPECT_EQ(ValueOfID("-99"), "-99");
    Click(4);
    // (The option's own judgement follows at its end.)
    EXPECT_EQ(Of("answer:").mid(0, 1), QStringList{"answer:A,C@1"});
    EXPECT_EQ(Of("response:"), QStringList({"response:501/0/3", "response:-1/0/0"}));
    // The score entry takes its MaxScore from the element's MaxScore=5 parameter and its OptionID
    // from the option's ID 10.
    EXPECT_EQ(ScoreList().Score(100), 3);
    EXPECT_EQ(ScoreList().itemById(100).Answer, "A,C");
    EXPECT_EQ(ScoreList().itemById(100).Attempts, 1);
    EXPECT_EQ(ScoreList().itemById(100).MaxScore, 5);
    EXPECT_EQ(ScoreList().itemById(100).Name, "Q1");
    EXPECT_EQ(ScoreList().itemById(100).OptionID, 10);
}

namespace {
// Two boxes and a catch-all response worth 1. Whether clicking OK with no box ticked answers at
// all depends on the root's ForceAnswer preference.
Entity ForceLesson()
{
    Entity q{2, "Q1", 100, 5};
    q.interaction = Concat({CheckBox(1, "A"), CheckBox(2, "B"), Button(4, "OK", "Done")});
    q.responses = {{501, "ALL", {Else()}, "NONE", "1"}};
    return q;
}
} // namespace

TEST_F(AnswerTest, NoBoxTickedUnderForceAnswerKeepsTheInteractionOpen)
{
    Start(One("FORCE1", {ForceLesson()}, {"Scoring=-1"}, {"ForceAnswer=1"}));
    Values({{4, "Done"}});
    ASSERT_TRUE(Preferences().ForceAnswer);
    Click(4);
    // Nothing judged: no attempt, and the learner can answer again.
    EXPECT_TRUE(Of("answer:").isEmpty());
    EXPECT_TRUE(Of("response:").isEmpty());
    EXPECT_TRUE(Engine().ButtonsLive);
    EXPECT_FALSE(Engine().EngineBusy);
    // ATTEMPT stays "0" because the refused click was not judged. Ticking box 2 afterwards makes
    // the next click the first attempt.
    EXPECT_EQ(Var("ATTEMPT"), "0");
    Obj(2)->Value = "-1";
    Click(4);
    EXPECT_EQ(Of("answer:").mid(0, 1), QStringList{"answer:B@1"});
}

TEST_F(AnswerTest, NoBoxTickedWithoutForceAnswerAnswersWithTheButtonsValue)
{
    Start(One("FORCE0", {ForceLesson()}, {"Scoring=-1"}, {"ForceAnswer=0"}));
    Values({{4, "Done"}});
    Click(4);
    // With no box ticked and ForceAnswer off, the clicked button's value "Done" becomes the
    // answer.
    EXPECT_EQ(Of("answer:").mid(0, 1), QStringList{"answer:Done@1"});
    EXPECT_EQ(Of("response:").mid(0, 1), QStringList{"response:501/0/1"});
}

TEST_F(AnswerTest, FieldQuotesBecomeApostrophesAndTheFieldShowsThem)
{
    Entity q{2, "Q1", 100, 5};
    q.interaction = Concat({Field(1, "F"), Button(4, "OK", "Done")});
    q.responses = {{501, "ALL", {AnswerIs("say 'hi'")}, "NONE", "2"}, {502}};
    Start(One("FIELD", {q}));
    Values({{4, "Done"}});
    ASSERT_EQ(Engine().AnswerKind, KindFieldText);
    // The double quotes typed in the field come back as apostrophes in the answer, which then
    // matches the condition text "say 'hi'".
    Obj(1)->ActionControl->SetProp("Text", "say \"hi\"");
    Click(4);
    EXPECT_EQ(Of("answer:").mid(0, 1), QStringList{"answer:say 'hi'@1"});
    EXPECT_EQ(Of("response:").mid(0, 1), QStringList{"response:501/0/2"});
}

TEST_F(AnswerTest, TheLastSelectedRadioButtonInListOrderAnswers)
{
    Entity q{2, "Q1", 100, 5};
    q.interaction = Concat({Radio(1, "X"), Radio(2, "Y"), Radio(3, "Z"), Button(4, "OK", "Done")});
    q.responses = {{501, "ALL", {Else()}, "INTERACTION"}};
    Start(One("RADIO", {q}));
    Values({{4, "Done"}});
    ASSERT_EQ(Engine().AnswerKind, KindRadioButton);
    // true and -1 both select a radio button. Of X and Z, the later one in list order, Z, is the
    // answer.
    Obj(1)->ActionControl->SetProp("value", true);
    Obj(3)->ActionControl->SetProp("value", -1);
    Click(4);
    EXPECT_EQ(Of("answer:"), QStringList{"answer:Z@1"});
    // SELECTEDVALUE and SELECTEDNAME come from the clicked OK button (value "Done", caption "OK"),
    // not from the radio button.
    EXPECT_EQ(Var("SELECTEDVALUE"), "Done");
    EXPECT_EQ(Var("SELECTEDNAME"), "OK");
}

TEST_F(AnswerTest, AttemptsCountAndTheLastAnswerStays)
{
    Entity q{2, "Q1", 100, 5};
    q.interaction = Concat({Button(4, "A", "Alpha"), Button(5, "B", "Beta")});
    // Attempts 1 and 2 match 501, which repeats the interaction (logged as repeat 9) and scores 0.
    // Attempt 3 matches only 502, which scores 4 and ends the element.
    q.responses = {{501, "1,2", {Else()}, "INTERACTION", "0"}, {502, "3", {Else()}, "NONE", "4"}};
    Start(One("THRICE", {q}));
    Values({{4, "Alpha"}, {5, "Beta"}});
    Click(4);
    Click(5);
    Click(4);
    EXPECT_EQ(Of("answer:").mid(0, 3), QStringList({"answer:Alpha@1", "answer:Beta@2", "answer:Alpha@3"}));
    EXPECT_EQ(Of("response:").mid(0, 3), QStringList({"response:501/9/0", "response:501/9/0", "response:502/0/4"}));
    EXPECT_EQ(ScoreList().itemById(100).Attempts, 3);
    EXPECT_EQ(ScoreList().itemById(100).Answer, "Alpha");
    EXPECT_EQ(ScoreList().TotalScore(), 4);
}

TEST_F(AnswerTest, NotAnAttemptLeavesTheCountAsItWas)
{
    Entity q{2, "Q1", 100, 5};
    q.interaction = Concat({Button(4, "A", "Alpha"), Button(5, "B", "Beta")});
    // Resp members in order: id, attempt, conditions, repeat, score, leave, then the extra
    // NOTANATTEMPT line.
    q.responses = {{501, "ALL", {AnswerIs("Alpha")}, "INTERACTION", "0", "FALSE", {"NOTANATTEMPT=true"}},
                   {502, "ALL", {Else()}, "INTERACTION", "0"}};
    Start(One("NOTATT", {q}));
    Values({{4, "Alpha"}, {5, "Beta"}});
    Click(4);
    EXPECT_EQ(Var("ATTEMPT"), "0");
    Click(5);
    EXPECT_EQ(Var("ATTEMPT"), "1");
    Click(4);
    EXPECT_EQ(Var("ATTEMPT"), "1");
    // The answer's attempt number is the count after the answer, plus one. The uncounted Alpha
    // stays @1 and the Beta after it is also @1.
    EXPECT_EQ(Of("answer:"), QStringList({"answer:Alpha@1", "answer:Beta@1", "answer:Alpha@2"}));
    // The score entry counts every judgement.
    EXPECT_EQ(ScoreList().itemById(100).Attempts, 3);
}

TEST_F(AnswerTest, TheOrderListDecidesWhichRecordsAreTried)
{
    // Table order 501, 502, 503; the order list tries 503 then 501 and never 502.
    Entity q{2, "Q1", 100, 5};
    // Q1's order list skips 502, so Alpha is judged by 503 first. That record is for attempt 2, so
    // 501 holds.
    q.interaction = Concat({Button(4, "A", "Alpha")});
    q.responses = {{501, "ALL", {AnswerIs("Alpha")}, "NONE", "1"},
                   {502, "ALL", {Else()}, "NONE", "2"},
                   {503, "2,", {Else()}, "NONE", "3"}};
    q.order = {"503", "501"};
    Entity q2{2, "Q2", 101, 5};
    q2.interaction = Concat({Button(6, "A", "Beta")});
    q2.responses = q.responses;
    for (Resp& r : q2.responses)
        r.id += 10;
    // For Q2 the order is 513, then 9999, then 512; the comment below the clicks traces each one.
    q2.order = {"513", "9999", "512"};
    Start(One("ORDER", {q, q2}));
    Values({{4, "Alpha"}});
    Click(4);
    Values({{6, "Beta"}});
    Click(6);
    // Q2: 513 fails on its attempt range, 9999 names no record, 512 holds.
    EXPECT_EQ(Of("response:").mid(0, 2), QStringList({"response:501/0/1", "response:512/0/2"}));
}

TEST_F(AnswerTest, RecordsAllFailingMoveOnWithoutFeedbackAndKeepTheScore)
{
    Entity q{2, "Q1", 100, 5};
    q.interaction = Concat({Button(4, "A", "Alpha")});
    q.responses = {{501, "ALL", {AnswerIs("Other")}, "NONE", "1"}};
    Entity q2{2, "Q2", 101, 5};
    q2.interaction = Concat({Button(6, "A", "Beta")});
    Start(One("NOMATCH", {q, q2}));
    Values({{4, "Alpha"}});
    Click(4);
    // No record matched, so the response is logged with ID -1. The engine still moves on to Q2 (ID
    // 101), and the entry keeps score 0 with one attempt.
    EXPECT_EQ(Of("response:"), QStringList{"response:-1/0/0"});
    EXPECT_EQ(Engine().CurrentID, 101);
    EXPECT_EQ(ScoreList().Score(100), 0);
    EXPECT_EQ(ScoreList().itemById(100).Attempts, 1);
}

TEST_F(AnswerTest, AStoreWithoutTableTypeTreatsEveryRecordAsTheElements)
{
    Entity q{2, "Q1", 100, 5};
    q.interaction = Concat({Button(4, "A", "Alpha")});
    q.responses = {{501, "ALL", {AnswerIs("Alpha")}, "NONE", "6"}};
    // The last argument builds the lesson without TableType. The element's record is still found,
    // and its score of 6 counts.
    Start(One("OLDSTORE", {q}, {"Scoring=-1"}, {}, false));
    Values({{4, "Alpha"}});
    EXPECT_FALSE(StoreState().ResponseHasTableType);
    Click(4);
    EXPECT_EQ(Of("response:").mid(0, 1), QStringList{"response:501/0/6"});
    EXPECT_EQ(ScoreList().TotalScore(), 6);
}

TEST_F(AnswerTest, ResponseTimeCountsFromTheStartOfTheInteraction)
{
    Entity q{2, "Q1", 100, 5};
    q.interaction = Concat({Button(4, "A", "Alpha")});
    q.responses = {{501, "ALL", {Else()}, "INTERACTION"}};
    Start(One("RTIME", {q}));
    // InteractionStart is whole seconds since midnight. If start is 3600 and now is 3600.25, the
    // advance is (3605 - 3600.25) * 1000 + 0.5, truncated to 4750 ms; the + 0.5 rounds to the
    // nearest millisecond.
    const int32_t start = Engine().InteractionStart;
    const double now = SecondsSinceMidnight(Services::clock().now());
    // Answer 5 seconds after the whole second the interaction began in.
    clock->advance(static_cast<qint64>((start + 5 - now) * 1000.0 + 0.5));
    Click(4);
    EXPECT_EQ(Var("RESPONSETIME"), "5");
    EXPECT_EQ(Engine().InteractionStart != 0, true); // armed again by the repeated wait
    const int32_t again = Engine().InteractionStart;
    const double now2 = SecondsSinceMidnight(Services::clock().now());
    // The same arithmetic from the new start gives a time of 4.3 seconds. This shows RESPONSETIME
    // keeps a fraction and is not rounded to whole seconds.
    clock->advance(static_cast<qint64>((again + 4.3 - now2) * 1000.0 + 0.5));
    Click(4);
    EXPECT_EQ(Var("RESPONSETIME"), "4.3");
}

TEST_F(AnswerTest, AMenuOptionButtonOfACompletedOptionWithoutRepeatDoesNothing)
{
    // A menu (type 2, ID 10) whose button record has no PropertyString, then a linear option (ID
    // 20) holding Q1.
    QVector<Entity> items{{0, "Root", 0, 1}, {1, "Menu", 10, 2}};
    items[1].interaction = Concat({Record("[MAINBUTTONOBJECT]", 4, "Go", {"Value=Go", "Caption=Go"})});
    items << Entity{2, "Opt", 20, 3} << Entity{3, "Q1", 100, 5};
    items[3].interaction = Concat({Button(6, "A", "Alpha")});
    Start(Build(Lesson("MENUOPT", items)));
    ASSERT_EQ(Engine().CurrentList, MENUINTERACTION_LIST);
    auto b = std::dynamic_pointer_cast<MainButtonClass>(Obj(4));
    ASSERT_TRUE(b);
    // The button is set by hand to enter option 20 through ButtonType 3 and OptionID 20.
    b->ButtonType = 3;
    b->OptionID = 20;
    // The option is known, completed and without AllowRepeat: the click is refused.
    auto opt = std::make_shared<OptionClass>();
    opt->ID = 20;
    opt->Completed = true;
    opt->AllowRepeat = false;
    OptionList().Add(opt);
    Click(4);
    EXPECT_EQ(Engine().CurrentID, 10);
    EXPECT_TRUE(Engine().ButtonsLive);
    EXPECT_FALSE(Engine().EngineBusy);
    // Allowed again: the option is entered and remembers its button.
    opt->AllowRepeat = true;
    Click(4);
    EXPECT_EQ(Engine().ChosenButtonID, 4);
    EXPECT_EQ(Engine().CurrentID, 100);
}

namespace {
// An object that counts its resets; with `resettable` false it offers no Reset.
class CountingObject : public LessonObject {
public:
    CountingObject(int16_t kind, bool resettable) : LessonObject(kind), resettable_(resettable) {}
    QString ClassName() const override { return "CountingObject"; }
    // Members() lists Reset only for a resettable object. The label below, which lists none, is
    // expected to keep a count of 0 after Reset_List.
    QStringList Members() const override { return resettable_ ? QStringList{"Reset"} : QStringList{}; }
    void Reset() override
    {
        if (!resettable_)
            NotOffered();
        ++resets;
    }
    int resets = 0;

private:
    bool resettable_;
};
} // namespace

TEST_F(AnswerTest, ResettingAnInteractionListResetsWhatCanBeReset)
{
    Entity q{2, "Q1", 100, 5};
    q.interaction = Concat({Image(1)});
    Start(One("RESET", {q}));
    ASSERT_EQ(Engine().CurrentList, INTERACTION_LIST);
    auto label = std::make_shared<CountingObject>(KindLabel, false);
    label->ID = 70;
    Add_To_ObjectCollection(label, SegmentInsertPosition(INTERACTION_LIST));
    QVector<std::shared_ptr<CountingObject>> buttons;
    for (int id : {71, 72, 73}) {
        auto b = std::make_shared<CountingObject>(KindMainButton, true);
        b->ID = id;
        Add_To_ObjectCollection(b, SegmentInsertPosition(INTERACTION_LIST));
        buttons << b;
    }
    // The segment holds five objects: the image from the record, the label and the three buttons.
    ASSERT_EQ(SegmentCount(INTERACTION_LIST), 5);
    Reset_List(INTERACTION_LIST);
    for (const auto& b : buttons)
        EXPECT_EQ(b->resets, 1) << b->ID;
    EXPECT_EQ(label->resets, 0);
    // Another list's objects are not touched.
    Reset_List(ACTION_LIST);
    for (const auto& b : buttons)
        EXPECT_EQ(b->resets, 1) << b->ID;
}

TEST_F(AnswerTest, ConditionalInteractionObjectsFollowTheirConditions)
{
    Entity q{2, "Q1", 100, 5};
    // A condition attached to the picture's record: it is shown only while ATTEMPT = 1.
    const QStringList cond{"[STARTRESPONSE]", "FILTER=", "CONDITIONS=1",
                           CondLine("IF", "ATTEMPT", "0005", "=", "1"), "[ENDRESPONSE]"};
    q.interaction = Concat({Button(4, "A", "Alpha"), Record("[IMAGEOBJECT]", 5, "OnSecond", QStringList{"FileName=PIC.PNG     PIC.PNG"} + cond)});
    q.responses = {{501, "ALL", {Else()}, "INTERACTION"}};
    Start(One("CONDINT", {q}));
    Values({{4, "Alpha"}});
    EXPECT_FALSE(Obj(5)->Displayed);
    Click(4);
    // Repeated with ATTEMPT 1: the picture is shown now; with ATTEMPT 2 it goes again.
    EXPECT_TRUE(Obj(5)->Displayed);
    EXPECT_TRUE(Obj(5)->Visible());
    Click(4);
    EXPECT_FALSE(Obj(5)->Displayed);
    EXPECT_FALSE(Obj(5)->Visible());
}

TEST_F(AnswerTest, ShownCaptionsAreSubstitutedAgainWhenTheInteractionRepeats)
{
    // The captions of a main button, a check box and a radio button name the attempt; each
    // repeat of the interaction writes them again from the record's caption.
    Entity q{2, "Q1", 100, 5};
    q.interaction = Concat({Button(4, "Try [ATTEMPT]", "Alpha"), CheckBox(6, "Box [ATTEMPT]"),
                            Radio(7, "Radio [ATTEMPT]"), Image(8)});
    q.responses = {{501, "ALL", {Else()}, "INTERACTION"}};
    Start(One("CAPTIONS", {q}));
    Values({{4, "Alpha"}});
    auto shown = [&](int id) { return Obj(id)->ActionControl->Prop(QStringLiteral("Caption")).toString(); };
    // Before any click the captions show attempt 0. Each click repeats the interaction one attempt
    // later, and the captions are written again.
    for (const char* attempt : {"0", "1", "2"}) {
        if (QLatin1String(attempt) != QLatin1String("0"))
            Click(4);
        EXPECT_EQ(shown(4), QStringLiteral("Try ") + QLatin1String(attempt));
        EXPECT_EQ(shown(6), QStringLiteral("Box ") + QLatin1String(attempt));
        EXPECT_EQ(shown(7), QStringLiteral("Radio ") + QLatin1String(attempt));
        EXPECT_FALSE(Obj(8)->ActionControl->Props().contains(QStringLiteral("Caption"))); // a picture has none
    }
}

TEST_F(AnswerTest, StatisticsListTheMetOptionsInOutlineOrderAndLeaveTheCurrentEntity)
{
    // A menu, a linear option met, a random option met and a linear option never met.
    QVector<Entity> items{{0, "Root", 0, 1, {}, {}, {}, {"Statistics=1", "StatisticsDelimeter=;"}},
                          {1, "Menu", 5, 2},
                          {2, "First", 10, 3},
                          {3, "QA", 100, 5},
                          {2, "Second", 20, 4},
                          {3, "QB", 200, 5},
                          {2, "Third", 30, 3},
                          {3, "QC", 300, 5}};
    items[1].interaction = Concat({Button(4, "Go", "Go")});
    Start(Build(Lesson("STATS", items)));
    ASSERT_EQ(Engine().CurrentID, 5);
    // Adding options 10 and 20 to OptionList marks them as met. Option 30 is left out, so QC's
    // entry is not written.
    for (int32_t id : {10, 20}) {
        auto opt = std::make_shared<OptionClass>();
        opt->ID = id;
        OptionList().Add(opt);
    }
    auto entry = [](int32_t id, int32_t option, const QString& name, const QString& answer, int attempts,
                    int max, int score) {
        ScoreClass e;
        e.ID = id;
        e.OptionID = option;
        e.Name = name;
        e.Answer = answer;
        e.Correct = "Yes";
        e.Attempts = static_cast<int16_t>(attempts);
        e.MaxScore = max;
        e.Score = score;
        return e;
    };
    ScoreList().Add(entry(200, 20, "QB", "B", 1, 5, 0));
    ScoreList().Add(entry(100, 10, "QA", "A,C", 3, 10, 7));
    ScoreList().Add(entry(101, 10, "QA2", "x", 1, 2, 2));
    // The entries are added out of order; the expected file lists them by their options' outline
    // order (First before Second), not in the order added.
    ScoreList().Add(entry(300, 30, "QC", "c", 1, 1, 1)); // its option was never met
    // Each call appends its block, so two calls leave the block twice in STATS.STA.
    WriteStatistics();
    WriteStatistics();
    // The walk over the outline does not move the current entity.
    EXPECT_EQ(Engine().CurrentID, 5);
    EXPECT_EQ(Engine().CurrentType, 2);
    const QString block = "TRAINEE;STUDENT;First;QA;Yes;A,C;3;10;7\r\n"
                          "TRAINEE;STUDENT;First;QA2;Yes;x;1;2;2\r\n"
                          "TRAINEE;STUDENT;Second;QB;Yes;B;1;5;0\r\n";
    EXPECT_EQ(QString::fromUtf8(sxtest::ReadFile(Settings().DataPath + "STATS.STA")), block + block);
}

TEST_F(AnswerTest, ATimeOutFiresAfterItsValueAndOnlyForItsElement)
{
    Entity q{2, "Q1", 100, 5};
    q.interaction = Concat({Image(1)});
    q.params = {"Timeout=True", "TimeoutValue=0.5"};
    q.responses = {{501, "ALL", {CondLine("IF", "TIMEOUT", "0025", "=", "True")}, "INTERACTION"}};
    Start(One("TIMEOUT", {q}));
    ASSERT_TRUE(Engine().ButtonsLive);
    // TimeoutValue=0.5 seconds becomes an interval of 500 ms.
    EXPECT_EQ(TimeoutTimer().Interval(), 500);
    // One millisecond short of 500 ms nothing fires. The next millisecond fires 501, which repeats
    // the interaction.
    timers->advance(499);
    EXPECT_TRUE(Of("response:").isEmpty());
    timers->advance(1);
    EXPECT_EQ(Of("response:"), QStringList{"response:501/9/0"});
    Run();
    // Repeated: armed again. A tick whose tag names another entity does nothing.
    ASSERT_TRUE(TimeoutTimer().Enabled());
    // A tag naming entity 999, not the current one, makes the tick only disable the timer. No
    // response is logged, and the element keeps waiting.
    TimeoutTimer().Tag = "999";
    TimeoutTimer_Timer();
    EXPECT_FALSE(TimeoutTimer().Enabled());
    EXPECT_EQ(Of("response:").size(), 1);
    EXPECT_TRUE(Engine().ButtonsLive);
}

TEST_F(AnswerTest, AnyKeyAndAnyClickAnswerTheElement)
{
    Entity q{2, "Q1", 100, 5};
    q.interaction = Concat({Image(1)});
    q.params = {"AnyKey=1", "AnyClick=1"};
    q.responses = {{501, "ALL", {Else()}, "INTERACTION"}};
    Start(One("ANYKEY", {q}));
    // Shift alone does not answer. The key "A" answers as attempt 1, and the click then answers
    // with empty text as attempt 2.
    AnyKeyInteraction("Shift");
    EXPECT_TRUE(Of("answer:").isEmpty());
    AnyKeyInteraction("A");
    Run();
    AnyClickInteraction();
    Run();
    EXPECT_EQ(Of("answer:"), QStringList({"answer:A@1", "answer:@2"}));
    EXPECT_EQ(Var("SELECTEDVALUE"), "");
}

TEST_F(AnswerTest, ScoreTotalsReachTheVariables)
{
    Entity q{2, "Q1", 100, 5};
    q.interaction = Concat({Button(4, "A", "Alpha")});
    q.params = {"MaxScore=8"};
    q.responses = {{501, "ALL", {Else()}, "INTERACTION", "6"}};
    Start(One("TOTALS", {q}));
    Values({{4, "Alpha"}});
    Click(4);
    EXPECT_EQ(Var("SCORE"), "6");
    EXPECT_EQ(Var("RUNTOTAL"), "8");
    EXPECT_EQ(Var("OPSCORE"), "6");
    EXPECT_EQ(Var("RUNOPTOTAL"), "8");
    // 75 is the score of 6 out of the maximum of 8, as a percentage: 6 / 8 * 100.
    EXPECT_EQ(Var("RUN%SCORE"), "75");
    EXPECT_EQ(Var("QUESTIONANSWER"), "Alpha");
}

TEST_F(AnswerTest, ARestartKeepsTheScores)
{
    Entity q{2, "Q1", 100, 5};
    q.interaction = Concat({Button(4, "A", "Alpha")});
    q.params = {"MaxScore=8"};
    q.responses = {{501, "ALL", {Else()}, "INTERACTION", "6"}};
    Start(One("RESTART", {q}));
    Values({{4, "Alpha"}});
    Click(4);
    ASSERT_EQ(ScoreList().Score(100), 6);
    // Steps the engine back to the start. The score list must survive, so there is still one
    // entry, with its score and attempt unchanged.
    Get_Next_Entity(StepStart, 0);
    Run();
    ASSERT_FALSE(Ended());
    EXPECT_EQ(ScoreList().Count(), 1);
    EXPECT_EQ(ScoreList().Score(100), 6);
    EXPECT_EQ(ScoreList().itemById(100).Attempts, 1);
    EXPECT_EQ(Var("SCORE"), "6");
}

TEST_F(AnswerTest, ToggleButtonsThatAreDownFormTheAnswer)
{
    Entity q{2, "Q1", 100, 5};
    q.interaction = Concat({Button(1, "T1", "1"), Button(2, "T2", "2"), Button(3, "T3", "3"), Button(4, "T4", "4"),
                            Field(5, "F"), Button(9, "OK", "Done")});
    q.responses = {{501, "ALL", {Else()}, "INTERACTION"}};
    Start(One("TOGGLES", {q}));
    Values({{1, "1"}, {2, "2"}, {3, "3"}, {4, "4"}, {9, "Done"}});
    // Buttons 1 to 4 toggle (cycle 4 to 7): 1 and 3 without a picture and down, 2 with a
    // picture and up (state 1), 4 with a picture and down (state 2).
    QImage face(8, 8, QImage::Format_RGB32);
    face.fill(Qt::gray);
    for (int id : {1, 2, 3, 4}) {
        // 4 + id % 4 gives cycles 5, 6, 7 and 4 for IDs 1 to 4. RespondToClick = false keeps them
        // from acting as answering buttons.
        Obj(id)->ActionControl->SetProp("Cycle", 4 + id % 4);
        std::dynamic_pointer_cast<MainButtonClass>(Obj(id))->RespondToClick = false;
    }
    // Buttons 1 and 3 have no picture and count as down through cc3DDownFrame 1. Buttons 2 and 4
    // have pictures and use Value, 1 for up and 2 for down, so the answer becomes "1,3,4".
    Obj(1)->ActionControl->SetProp("cc3DDownFrame", 1);
    Obj(3)->ActionControl->SetProp("cc3DDownFrame", 1);
    Obj(2)->ActionControl->SetProp("Picture", face);
    Obj(2)->ActionControl->SetProp("Value", 1);
    Obj(4)->ActionControl->SetProp("Picture", face);
    Obj(4)->ActionControl->SetProp("Value", 2);
    for (int id : {1, 2, 3, 4}) {
        EXPECT_TRUE(FormsAnswer(*Obj(id))) << id;
        EXPECT_FALSE(IsButton(*Obj(id))) << id;
    }
    EXPECT_TRUE(IsButton(*Obj(9)));
    // Read in list order the kinds give: the field first, then the toggle buttons.
    int16_t kind = -1;
    for (int id : {1, 2, 3, 4, 5})
        kind = FormsAnswer(*Obj(id)) ? NextAnswerKind(kind, Obj(id)->ActionType) : kind;
    ASSERT_EQ(kind, KindMainButton);
    Engine().AnswerKind = kind;

    // While the engine judges, the toggle buttons are disabled and fields locked.
    Obj(9)->ActionControl->SetEnabledControl(true);
    ToggleButtons_Enabled(false);
    EXPECT_FALSE(Obj(1)->ActionControl->IsEnabledControl());
    EXPECT_TRUE(Obj(9)->ActionControl->IsEnabledControl()); // an ordinary button is not touched
    // A locked field reports ControlType 1, and unlocking sets it back to 0.
    EXPECT_EQ(Obj(5)->ActionControl->Prop("ControlType").toInt(), 1);
    ToggleButtons_Enabled(true);
    EXPECT_TRUE(Obj(1)->ActionControl->IsEnabledControl());
    EXPECT_EQ(Obj(5)->ActionControl->Prop("ControlType").toInt(), 0);

    Click(9);
    EXPECT_EQ(Of("answer:"), QStringList{"answer:1,3,4@1"});
    EXPECT_EQ(Var("SELECTEDVALUE"), "Done");
}

TEST_F(AnswerTest, AnObjectOfAKindThatAnswersNothingLeavesTheInteractionOpen)
{
    Entity q{2, "Q1", 100, 5};
    q.interaction = Concat({Image(1), Button(4, "A", "Alpha")});
    q.responses = {{501, "ALL", {Else()}, "INTERACTION"}};
    Start(One("NOANSWER", {q}));
    // A click on the picture, handed over with the image kind, does not answer.
    Click(1, KindImage);
    EXPECT_TRUE(Of("answer:").isEmpty());
    EXPECT_TRUE(Engine().ButtonsLive);
    EXPECT_FALSE(Engine().EngineBusy);
    // Handle_User_Interaction is called directly here, without Run(). Nothing is answered, and the
    // engine is left not busy.
    Handle_User_Interaction("4", 39);
    EXPECT_FALSE(Engine().EngineBusy);
    EXPECT_TRUE(Of("answer:").isEmpty());
}
