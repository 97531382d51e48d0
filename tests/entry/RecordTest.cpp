// Reading the records of text fields, check boxes and radio buttons into their objects
// and controls, in both families of field controls.
#include "EntryFixture.h"

#include "platform/SxError.h"

using namespace sx;
using namespace entrytest;

TEST_F(EntryFixture, PlainFieldOfTheStandardFamilyReadsEveryColumnAndKey)
{
    // LogRecorder collects the events logged while it exists.
    objtest::LogRecorder log;
    // Going by the expectations below: 62 height, 68 left, 74 top, 80 width, 86 and 96 back and
    // fore, 106 bold, 112 size, 126 alignment, 135 max length, 143 generate, and 11 the 3D frame
    // width.
    const QString ps = FieldPs({{62, QStringLiteral("450")}, {68, QStringLiteral("1200")},
                                {74, QStringLiteral("2400.5")}, {80, QStringLiteral("3000")},
                                {86, QStringLiteral("255")}, {96, QStringLiteral("65280")},
                                {106, QStringLiteral("-1")}, {112, QStringLiteral("14")},
                                {126, QStringLiteral("2")}, {135, QStringLiteral("12")},
                                {143, QStringLiteral("-1")}, {11, QStringLiteral("2")}});
    Load(INTERACTION_LIST, FieldRecord(7, QStringLiteral("Name"), ps,
                                       {QStringLiteral("FontName=Serif"), QStringLiteral("CharValidation=abc"),
                                        QStringLiteral("PasswordChar=*"), QStringLiteral("Text=hello")}));
    auto* f = Obj<FieldTextClass>(7);
    ASSERT_TRUE(f);
    FieldControl* c = Field(f);
    ASSERT_TRUE(c);
    // If events were logged, the first one's procedure name is printed.
    EXPECT_TRUE(log.events.isEmpty()) << log.events.first().proc.toStdString();
    // A plain field of the standard family goes to the fpText1 set.
    EXPECT_EQ(c->SetName(), QStringLiteral("fpText1"));
    EXPECT_EQ(f->oHeight(), 450);
    EXPECT_EQ(f->oLeft(), 1200);
    EXPECT_EQ(f->oTop(), 2400); // 2400.5 rounds to the even neighbour
    EXPECT_EQ(f->oWidth(), 3000);
    EXPECT_EQ(c->Prop(QStringLiteral("BackColor")).toLongLong(), 255);
    EXPECT_EQ(c->Prop(QStringLiteral("ForeColor")).toLongLong(), 65280);
    EXPECT_TRUE(c->Prop(QStringLiteral("FontBold")).toBool());
    EXPECT_EQ(c->Prop(QStringLiteral("FontSize")).toInt(), 14);
    EXPECT_EQ(c->Prop(QStringLiteral("FontName")).toString(), QStringLiteral("Serif"));
    EXPECT_EQ(c->Prop(QStringLiteral("AlignTextH")).toInt(), 2);
    EXPECT_EQ(c->Prop(QStringLiteral("ThreeDFrameWidth")).toInt(), 2);
    EXPECT_EQ(c->Prop(QStringLiteral("MaxLength")).toInt(), 12);
    EXPECT_EQ(c->Prop(QStringLiteral("CharValidationText")).toString(), QStringLiteral("abc"));
    EXPECT_EQ(c->Prop(QStringLiteral("PasswordChar")).toString(), QStringLiteral("*"));
    // Select-all-on-focus blank: on; OnFocusNoSelect takes its opposite.
    EXPECT_FALSE(c->Prop(QStringLiteral("OnFocusNoSelect")).toBool());
    EXPECT_EQ(f->value(), QStringLiteral("hello"));
    EXPECT_EQ(f->OriginalText, QStringLiteral("hello"));
    EXPECT_TRUE(f->GenerateResponse);
    EXPECT_FALSE(f->FieldType);
    // The tag is the object's ID as text.
    EXPECT_EQ(c->Tag(), QStringLiteral("7"));
    EXPECT_TRUE(c->IsEnabledControl()); // fields stay enabled
    EXPECT_FALSE(c->IsShown());         // hidden until shown by the list handler
    EXPECT_EQ(f->OriginalLeft, 1200);
    // The template of the plain set was given its small size first.
    EXPECT_EQ(Controls().Template(QStringLiteral("fpText1"))->Width(), 30.0f);
    EXPECT_EQ(Controls().Template(QStringLiteral("fpText1"))->Height(), 30.0f);
}

