// Check boxes and radio buttons as the learner clicks them: ticking, the window's radio
// group, the guards of the click handlers, Reset, and change actions.
#include "EntryFixture.h"

#include "display/Display.h"
#include "engine/EngineState.h"
#include "objects/ButtonEvents.h"
#include "objects/PendingFeatures.h"

#include <QTest>

using namespace sx;
using namespace entrytest;

namespace {
// Clicks 8 pixels in from the left edge, at half the height of the control's button.
void ClickOn(BoxControl* c)
{
    QAbstractButton* b = c->Button();
    QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(8, b->height() / 2));
}
} // namespace

// The window is shown and exposed first, so the controls have real sizes before clicks are aimed
// by their width and height.
class BoxClicks : public EntryFixture {
protected:
    void SetUp() override
    {
        EntryFixture::SetUp();
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    }
    // Three boxes (or buttons) A, B, C under one another, shown and enabled.
    template <class T>
    QVector<T*> Three(bool radio, const QString& generate = QStringLiteral("0"), const QStringList& valueB = {})
    {
        // Builds three records with ids 50 to 52, named A to C, with tops at 600, 1050 and 1500
        // (600 + 450·i). Only B gets the extra keys, so a test can tick B in its record.
        QString text;
        const char* names[] = {"A", "B", "C"};
        for (int i = 0; i < 3; ++i) {
            BoxCols b;
            b.top = 600 + 450 * i;
            b.generate = generate;
            QStringList keys{QStringLiteral("Caption=Choice ") + QLatin1String(names[i])};
            if (i == 1)
                keys += valueB;
            text += radio ? RadioRecord(50 + i, QLatin1String(names[i]), b, keys)
                          : CheckBoxRecord(50 + i, QLatin1String(names[i]), b, keys);
        }
        Load(INTERACTION_LIST, text);
        QVector<T*> out;
        for (int i = 0; i < 3; ++i) {
            T* o = Obj<T>(50 + i);
            // A record that failed to read gives null, which is still appended so that callers'
            // assertions on each entry catch it.
            if (o)
                o->Activate();
            out.append(o);
        }
        return out;
    }
};

TEST_F(BoxClicks, TickingBoxesSetsTheirValuesAndClearsTheClickMark)
{
    auto boxes = Three<CheckBoxClass>(false);
    ASSERT_TRUE(boxes[0] && boxes[1] && boxes[2]);
    // ButtonsLive is set so that the click handler runs its full path.
    Engine().ButtonsLive = true;
    ClickOn(Box(boxes[0]));
    ClickOn(Box(boxes[2]));
    // A ticked box holds "-1" and an unticked one "0", while the control's "value" property reads
    // 1 when ticked.
    EXPECT_EQ(boxes[0]->Value, QStringLiteral("-1"));
    EXPECT_EQ(boxes[1]->Value, QStringLiteral("0"));
    EXPECT_EQ(boxes[2]->Value, QStringLiteral("-1"));
    EXPECT_EQ(Box(boxes[0])->Prop(QStringLiteral("value")).toInt(), 1);
    EXPECT_FALSE(ButtonPresses().ClickInProgress);

    ClickOn(Box(boxes[0])); // cleared again
    EXPECT_EQ(boxes[0]->Value, QStringLiteral("0"));
    EXPECT_FALSE(Box(boxes[0])->Checked());

    // The whole rectangle takes the click, not only the mark and the caption's text.
    QAbstractButton* b = Box(boxes[1])->Button();
    QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(b->width() - 3, b->height() / 2));
    EXPECT_EQ(boxes[1]->Value, QStringLiteral("-1"));
}

TEST_F(BoxClicks, ABoxClickedWhileTheEngineIsBusyIsIgnoredAndShowsItsValueStill)
{
    auto boxes = Three<CheckBoxClass>(false);
    // With the engine busy and no loop running, the click is dropped and the control is put back
    // to match the unchanged Value.
    Engine().EngineBusy = true;
    ClickOn(Box(boxes[1]));
    EXPECT_EQ(boxes[1]->Value, QStringLiteral("0"));
    EXPECT_FALSE(Box(boxes[1])->Checked()); // what is shown is what is answered

    // Inside a loop the engine is busy but clicks count.
    Engine().CurrentLoop = 1;
    ClickOn(Box(boxes[1]));
    EXPECT_EQ(boxes[1]->Value, QStringLiteral("-1"));

    // Files loading: ignored.
    Engine().CurrentLoop = 0;
    Engine().EngineBusy = false;
    // Loading files blocks clicks even when the engine is idle; Value keeps the "-1" from the
    // click inside the loop.
    DisplayState().FileLoading = true;
    ClickOn(Box(boxes[1]));
    DisplayState().FileLoading = false;
    EXPECT_EQ(boxes[1]->Value, QStringLiteral("-1"));
    EXPECT_TRUE(Box(boxes[1])->Checked());
}

