// LessonDatabaseClass on tables held in memory: positioning, reads, the Response order,
// missing records and fields, and how failures are reported; the preference-text
// algorithm; the text scrambler.
#include "StoreTestSupport.h"

#include "data/LessonStore.h"
#include "engine/EngineState.h"
#include "platform/Services.h"

#include <gtest/gtest.h>

using namespace sx;
using storetest::FailureRecorder;

namespace {

// Rows are kept in the given order, and each row's strings match `cols` by position.
StoreTable Make(const QString& name, const QStringList& cols, const QVector<QStringList>& rows)
{
    StoreTable t;
    t.name = name;
    t.columns = cols;
    for (const QStringList& r : rows)
        t.rows.append(r);
    return t;
}

// Response ID#s 100 and 200 each have several rows, with Response_IDs 3 to 7. Without TableType,
// both the column and each row's last value are omitted, so rows stay aligned with columns.
std::unique_ptr<LessonDatabaseClass> SampleStore(bool withTableType = true)
{
    QStringList respCols = {"ID#", "Date", "Element_Name", "Response_ID", "Sequence#", "Response"};
    if (withTableType)
        respCols << "TableType";
    auto resp = [&](QString id, QString rid, QString seq, QString text) {
        QStringList r = {id, "2000-01-01T00:00:00", "E", rid, seq, text};
        if (withTableType)
            r << "0";
        return r;
    };
    // Lesson 0's Preferences ends without CR LF after AutoScoring, and Lesson 5 holds Width inside
    // ExitWidth; the preference tests below depend on both.
    return LessonDatabaseClass::FromTables({
        Make("Elements", {"MultipleUse", "ID#", "Type", "Name", "ObjectList", "Interaction", "Response", "Notes", "Date"},
             {{"0", "100", "6", "Q1", "OL100", "INT100\r\n[STARTPARAMETERS]\r\nTime=30\r\n", "R100", "", ""},
              {"-1", "200", "7", "Q2", "OL200", "no parameters\r\nTime=5\r\n", "R200", "", ""}}),
        Make("ReferencedAction", {"ID#", "Type", "Name", "Date", "Action"}, {}),
        Make("Lesson", {"ID#", "Date", "Type", "Name", "Introduction", "ObjectList", "Interaction", "Preferences", "End"},
             {{"0", "", "1", "Demo", "", "", "", "Width=640\r\nHeight=480\r\nAutoScoring=-1", ""},
              {"5", "", "2", "Menu", "", "", "", "ExitWidth=9\r\nWidth=7\r\n", ""}}),
        // Stored out of order: the store reads it by ID#, then Sequence#.
        Make("Response", respCols,
             {resp("200", "7", "2", "second of 200"), resp("100", "3", "2", "second of 100"),
              resp("200", "6", "1", "first of 200"), resp("100", "4", "1", "first of 100"),
              resp("100", "5", "10", "tenth of 100")}),
    });
}

} // namespace

TEST(StoreClass, ReadsFieldsByTableAndIdAndKeepsTheCurrentRecord)
{
    FailureRecorder rec;
    auto db = SampleStore();
    // `status` starts at 99, so the check for 0 shows that `Content` wrote it.
    int status = 99;
    EXPECT_EQ(db->Content(TableElements, 200, "ObjectList", status), "OL200");
    EXPECT_EQ(status, 0);
    // `Content` leaves the found row current, and `Value` reads by row index.
    EXPECT_EQ(db->Value(TableElements, db->CurrentRow(TableElements), "Name"), "Q2");
    // Field names are found whatever their case.
    EXPECT_EQ(db->Content(TableElements, 200, "objectlist", status), "OL200");
    EXPECT_EQ(db->Content(TableLesson, 5, "Name", status), "Menu");
    EXPECT_EQ(db->TableName(TableReferencedAction), "ReferencedAction");
    EXPECT_EQ(db->TableName(TableResponse), "Response");

    // `EditRecord` only positions the table on ID# 100 and returns no field.
    db->EditRecord(TableElements, status, 100);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(db->Value(TableElements, db->CurrentRow(TableElements), "ID#"), "100");
    EXPECT_TRUE(db->HasField(TableResponse, "TableType"));
    EXPECT_FALSE(db->HasField(TableElements, "Nope"));
    EXPECT_TRUE(rec.reports.isEmpty());
}

