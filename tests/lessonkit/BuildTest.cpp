// lessonkit build and pack: sources built into lesson folders and packages, read back
// with mdbtools' command-line tools, unzip and the outline reader.
#include "../../tools/lessonkit/LessonSource.h"
#include "data/Outline.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using sxtest::ReadFile;
using sxtest::RunLessonkit;
using sxtest::RunProgram;
using sxtest::WriteFile;

namespace {

// A table exported by mdb-export: rows of values, dates as ISO text, Yes/No as 1/0.
QVector<QStringList> Export(const QString& mdb, const QString& table, QStringList* header = nullptr)
{
    // mdb-export runs without -H, so the first record is the column header. The separators 0x1F
    // and 0x1E appear in no value, so memo line ends survive without quoting.
    const QString fs(QChar(0x1F)), rs(QChar(0x1E));
    QByteArray out, err;
    const int rc = RunProgram("mdb-export", {"-Q", "-d", fs, "-R", rs, "-T", "%Y-%m-%dT%H:%M:%S", mdb, table}, &out, &err);
    // EXPECT is used rather than ASSERT because this helper returns a value. A failed run shows up
    // as a test failure, and the caller gets whatever was read.
    EXPECT_EQ(rc, 0) << err.toStdString();
    QStringList rows = QString::fromUtf8(out).split(rs);
    // The output ends with a record separator, so the last split piece is empty. For empty output,
    // the single empty piece is removed too.
    rows.removeLast();
    QVector<QStringList> result;
    for (const QString& r : rows)
        result.push_back(r.split(fs));
    // The first record is the header: it moves to *header when asked for and is dropped otherwise.
    // With no record at all, *header keeps its old value.
    if (header && !result.isEmpty())
        *header = result.takeFirst();
    else if (!result.isEmpty())
        result.removeFirst();
    return result;
}

// The lesson source the tests build from. Other tests edit it by replacing exact substrings, so a
// change here must keep those substrings. File paths are relative to the source's own folder,
// where SetUp writes them.
const char* kSource = R"json({
  "name": "QUIZ",
  "jet": 4,
  "responseTableType": true,
  "outline": [
    {"level": 0, "caption": "Quiz lesson", "id": 0, "type": 1},
    {"level": 1, "caption": "Main menu", "id": 1, "type": 2},
    {"level": 2, "caption": "Question 1 – café", "id": 100, "type": 6},
    {"level": 1, "caption": "Old item", "data": "|ID=7| |TYPE=5|", "legacy": "|ID=7||TYPE=5|"}
  ],
  "tables": {
    "Lesson": [
      {"ID#": 0, "Type": "1", "Name": "Quiz", "Preferences": ["Width=640", "Height=480"],
       "Date": "2003-05-01T10:00:00"},
      {"ID#": 1, "Type": "2", "Name": "Main menu", "End": "no line end"}
    ],
    "Elements": [
      {"ID#": 100, "Type": "6", "Name": "Question 1 – café", "MultipleUse": true,
       "ObjectList": ["[STARTOFOBJECT]", "[LABELOBJECT]", "Caption=Prix: 5 €", "[ENDOFOBJECT]"],
       "Interaction": [], "Response": ["1", "2"], "Date": "2026-12-13T23:59:59"}
    ],
    "Response": [
      {"ID#": 100, "Response_ID": 1, "Sequence#": 1, "Element_Name": "Question 1", "TableType": 0,
       "Response": ["ANSWER=1"]},
      {"ID#": 100, "Response_ID": 2, "Sequence#": 2, "Element_Name": "Question 1", "TableType": 2}
    ]
  },
  "files": {"TITLE.BMP": "files/title.bmp", "media/CLICK.WAV": "files/click.wav"}
})json";

class LessonkitBuild : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        src = dir.filePath("src/quiz.json");
        WriteFile(src, kSource);
        // The length of eleven is given explicitly so that the embedded zero byte is kept.
        WriteFile(dir.filePath("src/files/title.bmp"), QByteArray("BM\x00\x01picture", 11));
        WriteFile(dir.filePath("src/files/click.wav"), QByteArray("RIFF....WAVE"));
    }
    QTemporaryDir dir;
    QString src;
};

