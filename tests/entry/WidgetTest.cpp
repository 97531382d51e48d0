// The entry controls as the learner uses them: typing into real fields (plain, masked,
// multi-line, password, read-only), the keys a field passes on, focus and key preview,
// Reset, and the substitution of variables into texts and captions.
#include "EntryFixture.h"

#include "engine/EngineState.h"
#include "shell/PlayerSettings.h"

#include <QKeyEvent>
#include <QTest>

using namespace sx;
using namespace entrytest;

namespace {
QLineEdit* LineOf(LessonObject* o)
{
    auto* c = o ? qobject_cast<FieldControl*>(o->ActionControl.data()) : nullptr;
    return c ? qobject_cast<QLineEdit*>(c->Editor()) : nullptr;
}
QPlainTextEdit* MultiOf(LessonObject* o)
{
    auto* c = o ? qobject_cast<FieldControl*>(o->ActionControl.data()) : nullptr;
    return c ? qobject_cast<QPlainTextEdit*>(c->Editor()) : nullptr;
}
// Types a text as the keyboard would: letters outside ASCII come as key events that
// carry only their text, as from an input method or a foreign layout.
void Type(QWidget* w, const QString& text)
{
    for (QChar c : text) {
        if (c.unicode() < 128) {
            QTest::keyClick(w, char(c.unicode()));
        } else {
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
            QApplication::sendEvent(w, &press);
            QApplication::sendEvent(w, &release);
        }
    }
}
} // namespace

class FieldTyping : public EntryFixture {
protected:
    void SetUp() override
    {
        EntryFixture::SetUp();
        // Typing happens in a field that has the focus: the window does not preview keys.
        SetKeyPreview(false, false);
    }
    FieldTextClass* Plain(int id, const QStringList& keys = {}, std::map<int, QString> cols = {})
    {
        Load(INTERACTION_LIST, FieldRecord(id, QStringLiteral("F") + QString::number(id), FieldPs(std::move(cols)), keys));
        auto* f = Obj<FieldTextClass>(id);
        if (f)
            f->Activate();
        return f;
    }
};

TEST_F(FieldTyping, AnyTextCanBeTypedQuotesAndNonLatinLettersIncluded)
{
    FieldTextClass* f = Plain(1);
    QLineEdit* line = LineOf(f);
    ASSERT_TRUE(line);
    const QString typed = QStringLiteral("He said \"Grüße\", «ёлка» 東京 'ok'");
    Type(line, typed);
    EXPECT_EQ(f->value(), typed);
    EXPECT_EQ(f->ActionControl->Prop(QStringLiteral("Text")).toString(), typed);

    // The engine writes its changed text back by name; the field shows it.
    f->ActionControl->SetProp(QStringLiteral("Text"), QStringLiteral("He said 'Grüße'"));
    EXPECT_EQ(line->text(), QStringLiteral("He said 'Grüße'"));
}

TEST_F(FieldTyping, CharacterValidationLetsOnlyItsCharactersIn)
{
    FieldTextClass* f = Plain(2, {QStringLiteral("CharValidation=0123456789")});
    QTest::keyClicks(LineOf(f), QStringLiteral("a1b2-3"));
    EXPECT_EQ(f->value(), QStringLiteral("123"));
    QTest::keyClick(LineOf(f), Qt::Key_Backspace); // editing keys still work
    EXPECT_EQ(f->value(), QStringLiteral("12"));
}

TEST_F(FieldTyping, PasswordFieldShowsItsCharacterAndKeepsTheText)
{
    FieldTextClass* f = Plain(3, {QStringLiteral("PasswordChar=#")});
    QLineEdit* line = LineOf(f);
    ASSERT_TRUE(line);
    QTest::keyClicks(line, QStringLiteral("s3cr\"t"));
    EXPECT_EQ(f->value(), QStringLiteral("s3cr\"t"));
    EXPECT_EQ(line->echoMode(), QLineEdit::Password);
    EXPECT_EQ(line->displayText(), QStringLiteral("######"));
}

