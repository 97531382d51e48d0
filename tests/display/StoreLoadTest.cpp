// A real element's lists, from a lesson store on disk read through the store helper, loaded
// into the object list with controls on an offscreen lesson window.
#include "../objects/ObjectFixture.h"

#include "data/JetWriter.h"
#include "data/LessonStore.h"
#include "data/StoreRead.h"
#include "support/TestSupport.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

using namespace sx;
using namespace objtest;

namespace {

// The store-read helper is expected in the same directory as the lessonkit program.
QString ReaderPath()
{
    return QFileInfo(sxtest::LessonkitPath()).absolutePath() + QStringLiteral("/sorvex-storeread");
}

// Records are joined with no separator, so any line break between records must come from the
// records themselves.
QString Lines(const QStringList& records) { return records.join(QString()); }

// The lists of the lesson root (0) and of element 100.
QString BackgroundText() { return Lines({Rec(QStringLiteral("[BACKGROUNDOBJECT]"), Common(1, QStringLiteral("Backdrop"))), Image(2, QStringLiteral("Logo"))}); }
// The foreground text goes in the lesson row's Introduction column, both in Tables and in Source,
// while the background text goes in its ObjectList column.
QString ForegroundText() { return Image(3, QStringLiteral("Frame")); }
// Four records: a background object 10 with RemoveActions=1, an image, a label, and a pause 13
// with BackMarker=1. LoadAndCheck expects 99999 in front of 10 and 99998 in front of 13, which
// makes six action entries.
QString ActionText()
{
    return Lines({Rec(QStringLiteral("[BACKGROUNDOBJECT]"), Common(10, QStringLiteral("Page"), {QStringLiteral("RemoveActions=1")})),
                  Image(11, QStringLiteral("Picture")),
                  Rec(QStringLiteral("[LABELOBJECT]"), Common(12, QStringLiteral("Title"))),
                  Rec(QStringLiteral("[PAUSEOBJECT]"), {QStringLiteral("PropertyString=0     1.00"), QStringLiteral("ObjectID=13"),
                                                        QStringLiteral("ChangeAction=False"), QStringLiteral("BackMarker=1")})});
}
// A main button, a hot spot and a drag-drop piece. Main buttons are the only controls left out of
// the stacking check.
QString InteractionText()
{
    return Lines({Rec(QStringLiteral("[MAINBUTTONOBJECT]"), Common(20, QStringLiteral("Next"))),
                  Rec(QStringLiteral("[HOTSPOTOBJECT]"), Common(21, QStringLiteral("Spot"))),
                  Rec(QStringLiteral("[DRAGDROPOBJECT]"), Common(22, QStringLiteral("Piece")))});
}

// Every column gets the same size of 50.
JetColumn Col(const char* name, JetType type) { return {QString::fromLatin1(name), type, 50}; }

// Four tables are built. Only Elements and Lesson get a row; ReferencedAction and Response stay
// empty.
QVector<JetTable> Tables()
{
    QVector<JetTable> t;
    // One fixed UTC value is used for every Date column, so the written file is the same on each
    // run.
    const QDateTime when(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC);
    // Element 100, of type "6", keeps its action text in ObjectList and its interaction text in
    // Interaction. Response and Notes are empty.
    t.append({QStringLiteral("Elements"),
              {Col("MultipleUse", JetType::YesNo), Col("ID#", JetType::Long), Col("Type", JetType::Text),
               Col("Name", JetType::Text), Col("ObjectList", JetType::Memo), Col("Interaction", JetType::Memo),
               Col("Response", JetType::Memo), Col("Notes", JetType::Memo), Col("Date", JetType::DateTime)},
              {{false, 100, QStringLiteral("6"), QStringLiteral("Page 1"), ActionText(), InteractionText(), QString(),
                QString(), when}}});
    t.append({QStringLiteral("ReferencedAction"),
              {Col("ID#", JetType::Long), Col("Type", JetType::Text), Col("Name", JetType::Text),
               Col("Date", JetType::DateTime), Col("Action", JetType::Memo)},
              {}});
    // The root row with ID 0 also carries Preferences "Width=640". The same value appears in
    // Source as a one-line array.
    t.append({QStringLiteral("Lesson"),
              {Col("ID#", JetType::Long), Col("Date", JetType::DateTime), Col("Type", JetType::Text),
               Col("Name", JetType::Text), Col("Introduction", JetType::Memo), Col("ObjectList", JetType::Memo),
               Col("Interaction", JetType::Memo), Col("Preferences", JetType::Memo), Col("End", JetType::Memo)},
              {{0, when, QStringLiteral("1"), QStringLiteral("Demo"), ForegroundText(), BackgroundText(), QString(),
                QStringLiteral("Width=640\r\n"), QString()}}});
    t.append({QStringLiteral("Response"),
              {Col("ID#", JetType::Long), Col("Date", JetType::DateTime), Col("Element_Name", JetType::Text),
               Col("Response_ID", JetType::Long), Col("Sequence#", JetType::Long), Col("Response", JetType::Memo),
               Col("TableType", JetType::Integer)},
              {}});
    return t;
}

// Empty parts are dropped, so a trailing CRLF adds no empty entry; each line becomes one array
// element.
QJsonArray JsonLines(const QString& text)
{
    QJsonArray a;
    for (const QString& l : text.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts))
        a.append(l);
    return a;
}