// Checks a full build: the folder's entries, the copied files, the outline, the four store tables
// as mdb-export shows them, and that building twice gives identical bytes.
TEST_F(LessonkitBuild, BuildsOutlineStoreAndFiles)
{
    const QString out = dir.filePath("out/lesson");
    QByteArray err;
    ASSERT_EQ(RunLessonkit({"build", src, out}, nullptr, &err), 0) << err.toStdString();
    QStringList entries = QDir(out).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot);
    entries.sort();
    EXPECT_EQ(entries, (QStringList{"QUIZ.mdb", "QUIZ.svx", "TITLE.BMP", "media"}));
    EXPECT_EQ(ReadFile(out + "/TITLE.BMP"), ReadFile(dir.filePath("src/files/title.bmp")));
    EXPECT_EQ(ReadFile(out + "/media/CLICK.WAV"), QByteArray("RIFF....WAVE"));
    EXPECT_TRUE(QFileInfo(out).permissions() & QFileDevice::ReadOther);

    sx::LessonOutline outline;
    QString error;
    ASSERT_TRUE(outline.loadFromFile(out + "/QUIZ.svx", &error)) << error.toStdString();
    ASSERT_EQ(outline.count(), 4);
    EXPECT_EQ(outline.level(2), 2);
    EXPECT_EQ(outline.caption(2), QStringLiteral("Question 1 – café"));
    // Entries given only id and type get the data text |ID=…||TYPE=…|. Entry 3, given data and
    // legacy text, keeps both exactly as written, space included.
    EXPECT_EQ(outline.dataText(0), "|ID=0||TYPE=1|");
    EXPECT_EQ(outline.dataText(2), "|ID=100||TYPE=6|");
    EXPECT_EQ(outline.dataText(3), "|ID=7| |TYPE=5|");
    EXPECT_EQ(outline.legacyText(3), "|ID=7||TYPE=5|");

    const QString mdb = out + "/QUIZ.mdb";
    QByteArray tables;
    ASSERT_EQ(RunProgram("mdb-tables", {"-1", mdb}, &tables), 0);
    // ReferencedAction is not in the source, yet the store holds it, empty.
    EXPECT_EQ(tables, QByteArray("Elements\nReferencedAction\nLesson\nResponse\n"));

    QStringList header;
    auto lesson = Export(mdb, "Lesson", &header);
    // Columns appear in the store's own order, not the source's. A column a row leaves out exports
    // as empty, and a missing Date as 2000-01-01T00:00:00. A memo array becomes its lines, each
    // ended by CR LF, while a plain string like End is kept without one.
    EXPECT_EQ(header, (QStringList{"ID#", "Date", "Type", "Name", "Introduction", "ObjectList", "Interaction",
                                   "Preferences", "End"}));
    EXPECT_EQ(lesson, (QVector<QStringList>{
                          {"0", "2003-05-01T10:00:00", "1", "Quiz", "", "", "", "Width=640\r\nHeight=480\r\n", ""},
                          {"1", "2000-01-01T00:00:00", "2", "Main menu", "", "", "", "", "no line end"}}));
    auto elements = Export(mdb, "Elements", &header);
    EXPECT_EQ(header, (QStringList{"MultipleUse", "ID#", "Type", "Name", "ObjectList", "Interaction", "Response",
                                   "Notes", "Date"}));
    // MultipleUse true exports as 1, and the empty Interaction array as empty text.
    EXPECT_EQ(elements, (QVector<QStringList>{
                            {"1", "100", "6", QStringLiteral("Question 1 – café"),
                             QStringLiteral("[STARTOFOBJECT]\r\n[LABELOBJECT]\r\nCaption=Prix: 5 €\r\n[ENDOFOBJECT]\r\n"), "",
                             "1\r\n2\r\n", "", "2026-12-13T23:59:59"}}));
    auto response = Export(mdb, "Response", &header);
    EXPECT_EQ(header, (QStringList{"ID#", "Date", "Element_Name", "Response_ID", "Sequence#", "Response", "TableType"}));
    EXPECT_EQ(response, (QVector<QStringList>{
                            {"100", "2000-01-01T00:00:00", "Question 1", "1", "1", "ANSWER=1\r\n", "0"},
                            {"100", "2000-01-01T00:00:00", "Question 1", "2", "2", "", "2"}}));
    // Even with no rows the export has a header, so the column list is still checked.
    EXPECT_TRUE(Export(mdb, "ReferencedAction", &header).isEmpty());
    EXPECT_EQ(header, (QStringList{"ID#", "Type", "Name", "Date", "Action"}));

    // The same source builds the same bytes again.
    ASSERT_EQ(RunLessonkit({"build", src, dir.filePath("again")}), 0);
    EXPECT_EQ(ReadFile(dir.filePath("again/QUIZ.mdb")), ReadFile(mdb));
    EXPECT_EQ(ReadFile(dir.filePath("again/QUIZ.svx")), ReadFile(out + "/QUIZ.svx"));
}