TEST_F(FieldTyping, MaxLengthStopsTheText)
{
    FieldTextClass* f = Plain(4, {}, {{135, QStringLiteral("4")}});
    QTest::keyClicks(LineOf(f), QStringLiteral("abcdefg"));
    EXPECT_EQ(f->value(), QStringLiteral("abcd"));
}

namespace {
// A lesson window that notes the keys the fields pass on, and acts on them when told to.
struct KeysPassed : LessonWindowInput {
    QVector<int> keys;
    bool acts = false;
    bool FieldKey(int keyCode, int) override
    {
        keys.append(keyCode);
        return acts;
    }
};
// A lesson window that counts the exit key instead of ending the lesson.
struct ExitCounter : LessonWindowInput {
    int exits = 0;
    void ExitKey() override { ++exits; }
};
} // namespace

TEST_F(FieldTyping, MultiLineFieldKeepsEnterSingleLinePassesItOn)
{
    QVector<int>& passed = objtest::StandIn<KeysPassed>(InstallWindowEvents).keys;
    FieldTextClass* multi = Plain(5, {QStringLiteral("Text=")}, {{133, QStringLiteral("-1")}});
    QPlainTextEdit* edit = MultiOf(multi);
    ASSERT_TRUE(edit);
    QTest::keyClicks(edit, QStringLiteral("one"));
    QTest::keyClick(edit, Qt::Key_Return);
    QTest::keyClicks(edit, QStringLiteral("two"));
    EXPECT_EQ(multi->value(), QStringLiteral("one\ntwo"));
    EXPECT_FALSE(passed.contains(13));
    EXPECT_TRUE(passed.contains(65 + ('O' - 'A'))); // other keys go to the lesson window too

    passed.clear();
    FieldTextClass* single = Plain(6);
    QTest::keyClicks(LineOf(single), QStringLiteral("x"));
    QTest::keyClick(LineOf(single), Qt::Key_Return);
    EXPECT_EQ(passed, (QVector<int>{88, 13}));
    EXPECT_EQ(single->value(), QStringLiteral("x"));
}

TEST_F(FieldTyping, KeysTheWindowActsOnAreTakenFromTheFieldButTypingStaysTheFields)
{
    auto& lesson = objtest::StandIn<KeysPassed>(InstallWindowEvents);
    lesson.acts = true; // as a window that consumes every key it looks at
    FieldTextClass* f = Plain(7);
    QLineEdit* line = LineOf(f);
    QTest::keyClicks(line, QStringLiteral("abc"));
    QTest::keyClick(line, Qt::Key_Backspace);
    EXPECT_EQ(f->value(), QStringLiteral("ab"));
    EXPECT_EQ(lesson.keys.size(), 4);
    QTest::keyClick(line, Qt::Key_A, Qt::ControlModifier); // select-all taken by the window
    EXPECT_FALSE(line->hasSelectedText());
    lesson.acts = false;
    QTest::keyClick(line, Qt::Key_A, Qt::ControlModifier);
    EXPECT_TRUE(line->hasSelectedText());

    // While the engine is busy the keys are the field's alone.
    lesson.keys.clear();
    Engine().EngineBusy = true;
    QTest::keyClicks(line, QStringLiteral("z"));
    EXPECT_TRUE(lesson.keys.isEmpty());
    EXPECT_EQ(f->value(), QStringLiteral("z"));
}