TEST_F(EntryFixture, FamilyAndFieldTypeChooseTheControlSet)
{
    // Columns 141 (field type) and 133 (multi-line) choose the set. Translation switches to the
    // text-box family. In the standard family a masked field ignores multi-line, and only a
    // translated, plain, multi-line field sets ChineseMultiLine.
    struct Case {
        bool translated;
        const char* type;
        const char* multi;
        const char* set;
        bool multiLineEditor;
    } cases[] = {
        {false, "0", "0", "fpText1", false},
        {false, "0", "-1", "fpText1", true},  // MultiLine written from column 133
        {false, "-1", "0", "fpMask1", false},
        {false, "-1", "-1", "fpMask1", false},
        {true, "0", "0", "TextInput", false},
        {true, "0", "1", "TextInputM", true},
        {true, "-1", "-1", "TextMask", false},
    };
    int id = 100;
    for (const Case& k : cases) {
        Settings().TranslationPresent = k.translated;
        ++id;
        Load(INTERACTION_LIST, FieldRecord(id, QStringLiteral("F"),
                                           FieldPs({{141, QLatin1String(k.type)}, {133, QLatin1String(k.multi)}}),
                                           {QStringLiteral("Text=x")}));
        auto* f = Obj<FieldTextClass>(id);
        ASSERT_TRUE(f) << k.set;
        FieldControl* c = Field(f);
        ASSERT_TRUE(c) << k.set;
        EXPECT_EQ(c->SetName(), QLatin1String(k.set));
        EXPECT_EQ(qobject_cast<QPlainTextEdit*>(c->Editor()) != nullptr, k.multiLineEditor) << k.set;
        EXPECT_EQ(f->ChineseMultiLine, k.translated && QLatin1String(k.type) == u"0" && QLatin1String(k.multi) != u"0")
            << k.set;
        EXPECT_EQ(f->FieldType, QLatin1String(k.type) != u"0") << k.set;
    }
    // Every field took the next free index of its own control type.
    EXPECT_EQ(Controls().Elements(QStringLiteral("fpText1")).size(), 2);
    EXPECT_EQ(Controls().Element(QStringLiteral("fpMask1"), 2)->SetName(), QStringLiteral("fpMask1"));
}

TEST_F(EntryFixture, TextBoxFamilyExchangesAlignmentsAndDrawsABorderFromEitherStyle)
{
    Settings().TranslationPresent = true;
    // Column 126 holds the lesson alignment: 1 and 2 are swapped, while 0 and 3 stay as they are.
    // A nonzero inside (37) or outside (61) style gives BorderStyle and Appearance 1.
    struct Case {
        const char* align;
        int want;
        const char* inside;
        const char* outside;
        int border;
    } cases[] = {
        {"0", 0, "0", "0", 0}, {"1", 2, "1", "0", 1}, {"2", 1, "0", "2", 1}, {"3", 3, "0", "0", 0},
    };
    int id = 200;
    for (const Case& k : cases) {
        ++id;
        Load(INTERACTION_LIST, FieldRecord(id, QStringLiteral("F"),
                                           FieldPs({{126, QLatin1String(k.align)}, {37, QLatin1String(k.inside)},
                                                    {61, QLatin1String(k.outside)}}),
                                           {}));
        FieldControl* c = Field(Obj<FieldTextClass>(id));
        ASSERT_TRUE(c);
        EXPECT_EQ(c->Prop(QStringLiteral("Alignment")).toInt(), k.want) << k.align;
        EXPECT_EQ(c->Prop(QStringLiteral("BorderStyle")).toInt(), k.border) << k.align;
        EXPECT_EQ(c->Prop(QStringLiteral("Appearance")).toInt(), k.border) << k.align;
        // Standard-family settings are not written in this family.
        EXPECT_FALSE(c->Props().contains(QStringLiteral("AlignTextH")));
        EXPECT_FALSE(c->Props().contains(QStringLiteral("ThreeDInsideStyle")));
    }
    // Id 202 is the second case: lesson value 1, Alignment 2.
    auto* line = qobject_cast<QLineEdit*>(Field(Obj<FieldTextClass>(202))->Editor());
    ASSERT_TRUE(line);
    EXPECT_TRUE(line->alignment() & Qt::AlignHCenter); // lesson value 1: centred
}

