// The change log and the undo masks on an object list built by hand: which records
// ExtractRequiredChanges cuts and in what order it gives properties back, which records
// RemoveNonExistantChanges keeps, and the marks of SetMaskArray, CheckMaskArray and
// MaskAllButLastChange in the situations the engine meets.
#include "objects/ObjectFixture.h"

#include "display/ChangeActions.h"
#include "display/UndoMasks.h"
#include "objects/VisibleClass.h"

using namespace sx;
using namespace objtest;

namespace {

const QChar kNul(0);

QString Log(std::initializer_list<const char*> parts)
{
    QString s;
    for (const char* p : parts)
        s += kNul + QString::fromLatin1(p);
    return s;
}

QStringList Undo()
{
    QStringList out;
    for (const UndoEntry& u : UndoList())
        out << u.PropertyName + u'=' + u.value;
    return out;
}

class MaskTest : public ObjectFixture {
protected:
    // An entry of a kind, put at the end of a list's segment with its bookkeeping.
    ObjectPtr Put(int kind, int32_t id, int list, int16_t addedAt, int32_t original = 0)
    {
        ObjectPtr o = CreateObjectOfKind(kind);
        EXPECT_TRUE(o);
        o->ID = id;
        o->ActionName = "O" + QString::number(id);
        o->Location = static_cast<int16_t>(list);
        o->AddedAtList = static_cast<int16_t>(list);
        o->AddedAtEntity = addedAt;
        if (original != 0 || kind == KindVisible) {
            o->ChangeAction = -1;
            o->ChangeID = id;
            o->OriginalID = original;
        }
        const int at = SegmentCount(list) > 0 ? SegmentLast(list) + 1 : SegmentInsertPosition(list);
        EXPECT_TRUE(ObjectList().Add(o, at <= ObjectList().Count() ? at : -1, -1, true));
        AdjustSegmentCount(+1, list);
        return o;
    }
    ObjectPtr ShowHide(int32_t id, int list, int16_t addedAt, const QString& hideList)
    {
        ObjectPtr o = Put(KindVisible, id, list, addedAt);
        static_cast<VisibleClass&>(*o).ParseHideList(hideList);
        o->Displayed = -1;
        return o;
    }
    static QString Entry(int id, bool hide) { return QString::number(id).rightJustified(10, u'0') + (hide ? "-1" : " 0"); }
    // Steps to entity `now` from entity `from` (backward when now < from).
    void At(int now, int from, bool navigating, int list = ACTION_LIST)
    {
        Engine().CurrentEntityPos = now;
        Engine().StepStartPos = static_cast<int16_t>(from);
        Engine().Navigating = navigating;
        Engine().CurrentList = static_cast<int16_t>(list);
        Engine().CurrentType = 5;
    }
    void ResetMask(int last) { DisplayState().MaskArray = QVector<int16_t>(last + 1, 0); }
    int16_t MaskOf(int32_t id) const { return DisplayState().MaskArray.value(ObjectList().PositionOf(id)); }
    static int32_t Listed(const ObjectPtr& action, int index) { return static_cast<VisibleClass&>(*action).GetHideListID(index); }
};

} // namespace