namespace {
// A window on which a video plays until the first click cuts it.
struct PlayingVideo : LessonWindowInput {
    bool videoPlays = true;
    // Reports true only on the first call, while the video was playing; later calls report false.
    // The input must be 1.
    bool CancelVideo(int input) override
    {
        EXPECT_EQ(input, 1);
        const bool was = videoPlays;
        videoPlays = false;
        return was;
    }
};
struct TipCounter : MouseOverTips {
    // Counts Hide calls instead of hiding tips.
    int hidden = 0;
    void Hide() override { ++hidden; }
};
} // namespace

TEST_F(BoxClicks, AClickCancellingAVideoDoesNothingMoreAndTheTipIsHidden)
{
    auto boxes = Three<CheckBoxClass>(false);
    objtest::StandIn<PlayingVideo>(InstallWindowEvents);
    auto& tips = objtest::StandIn<TipCounter>(InstallTips);
    // The first click only cuts the video: the value is unchanged and no tip is hidden. The second
    // click ticks the box and hides the tip once.
    ClickOn(Box(boxes[0]));
    EXPECT_EQ(boxes[0]->Value, QStringLiteral("0"));
    EXPECT_EQ(tips.hidden, 0);
    ClickOn(Box(boxes[0]));
    EXPECT_EQ(boxes[0]->Value, QStringLiteral("-1"));
    EXPECT_EQ(tips.hidden, 1);
}

TEST_F(BoxClicks, AnElementNamingNoListedObjectClearsTheBusyAndClickMarks)
{
    auto boxes = Three<CheckBoxClass>(false);
    // A control's tag holds its object's ID (see RecordTest); 4242 matches no listed object.
    Box(boxes[0])->SetTag(QStringLiteral("4242"));
    Engine().CurrentLoop = 1;
    Engine().EngineBusy = true;
    // Even inside a loop with the engine busy, the handler clears both marks and leaves the value
    // alone.
    ClickOn(Box(boxes[0]));
    EXPECT_FALSE(Engine().EngineBusy);
    EXPECT_FALSE(ButtonPresses().ClickInProgress);
    EXPECT_EQ(boxes[0]->Value, QStringLiteral("0"));
}

TEST_F(BoxClicks, ABoxThatAnswersByItselfTakesItsValueAndFinishesTheClick)
{
    // A generate column of "-1" makes every box answer by itself when clicked.
    auto boxes = Three<CheckBoxClass>(false, QStringLiteral("-1"));
    Engine().ButtonsLive = true;
    ClickOn(Box(boxes[2]));
    EXPECT_EQ(boxes[2]->Value, QStringLiteral("-1"));
    EXPECT_FALSE(ButtonPresses().ClickInProgress);
}

TEST_F(BoxClicks, DisabledBoxesLetTheClickThroughUntilActivated)
{
    BoxCols b;
    // Loaded without Activate, so the shown control stays transparent to the mouse and clicks pass
    // through to what lies beneath it.
    Load(INTERACTION_LIST, CheckBoxRecord(60, QStringLiteral("Later"), b, {}));
    auto* box = Obj<CheckBoxClass>(60);
    Box(box)->SetShown(true);
    EXPECT_TRUE(Box(box)->testAttribute(Qt::WA_TransparentForMouseEvents));
    box->Activate();
    EXPECT_FALSE(Box(box)->testAttribute(Qt::WA_TransparentForMouseEvents));
}