TEST_F(EntryFixture, InitialTextComesFromTheCaptionBlockElseFromText)
{
    // Lines after "Caption=" up to [ENDOFCAPTION] form one block, which wins over Text. An empty
    // caption falls back to Text.
    Load(INTERACTION_LIST,
         FieldRecord(1, QStringLiteral("A"), FieldPs({{133, QStringLiteral("-1")}}),
                     {QStringLiteral("Text=ignored"), QStringLiteral("Caption=first line"), QStringLiteral("second line"),
                      QStringLiteral("[ENDOFCAPTION]")})
             + FieldRecord(2, QStringLiteral("B"), FieldPs(),
                           {QStringLiteral("Text=from text"), QStringLiteral("Caption="), QStringLiteral("[ENDOFCAPTION]")}));
    // OriginalText joins the lines with \r\n, while the field's value holds \n.
    EXPECT_EQ(Obj<FieldTextClass>(1)->OriginalText, QStringLiteral("first line\r\nsecond line"));
    EXPECT_EQ(Obj<FieldTextClass>(1)->value(), QStringLiteral("first line\nsecond line"));
    EXPECT_EQ(Obj<FieldTextClass>(2)->OriginalText, QStringLiteral("from text"));
    EXPECT_EQ(Obj<FieldTextClass>(2)->value(), QStringLiteral("from text"));
}

TEST_F(EntryFixture, MaskedFieldWithoutPromptShowsUnderscoreAndKeepsMaskApartFromText)
{
    // Column 141 "-1" makes both fields masked, and column 152 "-1" turns on PromptInclude for the
    // second.
    Load(INTERACTION_LIST,
         FieldRecord(3, QStringLiteral("Phone"), FieldPs({{141, QStringLiteral("-1")}}),
                     {QStringLiteral("mask=(###) ###-####"), QStringLiteral("Text=")})
             + FieldRecord(4, QStringLiteral("Code"), FieldPs({{141, QStringLiteral("-1")}, {152, QStringLiteral("-1")}}),
                           {QStringLiteral("mask=&&-##"), QStringLiteral("PromptChar=*"), QStringLiteral("Text=ab12")}));
    FieldControl* phone = Field(Obj<FieldTextClass>(3));
    FieldControl* code = Field(Obj<FieldTextClass>(4));
    ASSERT_TRUE(phone && code);
    // With no PromptChar key the prompt is "_", so each "#" slot shows as "_" between the mask's
    // literal characters.
    EXPECT_EQ(phone->Prop(QStringLiteral("PromptChar")).toString(), QStringLiteral("_"));
    EXPECT_EQ(phone->Prop(QStringLiteral("InputMask")).toString(), QStringLiteral("(###) ###-####"));
    auto* line = qobject_cast<QLineEdit*>(phone->Editor());
    ASSERT_TRUE(line);
    EXPECT_EQ(line->displayText(), QStringLiteral("(___) ___-____"));
    // The initial text goes through the mask; "Mask" and "Text" both carry it.
    EXPECT_EQ(code->Prop(QStringLiteral("Text")).toString(), QStringLiteral("ab-12"));
    EXPECT_EQ(code->Prop(QStringLiteral("Mask")).toString(), QStringLiteral("ab-12"));
    EXPECT_TRUE(code->Prop(QStringLiteral("PromptInclude")).toBool());
}

TEST_F(EntryFixture, FieldReadingLogsEachFailedStepAndGoesOn)
{
    objtest::LogRecorder log;
    // FontSize and width unreadable; the rest of the record is still read.
    const QString ps = FieldPs({{112, QStringLiteral("xx")}, {80, QStringLiteral("wide")},
                                {68, QStringLiteral("700")}, {143, QStringLiteral("-1")}});
    Load(INTERACTION_LIST, FieldRecord(9, QStringLiteral("Broken"), ps, {QStringLiteral("Text=still here")}));
    auto* f = Obj<FieldTextClass>(9);
    ASSERT_TRUE(f);
    int failures = 0;
    for (const auto& e : log.events)
        if (e.proc == QStringLiteral("FieldTextClass:Read_String ActionName=Broken"))
            ++failures;
    EXPECT_EQ(failures, 2);
    EXPECT_EQ(f->oLeft(), 700);
    EXPECT_EQ(f->value(), QStringLiteral("still here"));
    EXPECT_TRUE(f->GenerateResponse);
    EXPECT_EQ(Field(f)->Tag(), QStringLiteral("9"));
}

