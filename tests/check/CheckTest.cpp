// lessonkit check on real lessons built by `lessonkit build`: one lesson for each kind of
// fault and the exact line it prints, the demo lesson (clean), a lesson that cannot be
// opened, bad arguments, and the JSON lines.
#include "answer/AnswerLessons.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using answertest::AnswerIs;
using answertest::CondLine;
using answertest::Else;
using answertest::Entity;
using answertest::Resp;
using enginetest::Concat;
using enginetest::Record;

// A main button that opens an option from a menu (ButtonType 3, OptionID).
QJsonArray MenuButton(int id, const QString& name, int optionId)
{
    // Only lines starting with "PropertyString=" are patched; every other line of the button
    // record passes through unchanged.
    QJsonArray a = answertest::MainButton(id, name, name, 300, 40);
    for (int i = 0; i < a.size(); ++i) {
        QString line = a[i].toString();
        if (!line.startsWith("PropertyString="))
            continue;
        const int at = QString("PropertyString=").size();
        // Offsets count from just after the "PropertyString=" prefix. The two characters at 133
        // become the button type right-justified to width 2, so 3 is written as " 3". The six
        // characters at 135 become the option ID right-justified to width 6, so 10 is written as "
        // 10". rightJustified does not truncate, so an ID longer than six digits would lengthen
        // the line and shift every later field.
        line.replace(at + 133, 2, QString::number(3).rightJustified(2, u' '));
        line.replace(at + 135, 6, QString::number(optionId).rightJustified(6, u' '));
        a[i] = line;
    }
    return a;
}

// A navigation button (ButtonType 2) with the value that names its move.
QJsonArray NavButton(int id, const QString& name, const QString& value)
{
    // Unlike MenuButton, the third argument here is the caller's value rather than the name. The
    // move that value names is what the check later tests.
    QJsonArray a = answertest::MainButton(id, name, value, 300, 80);
    for (int i = 0; i < a.size(); ++i) {
        QString line = a[i].toString();
        if (line.startsWith("PropertyString=")) {
            // This is the same two-character field that MenuButton fills, set to " 2". The option
            // field is left as MainButton wrote it.
            line.replace(QString("PropertyString=").size() + 133, 2, " 2");
            a[i] = line;
        }
    }
    return a;
}

// Builds a media record whose only extra line is FileName. The named file is not put in the lesson
// folder by this helper, so "GONE.PNG" and similar names produce the missing-file faults.
QJsonArray FileRecord(const QString& header, int id, const QString& name, const QString& file)
{
    return Record(header, id, name, {"FileName=" + file});
}

// In the table, type 11 with target 4242 gives the "jumps to ID 4242" fault, because no outline
// entry uses 4242.
QJsonArray Special(int id, const QString& name, int type, int target)
{
    return Record("[SPECIALOBJECT]", id, name,
                  {"SpecialType=" + QString::number(type), "SpecialId=" + QString::number(target)});
}

// Builds a single-expression record: the expression, then the end marker, then the property line.
// "[12]=(1+2" fails to parse, while "[13]=1" parses but names no declared variable.
QJsonArray VariableAction(int id, const QString& name, const QString& expression)
{
    return Record("[VARIABLEOBJECT]", id, name,
                  {"ExpressionNumber=1", "Expression=" + expression, "[ENDOFEXPRESSSION]", "PropertyString=0"});
}

// A label that changes another object (its original).
QJsonArray ChangeOf(int id, const QString& name, int original)
{
    // Starts from a plain picture record. Only its first "ChangeAction=False" line is turned into
    // a change.
    QJsonArray a = answertest::Picture(id, name);
    for (int i = 0; i < a.size(); ++i)
        if (a[i].toString() == "ChangeAction=False") {
            // ChangeID and OriginalID are inserted directly after the flag, in that order. If the
            // picture has no such flag, the record comes back unchanged.
            a[i] = "ChangeAction=True";
            a.insert(i + 1, "ChangeID=" + QString::number(id));
            a.insert(i + 2, "OriginalID=" + QString::number(original));
            break;
        }
    return a;
}

