// Reading main and image button records: the PropertyString columns into fields and
// control settings, the keys, the default key of "NEXT" buttons and the menu tick.
#include "ButtonFixture.h"

#include "platform/SxError.h"

using namespace sx;
using namespace objtest;
using namespace buttontest;

namespace {
// Adds nothing to ButtonFixture, so each test here only loads records with Load and reads the
// built objects back with Get, with no window shown and no engine state set first.
class ButtonRecords : public ButtonFixture {};
}

// A single main button record carrying many columns, each given as a column number with a typed
// text value, checks where each value lands. Unique values show the route: column 118's "2.5"
// becomes ButtonResponseDelay, 136's "45678" becomes OptionID, and columns 1, 7, 13 and 19 become
// height, left, top and width (600, 1000, 2000, 3000).
TEST_F(ButtonRecords, MainButtonColumnsReachFieldsAndControl)
{
    const QString ps = MainPS({
        {148, {2, "-1"}}, {116, {2, "1"}},  {118, {5, "2.5"}},  {123, {5, "1.25"}}, {128, {2, "1"}},
        {130, {1, "3"}},  {131, {3, "120"}}, {134, {2, "3"}},   {136, {6, "45678"}}, {114, {2, "99"}},
        {144, {2, "-1"}}, {146, {2, "15"}},  {154, {2, "-1"}},  {156, {2, "0"}},
        {1, {6, "600"}},  {7, {6, "1000"}},  {13, {6, "2000"}}, {19, {6, "3000"}},
        {70, {1, "5"}},   {65, {5, "250"}},  {44, {10, "255"}}, {54, {1, "1"}},   {55, {10, "65280"}},
        {25, {1, "3"}},   {26, {3, "12"}},   {29, {3, "7"}},    {32, {2, "-1"}},  {34, {2, "-1"}},
        {36, {4, "14"}},  {40, {2, "-1"}},   {42, {2, "-1"}},   {71, {3, "2"}},   {74, {3, "3"}},
        {77, {1, "0"}},   {78, {10, "111"}}, {88, {10, "222"}}, {98, {2, "4"}},   {100, {2, "2"}},
        {102, {3, "5"}},  {105, {3, "6"}},   {108, {3, "8"}},   {111, {3, "9"}},  {142, {2, "-1"}},
        {150, {2, "1"}},
    });
    // Besides the PropertyString, the record's own lines give the text fields: Value=Yes lands in
    // Value, and FontNameStr reaches the control's FontName property.
    Load(INTERACTION_LIST, MainRecord(10, ps, {QStringLiteral("Value=Yes"), QStringLiteral("FontNameStr=Courier New")}));
    auto b = Get<MainButtonClass>(10);
    ASSERT_TRUE(b);
    EXPECT_EQ(b->Hide, -1);
    EXPECT_EQ(b->ButtonGenerateResponse, 1);
    EXPECT_FLOAT_EQ(b->ButtonResponseDelay, 2.5f);
    EXPECT_FLOAT_EQ(b->FeedbackDelay, 1.25f);
    EXPECT_EQ(b->ButtonEnableMouseOver, 1);
    EXPECT_EQ(b->ButtonFeedbackOrder, 3);
    EXPECT_EQ(b->ButtonFeedbackFrameDelay, 120);
    EXPECT_EQ(b->ButtonType, 3);
    EXPECT_EQ(b->OptionID, 45678);
    EXPECT_EQ(b->ButtonMousePointer, 99);
    EXPECT_EQ(b->WaitUntilComplete, -1);
    EXPECT_EQ(b->CaptureFrameRate, 15);
    // Column 154 holds -1 here and 156 holds 0, so RespondToClick comes out true and ResetOnClick
    // false; MainButtonDefaultedColumns shows the blank and unreadable cases for the same columns.
    EXPECT_TRUE(b->RespondToClick);
    EXPECT_FALSE(b->ResetOnClick);
    EXPECT_EQ(b->PictDrawMode, 1);
    EXPECT_EQ(b->Value, QStringLiteral("Yes"));

    HostedControl& c = *b->ActionControl;
    EXPECT_EQ(b->oHeight(), 600);
    EXPECT_EQ(b->oLeft(), 1000);
    EXPECT_EQ(b->oTop(), 2000);
    EXPECT_EQ(b->oWidth(), 3000);
    // These are settings on the hosted control, read back through Prop by name; each is compared
    // as a double, so integer and real settings share the one table.
    struct Case { const char* prop; double want; } cases[] = {
        {"Cycle", 5}, {"Speed", 250}, {"ForeColor", 255}, {"BackColor", 65280}, {"TextPosition", 3},
        {"TextXpos", 12}, {"TextYpos", 7}, {"FontBold", -1}, {"FontItalic", -1}, {"FontSize", 14},
        {"FontStrikethru", -1}, {"FontUnderline", -1}, {"CaptionMoveX", 2}, {"CaptionMoveY", 3},
        {"BorderStyle", 0}, {"cc3DHighlight", 111}, {"cc3DShadow", 222}, {"cc3DBevel", 4}, {"cc3DBorder", 2},
        {"ImageMoveX", 5}, {"ImageMoveY", 6}, {"PictureXpos", 8}, {"PictureYpos", 9}, {"HideFocusBox", -1},
        {"AutoRepeat", 1},
    };
    for (const auto& k : cases)
        EXPECT_EQ(c.Prop(QString::fromLatin1(k.prop)).toDouble(), k.want) << k.prop;
    EXPECT_EQ(c.Prop(QStringLiteral("FontName")).toString(), QStringLiteral("Courier New"));
    // The originals are the control's settings as read.
    EXPECT_EQ(b->OriginalCycle, 5);
    EXPECT_EQ(b->OriginalSpeed, 250);
    EXPECT_EQ(b->OriginalTX, 2);
    EXPECT_EQ(b->OriginalTY, 3);
    EXPECT_EQ(b->OriginalIX, 5);
    EXPECT_EQ(b->OriginalIY, 6);
    // Tag and disabled control.
    EXPECT_EQ(c.Tag(), QStringLiteral("10"));
    // Reading a record leaves the control disabled; the press tests enable it themselves before
    // clicking.
    EXPECT_FALSE(c.IsEnabledControl());
    // The object's member list puts PictureList at index 4.
    EXPECT_EQ(b->Members().indexOf(QStringLiteral("PictureList")), 4);
}

