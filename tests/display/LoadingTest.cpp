// List texts to segment contents: framing, the made-up hide actions and back markers,
// the sound-device rule, unknown headers and records that fail.
#include "../objects/ObjectFixture.h"

#include "objects/DividerClass.h"
#include "objects/VisibleClass.h"

using namespace sx;
using namespace objtest;

// The tests use ObjectFixture's helpers: Load, Image, Rec, Common, Ids and Counts.
class Loading : public ObjectFixture {};

namespace {
// Kind builds a record under any header from the fixture's common lines, naming it "K" followed by
// the id.
QString Kind(const char* header, int id, const QStringList& more = {})
{
    return Rec(QString::fromLatin1(header), Common(id, QStringLiteral("K%1").arg(id), more));
}
// Pause writes its record by hand; the BackMarker line is added only when asked for.
QString Pause(int id, bool backMarker)
{
    QStringList l{QStringLiteral("PropertyString=0     1.00"), QStringLiteral("ObjectID=") + QString::number(id),
                  QStringLiteral("ChangeAction=False"), QStringLiteral("ActionName=Wait")};
    if (backMarker)
        l << QStringLiteral("BackMarker=1");
    return Rec(QStringLiteral("[PAUSEOBJECT]"), l);
}
} // namespace

TEST_F(Loading, FramingAndOrder)
{
    // Neither empty text nor text without records adds any object.
    Load(ACTION_LIST, QString());
    Load(ACTION_LIST, QStringLiteral("no records here\r\n"));
    EXPECT_EQ(ObjectList().Count(), 0);

    // Text between records is ignored and the unknown header is skipped. The last record lacks an
    // end marker and is not added, so 9 and 7 are missing.
    const QString text = QStringLiteral("junk between\r\n") + Image(3) + QStringLiteral("more junk\r\n") +
                         Kind("[LABELOBJECT]", 1) + Kind("[UNKNOWNOBJECT]", 9) + Image(2) +
                         QStringLiteral("[STARTOFOBJECT]\r\n[IMAGEOBJECT]\r\nObjectID=7\r\n"); // no end marker
    Load(ACTION_LIST, text);
    EXPECT_EQ(Ids(), (QVector<int32_t>{3, 1, 2}));
    EXPECT_EQ(SegmentCount(ACTION_LIST), 3);
    // item() counts from 1, so item(2) is the label with ID 1.
    EXPECT_EQ(ObjectList().item(2)->ActionType, KindLabel);
    EXPECT_EQ(ObjectList().item(1)->Location, ACTION_LIST);

    // Lists keep their segments whatever order they load in.
    Load(FOREGROUND_LIST, Image(50));
    Load(BACKGROUND_LIST, Kind("[BACKGROUNDOBJECT]", 40));
    Load(INTERACTION_LIST, Kind("[MAINBUTTONOBJECT]", 60));
    Load(ACTION_LIST, Image(4));
    // The order follows the lists, not the loading: background 40, the action list 3, 1, 2, 4,
    // interaction 60, then foreground 50.
    EXPECT_EQ(Ids(), (QVector<int32_t>{40, 3, 1, 2, 4, 60, 50}));
    // Counts has ten slots. The non-zero ones hold the background, action, interaction and
    // foreground segment sizes 1, 4, 1 and 1.
    EXPECT_EQ(Counts(), (QVector<int16_t>{1, 0, 0, 0, 4, 1, 0, 0, 0, 1}));
}