TEST_F(MaskTest, ExtractRequiredChangesCutsAtTheWholeIdAndGivesTheOldestValuesBack)
{
    ObjectPtr original = Put(KindImage, 1, BACKGROUND_LIST, 0);
    Put(KindImage, 12, ACTION_LIST, 3, 1);
    Put(KindImage, 123, ACTION_LIST, 3, 1);
    const int pos12 = ObjectList().PositionOf(12), pos123 = ObjectList().PositionOf(123);
    const QString both = Log({"STARTCHANGE=12", "Left=100", "Top=7", "STARTCHANGE=123", "Left=200"});

    // Undoing 123 alone: its record goes; 12 is the change applied last again.
    Engine().CurrentPos = static_cast<int16_t>(pos123);
    QString log = both;
    ExtractRequiredChanges(log, pos123);
    EXPECT_EQ(log, Log({"STARTCHANGE=12", "Left=100", "Top=7"}));
    EXPECT_EQ(original->ChangedBy, 12);
    EXPECT_EQ(Undo(), QStringList({"STARTCHANGE=123", "Left=200"}));

    // Undoing 12 takes both records; the later one is given back first, so Left ends at 100.
    Engine().CurrentPos = static_cast<int16_t>(pos12);
    log = both;
    ExtractRequiredChanges(log, pos12);
    EXPECT_EQ(log, QString());
    EXPECT_EQ(original->ChangedBy, -1);
    EXPECT_EQ(Undo(), QStringList({"STARTCHANGE=123", "Left=200", "STARTCHANGE=12", "Left=100", "Top=7"}));

    // 12 made no record of its own: "STARTCHANGE=12" inside "STARTCHANGE=123" is not its
    // record, nothing nearer is found, and the whole log is given back.
    log = Log({"STARTCHANGE=5", "Left=50", "STARTCHANGE=123", "Left=200"});
    ObjectList().Remove(pos123);
    Engine().CurrentPos = static_cast<int16_t>(pos12);
    ExtractRequiredChanges(log, pos12);
    EXPECT_EQ(log, QString());
    EXPECT_EQ(Undo(), QStringList({"STARTCHANGE=123", "Left=200", "STARTCHANGE=5", "Left=50"}));

    // An empty log gives an empty undo list and leaves ChangedBy alone.
    original->ChangedBy = 12;
    log.clear();
    ExtractRequiredChanges(log, pos12);
    EXPECT_TRUE(UndoList().isEmpty());
    EXPECT_EQ(original->ChangedBy, 12);
}

TEST_F(MaskTest, RemoveNonExistantChangesCutsAtTheFirstChangeThatIsGone)
{
    ObjectPtr original = Put(KindImage, 1, BACKGROUND_LIST, 0);
    Put(KindImage, 5, BACKGROUND_LIST, 0, 1);
    Put(KindImage, 7, BACKGROUND_LIST, 0, 1);
    const QString log = Log({"STARTCHANGE=5", "Left=1", "STARTCHANGE=6", "Left=2", "STARTCHANGE=7", "Left=3"});
    EXPECT_EQ(RemoveNonExistantChanges(log, 1), Log({"STARTCHANGE=5", "Left=1"}) + kNul);
    original->KeepChangeList = 6;
    EXPECT_EQ(RemoveNonExistantChanges(log, 1), log);
}

TEST_F(MaskTest, LeavingAnElementBackwardsMasksTheChangesWhoseObjectGoesToo)
{
    // Background picture 1 (added at entity 1); the element's actions (entity 5): picture
    // 10, a change of 10 and a change of 1. Going back to entity 4.
    Put(KindImage, 1, BACKGROUND_LIST, 1);
    Put(KindImage, 10, ACTION_LIST, 5);
    Put(KindImage, 11, ACTION_LIST, 5, 10);
    Put(KindImage, 12, ACTION_LIST, 5, 1);
    At(4, 5, true);
    ResetMask(SegmentLast(ACTION_LIST));
    SetMaskArray(SegmentFirst(ACTION_LIST), SegmentLast(ACTION_LIST), true);
    EXPECT_EQ(MaskOf(11), -1);
    EXPECT_EQ(MaskOf(10), 0);
    EXPECT_EQ(MaskOf(12), 0); // its original stays: undoing it gives the earlier look back
}

TEST_F(MaskTest, ARewindToADividerLeavesTheChangesOfThePicturesItHides)
{
    // A label, a picture and a change of that picture after the divider; not navigating.
    Put(KindDivider, 20, ACTION_LIST, 5);
    Put(KindLabel, 21, ACTION_LIST, 5);
    Put(KindImage, 22, ACTION_LIST, 5);
    Put(KindImage, 23, ACTION_LIST, 5, 22);
    At(5, 5, false);
    ResetMask(SegmentLast(ACTION_LIST));
    SetMaskArray(ObjectList().PositionOf(20) + 1, SegmentLast(ACTION_LIST), false);
    EXPECT_EQ(MaskOf(23), -1);
    EXPECT_EQ(MaskOf(21), 0);
    EXPECT_EQ(MaskOf(22), 0);
}

