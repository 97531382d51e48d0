// The object list: lookups, segment arithmetic, adding and removing, persistent objects
// moving to the background and foreground, hot spots, stacking and mouse pointers.
#include "../objects/ObjectFixture.h"

#include "display/Display.h"
#include "objects/HotSpotClass.h"
#include "objects/PendingFeatures.h"
#include "support/TestSupport.h"

#include <QTemporaryDir>

using namespace sx;
using namespace objtest;

// Adds two helpers to the shared object fixture. Put builds an object from a text record and
// inserts it where its segment takes new entries. Show marks an object as displayed and shows its
// control when it has one.
class ObjectListOps : public ObjectFixture {
protected:
    // Reads a record of the kind into `list` and adds it at the segment's insertion point.
    ObjectPtr Put(int list, int id, bool pb = false, bool pf = false, int kind = KindImage)
    {
        // Set this first. The SegmentInsertPosition call below takes no argument and so follows
        // CurrentList, just as SegmentFirst() does in SegmentArithmetic. The object's AddedAtList
        // stamp also reads the list set here.
        Engine().CurrentList = static_cast<int16_t>(list);
        auto o = CreateObjectOfKind(kind);
        // Common gives the record's lines for this ID under the name Obj<id>. The persistence
        // lines rewritten below come from it.
        QStringList lines = Common(id, QStringLiteral("Obj%1").arg(id));
        if (kind == KindCheckBox) // its columns are read plainly: a blank one is unreadable
            lines[0] = QStringLiteral("PropertyString=300   1500  900   2400  16777215  0         0 0 0 10    0 0 -1");
        // replaceInStrings only rewrites lines that hold the exact text. The two flags therefore
        // take effect only where Common wrote them as False.
        lines.replaceInStrings(QStringLiteral("PersistentBackground=False"),
                               QStringLiteral("PersistentBackground=") + (pb ? QStringLiteral("True") : QStringLiteral("False")));
        lines.replaceInStrings(QStringLiteral("PersistentForeground=False"),
                               QStringLiteral("PersistentForeground=") + (pf ? QStringLiteral("True") : QStringLiteral("False")));
        // Read_String is given one "[X]" section with CRLF line ends, including a final CRLF after
        // the last line.
        QString body = QStringLiteral("[X]\r\n") + lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
        o->Read_String(body);
        // Adding counts the entry in the segment of the current list, so each Put grows that
        // list's segment by one.
        Add_To_ObjectCollection(o, SegmentInsertPosition());
        return o;
    }
    // Displayed = -1 is the shown state that the removal and restacking tests look for. Show only
    // touches the control when one exists.
    void Show(const ObjectPtr& o)
    {
        o->Displayed = -1;
        if (o->ActionControl)
            o->ActionControl->SetShown(true);
    }
};

// A key that is not in the list gives a placeholder whose ActionType is -1, never a null pointer.
// Indexes 0 and 1 on the empty list do the same.
TEST_F(ObjectListOps, MissingEntriesAnswerWithAPlaceholder)
{
    auto a = ObjectList().item(QStringLiteral("1042"));
    auto b = ObjectList().item(QStringLiteral("1042"));
    EXPECT_EQ(a->ActionType, -1);
    EXPECT_EQ(b->ActionType, -1);
    // Each miss gives a new placeholder, so anything written into one cannot show up through a
    // later lookup.
    EXPECT_NE(a.get(), b.get());
    EXPECT_EQ(ObjectList().item(0)->ActionType, -1);
    EXPECT_EQ(ObjectList().item(1)->ActionType, -1);
    Put(ACTION_LIST, 1042);
    EXPECT_EQ(ObjectList().item(QStringLiteral("1042"))->ID, 1042);
    EXPECT_EQ(ObjectList().item(QStringLiteral("01042"))->ActionType, -1); // the key is the decimal text
}