// Four records show how columns 123, 156 and 154 fall back. A blank, unreadable or zero delay all
// give 0.05, while "0.5" is kept. ResetOnClick stays true unless the column reads 0, so blank and
// "zz" both give true. RespondToClick is true for "1" and for -1, and false when the column is
// blank or absent.
TEST_F(ButtonRecords, MainButtonDefaultedColumns)
{
    struct Case {
        Columns cols;
        float delay;
        bool resetOnClick;
        bool respond;
    } cases[] = {
        {{}, 0.05f, true, false},                                            // blank: defaults
        {{{123, {5, "0"}}, {156, {2, "-1"}}, {154, {2, "1"}}}, 0.05f, true, true},
        {{{123, {5, "x"}}, {156, {2, "zz"}}}, 0.05f, true, false},           // non-numeric: defaults
        {{{123, {5, "0.5"}}, {156, {2, "0"}}}, 0.5f, false, false},
    };
    // IDs start at 20 and grow by one per case, so each record lands as its own object and a
    // failure message names the case.
    int id = 20;
    for (const auto& k : cases) {
        Columns cols = k.cols;
        // A case without column 123 gets it as blank text, so the first case's 0.05 comes from an
        // empty value being read.
        if (!cols.count(123))
            cols[123] = {5, ""};
        Load(INTERACTION_LIST, MainRecord(id, MainPS(cols)));
        auto b = Get<MainButtonClass>(id);
        ASSERT_TRUE(b) << id;
        EXPECT_FLOAT_EQ(b->FeedbackDelay, k.delay) << id;
        EXPECT_EQ(b->ResetOnClick, k.resetOnClick) << id;
        EXPECT_EQ(b->RespondToClick, k.respond) << id;
        ++id;
    }
}