TEST_F(EntryFixture, FieldInResponseListStaysWhenItsColumnSaysSo)
{
    // Column 147 "-1" in the response list gives LeaveFeedback 2; left blank it gives 0.
    Load(RESPONSEACTION_LIST, FieldRecord(11, QStringLiteral("Stay"), FieldPs({{147, QStringLiteral("-1")}}), {})
                                  + FieldRecord(12, QStringLiteral("Go"), FieldPs(), {}));
    EXPECT_EQ(Obj<FieldTextClass>(11)->LeaveFeedback, 2);
    EXPECT_EQ(Obj<FieldTextClass>(12)->LeaveFeedback, 0);
}

TEST_F(EntryFixture, TextBoxPlainFieldPutsTheCaretAfterTheInitialText)
{
    Settings().TranslationPresent = true;
    // Both fields set column 139. The plain one puts its caret at the end of "abc" (3); the
    // multi-line one keeps its vertical scroll bar always on, with ScrollBars 2.
    Load(INTERACTION_LIST,
         FieldRecord(13, QStringLiteral("A"), FieldPs({{139, QStringLiteral("-1")}}), {QStringLiteral("Text=abc")})
             + FieldRecord(14, QStringLiteral("B"), FieldPs({{133, QStringLiteral("1")}, {139, QStringLiteral("1")}}),
                           {QStringLiteral("Text=abc")}));
    auto* line = qobject_cast<QLineEdit*>(Field(Obj<FieldTextClass>(13))->Editor());
    ASSERT_TRUE(line);
    EXPECT_EQ(line->cursorPosition(), 3);
    auto* multi = qobject_cast<QPlainTextEdit*>(Field(Obj<FieldTextClass>(14))->Editor());
    ASSERT_TRUE(multi);
    EXPECT_EQ(multi->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_EQ(Field(Obj<FieldTextClass>(14))->Prop(QStringLiteral("ScrollBars")).toInt(), 2);
}

TEST_F(EntryFixture, CheckBoxAndRadioButtonReadTheirSharedLayout)
{
    BoxCols b;
    b.height = 315;
    b.left = 1440;
    b.top = 720;
    b.width = 2880;
    b.back = 12632256;
    b.fore = 255;
    b.bold = QStringLiteral("-1");
    b.underline = QStringLiteral("-1");
    b.size = 12;
    b.pointer = 2;
    b.generate = QStringLiteral("-1");
    b.wait = 0;
    Load(INTERACTION_LIST,
         CheckBoxRecord(21, QStringLiteral("Box"), b,
                        {QStringLiteral("Value=True"), QStringLiteral("FontName=Sans"), QStringLiteral("Caption=Tick me")})
             + RadioRecord(22, QStringLiteral("Option"), b,
                           {QStringLiteral("Value=-1"), QStringLiteral("FontName=Sans"), QStringLiteral("Caption=Pick me")}));
    auto* box = Obj<CheckBoxClass>(21);
    auto* radio = Obj<RadioButtonClass>(22);
    ASSERT_TRUE(box && radio);
    // Both kinds read the same BoxPs layout, so one set of expectations covers them.
    for (LessonObject* o : {static_cast<LessonObject*>(box), static_cast<LessonObject*>(radio)}) {
        BoxControl* c = Box(o);
        ASSERT_TRUE(c);
        EXPECT_EQ(o->oHeight(), 315);
        EXPECT_EQ(o->oLeft(), 1440);
        EXPECT_EQ(o->oTop(), 720);
        EXPECT_EQ(o->oWidth(), 2880);
        EXPECT_EQ(o->OriginalLeft, 1440);
        EXPECT_EQ(c->Prop(QStringLiteral("BackColor")).toLongLong(), 12632256);
        EXPECT_EQ(c->Prop(QStringLiteral("ForeColor")).toLongLong(), 255);
        EXPECT_TRUE(c->Prop(QStringLiteral("FontBold")).toBool());
        EXPECT_FALSE(c->Prop(QStringLiteral("FontItalic")).toBool());
        EXPECT_TRUE(c->Prop(QStringLiteral("FontUnderline")).toBool());
        EXPECT_EQ(c->Prop(QStringLiteral("FontSize")).toInt(), 12);
        EXPECT_EQ(c->Prop(QStringLiteral("MousePointer")).toInt(), 2);
        EXPECT_EQ(c->Prop(QStringLiteral("FontName")).toString(), QStringLiteral("Sans"));
        EXPECT_EQ(o->WaitUntilComplete, 0);
        EXPECT_FALSE(c->IsEnabledControl()); // enabled when activated
        EXPECT_EQ(c->Tag(), QString::number(o->ID));
        // "Value=True" and "Value=-1" both tick; either way Value becomes "-1".
        EXPECT_TRUE(c->Checked());
        EXPECT_EQ(o->Value, QStringLiteral("-1"));
    }
    EXPECT_TRUE(box->GenerateResponse);
    EXPECT_EQ(box->OriginalValue, -1);
    EXPECT_EQ(box->Caption, QStringLiteral("Tick me"));
    // The check box reports "value" as 1, and the radio button as a bool.
    EXPECT_EQ(Box(box)->Prop(QStringLiteral("value")).toInt(), 1);
    EXPECT_EQ(Box(box)->Button()->text(), QStringLiteral("Tick me"));
    EXPECT_TRUE(radio->GenerateResponse);
    EXPECT_EQ(Box(radio)->Prop(QStringLiteral("value")).toBool(), true);
    EXPECT_EQ(radio->Caption, QStringLiteral("Pick me"));
}

TEST_F(EntryFixture, BoxDefaultsAndUnreadableColumns)
{
    BoxCols b;
    Load(INTERACTION_LIST, CheckBoxRecord(31, QStringLiteral("Plain"), b, {QStringLiteral("Caption=x")}));
    auto* box = Obj<CheckBoxClass>(31);
    ASSERT_TRUE(box);
    // A box is displayable (-1) with no feedback (0) unless its record says otherwise.
    EXPECT_EQ(box->IsDisplayable, -1);
    EXPECT_EQ(box->HasFeedback, 0);
    EXPECT_EQ(box->Value, QStringLiteral("0")); // no "Value=": not ticked
    EXPECT_FALSE(Box(box)->Checked());

    // A plain column that is not a number makes the record unreadable: the list
    // reading logs it and the radio button is not listed.
    objtest::LogRecorder log;
    QString ps = BoxPs(b);
    // Index 50 is column 51, the font size. Unlike a field record, the box record is dropped from
    // the list entirely.
    ps.replace(50, 2, QStringLiteral("zz"));
    Load(INTERACTION_LIST, objtest::Rec(QStringLiteral("[RADIOBUTTONOBJECT]"), CommonKeys(32, QStringLiteral("Bad"), ps)));
    EXPECT_EQ(Obj<RadioButtonClass>(32), nullptr);
    EXPECT_FALSE(log.events.isEmpty());
}

TEST_F(EntryFixture, MembersAreOfferedAsEachKindDeclaresThem)
{
    FieldTextClass f;
    CheckBoxClass c;
    RadioButtonClass r;
    // A field offers value but not Change, and the boxes offer the reverse; calling Change on a
    // field throws SxError.
    EXPECT_TRUE(f.Offers(QStringLiteral("value")));
    EXPECT_FALSE(f.Offers(QStringLiteral("Change")));
    EXPECT_FALSE(c.Offers(QStringLiteral("value")));
    EXPECT_TRUE(c.Offers(QStringLiteral("Change")));
    EXPECT_TRUE(r.Offers(QStringLiteral("Change")));
    EXPECT_THROW(f.Change(f), SxError);
    // Newly built boxes default WaitUntilComplete to -1, and Update on a newly built field returns
    // false.
    EXPECT_EQ(c.WaitUntilComplete, -1);
    EXPECT_EQ(r.WaitUntilComplete, -1);
    EXPECT_EQ(f.Update(), false);
}