TEST_F(MaskTest, OnlyTheLastChangeOfEachOriginalIsShownFromAPreferenceEntity)
{
    Put(KindImage, 1, BACKGROUND_LIST, 0);
    Put(KindImage, 2, BACKGROUND_LIST, 0, 1);
    Put(KindImage, 3, BACKGROUND_LIST, 0, 1);
    Put(KindImage, 4, BACKGROUND_LIST, 0, 1);
    MaskAllButLastChange(SegmentFirst(BACKGROUND_LIST), SegmentLast(BACKGROUND_LIST));
    EXPECT_EQ(QVector<int16_t>({MaskOf(1), MaskOf(2), MaskOf(3), MaskOf(4)}), QVector<int16_t>({0, -1, -1, 0}));
}

TEST_F(MaskTest, GoingBackGivesEachListedObjectBackOnce)
{
    // Object 42 (entity 1) is listed by two show/hide actions of later entities (6 and 7);
    // object 43, added by entity 6, goes anyway.
    Put(KindImage, 42, BACKGROUND_LIST, 1);
    ObjectPtr lower = ShowHide(50, ACTION_LIST, 6, Entry(42, true) + Entry(43, true));
    Put(KindImage, 43, ACTION_LIST, 6);
    ObjectPtr higher = ShowHide(51, ACTION_LIST, 7, Entry(42, true));
    At(5, 7, true);
    ResetMask(ObjectList().Count());
    SetMaskArray(SegmentFirst(ACTION_LIST), SegmentLast(ACTION_LIST), true);
    EXPECT_EQ(Listed(lower, 1), 42);
    EXPECT_EQ(Listed(higher, 1), -1);
    EXPECT_EQ(Listed(lower, 2), -1);
}

TEST_F(MaskTest, ALoopLeavesPersistentForegroundObjectsShown)
{
    // Not navigating, a rewind at entity 5: the element's show/hide action showed a
    // persistent-foreground object and a plain one.
    ObjectPtr kept = Put(KindImage, 60, FOREGROUND_LIST, 2);
    kept->PersistentForeground = -1;
    Put(KindImage, 61, ACTION_LIST, 5);
    ObjectPtr action = ShowHide(62, ACTION_LIST, 5, Entry(60, false) + Entry(61, false));
    At(5, 5, false);
    ResetMask(ObjectList().Count());
    SetMaskArray(SegmentFirst(ACTION_LIST), SegmentLast(ACTION_LIST), false);
    EXPECT_EQ(Listed(action, 1), -1);
    EXPECT_EQ(Listed(action, 2), 61);
}

TEST_F(MaskTest, CheckMaskArrayMasksTheChangesReadBeforeTheFirstDisplay)
{
    Put(KindImage, 1, BACKGROUND_LIST, 0);
    const int16_t before[] = {-1, -1, 0, -1};
    for (int k = 0; k < 4; ++k)
        Put(KindImage, 70 + k, ACTION_LIST, 5, 1)->AddedBeforeDisplay = before[k];
    At(5, 5, true);
    ResetMask(ObjectList().Count());
    CheckMaskArray(SegmentFirst(ACTION_LIST), SegmentLast(ACTION_LIST));
    EXPECT_EQ(QVector<int16_t>({MaskOf(70), MaskOf(71), MaskOf(72), MaskOf(73)}), QVector<int16_t>({-1, -1, 0, 0}));

    // With an empty foreground the foreground removal changes nothing, the marks included.
    RemoveObjectsAddedToForeground(true);
    EXPECT_EQ(MaskOf(70), -1);
}