// An unreadable number in a plain integer column aborts the whole load. Not even the valid record
// 31 that follows in the same text is listed, and the log gains a line naming ParseIntoList.
TEST_F(ButtonRecords, UnreadablePlainColumnStopsTheList)
{
    LogRecorder log;
    Load(INTERACTION_LIST, MainRecord(30, MainPS({{134, {2, "x"}}})) + MainRecord(31, MainPS()));
    EXPECT_EQ(ObjectList().Count(), 0);
    EXPECT_TRUE(log.Has(QStringLiteral("ParseIntoList")));
    // Image records behave the same way: column 93 holding "ab" leaves the list empty.
    Load(INTERACTION_LIST, ImageRecord(32, ImagePS({{93, {2, "ab"}}})));
    EXPECT_EQ(ObjectList().Count(), 0);
}

// One record with only text lines shows how each key is cut out of its line.
TEST_F(ButtonRecords, MainButtonKeysFramesAndCaption)
{
    Load(INTERACTION_LIST,
         MainRecord(40, MainPS(),
                    {QStringLiteral("ButtonResponseValue=over"), QStringLiteral("Value=clicked"),
                     QStringLiteral("ButtonSound1=            click.wav"), QStringLiteral("ButtonSound2=two.wav"),
                     QStringLiteral("ButtonFeedbackSound=fb.wav"), QStringLiteral("ButtonFeedbackText=Tip text"),
                     QStringLiteral("PictureArrayLength=3"), QStringLiteral("Frame1=a.png"),
                     QStringLiteral("Frame2=SHORT~1.PNG long frame name.png"), QStringLiteral("Frame3="),
                     QStringLiteral("MenuTickImage=tick.png"), QStringLiteral("MouseIcon="),
                     QStringLiteral("CaptureVideo=cap.avi"), QStringLiteral("CCBFileName=look.ccb"),
                     QStringLiteral("Key1=A\x08"), QStringLiteral("Key2=B\x01"),
                     QStringLiteral("Caption=First line\r\nSecond line\r\n[ENDOFCAPTION]")}));
    auto b = Get<MainButtonClass>(40);
    ASSERT_TRUE(b);
    // "Value=" is its own line, not the end of "ButtonResponseValue=".
    EXPECT_EQ(b->Value, QStringLiteral("clicked"));
    EXPECT_EQ(b->ButtonResponseValue, QStringLiteral("over"));
    // The run of spaces after "ButtonSound1=" is dropped, so only the file name is kept.
    EXPECT_EQ(b->ButtonSound1, QStringLiteral("click.wav"));
    EXPECT_EQ(b->ButtonSound2, QStringLiteral("two.wav"));
    EXPECT_EQ(b->FeedbackSound, QStringLiteral("fb.wav"));
    EXPECT_EQ(b->FeedbackText, QStringLiteral("Tip text"));
    EXPECT_EQ(b->PictureArrayLengthStr, 3);
    EXPECT_EQ(b->Ubound_PictureList(), 3);
    EXPECT_EQ(b->PictureList(1), QStringLiteral("a.png"));
    // For a frame line that holds two names split by a space, only the text after the first space
    // is kept: "SHORT~1.PNG long frame name.png" gives "long frame name.png".
    EXPECT_EQ(b->PictureList(2), QStringLiteral("long frame name.png"));
    EXPECT_EQ(b->PictureList(3), QString());
    // Asking for entry 4 of a three-entry list gives an empty string instead of throwing; only Let
    // past the bound throws (see below).
    EXPECT_EQ(b->PictureList(4), QString());
    EXPECT_FALSE(b->PicturesLoaded);
    EXPECT_EQ(b->MenuTickImage, QStringLiteral("tick.png"));
    EXPECT_EQ(b->CaptureVideo, QStringLiteral("cap.avi"));
    EXPECT_EQ(b->CCBFileName, QStringLiteral("look.ccb"));
    EXPECT_EQ(b->Key1, QStringLiteral("A\x08"));
    EXPECT_EQ(b->Key2, QStringLiteral("B\x01"));
    // The caption runs up to [ENDOFCAPTION], and the line break just before that marker is not
    // kept.
    EXPECT_EQ(b->Caption, QStringLiteral("First line\r\nSecond line"));

    // The picture list operations.
    b->Redim_Preserve_PictureList(4);
    // Redim_Preserve_PictureList to 4 keeps the existing entries, so entry 1 is still a.png.
    EXPECT_EQ(b->PictureList(1), QStringLiteral("a.png"));
    b->PictureList.Let(4, QStringLiteral("d.png"));
    EXPECT_EQ(b->PictureList(4), QStringLiteral("d.png"));
    // Setting entry 5 in a four-entry list throws SxError rather than growing the list.
    EXPECT_THROW(b->PictureList.Let(5, QStringLiteral("e.png")), SxError);
    // Redim_PictureArray clears the entries: after resizing to 2, entry 1 is empty.
    b->Redim_PictureArray(2);
    EXPECT_EQ(b->Ubound_PictureList(), 2);
    EXPECT_EQ(b->PictureList(1), QString());
    // After a resize to 0, setting entry 1 grows the list to one entry instead of throwing, unlike
    // the entry-5 case above.
    b->Redim_PictureArray(0);
    b->PictureList.Let(1, QStringLiteral("only.png")); // an empty list gets one entry
    EXPECT_EQ(b->Ubound_PictureList(), 1);
}