TEST(StoreClass, ResponsesAreOrderedByElementThenSequenceAndFoundByResponseId)
{
    auto db = SampleStore();
    const StoreTable& t = db->Table(TableResponse);
    QStringList order;
    for (const auto& r : t.rows)
        order << r[t.column("Response")];
    // The rows were stored as 200/2, 100/2, 200/1, 100/1, 100/10 (ID#/Sequence#). They are
    // reordered with Sequence# compared as a number, so 10 follows 2.
    EXPECT_EQ(order, QStringList({"first of 100", "second of 100", "tenth of 100", "first of 200", "second of 200"}));

    int status = 0;
    // Response is searched by Response_ID, not ID#: 6 is the row whose ID# is 200 and Sequence# is
    // 1.
    EXPECT_EQ(db->Content(TableResponse, 6, "Response", status), "first of 200");
    EXPECT_EQ(db->Get_Current_Response_ID(), 6);
    db->EditRecord(TableResponse, status, 3);
    EXPECT_EQ(db->Get_Current_Response_ID(), 3);
    // `ResponseRows` returns the sorted row indices for one element ID#, and an unknown ID# gives
    // none.
    EXPECT_EQ(db->ResponseRows(100), QVector<int>({0, 1, 2}));
    EXPECT_EQ(db->ResponseRows(200), QVector<int>({3, 4}));
    EXPECT_TRUE(db->ResponseRows(999).isEmpty());
}

TEST(StoreClass, AMissingRecordGivesMinus14AndNoMessage)
{
    FailureRecorder rec;
    auto db = SampleStore();
    int status = 0;
    db->EditRecord(TableResponse, status, 4);
    ASSERT_EQ(db->Get_Current_Response_ID(), 4);
    // The failed search clears the position that `EditRecord` set on 4.
    EXPECT_EQ(db->Content(TableResponse, 12345, "Response", status), "");
    EXPECT_EQ(status, StoreStatusNoRecord);
    // The failed search leaves no current record.
    EXPECT_EQ(db->CurrentRow(TableResponse), -1);
    EXPECT_EQ(db->Get_Current_Response_ID(), 0);
    // Elements and Lesson give the same status, and no report is made.
    db->EditRecord(TableElements, status, 4242);
    EXPECT_EQ(status, StoreStatusNoRecord);
    EXPECT_EQ(db->Content(TableLesson, 77, "Preferences", status), "");
    EXPECT_EQ(status, StoreStatusNoRecord);
    EXPECT_TRUE(rec.reports.isEmpty());
}

TEST(StoreClass, AMissingFieldReadsEmptyWithoutMessageAndOnlyTableTypeClearsTheStoreRecord)
{
    FailureRecorder rec;
    // The reset sets `ResponseHasTableType` to true.
    ResetEngine();
    auto db = SampleStore(/*withTableType=*/false);
    int status = 0;
    EXPECT_EQ(db->Content(TableElements, 100, "NoSuchField", status), "");
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(StoreState().ResponseHasTableType) << "a field missing from another table says nothing of Response";
    EXPECT_EQ(db->Content(TableResponse, 3, "Nope", status), "");
    EXPECT_TRUE(StoreState().ResponseHasTableType);
    // Only a read of TableType from a Response table that lacks the column clears the flag.
    EXPECT_EQ(db->Content(TableResponse, 3, "TableType", status), "");
    EXPECT_FALSE(StoreState().ResponseHasTableType);
    // A store that has the field reads it, and a missing record does not touch the record.
    ResetEngine();
    auto db2 = SampleStore(true);
    EXPECT_EQ(db2->Content(TableResponse, 3, "TableType", status), "0");
    // A missing record does not clear the flag, even when the field is TableType.
    EXPECT_EQ(db2->Content(TableResponse, 999, "TableType", status), "");
    EXPECT_TRUE(StoreState().ResponseHasTableType);
    EXPECT_TRUE(rec.reports.isEmpty());
    ResetEngine();
}