TEST_F(FieldTyping, TextBoxesPassKeysOnAtKeyUpAndTheMultiLineBoxKeepsThem)
{
    Settings().TranslationPresent = true;
    QVector<int>& passed = objtest::StandIn<KeysPassed>(InstallWindowEvents).keys;
    FieldTextClass* single = Plain(30);
    ASSERT_EQ(single->ActionControl->SetName(), QStringLiteral("TextInput"));
    QLineEdit* line = LineOf(single);
    QTest::keyPress(line, Qt::Key_Q);
    EXPECT_TRUE(passed.isEmpty()); // not yet: the text box reports the key's release
    QTest::keyRelease(line, Qt::Key_Q);
    EXPECT_EQ(passed, (QVector<int>{81}));
    QTest::keyClick(line, Qt::Key_Return);
    EXPECT_EQ(passed.last(), 13);
    EXPECT_EQ(single->value(), QStringLiteral("q"));

    // The multi-line box and the masked field pass keys on as they go down; Enter
    // stays in the multi-line box.
    passed.clear();
    FieldTextClass* multi = Plain(31, {}, {{133, QStringLiteral("1")}});
    ASSERT_EQ(multi->ActionControl->SetName(), QStringLiteral("TextInputM"));
    QTest::keyClicks(MultiOf(multi), QStringLiteral("ab"));
    QTest::keyClick(MultiOf(multi), Qt::Key_Return);
    QTest::keyClicks(MultiOf(multi), QStringLiteral("c"));
    EXPECT_EQ(multi->value(), QStringLiteral("ab\nc"));
    EXPECT_EQ(passed, (QVector<int>{65, 66, 67}));

    passed.clear();
    Load(INTERACTION_LIST, FieldRecord(32, QStringLiteral("M"), FieldPs({{141, QStringLiteral("-1")}}),
                                       {QStringLiteral("mask=###")}));
    QTest::keyClicks(LineOf(Obj<FieldTextClass>(32)), QStringLiteral("12"));
    EXPECT_EQ(passed, (QVector<int>{49, 50}));
    EXPECT_EQ(Obj<FieldTextClass>(32)->value(), QStringLiteral("12"));
}

namespace {
// Counts the key presses that reach a widget.
struct KeyCounter : QObject {
    int presses = 0;
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::KeyPress)
            ++presses;
        return false;
    }
};
} // namespace

TEST_F(FieldTyping, AKeyIsHandledOnceNeverAlsoByTheWindowBehindTheField)
{
    const QVector<int>& passed = objtest::StandIn<KeysPassed>(InstallWindowEvents).keys;
    int raised = 0;
    FieldTextClass* f = Plain(33);
    QObject::connect(f->ActionControl.data(), &HostedControl::ControlEventRaised,
                     [&](HostedControl*, const ControlEvent&) { ++raised; });
    KeyCounter counter;
    form->installEventFilter(&counter);
    QTest::keyClick(LineOf(f), Qt::Key_Return);  // the line edit leaves Return
    QTest::keyClick(LineOf(f), Qt::Key_Escape);
    EXPECT_EQ(passed.size(), 2);
    EXPECT_EQ(counter.presses, 0);
    EXPECT_EQ(raised, 0);
    form->removeEventFilter(&counter);
}

TEST_F(FieldTyping, F10EndsTheLessonOnlyWhenTheExitKeyIsEnabled)
{
    const int& exits = objtest::StandIn<ExitCounter>(InstallWindowEvents).exits;
    FieldTextClass* f = Plain(8);
    QTest::keyClick(LineOf(f), Qt::Key_F10);
    EXPECT_EQ(exits, 0);
    Settings().ExitKeyEnabled = true;
    QTest::keyClick(LineOf(f), Qt::Key_F10);
    EXPECT_EQ(exits, 1);
}

TEST_F(FieldTyping, ControlTypeOneRefusesInputAndZeroTakesItAgain)
{
    FieldTextClass* f = Plain(9, {QStringLiteral("Text=fixed")});
    HostedControl* c = f->ActionControl;
    QLineEdit* line = LineOf(f);
    c->SetProp(QStringLiteral("ControlType"), 1);
    line->end(false);
    QTest::keyClicks(line, QStringLiteral("xyz"));
    QTest::keyClick(line, Qt::Key_Backspace);
    EXPECT_EQ(f->value(), QStringLiteral("fixed"));
    EXPECT_TRUE(line->isReadOnly());

    c->SetProp(QStringLiteral("ControlType"), 0);
    QTest::keyClicks(line, QStringLiteral("!"));
    EXPECT_EQ(f->value(), QStringLiteral("fixed!"));

    // The text-box family is switched through Enabled.
    c->SetProp(QStringLiteral("Enabled"), false);
    QTest::keyClicks(line, QStringLiteral("?"));
    EXPECT_EQ(f->value(), QStringLiteral("fixed!"));
    c->SetProp(QStringLiteral("Enabled"), true);
    c->SetEnabledControl(false); // a disabled element takes no keys either
    QTest::keyClicks(line, QStringLiteral("?"));
    EXPECT_EQ(f->value(), QStringLiteral("fixed!"));
}