// Turns the source into a Jet 3 store without the TableType column. The flag is switched off and
// both TableType keys are removed, since a TableType value with the flag off is refused. Œ and Ÿ
// are in code page 1252 and pass.
TEST_F(LessonkitBuild, OlderStoresAndJet3)
{
    QByteArray json(kSource);
    json.replace("\"jet\": 4", "\"jet\": 3");
    json.replace("\"responseTableType\": true", "\"responseTableType\": false");
    json.replace(", \"TableType\": 0", "").replace(", \"TableType\": 2", "");
    json.replace("\"Name\": \"Main menu\"", "\"Name\": \"Menu ŒŸ\"");
    WriteFile(src, json);
    const QString out = dir.filePath("out3");
    QByteArray err, ver;
    ASSERT_EQ(RunLessonkit({"build", src, out}, nullptr, &err), 0) << err.toStdString();
    ASSERT_EQ(RunProgram("mdb-ver", {out + "/QUIZ.mdb"}, &ver), 0);
    EXPECT_EQ(ver.trimmed(), QByteArray("JET3"));
    QStringList header;
    const auto response = Export(out + "/QUIZ.mdb", "Response", &header);
    EXPECT_EQ(header, (QStringList{"ID#", "Date", "Element_Name", "Response_ID", "Sequence#", "Response"}));
    EXPECT_EQ(response.size(), 2);
    const auto elements = Export(out + "/QUIZ.mdb", "Elements");
    ASSERT_EQ(elements.size(), 1);
    EXPECT_EQ(elements[0][3], QStringLiteral("Question 1 – café"));
    EXPECT_EQ(Export(out + "/QUIZ.mdb", "Lesson")[1][3], QStringLiteral("Menu ŒŸ"));
    // A character that code page 1252 lacks cannot go into a Jet 3 store.
    json.replace("Menu ŒŸ", "Menu 中");
    WriteFile(src, json);
    // Exit code 2 means a refused source; the message gives the field path and the code point.
    ASSERT_EQ(RunLessonkit({"build", src, dir.filePath("out3b")}, nullptr, &err), 2);
    EXPECT_TRUE(err.contains("tables.Lesson[1].Name: character U+4E2D is not in code page 1252")) << err.toStdString();
    // elements still holds the export from the earlier Jet 3 build.
    EXPECT_EQ(elements[0][4], QStringLiteral("[STARTOFOBJECT]\r\n[LABELOBJECT]\r\nCaption=Prix: 5 €\r\n[ENDOFOBJECT]\r\n"));
}