// A navigation button (type 2) valued NEXT with no keys of its own gets Key1 set to ret. Main and
// image buttons are read from the same text, so the rule must hold for both kinds.
TEST_F(ButtonRecords, NextButtonWithoutKeysIsWorkedByReturn)
{
    // ret is a carriage return followed by QChar(8), the same trailing form as the Key lines in
    // the other records.
    const QString ret = QString(QChar(13)) + QChar(8);
    struct Case {
        const char* type;
        const char* value;
        const char* key1;
        const char* key2;
        QString want;
    } cases[] = {
        {"2", "NEXT", "", "", ret},
        {"2", "next", "", "", ret},         // compared upper-cased
        {"2", "NEXT", "", "X\x08", ""},     // a key of its own: none added
        {"2", "BACK", "", "", ""},
        {"0", "NEXT", "", "", ""},          // an answer button valued NEXT
        {"2", "NEXT", "N\x08", "", "N\x08"},
    };
    // Each case loads a main button at id and an image button at id + 100. The main type is in
    // column 134 and the image type in column 113, so one case table covers both kinds.
    int id = 50;
    for (const auto& k : cases) {
        const QStringList more{QStringLiteral("Value=") + QLatin1String(k.value), QStringLiteral("Key1=") + QLatin1String(k.key1),
                               QStringLiteral("Key2=") + QLatin1String(k.key2)};
        Load(INTERACTION_LIST, MainRecord(id, MainPS({{134, {2, k.type}}}), more));
        Load(INTERACTION_LIST, ImageRecord(id + 100, ImagePS({{113, {2, k.type}}}), more));
        auto m = Get<MainButtonClass>(id);
        auto i = Get<ImageButtonClass>(id + 100);
        ASSERT_TRUE(m && i) << id;
        EXPECT_EQ(m->Key1, k.want) << id;
        EXPECT_EQ(i->Key1, k.want) << id;
        ++id;
    }
    // Navigation image buttons keep their value upper-cased; main buttons as written.
    EXPECT_EQ(Get<ImageButtonClass>(151)->Value, QStringLiteral("NEXT"));
    // Case two (lower-case "next") shows the difference: image button 151 holds "NEXT", while main
    // button 51 keeps "next".
    EXPECT_EQ(Get<MainButtonClass>(51)->Value, QStringLiteral("next"));
}