// The records of a case's list, each written as an array of its lines, as one list text.
QJsonArray Flat(const QJsonArray& records)
{
    // Splices nested arrays one level deep and keeps plain strings as they are. For example,
    // [[a,b],"c"] becomes [a,b,c], so several records form one list text.
    QJsonArray all;
    for (const auto& r : records) {
        if (r.isArray())
            for (const auto& line : r.toArray())
                all.append(line);
        else
            all.append(r);
    }
    return all;
}

// One case of the table: the page's lists and responses, and what the lesson around it adds.
struct Case {
    // The defaults let a case be written as just {"case", {...}}. An empty lines list means the
    // check must print nothing and exit 0.
    const char* name;
    QJsonArray list = {};
    QJsonArray interaction = {};
    QVector<Resp> responses = {};
    QVector<Entity> more = {};  // further items at the end of the outline
    QStringList lines = {};     // the lines the check prints
};

// Lesson > Menu > Part > Page, the part opened by a menu button; the page's lists and
// responses come from the case.
QJsonObject CaseLesson(const Case& c)
{
    // Declares one user variable, Count, with ID 12. That is why "[12]=..." only fails on its
    // parse error, while "[13]=1" is reported as assigning to no variable.
    const QStringList declared{"[STARTUSERVARIABLES]", "|NAME=Count||DESCRIPTION=||TYPE=0||ID=12|",
                               "[ENDUSERVARIABLES]"};
    // The 10 passed to MenuButton matches the third value of the Part entry. The page's list
    // always begins with picture 1, so case objects start at ID 2, and a change of 77 finds no
    // original.
    QVector<Entity> items{
        {0, "Lesson", 0, 1, {}, {}, {}, declared},
        {1, "Menu", 2, 2, {}, MenuButton(90, "Open part", 10)},
        {2, "Part", 10, 3},
        {3, "Page", 100, 9, Concat({answertest::Picture(1, "Pic"), Flat(c.list)}), Flat(c.interaction), {}, {}, c.responses},
    };
    // Case entries are appended after the page. The "option no button leads to" case adds an entry
    // with 11, which no button or jump names.
    items += c.more;
    return answertest::Lesson("CASE", items);
}

class CheckTest : public enginetest::LessonTest {
protected:
    // Prepends the "check" subcommand and returns lessonkit's exit status. The observed statuses
    // are 0 for no findings, 1 for findings, and 2 when the lesson cannot be opened or the
    // arguments are bad.
    int Check(const QStringList& args, QByteArray* out, QByteArray* err = nullptr)
    {
        QStringList a{"check"};
        a << args;
        return sxtest::RunLessonkit(a, out, err);
    }
};

