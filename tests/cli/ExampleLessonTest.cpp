// The documented example: examples/first-lesson built with lessonkit build and played with
// lessonkit play under its script, as docs/lesson-source.md and docs/lessonkit-script.md
// walk through it. What the pages say the run does is what the trace must show.
#include "cli/CliFixture.h"

#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

using clitest::CliRun;

QList<QJsonObject> TraceEvents(const QByteArray& trace)
{
    QList<QJsonObject> out;
    for (const QByteArray& line : trace.split('\n'))
        if (!line.trimmed().isEmpty())
            out << QJsonDocument::fromJson(line).object();
    return out;
}

// The events that a lesson author asserts, written as the page shows them (without the
// times "t" and "clock").
QStringList Picked(const QList<QJsonObject>& events)
{
    static const QStringList kinds = {"start", "answer", "response", "change", "end"};
    QStringList out;
    for (QJsonObject e : events) {
        if (!kinds.contains(e.value("ev").toString()))
            continue;
        e.remove("t");
        e.remove("clock");
        out << QString::fromUtf8(QJsonDocument(e).toJson(QJsonDocument::Compact));
    }
    return out;
}

const QString kExample = sxtest::SourceDir() + "/examples/first-lesson/";

// Plays the example, built into dir/lesson, from `lesson` under its script; the exit status.
int PlayExample(const QString& dir, const QString& lesson, const QStringList& more, QByteArray& err)
{
    QByteArray out;
    return sxtest::RunLessonkit(QStringList{"play", lesson, "--root", dir + "run", "--script",
                                            kExample + "first-lesson.script", "--trace", dir + "trace.jsonl",
                                            "--timeout", "100"}
                                    + more,
                                &out, &err, 110000);
}

TEST(ExampleLesson, BuildsAndPlaysAsTheDocumentationSays)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QString dir = tmp.path() + "/";
    QByteArray out, err;
    ASSERT_EQ(sxtest::RunLessonkit({"build", kExample + "first-lesson.json", dir + "lesson"}, &out, &err), 0)
        << err.constData();
    for (const char* file : {"FIRST.svx", "FIRST.mdb", "LOGO.BMP"})
        EXPECT_TRUE(QFileInfo(dir + "lesson/" + file).isFile()) << file;

    const int status = PlayExample(dir, dir + "lesson/FIRST.svx", {"--shots", dir + "shots", "--seed", "1"}, err);
    const QList<QJsonObject> events = TraceEvents(sxtest::ReadFile(dir + "trace.jsonl"));
    ASSERT_EQ(status, 0) << err.constData() << sxtest::ReadFile(dir + "trace.jsonl").constData();

    // The run as docs/lessonkit-script.md prints it.
    const QStringList expected = {
        R"({"ev":"start","lesson":"FIRST","user":"PARSER"})",
        R"({"answer":"","attempt":1,"ev":"answer"})",
        R"({"ev":"response","repeat":0,"response_id":null,"score":0})",
        R"({"answer":"Lyon","attempt":1,"ev":"answer"})",
        R"({"ev":"response","repeat":9,"response_id":2102,"score":0})",
        R"({"answer":"Paris","attempt":2,"ev":"answer"})",
        R"({"ev":"response","repeat":0,"response_id":2101,"score":1})",
        R"({"ev":"change","id":2020,"original":2002,"undo":false})",
        R"({"ev":"change","id":2021,"original":2011,"undo":false})",
        R"({"answer":"A,C","attempt":1,"ev":"answer"})",
        R"({"ev":"response","repeat":0,"response_id":3101,"score":2})",
        R"({"answer":"A,C","attempt":1,"ev":"answer"})",
        R"({"ev":"response","repeat":0,"response_id":null,"score":0})",
        R"({"completed":true,"ev":"end"})",
    };
    EXPECT_EQ(Picked(events), expected);

    // No script line missed its target, and nothing went wrong in the lesson.
    for (const QJsonObject& e : events)
        EXPECT_NE(e.value("ev").toString(), "error") << QJsonDocument(e).toJson(QJsonDocument::Compact).constData();

    // What the learner saw: the welcome page's picture, the typed field, the check boxes.
    QSet<qint64> shown;
    for (const QJsonObject& e : events)
        if (e.value("ev").toString() == "show")
            shown.insert(e.value("id").toInteger());
    for (qint64 id : {1003, 2010, 2011, 3010, 3011, 3012})
        EXPECT_TRUE(shown.contains(id)) << id;
    for (const char* shot : {"welcome", "wrong-answer", "right-answer"})
        EXPECT_TRUE(QFileInfo(dir + "shots/" + shot + ".png").isFile()) << shot;

    // The score at the end, and the statistics the lesson asks for (delimiter ";").
    QJsonObject vars;
    for (const QJsonObject& e : events)
        if (e.value("ev").toString() == "vars")
            vars = e.value("values").toObject();
    EXPECT_EQ(vars.value("SCORE").toString(), "3");
    EXPECT_EQ(vars.value("TOTAL").toString(), "3");
    EXPECT_EQ(vars.value("%SCORE").toString(), "100");
    // One line per element met: first and last name, option, element, the right answer,
    // the learner's last answer, attempts, best score, score.
    const QByteArray statistics = sxtest::ReadFile(dir + "run/DATA/FIRST.STA");
    EXPECT_TRUE(statistics.startsWith("TRAINEE;STUDENT;Lesson;Welcome;;;1;0;0\r\n"
                                      "TRAINEE;STUDENT;Lesson;Capital city;Paris;Paris;2;1;1\r\n"
                                      "TRAINEE;STUDENT;Lesson;Fruit;A,C;A,C;1;2;2\r\n"))
        << statistics.constData();
}

} // namespace

TEST(ExampleLesson, PlaysFromItsFolderAsTheParserDoes)
{
    // lessonkit play takes LESSON as the player does: a folder plays the one outline in it.
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QString dir = tmp.path() + "/";
    QByteArray out, err;
    ASSERT_EQ(sxtest::RunLessonkit({"build", kExample + "first-lesson.json", dir + "lesson"}, &out, &err), 0)
        << err.constData();
    const int status = PlayExample(dir, dir + "lesson", {"--fast"}, err);
    const QList<QJsonObject> events = TraceEvents(sxtest::ReadFile(dir + "trace.jsonl"));
    ASSERT_EQ(status, 0) << err.constData();
    ASSERT_FALSE(events.isEmpty());
    EXPECT_EQ(events.first().value("lesson").toString(), "FIRST");
    EXPECT_EQ(events.last().value("completed").toBool(), true);
}