TEST(StoreClass, FailuresAreReportedOnceWithTheirNumberAndLeaveTheStoreUsable)
{
    FailureRecorder rec;
    auto db = SampleStore();
    int status = 0;
    // Table number 7 gives status 9 and exactly one report with that number, and the next read on
    // Elements still succeeds.
    EXPECT_EQ(db->Content(7, 100, "Name", status), "");
    EXPECT_EQ(status, 9);
    ASSERT_EQ(rec.reports.size(), 1);
    EXPECT_EQ(rec.reports[0].first, 9);
    EXPECT_EQ(db->Content(TableElements, 100, "Name", status), "Q1");
    EXPECT_EQ(status, 0);

    // A Response table without Response_ID cannot be searched by it.
    auto odd = LessonDatabaseClass::FromTables({Make("Response", {"ID#", "Sequence#"}, {{"1", "1"}})});
    odd->EditRecord(TableResponse, status, 1);
    EXPECT_EQ(status, 3070);
    EXPECT_EQ(rec.reports.size(), 2);

    // After `Finish`, reads give `ErrObjectNotSet` and the tables hold no rows.
    db->Finish();
    EXPECT_EQ(db->Content(TableElements, 100, "Name", status), "");
    EXPECT_EQ(status, ErrObjectNotSet);
    EXPECT_EQ(db->Table(TableElements).rows.size(), 0);
}

TEST(StoreClass, DefaultReportIsMessage15WithTheErrorInTheTitle)
{
    // Keeps the last box's text, title and buttons, and always answers Ok.
    struct Capture : MessagePresenter {
        QString text, title;
        MsgButtons buttons{};
        MsgAnswer show(const QString& t, const QString& ti, MsgButtons b, MsgIcon) override
        {
            text = t;
            title = ti;
            buttons = b;
            return MsgAnswer::Ok;
        }
    };
    auto cap = std::make_unique<Capture>();
    Capture* c = cap.get();
    auto old = Services::setMessages(std::move(cap));
    // The title is the description, a space and then the number: "Can't open database." and 3049
    // give "Can't open database. 3049".
    ReportStoreFailure(3049, "Can't open database.");
    EXPECT_EQ(c->text, "An unexpected error has occurred\n\nPlease inform Halvorine.");
    EXPECT_EQ(c->title, "Can't open database. 3049");
    EXPECT_EQ(c->buttons, MsgButtons::Ok);
    Services::setMessages(std::move(old));
}