TEST_F(BoxClicks, ResetTicksABoxAgainThatTheRecordTicked)
{
    // "Value=True" ticks B in its record. The clicks then untick B and tick A before Reset puts
    // both back.
    auto boxes = Three<CheckBoxClass>(false, QStringLiteral("0"), {QStringLiteral("Value=True")});
    EXPECT_TRUE(Box(boxes[1])->Checked());
    ClickOn(Box(boxes[1]));
    ClickOn(Box(boxes[0]));
    EXPECT_EQ(boxes[1]->Value, QStringLiteral("0"));
    for (auto* b : boxes)
        b->Reset();
    EXPECT_EQ(boxes[1]->Value, QStringLiteral("-1"));
    EXPECT_TRUE(Box(boxes[1])->Checked());
    EXPECT_EQ(boxes[0]->Value, QStringLiteral("0"));
    EXPECT_FALSE(Box(boxes[0])->Checked());
}

TEST_F(BoxClicks, RadioButtonsOfTheWindowFormOneGroup)
{
    // B is selected by its record; the other two start unselected.
    auto radios = Three<RadioButtonClass>(true, QStringLiteral("0"), {QStringLiteral("Value=True")});
    ASSERT_TRUE(radios[0] && radios[1] && radios[2]);
    EXPECT_TRUE(Box(radios[1])->Checked());
    Engine().ButtonsLive = true;
    // Selecting A clears B in both its checked state and its "value" property.
    ClickOn(Box(radios[0]));
    EXPECT_TRUE(Box(radios[0])->Checked());
    EXPECT_FALSE(Box(radios[1])->Checked());
    EXPECT_FALSE(Box(radios[1])->Prop(QStringLiteral("value")).toBool());
    ClickOn(Box(radios[2]));
    ClickOn(Box(radios[2])); // a selected button stays selected
    int selected = 0;
    for (auto* r : radios)
        selected += Box(r)->Checked() ? 1 : 0;
    EXPECT_EQ(selected, 1);
    EXPECT_TRUE(Box(radios[2])->Prop(QStringLiteral("value")).toBool());
    // Without GenerateResponse the choice stays in the control only.
    EXPECT_EQ(radios[2]->Value, QStringLiteral("0"));
    EXPECT_FALSE(ButtonPresses().ClickInProgress);

    // Setting the value by name selects the same way.
    Box(radios[0])->SetProp(QStringLiteral("value"), true);
    EXPECT_FALSE(Box(radios[2])->Checked());

    // Reset: the record's choice again.
    for (auto* r : radios)
        r->Reset();
    EXPECT_TRUE(Box(radios[1])->Checked());
    EXPECT_FALSE(Box(radios[0])->Checked());

    // A change action's button, never shown, stays out of the group.
    Load(INTERACTION_LIST, RadioRecord(70, QStringLiteral("Change"), BoxCols{}, {QStringLiteral("Value=True")}, true, 50));
    EXPECT_TRUE(Box(Obj<RadioButtonClass>(70))->Checked());
    // B stays selected beside it, so the change's button is not in the window's group.
    EXPECT_TRUE(Box(radios[1])->Checked());
}

TEST_F(BoxClicks, RadioButtonRaisesItsAnswerOnlyWhileAnInteractionWaits)
{
    // Every button answers by itself, but only while ButtonsLive is true.
    auto radios = Three<RadioButtonClass>(true, QStringLiteral("-1"));
    Engine().ButtonsLive = false;
    ClickOn(Box(radios[0]));
    EXPECT_EQ(radios[0]->Value, QStringLiteral("0")); // the handler did nothing
    EXPECT_FALSE(ButtonPresses().ClickInProgress);

    Engine().ButtonsLive = true;
    ClickOn(Box(radios[1]));
    EXPECT_EQ(radios[1]->Value, QStringLiteral("-1"));
    EXPECT_FALSE(ButtonPresses().ClickInProgress);
}

namespace {
// The real display, noting which positions it was asked to redraw.
struct RedrawLog : ScreenRedisplay {
    // Positions in the order they were asked for. The base display still runs, so the controls are
    // really redrawn.
    QVector<int> redrawn;
    void DisplayObject(int position) override
    {
        redrawn.append(position);
        ScreenRedisplay::DisplayObject(position);
    }
};
} // namespace