// The same two rows as Tables, for the lessonkit build. The outline nests element 100 (level 1)
// under root 0 (level 0). The name DEMO matches the store file that the test then opens.
QJsonObject Source()
{
    QJsonObject lesson{{"ID#", 0}, {"Type", "1"}, {"Name", "Demo"}, {"Introduction", JsonLines(ForegroundText())},
                       {"ObjectList", JsonLines(BackgroundText())}, {"Preferences", QJsonArray{"Width=640"}}};
    QJsonObject element{{"ID#", 100}, {"Type", "6"}, {"Name", "Page 1"}, {"ObjectList", JsonLines(ActionText())},
                        {"Interaction", JsonLines(InteractionText())}};
    QJsonObject tables{{"Lesson", QJsonArray{lesson}}, {"Elements", QJsonArray{element}}};
    QJsonArray outline{QJsonObject{{"level", 0}, {"caption", "Demo"}, {"id", 0}, {"type", 1}},
                       QJsonObject{{"level", 1}, {"caption", "Page 1"}, {"id", 100}, {"type", 6}}};
    return QJsonObject{{"name", "DEMO"}, {"outline", outline}, {"tables", tables}};
}

} // namespace

class StoreLoad : public ObjectFixture {
protected:
    void SetUp() override
    {
        ObjectFixture::SetUp();
        // Every test gets the helper path; TearDown clears it only after the store is closed.
        SetStoreReaderPath(ReaderPath());
    }
    void TearDown() override
    {
        CloseLessonStore();
        SetStoreReaderPath(QString());
        ObjectFixture::TearDown();
    }
    // A failed ASSERT here only leaves this helper, and the calling test goes on into
    // LoadAndCheck.
    void Open(const QString& pathWithoutExt)
    {
        int status = -1;
        QString why;
        // The path is given without an extension; the first test writes DEMO.mdb and opens
        // ".../DEMO".
        auto db = LessonDatabaseClass::Open(pathWithoutExt, status, &why);
        ASSERT_EQ(status, 0) << why;
        SetStore(std::move(db));
    }
    // Start-up's root lists, then the element's action and interaction lists.
    void LoadAndCheck()
    {
        Engine().CurrentID = 0;
        Engine().CurrentEntityPos = 0;
        Engine().CurrentList = BACKGROUND_LIST;
        // Loading the root (ID 0, entity 0) from the background list fills the background and
        // foreground segments. It leaves CurrentList at FOREGROUND_LIST.
        Load_Object_List(true);
        EXPECT_EQ(Engine().CurrentList, FOREGROUND_LIST);
        Engine().CurrentID = 100;
        Engine().CurrentEntityPos = 1;
        Engine().CurrentList = ACTION_LIST;
        // Loading element 100 as entity 1 fills the action and interaction segments, and
        // CurrentList stays at ACTION_LIST.
        Load_Object_List();
        EXPECT_EQ(Engine().CurrentList, ACTION_LIST);

        // Segments: background 1, 2; action: hide action, 10, 11, 12, back marker, 13;
        // interaction 20, 21, 22; foreground 3.
        EXPECT_EQ(Ids(), (QVector<int32_t>{1, 2, 99999, 10, 11, 12, 99998, 13, 20, 21, 22, 3}));
        // The counters are in segment order: background 2, action 6 in slot 4, interaction 3 in
        // slot 5 and foreground 1 in slot 9.
        EXPECT_EQ(Counts(), (QVector<int16_t>{2, 0, 0, 0, 6, 3, 0, 0, 0, 1}));
        EXPECT_EQ(ObjectList().item(QStringLiteral("21"))->ActionType, KindHotSpot);
        EXPECT_EQ(ObjectList().item(QStringLiteral("12"))->Location, ACTION_LIST);
        EXPECT_EQ(ObjectList().item(QStringLiteral("20"))->Location, INTERACTION_LIST);
        EXPECT_EQ(ObjectList().item(QStringLiteral("3"))->AddedAtList, FOREGROUND_LIST);
        EXPECT_EQ(ObjectList().item(QStringLiteral("11"))->AddedAtEntity, 1);

        // Controls on the window: distinct indexes per type, tags naming their objects,
        // stacking in list order.
        QSet<QString> used;
        QVector<HostedControl*> order;
        for (QObject* child : window->children()) {
            auto* hc = qobject_cast<HostedControl*>(child);
            // Controls that are not HostedControl, or whose index is 0, are left out of the
            // checks.
            if (!hc || hc->Index() == 0)
                continue;
            // A type name with an index may appear only once. Each control's tag must look up the
            // object that owns it.
            EXPECT_FALSE(used.contains(hc->TypeName() + QString::number(hc->Index()))) << hc->objectName();
            used.insert(hc->TypeName() + QString::number(hc->Index()));
            EXPECT_EQ(ObjectList().item(hc->Tag())->ActionControl.data(), hc);
            order.append(hc);
        }
        QVector<HostedControl*> expected;
        // The expected order is built from list order with main buttons removed, and is compared
        // with the window order after the same filter.
        for (const auto& o : ObjectList().List())
            if (o->ActionControl && o->ActionType != KindMainButton)
                expected.append(o->ActionControl.data());
        // Main buttons are not restacked; every other control follows the list.
        QVector<HostedControl*> orderNoButtons;
        for (HostedControl* hc : order)
            if (hc->SetName() != u"MainButton")
                orderNoButtons.append(hc);
        EXPECT_EQ(orderNoButtons, expected);
        // Picture sets share one numbering: 1, 2 (root background), 3 (foreground), 4, 5 (page).
        EXPECT_EQ(ObjectList().item(QStringLiteral("22"))->ActionControl->Index(), 6);
    }
};

TEST_F(StoreLoad, ElementListsFromAStoreOnDisk)
{
    QTemporaryDir dir;
    // WriteJetDatabase turns Tables into the bytes of the store file.
    sxtest::WriteFile(dir.path() + QStringLiteral("/DEMO.mdb"), WriteJetDatabase(Tables()));
    Open(dir.path() + QStringLiteral("/DEMO"));
    LoadAndCheck();
}

TEST_F(StoreLoad, ElementListsFromALessonkitBuild)
{
    QTemporaryDir dir;
    const QString src = dir.path() + QStringLiteral("/src/DEMO.json");
    sxtest::WriteFile(src, QJsonDocument(Source()).toJson());
    QByteArray out, err;
    const int rc = sxtest::RunLessonkit({QStringLiteral("build"), src, dir.path()}, &out, &err);
    // The test skips only when the tool says it is not built. Any other non-zero exit fails with
    // the tool's output.
    if (rc != 0 && (out + err).contains("not built yet"))
        GTEST_SKIP() << "lessonkit build is not available in this build";
    ASSERT_EQ(rc, 0) << (out + err).toStdString();
    Open(dir.path() + QStringLiteral("/DEMO"));
    LoadAndCheck();
}
