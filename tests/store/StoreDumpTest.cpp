// lessonkit build and dump: a built lesson is read back by the player's store reader, and
// `dump` of it builds again into the same outline and the same table contents.
#include "StoreTestSupport.h"

#include "data/Outline.h"

#include <QJsonArray>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace sx;
using storetest::BuildLesson;
using storetest::FailureRecorder;

namespace {

// Builds a JSON array of `copies` lines, each `text` with %1 replaced by its index; for example
// "Picture%1" with two copies gives ["Picture0", "Picture1"].
QJsonArray Lines(const QString& text, int copies)
{
    QJsonArray a;
    for (int i = 0; i < copies; ++i)
        a.append(text.arg(i));
    return a;
}

// Lesson source for BuildLesson covering every kind of field: array texts, a long memo, lone CR
// and LF, dates, Yes/No, a negative ID and an empty name; `tableType` decides whether the Response
// rows carry a TableType column.
QJsonObject Source(const QString& name, int jet, bool tableType)
{
    // Jet 3 texts are read back as code page 1252, so its wide text uses only characters from that
    // page; Jet 4 can also hold Japanese.
    const QString wide = jet == 4 ? QStringLiteral("日本語 € ü") : QStringLiteral("caf\u00e9 \u20ac");
    // Listed before response1 but with the higher Sequence#, so reading back in Sequence# order
    // must put response1 first.
    QJsonObject response0{{"ID#", 100}, {"Response_ID", 2}, {"Sequence#", 2}, {"Element_Name", "Question 1"},
                          {"Response", QJsonArray{"ATTEMPT=1", "[STARTOBJECTLIST]"}}};
    QJsonObject response1{{"ID#", 100}, {"Response_ID", 1}, {"Sequence#", 1}, {"Element_Name", "Question 1"},
                          {"Response", "no line end"}, {"Date", "2003-05-01T10:00:00"}};
    // Without tableType no row has the key, and the built table is expected to have no TableType
    // field at all.
    if (tableType) {
        response0["TableType"] = 0;
        response1["TableType"] = 2;
    }
    // The outline holds a caption containing '|' and an item with raw data and legacy texts;
    // ExpectSameOutlines checks that these survive the dump and the second build.
    return QJsonObject{
        {"name", name},
        {"jet", jet},
        {"responseTableType", tableType},
        {"outline",
         QJsonArray{
             QJsonObject{{"level", 0}, {"caption", "Demo lesson"}, {"id", 0}, {"type", 1}},
             QJsonObject{{"level", 1}, {"caption", "Main | menu"}, {"id", 1}, {"type", 2}},
             QJsonObject{{"level", 2}, {"caption", wide}, {"id", 100}, {"type", 6}},
             QJsonObject{{"level", 1}, {"caption", "Old item"}, {"data", "|ID=7||TYPE=5|"}, {"legacy", "|X=1|"}},
         }},
        {"tables",
         QJsonObject{
             {"Lesson", QJsonArray{QJsonObject{{"ID#", 0}, {"Type", "1"}, {"Name", "Demo"},
                                               {"Preferences", QJsonArray{"Width=640", "Height=480", "AutoScoring=-1"}},
                                               {"End", "END"}}}},
             {"Elements",
              QJsonArray{QJsonObject{{"ID#", 100}, {"Type", "6"}, {"Name", "Question 1"}, {"MultipleUse", true},
                                     {"ObjectList", Lines("[STARTOBJECT]\tActionName=Picture%1 " + wide, 1500)},
                                     {"Interaction", "INT\r\n[STARTPARAMETERS]\r\nTime=30\r\n"},
                                     {"Notes", "lone\rCR and lone\nLF"}, {"Date", "2026-12-13T23:59:59"}},
                         QJsonObject{{"ID#", -5}, {"Type", "5"}, {"Name", ""}}}},
             {"Response", QJsonArray{response0, response1}},
             {"ReferencedAction", QJsonArray{QJsonObject{{"ID#", 3}, {"Name", "Ref"}, {"Action", "A=1\r\n"}}}},
         }},
    };
}

// Opens both stores with the player's reader and compares the four tables by index: their column
// lists, row counts and each row.
void ExpectSameStores(const QString& a, const QString& b)
{
    int s1 = 0, s2 = 0;
    auto da = LessonDatabaseClass::Open(a, s1);
    auto db = LessonDatabaseClass::Open(b, s2);
    ASSERT_TRUE(da && db) << s1 << " " << s2;
    EXPECT_EQ(da->JetVersion(), db->JetVersion());
    for (int t = 0; t < 4; ++t) {
        const StoreTable& x = da->Table(t);
        const StoreTable& y = db->Table(t);
        EXPECT_EQ(x.columns, y.columns) << t;
        ASSERT_EQ(x.rows.size(), y.rows.size()) << t;
        for (int r = 0; r < x.rows.size(); ++r)
            EXPECT_TRUE(x.rows[r] == y.rows[r]) << "table " << t << " row " << r;
    }
}

// Compares two outline files item by item: level, caption, data text and legacy text.
void ExpectSameOutlines(const QString& a, const QString& b)
{
    LessonOutline x, y;
    ASSERT_TRUE(x.loadFromFile(a));
    ASSERT_TRUE(y.loadFromFile(b));
    ASSERT_EQ(x.count(), y.count());
    for (int i = 0; i < x.count(); ++i) {
        EXPECT_EQ(x.level(i), y.level(i));
        EXPECT_EQ(x.caption(i), y.caption(i));
        EXPECT_EQ(x.dataText(i), y.dataText(i));
        EXPECT_EQ(x.legacyText(i), y.legacyText(i));
    }
}

} // namespace