// An option marked Completed whose ButtonID is 60 gives that menu button its tick. Button 60 had
// PictureArrayLength=0, yet it ends with one picture, tick.png, which is still unloaded.
TEST_F(ButtonRecords, CompletedMenuOptionShowsItsTick)
{
    auto option = std::make_shared<OptionClass>();
    option->ID = 900;
    option->ButtonID = 60;
    option->Completed = true;
    OptionList().Add(option);
    const QStringList more{QStringLiteral("MenuTickImage=tick.png"), QStringLiteral("PictureArrayLength=0")};
    // Menu option buttons 60 (completed) and 61 (no option), and an answer button 62.
    Load(MENUINTERACTION_LIST, MainRecord(60, MainPS({{134, {2, "3"}}}), more) +
                                   MainRecord(61, MainPS({{134, {2, "3"}}}), more) +
                                   MainRecord(62, MainPS({{134, {2, "1"}}}), more));
    EXPECT_EQ(Get<MainButtonClass>(60)->Ubound_PictureList(), 1);
    EXPECT_EQ(Get<MainButtonClass>(60)->PictureList(1), QStringLiteral("tick.png"));
    EXPECT_FALSE(Get<MainButtonClass>(60)->PicturesLoaded);
    // Buttons 61 and 62 have no option pointing at them, so their picture lists stay empty despite
    // the same MenuTickImage line.
    EXPECT_EQ(Get<MainButtonClass>(61)->Ubound_PictureList(), 0);
    EXPECT_EQ(Get<MainButtonClass>(62)->Ubound_PictureList(), 0);

    // Image buttons: the tick becomes the normal picture; no tick means the normal one.
    option->ButtonID = 70;
    // Only the option's ButtonID changed, so image button 70 is now the completed one: its tick
    // becomes TemporaryFileName. Button 71 has no tick image, so its MenuTickImage takes the
    // FileName value and TemporaryFileName stays normal.png.
    Load(MENUINTERACTION_LIST,
         ImageRecord(70, ImagePS({{113, {2, "3"}}}), {QStringLiteral("FileName=normal.png"), QStringLiteral("MenuTickImage=tick.png")}) +
             ImageRecord(71, ImagePS({{113, {2, "3"}}}), {QStringLiteral("FileName=normal.png"), QStringLiteral("MenuTickImage=")}));
    EXPECT_EQ(Get<ImageButtonClass>(70)->TemporaryFileName, QStringLiteral("tick.png"));
    EXPECT_EQ(Get<ImageButtonClass>(71)->TemporaryFileName, QStringLiteral("normal.png"));
    EXPECT_EQ(Get<ImageButtonClass>(71)->MenuTickImage, QStringLiteral("normal.png"));
}