TEST_F(FieldTyping, ResetPutsTheOriginalTextBack)
{
    FieldTextClass* f = Plain(10, {QStringLiteral("Text=start")});
    QLineEdit* line = LineOf(f);
    line->selectAll();
    QTest::keyClicks(line, QStringLiteral("changed"));
    EXPECT_EQ(f->value(), QStringLiteral("changed"));
    f->Reset();
    EXPECT_EQ(f->value(), QStringLiteral("start"));
    EXPECT_EQ(line->text(), QStringLiteral("start"));
}

TEST_F(FieldTyping, MaskedFieldTakesOnlyWhatItsMaskAllowsAndResetsThroughMask)
{
    Load(INTERACTION_LIST, FieldRecord(11, QStringLiteral("Phone"), FieldPs({{141, QStringLiteral("-1")}}),
                                       {QStringLiteral("mask=(###) ###-####"), QStringLiteral("PromptChar=_")}));
    auto* f = Obj<FieldTextClass>(11);
    ASSERT_TRUE(f);
    f->Activate();
    QLineEdit* line = LineOf(f);
    ASSERT_TRUE(line);
    EXPECT_EQ(line->cursorPosition(), 1); // waiting at the first blank
    QTest::keyClicks(line, QStringLiteral("55x5123"));
    EXPECT_EQ(line->displayText(), QStringLiteral("(555) 123-____"));
    // Without PromptInclude the blanks are left out; the value is the same text.
    EXPECT_EQ(f->value(), QStringLiteral("(555) 123-"));
    EXPECT_EQ(f->ActionControl->Prop(QStringLiteral("Mask")).toString(), QStringLiteral("(555) 123-"));
    EXPECT_EQ(f->ActionControl->Prop(QStringLiteral("InputMask")).toString(), QStringLiteral("(###) ###-####"));
    f->Reset();
    EXPECT_EQ(line->displayText(), QStringLiteral("(___) ___-____"));
    EXPECT_EQ(f->ActionControl->Prop(QStringLiteral("InputMask")).toString(), QStringLiteral("(###) ###-####"));

    // With PromptInclude the prompts are part of the text.
    f->ActionControl->SetProp(QStringLiteral("PromptInclude"), true);
    line->home(false);
    QTest::keyClicks(line, QStringLiteral("12"));
    EXPECT_EQ(f->value(), QStringLiteral("(12_) ___-____"));
}