TEST_F(LessonkitBuild, DatesAreStoredAsWrittenWhateverTheLocalZone)
{
    // 02:30 on that day does not exist in Berlin (the clocks jump to 03:00).
    QByteArray json(kSource);
    json.replace("\"Date\": \"2003-05-01T10:00:00\"", "\"Date\": \"2026-03-29T02:30:00\"");
    json.replace("\"Date\": \"2026-12-13T23:59:59\"", "\"Date\": \"1999-12-31T23:59:59\"");
    WriteFile(src, json);
    // TZ is changed only around the child run and restored before any ASSERT, so a failure cannot
    // leave the zone changed for later tests.
    const QByteArray oldTz = qgetenv("TZ");
    qputenv("TZ", "Europe/Berlin");
    QByteArray err;
    const int rc = RunLessonkit({"build", src, dir.filePath("tz")}, nullptr, &err);
    qputenv("TZ", oldTz);
    ASSERT_EQ(rc, 0) << err.toStdString();
    EXPECT_EQ(Export(dir.filePath("tz/QUIZ.mdb"), "Lesson")[0][1], "2026-03-29T02:30:00");
    EXPECT_EQ(Export(dir.filePath("tz/QUIZ.mdb"), "Elements")[0][8], "1999-12-31T23:59:59");
    // A zone suffix, month 13 and hour 25 are all refused with the same message.
    for (const char* bad : {"2003-05-01T10:00:00Z", "2003-05-01T10:00:00+02:00", "2003-13-01", "2003-05-01T25:00"}) {
        json = kSource;
        json.replace("2003-05-01T10:00:00", bad);
        WriteFile(src, json);
        EXPECT_EQ(RunLessonkit({"build", src, dir.filePath("bad")}, nullptr, &err), 2) << bad;
        EXPECT_TRUE(err.contains("tables.Lesson[0].Date: not an ISO date and time")) << err.toStdString();
    }
}

TEST_F(LessonkitBuild, MalformedSourcesAreRefusedWithoutOutput)
{
    // Each case edits the source by replacing `from` with `to`. Build and pack must then both exit
    // with 2, start the message with "lessonkit <command>: <source>: <where>", contain `what`, and
    // leave nothing in bad. An empty `what` checks only the start. The first case, a dropped
    // comma, is reported by line and column.
    struct Case { QByteArray from, to; const char* where; const char* what; } cases[] = {
        {"\"jet\": 4,", "\"jet\": 4", "line 4, column", ""},
        {"\"name\": \"QUIZ\",", "", "name", "missing"},
        {"\"name\": \"QUIZ\"", "\"name\": \"../QUIZ\"", "name", "not a plain file name"},
        {"\"jet\": 4", "\"jet\": 5", "jet", "out of range"},
        {"{\"level\": 1, \"caption\": \"Main menu\"", "{\"level\": \"one\", \"caption\": \"Main menu\"",
         "outline[1].level", "expected a whole number"},
        {"\"id\": 100, \"type\": 6}", "\"id\": 100}", "outline[2]", "needs both"},
        {"{\"level\": 2, \"caption\": \"Question", "{\"level\": 3, \"caption\": \"Question", "outline[2].level",
         "out of range (1 to 2)"},
        {"{\"level\": 0, \"caption\": \"Quiz", "{\"level\": 1, \"caption\": \"Quiz", "outline[0].level",
         "out of range (0 to 0)"},
        {"\"Name\": \"Quiz\"", "\"Name\": \"A name of twenty-one!\"", "tables.Lesson[0].Name",
         "text longer than 20 characters"},
        {"\"Name\": \"Quiz\"", "\"Nmae\": \"Quiz\"", "tables.Lesson[0].Nmae", "no such column"},
        {"\"Date\": \"2003-05-01T10:00:00\"", "\"Date\": \"yesterday\"", "tables.Lesson[0].Date", "not an ISO date"},
        {"\"Preferences\": [\"Width=640\"", "\"Preferences\": [640", "tables.Lesson[0].Preferences[0]", "expected text"},
        {"{\"ID#\": 1, \"Type\": \"2\"", "{\"ID#\": 0, \"Type\": \"2\"", "tables.Lesson[1].ID#", "already used"},
        {"\"Response_ID\": 2", "\"Response_ID\": 1", "tables.Response[1].Response_ID", "already used"},
        {"\"responseTableType\": true", "\"responseTableType\": false", "tables.Response[0].TableType",
         "no TableType column"},
        {"\"MultipleUse\": true", "\"MultipleUse\": \"yes\"", "tables.Elements[0].MultipleUse", "expected true or false"},
        {"\"Elements\": [", "\"Element\": [", "tables.Element", "unknown key"},
        {"\"files/title.bmp\"", "\"files/none.bmp\"", "files.TITLE.BMP", "no such readable file"},
        {"\"files/title.bmp\"", "\"../outside.bmp\"", "files.TITLE.BMP", "must stay inside"},
        {"\"TITLE.BMP\"", "\"../TITLE.BMP\"", "files.../TITLE.BMP", "not a file name inside"},
        {"\"TITLE.BMP\"", "\"quiz.SVX\"", "files.quiz.SVX", "names the same file"},
    };
    // outside.bmp exists, so the case pointing at ../outside.bmp fails because of where the file
    // is, not because it is missing.
    WriteFile(dir.filePath("outside.bmp"), "x");
    for (const Case& c : cases) {
        QByteArray json(kSource);
        // Each `from` must occur in kSource, or a change to the source would silently test
        // nothing.
        ASSERT_TRUE(json.contains(c.from)) << c.from.toStdString();
        json.replace(c.from, c.to);
        WriteFile(src, json);
        for (const char* cmd : {"build", "pack"}) {
            const QString out = dir.filePath(QStringLiteral("bad/") + (cmd == QLatin1String("pack") ? "q.zip" : "lesson"));
            QByteArray err;
            EXPECT_EQ(RunLessonkit({cmd, src, out}, nullptr, &err), 2) << c.where;
            const QString expected = QStringLiteral("lessonkit %1: %2: %3").arg(cmd, src, c.where);
            EXPECT_TRUE(QString::fromUtf8(err).startsWith(expected)) << err.toStdString() << " / " << expected.toStdString();
            EXPECT_TRUE(QString::fromUtf8(err).contains(c.what)) << err.toStdString();
            // Not even hidden files may be left behind in bad.
            EXPECT_TRUE(QDir(dir.filePath("bad")).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot))
                << c.where;
        }
    }
}