// An image button read in the response action list maps each column onto a field or a control
// setting. For example, 115's "777" becomes OptionID, 39, 45, 51 and 57 become height, left, top
// and width, and 111's "12" becomes both ButtonMousePointer and the control's MousePointer.
TEST_F(ButtonRecords, ImageButtonColumnsAndKeys)
{
    const QString ps = ImagePS({
        {121, {2, "1"}},  {95, {2, "0"}},   {113, {2, "2"}},  {123, {2, "1"}},  {115, {6, "777"}},
        {1, {3, "12"}},   {10, {1, "2"}},   {14, {3, "7"}},   {27, {2, "-1"}},  {29, {10, "255"}},
        {39, {6, "600"}}, {45, {6, "300"}}, {51, {6, "450"}}, {57, {6, "900"}}, {63, {10, "4"}},
        {78, {3, "2"}},   {81, {10, "1.5"}}, {93, {2, "-1"}}, {97, {1, "1"}},   {98, {3, "50"}},
        {101, {2, "1"}},  {103, {3, "2"}},  {106, {2, "1"}},  {108, {3, "1.5"}}, {111, {2, "12"}},
    });
    // CurrentList is set to the list being loaded before the record is read.
    Engine().CurrentList = RESPONSEACTION_LIST;
    Load(RESPONSEACTION_LIST,
         ImageRecord(80, ps, {QStringLiteral("FileName=up.png"), QStringLiteral("MouseClickImage=down.png"),
                              QStringLiteral("MouseClickSound=snd.wav"), QStringLiteral("ButtonFeedbackSound=fb.wav"),
                              QStringLiteral("ButtonResponseValue=r"), QStringLiteral("ButtonFeedbackText=t"),
                              QStringLiteral("Value=next"), QStringLiteral("Key1=K\x08")}));
    auto b = Get<ImageButtonClass>(80);
    ASSERT_TRUE(b);
    EXPECT_EQ(b->LeaveFeedback, 2);
    EXPECT_EQ(b->WaitUntilComplete, 0);
    EXPECT_EQ(b->ButtonType, 2);
    EXPECT_EQ(b->ButtonClickType, 1);
    EXPECT_EQ(b->OptionID, 777);
    EXPECT_EQ(b->Hide, -1);
    EXPECT_FLOAT_EQ(b->Aspect, 1.5f);
    EXPECT_EQ(b->mouseClickBehaviour, 1);
    EXPECT_FLOAT_EQ(b->percentageReduction, 50);
    EXPECT_EQ(b->ButtonGenerateResponse, 1);
    EXPECT_FLOAT_EQ(b->ButtonResponseDelay, 2);
    EXPECT_EQ(b->ButtonEnableMouseOver, 1);
    EXPECT_FLOAT_EQ(b->ButtonFeedbackDelay, 1.5f);
    EXPECT_EQ(b->ButtonMousePointer, 12);
    EXPECT_EQ(b->TemporaryFileName, QStringLiteral("up.png"));
    EXPECT_EQ(b->mouseClickImage, QStringLiteral("down.png"));
    EXPECT_EQ(b->mouseClickSound, QStringLiteral("snd.wav"));
    EXPECT_EQ(b->FeedbackSound, QStringLiteral("fb.wav"));
    EXPECT_EQ(b->ButtonResponseValue, QStringLiteral("r"));
    EXPECT_EQ(b->FeedbackText, QStringLiteral("t"));
    // Column 113 makes this a navigation button (type 2), so "next" is stored upper-cased. The
    // Key1 line already has a key, so no return key is added.
    EXPECT_EQ(b->Value, QStringLiteral("NEXT"));
    EXPECT_EQ(b->Key1, QStringLiteral("K\x08"));
    EXPECT_EQ(b->ButtonFrame, 1);
    EXPECT_EQ(b->IsTransparent, -1);
    HostedControl& c = *b->ActionControl;
    EXPECT_EQ(c.Prop(QStringLiteral("DEffect1")).toInt(), 12);
    EXPECT_EQ(c.Prop(QStringLiteral("DMode")).toInt(), 2);
    EXPECT_EQ(c.Prop(QStringLiteral("MEffect")).toInt(), 7);
    EXPECT_EQ(c.Prop(QStringLiteral("TransparentColor")).toInt(), 255);
    EXPECT_EQ(c.Prop(QStringLiteral("BackColor")).toInt(), 4);
    EXPECT_EQ(c.Prop(QStringLiteral("TransparentMode")).toInt(), 2);
    EXPECT_EQ(c.Prop(QStringLiteral("MousePointer")).toInt(), 12);
    EXPECT_EQ(c.Prop(QStringLiteral("AutoSize")).toInt(), 2);
    EXPECT_FALSE(c.Prop(QStringLiteral("FXEnabled")).toBool());
    EXPECT_EQ(b->oHeight(), 600);
    EXPECT_EQ(b->oLeft(), 300);
    EXPECT_EQ(b->oTop(), 450);
    EXPECT_EQ(b->oWidth(), 900);
    EXPECT_FALSE(c.IsEnabledControl());
    EXPECT_EQ(c.Tag(), QStringLiteral("80"));
    // The control's SetName reads FXImage, and the control holds the record's ID as its Tag and
    // stays disabled, as main buttons do.
    EXPECT_EQ(c.SetName(), QStringLiteral("FXImage"));
}