TEST_F(BoxClicks, ChangeActionMovesABoxAndLogsItsOldPlaceAndLook)
{
    auto& display = objtest::StandIn<RedrawLog>(InstallRedisplay);
    const QVector<int>& redrawn = display.redrawn;
    BoxCols b;
    b.left = 1000;
    b.top = 2000;
    Load(INTERACTION_LIST, CheckBoxRecord(80, QStringLiteral("Box"), b, {QStringLiteral("Caption=Old")}));
    auto* box = Obj<CheckBoxClass>(80);
    box->Activate();
    // A non-negative ResponseID is set so that the change can be seen resetting it to -1.
    box->ResponseID = 5;

    BoxCols c = b;
    c.left = 1300;
    c.top = 1900;
    c.bold = QStringLiteral("-1");
    c.fore = 255;
    // The change record sits in the response-action list and names object 80 as its original. It
    // moves the box, makes it bold and changes its fore colour and caption; height, width, size
    // and back colour are unchanged.
    Load(RESPONSEACTION_LIST, CheckBoxRecord(81, QStringLiteral("Change"), c, {QStringLiteral("Caption=New")}, true, 80));
    auto* change = Obj<CheckBoxClass>(81);
    ASSERT_TRUE(change);
    box->Change(*change);

    // The log is separated by NUL characters. It starts with the change's marker, followed by
    // Name=old value only for each property the change alters, so the unchanged height, width,
    // size and back colour are absent.
    const QChar nul(0);
    const QString want = QString(nul) + QStringLiteral("STARTCHANGE=81") + nul + QStringLiteral("Caption=Old") + nul
                         + QStringLiteral("FontBold=False") + nul + QStringLiteral("Left=1000") + nul
                         + QStringLiteral("Top=2000") + nul + QStringLiteral("ForeColor=0");
    EXPECT_EQ(box->ChangedProperties, want);
    // The box and the change record hold the same log.
    EXPECT_EQ(change->ChangedProperties, want);
    EXPECT_EQ(box->ChangedBy, 81);
    EXPECT_EQ(box->ResponseID, -1);
    // The current position takes the change's place, while OriginalLeft and OriginalTop keep the
    // record's.
    EXPECT_EQ(box->oLeft(), 1300);
    EXPECT_EQ(box->oTop(), 1900);
    EXPECT_EQ(box->OriginalLeft, 1000);
    EXPECT_EQ(box->OriginalTop, 2000);
    EXPECT_EQ(box->Caption, QStringLiteral("New"));
    EXPECT_EQ(Box(box)->Button()->text(), QStringLiteral("New"));
    EXPECT_TRUE(Box(box)->Prop(QStringLiteral("FontBold")).toBool());
    EXPECT_TRUE(box->Visible());
    // Exactly one redraw, at the box's position in the object list.
    EXPECT_EQ(redrawn, (QVector<int>{ObjectList().PositionOf(80)}));

    // A change that alters nothing still writes its marker and keeps ResponseID.
    box->ResponseID = 6;
    Load(RESPONSEACTION_LIST, CheckBoxRecord(82, QStringLiteral("Same"), c, {QStringLiteral("Caption=New")}, true, 80));
    box->Change(*Obj<CheckBoxClass>(82));
    // The new marker is added to the end of the earlier log, with no property entries after it.
    EXPECT_TRUE(box->ChangedProperties.endsWith(QString(nul) + QStringLiteral("STARTCHANGE=82")));
    EXPECT_EQ(box->ResponseID, 6);
}

TEST_F(BoxClicks, RadioChangeLogsABlankCaptionAndResizes)
{
    BoxCols b;
    // An empty caption is logged as [BLANKCAPTION] rather than as an empty value.
    Load(INTERACTION_LIST, RadioRecord(90, QStringLiteral("R"), b, {QStringLiteral("Caption=")}));
    BoxCols c = b;
    c.width = 4000;
    c.size = 14;
    Load(RESPONSEACTION_LIST, RadioRecord(91, QStringLiteral("C"), c, {QStringLiteral("Caption=Now")}, true, 90));
    auto* radio = Obj<RadioButtonClass>(90);
    radio->Change(*Obj<RadioButtonClass>(91));
    const QChar nul(0);
    // FontSize 10 and Width 2400 are the old values from the BoxCols defaults; the change raised
    // them to 14 and 4000.
    EXPECT_EQ(radio->ChangedProperties, QString(nul) + QStringLiteral("STARTCHANGE=91") + nul
                                            + QStringLiteral("Caption=[BLANKCAPTION]") + nul + QStringLiteral("FontSize=10")
                                            + nul + QStringLiteral("Width=2400"));
    EXPECT_EQ(radio->oWidth(), 4000);
    // The change in width sets SizePositionChange to -1.
    EXPECT_EQ(radio->SizePositionChange, -1);
    EXPECT_FALSE(radio->Visible()); // not shown yet: the change does not show it
}