// Building over a folder replaces the old store but keeps an unrelated NOTES.TXT.
TEST_F(LessonkitBuild, RebuildIntoAnExistingFolderReplacesOnlyTheLessonFiles)
{
    const QString out = dir.filePath("out");
    WriteFile(out + "/QUIZ.mdb", "old store");
    WriteFile(out + "/NOTES.TXT", "keep me");
    ASSERT_EQ(RunLessonkit({"build", src, out}), 0);
    EXPECT_EQ(ReadFile(out + "/NOTES.TXT"), QByteArray("keep me"));
    EXPECT_EQ(Export(out + "/QUIZ.mdb", "Lesson").size(), 2);
    // A new folder, named with a trailing "/".
    ASSERT_EQ(RunLessonkit({"build", src, dir.filePath("fresh") + "/"}), 0);
    // Three files: QUIZ.mdb, QUIZ.svx and TITLE.BMP. media is a folder and is not counted.
    EXPECT_EQ(QDir(dir.filePath("fresh")).entryList(QDir::Files).size(), 3);
    // Beside fresh, out and src, nothing else may appear in the temporary folder.
    QStringList entries = QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    entries.sort();
    EXPECT_EQ(entries, (QStringList{"fresh", "out", "src"}));
}

// The archive lists the outline first, then the store, then the files in source order, each equal
// byte for byte to a plain build.
TEST_F(LessonkitBuild, PackHoldsTheSameFilesOutlineFirst)
{
    const QString zip = dir.filePath("pkg/QUIZPACK.ZIP");
    QByteArray err, names;
    ASSERT_EQ(RunLessonkit({"pack", src, zip}, nullptr, &err), 0) << err.toStdString();
    ASSERT_EQ(RunProgram("unzip", {"-Z1", zip}, &names), 0);
    EXPECT_EQ(names, QByteArray("QUIZ.svx\nQUIZ.mdb\nTITLE.BMP\nmedia/CLICK.WAV\n"));
    ASSERT_EQ(RunLessonkit({"build", src, dir.filePath("built")}), 0);
    ASSERT_EQ(RunProgram("unzip", {"-q", zip, "-d", dir.filePath("unpacked")}), 0);
    for (const char* f : {"QUIZ.svx", "QUIZ.mdb", "TITLE.BMP", "media/CLICK.WAV"})
        EXPECT_EQ(ReadFile(dir.filePath("unpacked/") + f), ReadFile(dir.filePath("built/") + f)) << f;
    QByteArray listing;
    ASSERT_EQ(RunProgram("unzip", {"-l", zip}, &listing), 0);
    // The outline entry's date in the listing is 2000-01-01 00:00, not the time of the build.
    EXPECT_TRUE(listing.contains("2000-01-01 00:00   QUIZ.svx")) << listing.toStdString();
}