TEST_F(Loading, ARecordThatFailsStopsItsListOnly)
{
    LogRecorder log;
    Settings().ErrorLogging = true;
    QStringList bad = Common(6, QStringLiteral("Bad"));
    // Without its ObjectID line the record fails. Loading of that list stops, so Image(7) after it
    // is lost.
    bad.removeIf([](const QString& l) { return l.startsWith(QStringLiteral("ObjectID=")); });
    Load(ACTION_LIST, Image(5) + Rec(QStringLiteral("[IMAGEOBJECT]"), bad) + Image(7));
    EXPECT_EQ(Ids(), (QVector<int32_t>{5}));
    EXPECT_TRUE(log.Has(QStringLiteral("ParseIntoList")));
    // A duplicate ID fails its addition and ends the parse too.
    Load(INTERACTION_LIST, Image(8) + Image(5) + Image(9));
    // ID 5 is already in the action list, so the second record fails and 9 after it is never read;
    // 8 stays.
    EXPECT_EQ(Ids(), (QVector<int32_t>{5, 8}));
    EXPECT_EQ(Counts(), (QVector<int16_t>{0, 0, 0, 0, 1, 1, 0, 0, 0, 0}));
    // The next list loads normally.
    Load(END_LIST, Image(10));
    // Three objects: 5 from before, 8, and 10 from the end list.
    EXPECT_EQ(ObjectList().Count(), 3);
}

TEST_F(Loading, SoundRecordsNeedASoundDevice)
{
    // Without a sound device only the sound record is dropped; the records around it still load.
    Settings().SoundDevicePresent = false;
    const QString text = Image(1) + Kind("[SOUNDOBJECT]", 2) + Image(3);
    Load(ACTION_LIST, text);
    EXPECT_EQ(Ids(), (QVector<int32_t>{1, 3}));
    // The list is cleared first so that reloading the same IDs is not refused as duplicates.
    ResetObjectList();
    Settings().SoundDevicePresent = true;
    Load(ACTION_LIST, text);
    EXPECT_EQ(Ids(), (QVector<int32_t>{1, 2, 3}));
    EXPECT_EQ(ObjectList().item(2)->ActionType, KindSound);
}

TEST_F(Loading, BackMarkersAndFakeIdsAcrossLists)
{
    Load(ACTION_LIST, Image(1) + Pause(2, true) + Pause(3, false) + Kind("[VIDEOOBJECT]", 4, {QStringLiteral("BackMarker=1")}) +
                          Kind("[IMAGEOBJECT]", 5, {QStringLiteral("BackMarker=1")})); // not a back-marker kind
    // A pause or video with BackMarker=1 gets a made-up marker before it, numbered down from
    // 99999. The plain pause and the image with the flag get none.
    EXPECT_EQ(Ids(), (QVector<int32_t>{1, 99999, 2, 3, 99998, 4, 5}));
    auto marker = std::dynamic_pointer_cast<DividerClass>(ObjectList().item(2));
    ASSERT_TRUE(marker);
    EXPECT_EQ(marker->FakeBackMarker, -1);
    EXPECT_EQ(marker->BackMarker, -1);
    EXPECT_EQ(marker->ActionName, QStringLiteral("Back marker"));
    // The made-up markers count as members of the segment: five records plus two markers.
    EXPECT_EQ(SegmentCount(ACTION_LIST), 7);
    // The count goes on across lists.
    Load(RESPONSEACTION_LIST, Pause(6, true));
    // The next made-up ID continues at 99997 in the new list, and FakeObjectCount records three
    // made-up objects so far.
    EXPECT_EQ(ObjectList().item(8)->ID, 99997);
    EXPECT_EQ(Engine().FakeObjectCount, 3);
}