TEST(StoreClass, PreferenceTextIsReadByTheLessonsOwnRule)
{
    // The key must appear somewhere with its exact case, yet the value comes from the first "key="
    // match in any case, even one inside a longer key: "width=3\r\nWidth=7\r\n" gives "3". The
    // value runs up to the next CR LF, untrimmed; a lone LF stays in it. No CR LF after the value,
    // an empty value, or empty text gives the default.
    struct Case {
        const char* text;
        const char* key;
        const char* expect;
    } cases[] = {
        {"AutoScoring=-1\r\n", "AutoScoring", "-1"},
        {"AutoScoring=-1", "AutoScoring", "dflt"},            // no final line end
        {"autoscoring=-1\r\n", "AutoScoring", "dflt"},        // case of the key matters
        {"A=1\r\nAutoScoring=\r\n", "AutoScoring", "dflt"},   // empty value
        {"ExitWidth=9\r\nWidth=7\r\n", "Width", "9"},         // a key inside a longer key
        {"width=3\r\nWidth=7\r\n", "Width", "3"},             // present in case, value from the first match
        {"Width=7\n\r\nX=1\r\n", "Width", "7\n"},             // only CR LF ends a line
        {"Width= 7 \r\n", "Width", " 7 "},                    // not trimmed
        {"Width=a=b\r\n", "Width", "a=b"},
        {"", "Width", "dflt"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReadPreferenceText(QString::fromUtf8(c.text), c.key, "dflt"), QString::fromUtf8(c.expect))
            << c.text;
}

TEST(StoreClass, GetPreferenceAndGetElementParameterReadTheOpenStore)
{
    FailureRecorder rec;
    // `SetStore` makes the sample the open store. Without an ID#, `GetPreference` reads Lesson
    // record 0, whose Width is 640.
    SetStore(SampleStore());
    EXPECT_EQ(GetPreference("Width", "0"), "640");
    EXPECT_EQ(GetPreference("AutoScoring", "0"), "0") << "last line without a line end";
    EXPECT_EQ(GetPreference("Width", "0", 5), "9");
    EXPECT_EQ(GetPreference("Width", "def", 6), "def");
    EXPECT_EQ(GetElementParameter("Time", "1", 100), "30");
    // Element 200 holds "Time=5" but no [STARTPARAMETERS] block, and element 300 does not exist;
    // both give the default.
    EXPECT_EQ(GetElementParameter("Time", "1", 200), "1") << "no parameter block";
    EXPECT_EQ(GetElementParameter("Time", "1", 300), "1");
    CloseLessonStore();
    EXPECT_EQ(Store(), nullptr);
    // With no store open, the default comes back and nothing is reported.
    EXPECT_EQ(GetPreference("Width", "0"), "0");
    EXPECT_TRUE(rec.reports.isEmpty());
}

TEST(StoreClass, ScramblerPermutesBytesKeepsLineEndsReversesAndCanBeBypassed)
{
    // The bypass is static, so it is cleared first and cleared again at the end, keeping other
    // tests unaffected.
    EncryptionEngineClass::SetBypass(false);
    EncryptionEngineClass e;
    QString all;
    // Builds one string from byte values 1 to 255, decoded as CP1252, and checks that it
    // round-trips.
    for (int v = 1; v < 256; ++v)
        all += DecodeCp1252(QByteArray(1, char(v)));
    const QString enc = e.Encrypt(all);
    EXPECT_NE(enc, all);
    EXPECT_EQ(e.Decrypt(enc), all);
    const QString lines = QStringLiteral("ab\r\ncd\r\n");
    // Reversal turns "ab\r\ncd\r\n" into "\n\r", two scrambled letters, "\n\r", two letters. That
    // puts line ends at offsets 0 and 4.
    const QString encLines = e.Encrypt(lines);
    // Reversed: the line end comes first, unchanged.
    EXPECT_EQ(encLines.left(2), QStringLiteral("\n\r"));
    EXPECT_EQ(encLines.mid(4, 2), QStringLiteral("\n\r"));
    EXPECT_EQ(e.Encrypt("x").size(), 1);
    // Every byte value maps to another one, no two alike.
    QSet<QString> seen;
    // Each of the 256 single-byte inputs gives a distinct one-character output, so the mapping is
    // a permutation.
    for (int v = 0; v < 256; ++v)
        seen.insert(e.Encrypt(DecodeCp1252(QByteArray(1, char(v)))));
    EXPECT_EQ(seen.size(), 256);

    // With the bypass on, both directions return their input unchanged.
    EncryptionEngineClass::SetBypass(true);
    EXPECT_EQ(e.Encrypt(lines), lines);
    EXPECT_EQ(e.Decrypt(lines), lines);
    EncryptionEngineClass::SetBypass(false);
}