TEST_F(ObjectListOps, SegmentArithmetic)
{
    // Counters in segment order 8, 4, 9, 10, 0, 1, 11, 7, 5, 12.
    const int16_t counts[10] = {2, 0, 1, 0, 3, 0, 0, 0, 1, 2};
    // The fixture reads these ten counters as the whole segment table. Positions are 1-based and
    // build on earlier segments. Action starts at 1 + (2+0+1+0) = 4 and ends at 4+3-1 = 6, and
    // inserts go to 7.
    std::copy(std::begin(counts), std::end(counts), SegmentCounts().counts);
    // An empty segment reports first and last as -1, except where a comment says otherwise. Its
    // insert position is the slot just after the segments before it.
    struct Case { int list; int count, first, last, insert; } cases[] = {
        {BACKGROUND_LIST, 2, 1, 2, 3},
        {INTRODUCTION_LIST, 0, -1, -1, 3},
        {MENUACTION_LIST, 1, 3, 3, 4},
        {MENUINTERACTION_LIST, 0, -1, 0, 4}, // an empty menu-interaction segment ends at 0
        {ACTION_LIST, 3, 4, 6, 7},
        {INTERACTION_LIST, 0, -1, -1, 7},
        {CODE7_LIST, 0, -1, -1, 7},
        {END_LIST, 1, 7, 7, 8},
        {FOREGROUND_LIST, 2, 8, 9, 10},
        {3, -1, -1, -1, -1},                 // names no segment
        {-1, -1, -1, -1, -1},
    };
    // Each failure message streams the list number, so the failing case can be seen.
    for (const auto& c : cases) {
        EXPECT_EQ(SegmentCount(c.list), c.count) << c.list;
        EXPECT_EQ(SegmentFirst(c.list), c.first) << c.list;
        EXPECT_EQ(SegmentLast(c.list), c.last) << c.list;
        EXPECT_EQ(SegmentInsertPosition(c.list), c.insert) << c.list;
    }
    // The argument-less overloads work on CurrentList: END_LIST starts at 7 here.
    Engine().CurrentList = END_LIST;
    EXPECT_EQ(SegmentFirst(), 7);
    AdjustSegmentCount(5, 3); // no such segment: nothing changes
    // All ten counters are compared with the table, so no other segment changed either.
    EXPECT_EQ(Counts(), QVector<int16_t>(std::begin(counts), std::end(counts)));
    // With one argument the change goes to CurrentList, so END_LIST drops from 1 to 0.
    AdjustSegmentCount(-1);
    EXPECT_EQ(SegmentCount(END_LIST), 0);
}

TEST_F(ObjectListOps, AddingAtPositions)
{
    Engine().CurrentList = ACTION_LIST;
    Put(ACTION_LIST, 1);
    Put(ACTION_LIST, 2);
    auto mk = [&](int id) {
        auto o = CreateObjectOfKind(KindImage);
        o->ID = id;
        return o;
    };
    Add_To_ObjectCollection(mk(3), 0);   // appends
    Add_To_ObjectCollection(mk(4), -5);  // appends
    Add_To_ObjectCollection(mk(5), 99);  // appends
    // Start from [1,2]. Positions 0, -5 and 99 append 3, 4 and 5, then position 2 puts 6 in front
    // of 2, giving [1,6,2,3,4,5]. Every add counts in the action segment.
    Add_To_ObjectCollection(mk(6), 2);   // before position 2
    EXPECT_EQ(Ids(), (QVector<int32_t>{1, 6, 2, 3, 4, 5}));
    EXPECT_EQ(SegmentCount(ACTION_LIST), 6);
    // Only the insert at position 2 is expected here, after the three appends.
    EXPECT_EQ(DisplayState().LastAddPosition, 2);
    // The same ID twice: nothing changes.
    Add_To_ObjectCollection(mk(2), 1);
    EXPECT_EQ(Ids(), (QVector<int32_t>{1, 6, 2, 3, 4, 5}));
    EXPECT_EQ(SegmentCount(ACTION_LIST), 6);
    // Stamps: entity, list and the place in the segment before the entry was counted.
    Engine().CurrentEntityPos = 7;
    auto o = Put(ACTION_LIST, 8);
    EXPECT_EQ(o->AddedAtEntity, 7);
    EXPECT_EQ(o->AddedAtList, ACTION_LIST);
    // The segment already held six entries when 8 came in, so both stamps read 6, not 7.
    EXPECT_EQ(o->AddedAtObjectListPosition, 6);
    EXPECT_EQ(o->OriginalListPosition, 6);
    // Add directly with before / after.
    EXPECT_TRUE(ObjectList().Add(mk(20), -1, 1));
    EXPECT_EQ(ObjectList().item(2)->ID, 20);
    EXPECT_FALSE(ObjectList().Add(mk(21), -1, 99));
}