// Tables as the store reader gives them (all values text), here taken from mdb-export.
QVector<sx::StoreTable> ExportAll(const QString& mdb)
{
    // Reads the four store tables into StoreTable form, with every value as text and the header
    // row filling columns.
    QVector<sx::StoreTable> out;
    for (const char* name : {"Elements", "ReferencedAction", "Lesson", "Response"}) {
        sx::StoreTable t;
        t.name = name;
        for (const QStringList& r : Export(mdb, name, &t.columns))
            t.rows.append(r);
        if (t.columns.isEmpty()) { // an empty table: its columns from the schema
            for (const auto& c : sx::LessonStoreColumns(name))
                t.columns << c.name;
        }
        out.push_back(t);
    }
    return out;
}

// Builds the lesson and reads its outline and store back. It turns them into source JSON with
// ToSourceJson, builds that JSON, and compares the outline bytes, every table export and the
// copied file with the first build.
TEST_F(LessonkitBuild, SourceJsonWrittenBackBuildsTheSameLesson)
{
    const QString first = dir.filePath("first");
    ASSERT_EQ(RunLessonkit({"build", src, first}), 0);
    sx::LessonOutline outline;
    ASSERT_TRUE(outline.loadFromFile(first + "/QUIZ.svx"));
    // Only TITLE.BMP is given as a file, and only it is compared below.
    const QJsonDocument doc = lessonkit::ToSourceJson("QUIZ", 4, outline, ExportAll(first + "/QUIZ.mdb"),
                                                      {{"TITLE.BMP", "TITLE.BMP"}});
    // Memo texts of whole lines come back as arrays of lines.
    EXPECT_EQ(doc.object()["tables"].toObject()["Lesson"].toArray()[0].toObject()["Preferences"].toArray(),
              (QJsonArray{"Width=640", "Height=480"}));
    EXPECT_EQ(doc.object()["outline"].toArray()[3].toObject()["data"].toString(), "|ID=7| |TYPE=5|");
    WriteFile(first + "/dumped.json", doc.toJson());
    QByteArray err;
    ASSERT_EQ(RunLessonkit({"build", first + "/dumped.json", dir.filePath("second")}, nullptr, &err), 0)
        << err.toStdString();
    EXPECT_EQ(ReadFile(dir.filePath("second/QUIZ.svx")), ReadFile(first + "/QUIZ.svx"));
    for (const char* t : {"Elements", "ReferencedAction", "Lesson", "Response"})
        EXPECT_EQ(Export(dir.filePath("second/QUIZ.mdb"), t), Export(first + "/QUIZ.mdb", t)) << t;
    EXPECT_EQ(ReadFile(dir.filePath("second/TITLE.BMP")), ReadFile(first + "/TITLE.BMP"));
}

// synth is given 250 and 500000. The build must then hold 250 Elements rows whose fifth column
// totals 500000 to 599999 characters, along with 500 responses, 5 Lesson rows and 255 outline
// entries.
TEST_F(LessonkitBuild, SyntheticLessonForBenchmarks)
{
    const QString json = dir.filePath("synth.json");
    ASSERT_EQ(RunLessonkit({"synth", json, "250", "500000"}), 0);
    QByteArray err;
    ASSERT_EQ(RunLessonkit({"build", json, dir.filePath("synth")}, nullptr, &err), 0) << err.toStdString();
    const QString mdb = dir.filePath("synth/SYNTH.mdb");
    const auto elements = Export(mdb, "Elements");
    ASSERT_EQ(elements.size(), 250);
    qint64 chars = 0;
    for (const auto& r : elements)
        chars += r[4].size();
    EXPECT_GE(chars, 500000);
    EXPECT_LT(chars, 600000);
    EXPECT_EQ(Export(mdb, "Response").size(), 500);
    EXPECT_EQ(Export(mdb, "Lesson").size(), 2 + 3);
    sx::LessonOutline outline;
    ASSERT_TRUE(outline.loadFromFile(dir.filePath("synth/SYNTH.svx")));
    EXPECT_EQ(outline.count(), 2 + 3 + 250);
}

} // namespace