TEST_F(CheckTest, EachFaultPrintsItsLine)
{
    // Every finding on the case page starts with this outline path, followed by the object name or
    // response, and then the fault text.
    const QString page = "Lesson > Menu > Part > Page";
    // Each case expects its exact printed lines. A case with lines must end with status 1, and one
    // without lines with status 0.
    const std::vector<Case> cases{
        {"clean", {answertest::Picture(2, "Second")}, {}, {Resp{1}}, {}, {}},
        {"missing picture", {FileRecord("[IMAGEOBJECT]", 2, "Logo", "GONE.PNG")}, {}, {}, {},
         {page + ": Logo: picture file GONE.PNG is not in the lesson folder"}},
        {"missing sound", {FileRecord("[SOUNDOBJECT]", 2, "Chime", "GONE.WAV")}, {}, {}, {},
         {page + ": Chime: sound file GONE.WAV is not in the lesson folder"}},
        {"missing video", {FileRecord("[VIDEOOBJECT]", 2, "Film", "GONE.AVI")}, {}, {}, {},
         {page + ": Film: video file GONE.AVI is not in the lesson folder"}},
        {"record that does not read", {Record("[IMAGEOBJECT]", 2, "Broken", {"PropertyString=12ab"})}, {}, {}, {},
         {page + ": Broken: the record does not read: Type mismatch (error 13)"}},
        {"condition naming no variable", {}, {}, {Resp{1, "ALL", {CondLine("IF", "NOSUCH", "0777", "=", "x")}}}, {},
         {page + ": response 1: condition does not read: Invalid procedure call or argument (error 5)"}},
        {"condition with an unknown operator", {}, {}, {Resp{1, "ALL", {CondLine("IF", "ANSWER", "0000", "=~", "x")}}}, {},
         {page + ": response 1: condition \"IF   ANSWER               V0000      =~    x\" has the operator \"=~\", "
                 "which the player does not know"}},
        {"expression that does not parse", {VariableAction(2, "Add", "[12]=(1+2")}, {}, {}, {},
         {page + ": Add: expression does not evaluate: Missing ) in '(1+2' (error -2147220502)"}},
        {"assignment to no variable", {VariableAction(2, "Add", "[13]=1")}, {}, {}, {},
         {page + ": Add: assigns to [13], which is no variable of the lesson"}},
        {"change of an object not on the list", {ChangeOf(2, "Bigger", 77)}, {}, {}, {},
         {page + ": Bigger: changes object 77, which is not on the list"}},
        {"response after one that always matches", {}, {}, {Resp{1}, Resp{2, "ALL", {AnswerIs("A")}}}, {},
         {page + ": response 2: can never match: response 1 before it matches every answer at every attempt"}},
        {"attempt never reached", {}, {}, {Resp{1, "1", {AnswerIs("A")}}, Resp{2, "2", {AnswerIs("B")}}}, {},
         {page + ": response 2: can never match: its attempt range \"2\" starts after attempt 1, and no response of "
                 "this element repeats it"}},
        {"attempt range that holds for none", {}, {}, {Resp{1, "3,1", {AnswerIs("A")}}}, {},
         {page + ": response 1: can never match: its attempt range \"3,1\" holds for no attempt"}},
        {"response without conditions", {}, {}, {Resp{1, "ALL", {}}}, {},
         {page + ": response 1: can never match: it has no condition lines"}},
        {"jump to no option", {Special(2, "Away", 11, 4242)}, {}, {}, {},
         {page + ": Away: jumps to ID 4242, which is no menu or option of the outline"}},
        {"menu button for no option", {}, {MenuButton(3, "Nowhere", 4343)}, {}, {},
         {page + ": Nowhere: opens option 4343, which is no menu or option of the outline"}},
        {"unknown navigation value", {}, {NavButton(3, "Onward", "FORWARD")}, {}, {},
         {page + ": Onward: navigation value \"FORWARD\" is not one the player knows"}},
        {"option no button leads to", {}, {}, {}, {{2, "Hidden part", 11, 3}, {3, "Lost page", 110, 9}},
         {"Lesson > Menu > Hidden part: -: no menu button or jump leads to this option"}},
    };
    // Each lesson gets its own name (CASE1, CASE2, and so on), so the builds never share a name.
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QJsonObject lesson = CaseLesson(c);
        lesson["name"] = QString("CASE%1").arg(++n);
        const QString svx = Build(lesson);
        QByteArray out, err;
        const int status = Check({svx}, &out, &err);
        // SkipEmptyParts drops the empty piece after the final newline, so an empty output
        // compares equal to an empty list.
        QStringList printed = QString::fromUtf8(out).split('\n', Qt::SkipEmptyParts);
        EXPECT_EQ(printed, c.lines) << err.constData();
        EXPECT_EQ(status, c.lines.isEmpty() ? 0 : 1) << err.constData();
    }
}

// The file names of a lesson are matched inside its folder whatever their case, as the
// player does; a package is unpacked and checked like the folder it came from.
TEST_F(CheckTest, FilesResolveAsThePlayerResolvesThem)
{
    // The record names "pic.png" in lower case. The check must still find the file in the built
    // folder and exit 0.
    Case c{"case", {FileRecord("[IMAGEOBJECT]", 2, "Logo", "pic.png")}};
    const QString svx = Build(CaseLesson(c));
    QByteArray out;
    EXPECT_EQ(Check({svx}, &out), 0) << out.constData();

    QJsonObject lesson = enginetest::WithDefaultPicture(CaseLesson(c), root + "src");
    lesson["name"] = "PACKED";
    // The lesson source is written as JSON and packed into a zip. The zip is then checked directly
    // and must also pass.
    sxtest::WriteFile(root + "src/packed.json", QJsonDocument(lesson).toJson());
    ASSERT_EQ(sxtest::RunLessonkit({"pack", root + "src/packed.json", root + "packed.zip"}), 0);
    EXPECT_EQ(Check({root + "packed.zip"}, &out), 0) << out.constData();
}