TEST_F(ObjectListOps, PersistentObjectsMoveWhenTheirListGoes)
{
    auto bg1 = Put(BACKGROUND_LIST, 1);
    auto bg2 = Put(BACKGROUND_LIST, 2);
    auto fg1 = Put(FOREGROUND_LIST, 90);
    auto a1 = Put(ACTION_LIST, 10);
    // The flags give two background-persistent objects (11 and 14) and two foreground-persistent
    // ones (12 and 13), mixed with a plain one (10).
    auto keepBack = Put(ACTION_LIST, 11, true, false);
    auto keepFrontA = Put(ACTION_LIST, 12, false, true);
    auto keepFrontB = Put(ACTION_LIST, 13, false, true);
    auto keepBack2 = Put(ACTION_LIST, 14, true, false);
    for (auto& o : {a1, keepBack, keepFrontA, keepFrontB, keepBack2})
        Show(o);
    EXPECT_EQ(Ids(), (QVector<int32_t>{1, 2, 10, 11, 12, 13, 14, 90}));

    Engine().CurrentList = ACTION_LIST;
    // Passing true keeps persistent objects. The backgrounds 11 and 14 become positions 3 and 4,
    // so the background count goes from 2 to 4. 13 and 12 go in front of 90, so the foreground
    // count goes from 1 to 3, and 10 is dropped.
    Remove_List_From_Collection(true, ACTION_LIST);
    // Background: directly above the old background, in stacking order; foreground: at the
    // bottom of the foreground segment, in reverse order.
    EXPECT_EQ(Ids(), (QVector<int32_t>{1, 2, 11, 14, 13, 12, 90}));
    EXPECT_EQ(SegmentCount(BACKGROUND_LIST), 4);
    EXPECT_EQ(SegmentCount(ACTION_LIST), 0);
    EXPECT_EQ(SegmentCount(FOREGROUND_LIST), 3);
    EXPECT_EQ(keepBack->AddedAtObjectList, BACKGROUND_LIST);
    EXPECT_EQ(keepBack->AddedAtObjectListPosition, 3);
    EXPECT_EQ(keepBack2->AddedAtObjectListPosition, 4);
    EXPECT_EQ(keepFrontA->AddedAtObjectList, FOREGROUND_LIST);
    // Location keeps the list the object came from, while AddedAtObjectList follows the segment it
    // now sits in.
    EXPECT_EQ(keepBack->Location, ACTION_LIST);
    EXPECT_TRUE(keepBack->ActionControl->IsShown());
    EXPECT_TRUE(keepFrontB->ActionControl->IsShown());
    // The dropped object's control is hidden; the moved objects keep theirs shown.
    EXPECT_FALSE(a1->ActionControl->IsShown());

    // Once in the background segment they stay put.
    Remove_List_From_Collection(true, ACTION_LIST);
    EXPECT_EQ(Ids(), (QVector<int32_t>{1, 2, 11, 14, 13, 12, 90}));
}