TEST(StoreDump, BuiltLessonsReadBackAndDumpIntoTheSameLesson)
{
    SetStoreReaderPath(storetest::ReaderPath());
    // Three passes: Jet 4 and Jet 3 with TableType, and Jet 4 without it.
    for (const auto& [jet, tableType] : {std::pair{4, true}, std::pair{3, true}, std::pair{4, false}}) {
        SCOPED_TRACE("jet " + std::to_string(jet) + (tableType ? "" : " without TableType"));
        QTemporaryDir dir;
        const QString name = QStringLiteral("DEMO%1").arg(jet);
        QString error;
        // Returns the lesson's path without an extension (".svx" and ".mdb" are appended later),
        // or an empty string with `error` set.
        const QString first = BuildLesson(Source(name, jet, tableType), dir.filePath("one"), &error);
        ASSERT_FALSE(first.isEmpty()) << error.toStdString();

        // Read back by the player's reader, field by field.
        FailureRecorder rec;
        // Opening inside a lambda lets the status be checked with EXPECT while `db` is still
        // initialised in one step.
        auto db = [&] {
            int status = 0;
            auto d = LessonDatabaseClass::Open(first, status);
            EXPECT_EQ(status, 0);
            return d;
        }();
        ASSERT_TRUE(db);
        EXPECT_EQ(db->JetVersion(), jet);
        int status = 0;
        const QString memo = db->Content(TableElements, 100, "ObjectList", status);
        // 1500 lines of about 45 characters each give a memo of roughly 67000 characters, so it
        // must be chained over many pages.
        EXPECT_GT(memo.size(), 40000);
        EXPECT_TRUE(memo.startsWith("[STARTOBJECT]\tActionName=Picture0 "));
        EXPECT_TRUE(memo.endsWith("Picture1499 " + QString(jet == 4 ? "日本語 € ü" : "caf\u00e9 \u20ac") + "\r\n"));
        // Each array element ends with CRLF, the last one included, so there are exactly 1500.
        EXPECT_EQ(memo.count("\r\n"), 1500);
        // A true Yes/No reads back as "-1"; row -5 sets no MultipleUse and reads back as "0".
        EXPECT_EQ(db->Content(TableElements, 100, "MultipleUse", status), "-1");
        // Lone CR and lone LF are kept as they are, not turned into CRLF.
        EXPECT_EQ(db->Content(TableElements, 100, "Notes", status), "lone\rCR and lone\nLF");
        EXPECT_EQ(db->Content(TableElements, 100, "Date", status), "2026-12-13T23:59:59");
        EXPECT_EQ(db->Content(TableElements, -5, "MultipleUse", status), "0");
        EXPECT_EQ(db->Content(TableLesson, 0, "Preferences", status), "Width=640\r\nHeight=480\r\nAutoScoring=-1\r\n");
        EXPECT_EQ(db->Content(TableReferencedAction, 3, "Action", status), "A=1\r\n");
        EXPECT_EQ(db->Content(TableResponse, 1, "Response", status), "no line end");
        EXPECT_EQ(db->Get_Current_Response_ID(), 1);
        // Row 0 of the read Response table is the row with Sequence# 1.
        EXPECT_EQ(db->Value(TableResponse, 0, "Response_ID"), "1") << "ordered by Sequence# within the element";
        EXPECT_EQ(db->HasField(TableResponse, "TableType"), tableType);
        if (tableType) {
            EXPECT_EQ(db->Content(TableResponse, 1, "TableType", status), "2");
        }
        // Reading back must not have reported any failure.
        EXPECT_TRUE(rec.reports.isEmpty());

        // dump, build again, compare.
        QByteArray out, err;
        // `dump` prints the lesson as JSON on stdout; that output becomes the source of the second
        // build.
        ASSERT_EQ(sxtest::RunLessonkit({"dump", first + ".svx"}, &out, &err), 0) << err.toStdString();
        sxtest::WriteFile(dir.filePath("dumped.json"), out);
        QByteArray out2, err2;
        ASSERT_EQ(sxtest::RunLessonkit({"build", dir.filePath("dumped.json"), dir.filePath("two")}, &out2, &err2), 0)
            << err2.toStdString();
        // `build` places the store under the output directory using the lesson's name.
        const QString second = dir.filePath("two/") + name;
        ExpectSameStores(first, second);
        ExpectSameOutlines(first + ".svx", second + ".svx");
        // A second dump is the same text.
        QByteArray again;
        ASSERT_EQ(sxtest::RunLessonkit({"dump", second + ".svx"}, &again), 0);
        // Dumping the rebuilt lesson must give the same bytes, so the dump output is stable across
        // a round trip.
        EXPECT_EQ(again, out);
    }
}

TEST(StoreDump, DumpRefusesWhatItCannotRead)
{
    QTemporaryDir dir;
    QByteArray out, err;
    // Exit code 2 means refusal, both with no file argument and with a file that does not exist.
    EXPECT_EQ(sxtest::RunLessonkit({"dump"}, &out, &err), 2);
    EXPECT_EQ(sxtest::RunLessonkit({"dump", dir.filePath("NONE.svx")}, &out, &err), 2);
    // An outline without its store, and a store that is not one.
    const QString svx = BuildLesson(Source("X", 4, true), dir.path());
    ASSERT_FALSE(svx.isEmpty());
    // With the outline present but its store removed, the dump must fail with 3024.
    QFile::remove(svx + ".mdb");
    EXPECT_EQ(sxtest::RunLessonkit({"dump", svx + ".svx"}, &out, &err), 2);
    EXPECT_TRUE(err.contains("3024")) << err.toStdString();
    // Any non-Jet file in the store's place (here the reader executable) fails with 3343.
    QFile::copy(storetest::ReaderPath(), svx + ".mdb");
    EXPECT_EQ(sxtest::RunLessonkit({"dump", svx + ".svx"}, &out, &err), 2);
    EXPECT_TRUE(err.contains("3343")) << err.toStdString();
}