TEST_F(Loading, BackgroundWithRemoveActionsHidesEarlierPictures)
{
    // First in its list: the hide list covers the pictures of every earlier segment.
    Load(BACKGROUND_LIST, Kind("[BACKGROUNDOBJECT]", 1) + Image(2) + Kind("[LABELOBJECT]", 3) +
                              Kind("[MAINBUTTONOBJECT]", 4));
    Load(INTRODUCTION_LIST, Image(5));
    // Each background with RemoveActions=1 gets a made-up FakeVisibleAction placed just before it.
    Load(ACTION_LIST, Kind("[BACKGROUNDOBJECT]", 10, {QStringLiteral("RemoveActions=1")}) + Image(11) +
                          Kind("[BACKGROUNDOBJECT]", 12, {QStringLiteral("RemoveActions=1")}));
    EXPECT_EQ(Ids(), (QVector<int32_t>{1, 2, 3, 4, 5, 99999, 10, 11, 99998, 12}));
    auto first = std::dynamic_pointer_cast<VisibleClass>(ObjectList().item(6));
    ASSERT_TRUE(first);
    EXPECT_EQ(first->FreezeTheScreen, -1);
    EXPECT_EQ(first->ChangeAction, -1);
    EXPECT_EQ(first->ActionName, QStringLiteral("FakeVisibleAction"));
    QVector<int32_t> hidden;
    // The hide list is read from 1 to its upper bound, and every entry has its hide flag at -1.
    for (int i = 1; i <= first->UboundHidelist(); ++i) {
        hidden.append(first->GetHideListID(i));
        EXPECT_EQ(first->GetHideListHide(i), -1);
    }
    EXPECT_EQ(hidden, (QVector<int32_t>{5, 3, 2})); // from the insertion point down; not buttons or backgrounds
    // Later in its list: only the pictures of its own list before it.
    auto second = std::dynamic_pointer_cast<VisibleClass>(ObjectList().item(9));
    ASSERT_TRUE(second);
    // The second background's hide list holds only 11, the one picture of its own list loaded
    // before it.
    ASSERT_EQ(second->UboundHidelist(), 1);
    EXPECT_EQ(second->GetHideListID(1), 11);
    // Three records plus two made-up actions.
    EXPECT_EQ(SegmentCount(ACTION_LIST), 5);

    // An empty object list: no hide action.
    ResetObjectList();
    // With nothing loaded before it, the background gets no hide action and only 20 is listed.
    Engine().FakeObjectCount = 0;
    Load(ACTION_LIST, Kind("[BACKGROUNDOBJECT]", 20, {QStringLiteral("RemoveActions=1")}));
    EXPECT_EQ(Ids(), (QVector<int32_t>{20}));
}

TEST_F(Loading, ResponseListObjectsTakeTheLeaveFeedbackValue)
{
    // Objects loaded into the response-action list, the made-up hide action included, take the
    // engine's leave-feedback value; the action-list object keeps 0.
    Engine().ResponseLeaveFeedback = 2;
    Load(ACTION_LIST, Image(1));
    Load(RESPONSEACTION_LIST, Image(2) + Kind("[BACKGROUNDOBJECT]", 3, {QStringLiteral("RemoveActions=1")}));
    EXPECT_EQ(Ids(), (QVector<int32_t>{1, 2, 99999, 3}));
    EXPECT_EQ(ObjectList().item(1)->LeaveFeedback, 0);
    EXPECT_EQ(ObjectList().item(2)->LeaveFeedback, 2);
    EXPECT_EQ(ObjectList().item(3)->LeaveFeedback, 2);
    EXPECT_EQ(ObjectList().item(4)->LeaveFeedback, 2);
}

TEST_F(Loading, InteractionListsResetTheAnswerKind)
{
    Engine().AnswerKind = 15;
    Load(ACTION_LIST, Image(1));
    EXPECT_EQ(Engine().AnswerKind, 15);
    // Any load into the interaction list, even an empty one, resets the answer kind; the action
    // list left it at 15.
    Load(INTERACTION_LIST, QString());
    EXPECT_EQ(Engine().AnswerKind, -1);
    // A check box record carries its columns (a blank plain column makes it unreadable).
    Load(INTERACTION_LIST, Kind("[CHECKBOXOBJECT]", 2)
                               .replace(QStringLiteral("PropertyString=\r\n"),
                                        QStringLiteral("PropertyString=300   1500  900   2400  16777215  0         0 0 0 10    0 0 -1\r\n")));
    // Once the check box record has loaded, the answer kind is the check box kind.
    EXPECT_EQ(Engine().AnswerKind, KindCheckBox);
}