TEST(EntryMask, LessonMasksBecomeLineEditMasks)
{
    struct Case {
        const char* mask;
        char prompt;
        const char* want;
    } cases[] = {
        {"###-99", '_', "999-00;_"},
        {"??AaC&", '*', "AANnxX;*"},
        {">??<?", '_', ">AA<A;_"},
        {"\\#9 h", '_', "\\#0 \\h;_"}, // an escaped placeholder and a Qt letter are literals
        {"", '_', ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(QtInputMask(QLatin1String(c.mask), QChar(c.prompt)), QLatin1String(c.want)) << c.mask;
}

TEST_F(FieldTyping, FocusSwitchesTheWindowsKeyPreview)
{
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    FieldTextClass* a = Plain(12);
    FieldTextClass* b = Plain(13);
    Load(INTERACTION_LIST, FieldRecord(14, QStringLiteral("M"), FieldPs({{141, QStringLiteral("-1")}}), {}));
    Obj<FieldTextClass>(14)->Activate();

    SetKeyPreview(true, false);
    a->ActionControl->SetFocusControl(); // reaches the editor inside
    QApplication::processEvents();
    EXPECT_TRUE(LineOf(a)->hasFocus());
    EXPECT_FALSE(KeyPreview());
    form->setFocus();
    QApplication::processEvents();
    EXPECT_TRUE(KeyPreview());

    // A masked field too keeps the window from taking its keys while it has the focus.
    Obj<FieldTextClass>(14)->ActionControl->SetFocusControl();
    QApplication::processEvents();
    EXPECT_FALSE(KeyPreview());
    form->setFocus();
    QApplication::processEvents();
    EXPECT_TRUE(KeyPreview());

    // A field whose Tag names no listed object is ignored.
    b->ActionControl->SetTag(QStringLiteral("999"));
    b->ActionControl->SetFocusControl();
    QApplication::processEvents();
    EXPECT_TRUE(KeyPreview());
}

TEST_F(FieldTyping, FieldTextIsSubstitutedUntilTheLearnerTypes)
{
    SetValueByName(QStringLiteral("FIRSTNAME"), VarValue::Text(QStringLiteral("Ada")));
    Load(INTERACTION_LIST, FieldRecord(15, QStringLiteral("Hi"), FieldPs(), {QStringLiteral("Text=Dear [FIRSTNAME]")}));
    auto* f = Obj<FieldTextClass>(15);
    ASSERT_TRUE(f);
    EXPECT_EQ(f->value(), QStringLiteral("Dear [FIRSTNAME]")); // not yet shown
    EXPECT_FALSE(f->Visible());
    f->Activate();
    EXPECT_EQ(f->value(), QStringLiteral("Dear Ada"));
    SetValueByName(QStringLiteral("FIRSTNAME"), VarValue::Text(QStringLiteral("Grace")));
    EXPECT_TRUE(f->Visible()); // reading Visible substitutes again
    EXPECT_EQ(f->value(), QStringLiteral("Dear Grace"));

    QTest::keyClicks(LineOf(f), QStringLiteral(" [FIRSTNAME]"));
    const QString typed = f->value();
    SetValueByName(QStringLiteral("FIRSTNAME"), VarValue::Text(QStringLiteral("Linus")));
    EXPECT_TRUE(f->Visible());
    EXPECT_EQ(f->value(), typed); // the learner's text is left alone

    f->Reset(); // a shown field gets its text substituted again
    EXPECT_EQ(f->value(), QStringLiteral("Dear Linus"));
    EXPECT_EQ(f->OriginalText, QStringLiteral("Dear [FIRSTNAME]"));
}

namespace {
// The real display, noting the positions it was asked to hide.
struct HideLog : ScreenRedisplay {
    QVector<int> hidden;
    void HideObject(int position) override
    {
        hidden.append(position);
        ScreenRedisplay::HideObject(position);
    }
};
} // namespace

TEST_F(FieldTyping, VisibleShowsAndHidesAndChangeActionsTakeTheirChangeBack)
{
    FieldTextClass* f = Plain(16);
    EXPECT_TRUE(f->ActionControl->IsShown());
    f->Visible(false);
    EXPECT_FALSE(f->Visible());
    f->Visible(true);
    EXPECT_TRUE(f->Visible());

    const QVector<int>& hidden = objtest::StandIn<HideLog>(InstallRedisplay).hidden;
    const QString rec = objtest::Rec(QStringLiteral("[FIELDTEXTOBJECT]"),
                                     CommonKeys(17, QStringLiteral("C"), FieldPs(), true, 16));
    Load(INTERACTION_LIST, rec);
    auto* change = Obj<FieldTextClass>(17);
    ASSERT_TRUE(change);
    change->Visible(true);
    EXPECT_TRUE(hidden.isEmpty());
    change->Visible(false);
    EXPECT_EQ(hidden, (QVector<int>{ObjectList().PositionOf(17)}));
    EXPECT_TRUE(f->Visible()); // the object itself is not touched
}

TEST_F(FieldTyping, WidthFailureIsLogged)
{
    objtest::LogRecorder log;
    FieldTextClass* f = Plain(18);
    f->oWidth(-5);
    EXPECT_TRUE(log.Has(QStringLiteral("FieldTextClass.Property Let oWidth")));
    Load(INTERACTION_LIST, CheckBoxRecord(19, QStringLiteral("B"), BoxCols{}, {}));
    Obj<CheckBoxClass>(19)->oWidth(-5);
    EXPECT_TRUE(log.Has(QStringLiteral("CheckBoxClass.Property Let oWidth")));
    Load(INTERACTION_LIST, RadioRecord(20, QStringLiteral("R"), BoxCols{}, {}));
    const auto before = log.events.size();
    Obj<RadioButtonClass>(20)->oWidth(-5);
    EXPECT_EQ(log.events.size(), before);
}

TEST_F(EntryFixture, CaptionsAreSubstitutedWhenShownAndKeptUnsubstitutedInTheObject)
{
    SetValueByName(QStringLiteral("FIRSTNAME"), VarValue::Text(QStringLiteral("Ada")));
    Load(INTERACTION_LIST,
         CheckBoxRecord(41, QStringLiteral("B"), BoxCols{}, {QStringLiteral("Caption=[FIRSTNAME] agrees")})
             + RadioRecord(42, QStringLiteral("R"), BoxCols{}, {QStringLiteral("Caption=[FIRSTNAME] picks [NOSUCH]")}));
    auto* box = Obj<CheckBoxClass>(41);
    auto* radio = Obj<RadioButtonClass>(42);
    ASSERT_TRUE(box && radio);
    EXPECT_EQ(Box(box)->Button()->text(), QStringLiteral("[FIRSTNAME] agrees"));
    box->Activate();
    radio->Activate();
    EXPECT_EQ(Box(box)->Button()->text(), QStringLiteral("Ada agrees"));
    EXPECT_EQ(Box(radio)->Prop(QStringLiteral("Caption")).toString(), QStringLiteral("Ada picks [NOSUCH]"));
    EXPECT_EQ(box->Caption, QStringLiteral("[FIRSTNAME] agrees"));
    EXPECT_TRUE(Box(box)->IsEnabledControl());
    EXPECT_TRUE(box->Visible());

    SetValueByName(QStringLiteral("FIRSTNAME"), VarValue::Text(QStringLiteral("Grace")));
    box->Visible(false);
    EXPECT_FALSE(box->Visible());
    box->Visible(true);
    EXPECT_EQ(Box(box)->Button()->text(), QStringLiteral("Grace agrees"));
    radio->Visible(false);
    EXPECT_FALSE(radio->Visible());
}

TEST_F(FieldTyping, TheEngineReadsAndWritesTheAnswerByTheFieldsSettingNames)
{
    // As the answer is formed: Text for a plain field, Mask for a masked one; double
    // quotes become apostrophes and the changed text is written back and shown.
    FieldTextClass* plain = Plain(40);
    Load(INTERACTION_LIST, FieldRecord(41, QStringLiteral("M"), FieldPs({{141, QStringLiteral("-1")}}),
                                       {QStringLiteral("mask=&&&&")}));
    auto* masked = Obj<FieldTextClass>(41);
    masked->Activate();
    QTest::keyClicks(LineOf(plain), QStringLiteral("say \"hi\""));
    QTest::keyClicks(LineOf(masked), QStringLiteral("a\"b\""));
    for (FieldTextClass* f : {plain, masked}) {
        const QString setting = f->FieldType ? QStringLiteral("Mask") : QStringLiteral("Text");
        QString text = f->ActionControl->Prop(setting).toString();
        EXPECT_TRUE(text.contains(u'"')) << setting;
        text.replace(u'"', u'\'');
        f->ActionControl->SetProp(setting, text);
    }
    EXPECT_EQ(LineOf(plain)->text(), QStringLiteral("say 'hi'"));
    EXPECT_EQ(LineOf(masked)->displayText(), QStringLiteral("a'b'"));
    EXPECT_EQ(masked->value(), QStringLiteral("a'b'"));
    EXPECT_EQ(masked->ActionControl->Prop(QStringLiteral("InputMask")).toString(), QStringLiteral("&&&&"));
}