TEST_F(ObjectListOps, WithoutKeepPersistentEverythingGoes)
{
    Put(BACKGROUND_LIST, 1);
    auto p = Put(ACTION_LIST, 11, true, false);
    auto q = Put(ACTION_LIST, 12, false, true);
    Show(p);
    Show(q);
    // The QPointer goes null if the control is destroyed, so the later check accepts either
    // destroyed or detached from the window.
    QPointer<HostedControl> pc = p->ActionControl.data();
    EXPECT_FALSE(pc->isHidden());
    // Dropping the test's own references leaves the list as the only holder when removal runs.
    p.reset();
    q.reset();
    // With false, persistence flags are ignored and only the background entry is left.
    Remove_List_From_Collection(false, ACTION_LIST);
    EXPECT_EQ(Ids(), (QVector<int32_t>{1}));
    EXPECT_EQ(Counts(), (QVector<int16_t>{1, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    // Released with its object: the element is gone from the window.
    EXPECT_TRUE(pc.isNull() || pc->parent() == nullptr);
}

TEST_F(ObjectListOps, ResponseListKeepsItsLeaveFeedbackObjects)
{
    Engine().CurrentEntityPos = 4;
    // All three are stamped with entity 4.
    auto stay = Put(RESPONSEACTION_LIST, 30);
    auto go = Put(RESPONSEACTION_LIST, 31);
    auto older = Put(RESPONSEACTION_LIST, 32);
    stay->LeaveFeedback = 2;
    older->LeaveFeedback = 2;
    older->AddedAtEntity = 3; // from an earlier entity: goes
    // The expected result keeps only 30, which is flagged and stamped with the current entity. 31
    // has no LeaveFeedback, and 32 carries an older stamp.
    Remove_List_From_Collection(true, RESPONSEACTION_LIST);
    EXPECT_EQ(Ids(), (QVector<int32_t>{30}));
    EXPECT_EQ(SegmentCount(RESPONSEACTION_LIST), 1);
    (void)go;
}

TEST_F(ObjectListOps, HotSpotsLeaveOnlyThroughRemoveHotspots)
{
    Put(BACKGROUND_LIST, 1);
    Put(ACTION_LIST, 5, false, false, KindHotSpot);
    Put(INTERACTION_LIST, 20);
    Put(INTERACTION_LIST, 21, false, false, KindHotSpot);
    Put(INTERACTION_LIST, 22, false, true, KindHotSpot);
    Put(INTERACTION_LIST, 23, true, false, KindHotSpot);
    // The action list's hot spot is not removed by the general walk.
    Remove_List_From_Collection(true, ACTION_LIST);
    // The action removal keeps hot spot 5 and leaves the interaction entries alone.
    EXPECT_EQ(Ids(), (QVector<int32_t>{1, 5, 20, 21, 22, 23}));
    // Plain image 20 and plain hot spot 21 go. Persistent hot spot 23 moves into the background
    // and 22 into the foreground, so the result is [1,23,5,22].
    Remove_List_From_Collection(true, INTERACTION_LIST);
    EXPECT_EQ(Ids(), (QVector<int32_t>{1, 23, 5, 22}));
    EXPECT_EQ(SegmentCount(BACKGROUND_LIST), 2);
    EXPECT_EQ(SegmentCount(ACTION_LIST), 1);
    EXPECT_EQ(SegmentCount(INTERACTION_LIST), 0);
    EXPECT_EQ(SegmentCount(FOREGROUND_LIST), 1);
    EXPECT_EQ(ObjectList().item(QStringLiteral("22"))->AddedAtObjectList, FOREGROUND_LIST);
}

TEST_F(ObjectListOps, DeferredRemovalsAreRecorded)
{
    Put(ACTION_LIST, 10);
    Put(ACTION_LIST, 11);
    // With deferral on, the walk only records what it would remove; the list stays [10,11].
    Engine().DeferRemovals = true;
    Remove_List_From_Collection(true, ACTION_LIST);
    EXPECT_EQ(Ids(), (QVector<int32_t>{10, 11}));
    ASSERT_EQ(Engine().PendingRemovals.size(), 2);
    // The first record is ID 11 at position 2, so the walk starts from the segment's end.
    EXPECT_EQ(Engine().PendingRemovals[0].ID, 11);
    EXPECT_EQ(Engine().PendingRemovals[0].Position, 2);
    EXPECT_EQ(Engine().PendingRemovals[0].Hide, -1);
    // While rewinding, the position recorded for the second entry is -1, not its place in the
    // list.
    Engine().Rewinding = true;
    Engine().PendingRemovals.clear();
    Remove_List_From_Collection(true, ACTION_LIST);
    EXPECT_EQ(Engine().PendingRemovals[1].Position, -1);
}

TEST_F(ObjectListOps, RemoveObjectKeepsTheCountersRight)
{
    Put(ACTION_LIST, 10);
    // LogRecorder catches the log output, and ErrorLogging must be on for the bad position to
    // reach it.
    LogRecorder log;
    Settings().ErrorLogging = true;
    RemoveObject(5, ACTION_LIST); // no such position: logged, counters untouched
    EXPECT_TRUE(log.Has(QStringLiteral("RemoveObject")));
    EXPECT_EQ(SegmentCount(ACTION_LIST), 1);
    // A valid position removes the entry and lowers the action counter from 1 to 0.
    RemoveObject(1, ACTION_LIST);
    EXPECT_EQ(SegmentCount(ACTION_LIST), 0);
    EXPECT_EQ(ObjectList().Count(), 0);
}

TEST_F(ObjectListOps, StackingFollowsTheList)
{
    auto bg = Put(BACKGROUND_LIST, 1, false, false, KindBackground);
    auto a = Put(ACTION_LIST, 10);
    auto b = Put(ACTION_LIST, 11, false, false, KindLabel);
    auto c = Put(ACTION_LIST, 12, false, false, KindDragDrop);
    for (auto& o : {bg, a, b, c})
        Show(o);
    // Raise in the wrong order first, then put the segment in list order.
    c->ActionControl->raise();
    a->ActionControl->raise();
    bg->ActionControl->raise();
    // Restacking from the background segment puts the controls in list order, whatever order the
    // raise calls left.
    ObjectList_Zorder(BACKGROUND_LIST);
    QVector<HostedControl*> order;
    // children() lists siblings from bottom to top of the stack. Controls with index 0 are
    // skipped.
    for (QObject* child : window->children())
        if (auto* hc = qobject_cast<HostedControl*>(child); hc && hc->Index() > 0)
            order.append(hc);
    ASSERT_EQ(order.size(), 4);
    EXPECT_EQ(order[0], bg->ActionControl.data());
    EXPECT_EQ(order[1], a->ActionControl.data());
    EXPECT_EQ(order[2], b->ActionControl.data());
    EXPECT_EQ(order[3], c->ActionControl.data());
    // Where all overlap, the last of the list is what shows.
    int colour = 0x000010;
    for (auto& o : {bg, a, b, c}) {
        o->ActionControl->Move(0, 0, 1500, 1500);
        o->ActionControl->SetProp(QStringLiteral("BackColor"), colour += 0x20);
    }
    EXPECT_EQ(WinColorValue(window->grab().toImage().pixelColor(10, 10)), colour);
}

TEST_F(ObjectListOps, MousePointers)
{
    QTemporaryDir dir;
    // CursorFileName and SetMouse look for pointer files under SystemPath. The trailing slash lets
    // a file name be appended directly.
    Settings().SystemPath = dir.path() + u'/';
    auto writeCursor = [&](const char* name, int size) {
        QImage img(size, size, QImage::Format_ARGB32);
        img.fill(Qt::black);
        ASSERT_TRUE(img.save(dir.path() + u'/' + QString::fromLatin1(name) + QStringLiteral(".png"), "PNG"));
        // The image is written as PNG and then renamed, so the pointer file carries a .cur name
        // over PNG contents.
        QFile::rename(dir.path() + u'/' + QString::fromLatin1(name) + QStringLiteral(".png"),
                      dir.path() + u'/' + QString::fromLatin1(name) + QStringLiteral(".cur"));
    };
    writeCursor("cuphand", 16);
    writeCursor("HELP03", 24); // found without regard to case
    EXPECT_EQ(CursorFileName(16), QStringLiteral("cuphand"));
    // 16 and 17 map to the same file name. 42 still maps to a name although no such file exists,
    // while 43 maps to none.
    EXPECT_EQ(CursorFileName(17), QStringLiteral("cuphand"));
    EXPECT_EQ(CursorFileName(38), QStringLiteral("help03"));
    EXPECT_EQ(CursorFileName(42), QStringLiteral("whatis"));
    EXPECT_EQ(CursorFileName(43), QString());

    Put(INTERACTION_LIST, 1, false, false, KindImageButton);
    Put(INTERACTION_LIST, 2, false, false, KindLabel);
    // The 16-pixel cuphand file becomes a bitmap pointer on the window; with 38 the 24-pixel
    // HELP03 file does.
    ObjectList().SetMouse(17, 1);
    EXPECT_EQ(window->cursor().shape(), Qt::BitmapCursor);
    EXPECT_EQ(window->cursor().pixmap().width(), 16);
    ObjectList().SetMouse(38, 1);
    EXPECT_EQ(window->cursor().pixmap().width(), 24);
    // 43 has no file name, so the pointer that is already set stays.
    ObjectList().SetMouse(43, 1); // unchanged
    EXPECT_EQ(window->cursor().pixmap().width(), 24);
    ObjectList().SetMouse(2, 2); // a label: nothing
    EXPECT_EQ(window->cursor().shape(), Qt::BitmapCursor);
    ObjectList().SetMouse(2, 1);
    // Entry 2 with a second argument of 1 gives the cross pointer, while the same number with 2
    // left the bitmap pointer in place.
    EXPECT_EQ(window->cursor().shape(), Qt::CrossCursor);
    ObjectList().SetMouse(40, 1); // "wand" is missing: the custom pointer is cleared
    EXPECT_EQ(window->cursor().shape(), Qt::ArrowCursor);
}

TEST_F(ObjectListOps, RemoveObjectsAddedToBackgroundByTheCurrentEntity)
{
    Engine().CurrentEntityPos = 2;
    Put(BACKGROUND_LIST, 1);
    Engine().CurrentEntityPos = 5;
    auto later = Put(BACKGROUND_LIST, 2);
    Engine().CurrentEntityPos = 5;
    // Only the background entry stamped with the current entity (5) is removed; the one from
    // entity 2 stays.
    RemoveObjectsAddedToBackground(false);
    EXPECT_EQ(Ids(), (QVector<int32_t>{1}));
    EXPECT_EQ(SegmentCount(BACKGROUND_LIST), 1);
    (void)later;
}

TEST_F(ObjectListOps, PersistentBackgroundGoesBelowTheEntitysResponseRun)
{
    // Background: an old entry, then a run of response objects that entity 3 left there.
    Engine().CurrentEntityPos = 0;
    Put(BACKGROUND_LIST, 1);
    Engine().CurrentEntityPos = 3;
    auto r1 = Put(BACKGROUND_LIST, 2);
    auto r2 = Put(BACKGROUND_LIST, 3);
    r1->Location = RESPONSEACTION_LIST;
    r2->Location = RESPONSEACTION_LIST;
    auto keep = Put(ACTION_LIST, 10, true, false);
    // The persistent object goes below 2 and 3. Those two are the current entity's run of response
    // objects (entity 3), so 10 lands at position 2 and the count rises to 4.
    Remove_List_From_Collection(true, ACTION_LIST);
    EXPECT_EQ(Ids(), (QVector<int32_t>{1, 10, 2, 3}));
    EXPECT_EQ(keep->AddedAtObjectListPosition, 2);
    EXPECT_EQ(SegmentCount(BACKGROUND_LIST), 4);

    // A run that reaches position 1 does not move the point.
    ResetObjectList();
    auto s1 = Put(BACKGROUND_LIST, 2);
    s1->Location = RESPONSEACTION_LIST;
    Put(ACTION_LIST, 11, true, false);
    Remove_List_From_Collection(true, ACTION_LIST);
    // The run starts at position 1, so 11 goes after it.
    EXPECT_EQ(Ids(), (QVector<int32_t>{2, 11}));
}

TEST_F(ObjectListOps, RemoveStopsSoundsAndHidesTextFields)
{
    auto snd = Put(ACTION_LIST, 1, false, false, KindSound);
    auto field = Put(INTERACTION_LIST, 2, false, false, KindFieldText);
    auto img = Put(INTERACTION_LIST, 3);
    field->ActionControl->SetShown(true);
    struct SoundPlaying : MediaPlayback {
        LessonObject* sound = nullptr;
        int stopped = 0;
        LessonObject* CurrentSound() override { return sound; }
        void StopSound(bool force) override
        {
            EXPECT_FALSE(force);
            ++stopped;
        }
    };
    // Installed through the fixture's InstallMedia, so removals reach this object.
    auto& media = objtest::StandIn<SoundPlaying>(InstallMedia);
    media.sound = snd.get();
    // Held by reference, so the later check sees the count after Remove.
    const int& stopped = media.stopped;
    HostedControl* fc = field->ActionControl.data();
    ObjectList().Remove(2);
    // Removing the text field hides its control.
    EXPECT_FALSE(fc->IsShown());
    ObjectList().Remove(1);
    // Removing the sound that is reported as current stops it exactly once, without force, and
    // leaves ActionCompleted at 0.
    EXPECT_EQ(stopped, 1);
    EXPECT_EQ(snd->ActionCompleted, 0);
    // The redraw switch is served for pictures and labels only.
    img->ActionControl->SetAutoRedraw(false);
    // Update with true turns the image's AutoRedraw back on. The check box below stays off, and an
    // unknown key changes nothing.
    ObjectList().Update(QStringLiteral("3"), true);
    EXPECT_TRUE(img->ActionControl->AutoRedraw());
    Put(INTERACTION_LIST, 4, false, false, KindCheckBox)->ActionControl->SetAutoRedraw(false);
    ObjectList().Update(QStringLiteral("4"), true);
    EXPECT_FALSE(ObjectList().item(QStringLiteral("4"))->ActionControl->AutoRedraw());
    ObjectList().Update(QStringLiteral("404"), true); // not listed: nothing
}