TEST_F(CheckTest, DemoLessonIsClean)
{
    // SOURCE_DIR points at the source tree, so the demo is read from its checked-in JSON.
    const QString src = QString(SOURCE_DIR) + "/examples/demo/demo.json";
    QByteArray err;
    ASSERT_EQ(sxtest::RunLessonkit({"build", src, root + "demo"}, nullptr, &err), 0) << err.constData();
    // The build must leave exactly one outline in the folder. Its file name is read from the
    // folder rather than assumed.
    const QStringList svx = QDir(root + "demo").entryList({"*.svx"});
    ASSERT_EQ(svx.size(), 1);
    QByteArray out;
    EXPECT_EQ(Check({root + "demo/" + svx.first()}, &out, &err), 0) << out.constData() << err.constData();
    // A clean lesson means no output at all, not even a summary line.
    EXPECT_TRUE(out.isEmpty()) << out.constData();
}

TEST_F(CheckTest, JsonLinesCarryTheSameFindings)
{
    // The two faults are listed in this order, and the text and JSON outputs must both keep it.
    Case c{"two faults", {FileRecord("[IMAGEOBJECT]", 2, "Logo", "GONE.PNG"), ChangeOf(3, "Bigger", 77)}};
    const QString svx = Build(CaseLesson(c));
    QByteArray text, json;
    ASSERT_EQ(Check({svx}, &text), 1);
    // Adding --json must not change the exit status.
    ASSERT_EQ(Check({svx, "--json"}, &json), 1);
    const QStringList textLines = QString::fromUtf8(text).split('\n', Qt::SkipEmptyParts);
    // trimmed drops the trailing newline, so the split yields exactly one element per JSON line.
    const QList<QByteArray> jsonLines = json.trimmed().split('\n');
    ASSERT_EQ(jsonLines.size(), 2);
    ASSERT_EQ(textLines.size(), 2);
    const QStringList kinds{"missing-picture", "change-original"};
    for (int i = 0; i < 2; ++i) {
        QJsonParseError e;
        const QJsonObject o = QJsonDocument::fromJson(jsonLines[i], &e).object();
        ASSERT_EQ(e.error, QJsonParseError::NoError) << jsonLines[i].constData();
        // The path, object and fault fields joined with ": " must reproduce the text line at the
        // same index. The kind field must match the entry in kinds.
        EXPECT_EQ(o.value("path").toString() + ": " + o.value("object").toString() + ": " + o.value("fault").toString(),
                  textLines[i]);
        EXPECT_EQ(o.value("kind").toString(), kinds[i]);
    }
}

TEST_F(CheckTest, LessonsThatCannotBeOpenedAndBadArguments)
{
    QByteArray out, err;
    // No store beside the outline.
    const QString svx = Build(CaseLesson(Case{"case"}));
    // The store is named after the lesson, "CASE", and sits beside the outline. Removing it makes
    // the check end with status 2 and print nothing on standard output.
    QFile::remove(QFileInfo(svx).path() + "/CASE.mdb");
    EXPECT_EQ(Check({svx}, &out, &err), 2);
    EXPECT_TRUE(out.isEmpty());
    EXPECT_TRUE(err.contains("cannot be opened")) << err.constData();
    // An outline file that is none.
    sxtest::WriteFile(root + "junk/JUNK.svx", "not an outline");
    // A file with the .svx extension but arbitrary text is also reported with status 2.
    EXPECT_EQ(Check({root + "junk/JUNK.svx"}, &out, &err), 2);
    // No lesson, a missing file, an unknown option.
    EXPECT_EQ(Check({}, &out, &err), 2);
    EXPECT_EQ(Check({root + "none.svx"}, &out, &err), 2);
    // An unknown option prints the usage text on standard error and ends with status 2.
    EXPECT_EQ(Check({svx, "--yaml"}, &out, &err), 2);
    EXPECT_TRUE(err.contains("Usage: lessonkit check LESSON [--json]")) << err.constData();
    // --help is not an error: it exits 0 and describes the output format on standard output.
    EXPECT_EQ(Check({"--help"}, &out, &err), 0);
    EXPECT_TRUE(out.contains("<outline path>: <object name>: <fault>")) << out.constData();
}

} // namespace
