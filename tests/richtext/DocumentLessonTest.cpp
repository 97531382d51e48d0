// Documents that lessons open and print, in whole lessons played by `lessonkit play`:
// our own printing into a PDF file (its text and margins read back with pdftotext), the
// prepared copy with the variables put in, and the desktop's handler and print command,
// played by stand-in programs that write down their arguments.
#include "answer/AnswerLessons.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>

using namespace answertest;
using enginetest::PlayResult;

namespace {

QString FileField(const QString& name) { return "FileName=" + name.leftJustified(12, u' ') + name; }

QJsonArray Special(int id, int type, const QString& file, const QString& parameter)
{
    return Record(QStringLiteral("[SPECIALOBJECT]"), id, "Doc" + QString::number(id),
                  {FileField(file), "SpecialType=" + QString::number(type), "SpecialParameter=" + parameter});
}

// The text of a PDF, and the left edge (points) of its first word, by pdftotext.
struct PdfText {
    QString text;
    double firstLeft = -1, firstTop = -1;
};
PdfText ReadPdf(const QString& pdf)
{
    PdfText out;
    QByteArray text;
    EXPECT_EQ(sxtest::RunProgram("pdftotext", {"-layout", pdf, "-"}, &text), 0) << "pdftotext (scripts/setup installs it)";
    out.text = QString::fromUtf8(text).simplified();
    QByteArray html;
    sxtest::RunProgram("pdftotext", {"-bbox", pdf, "-"}, &html);
    static const QRegularExpression word(R"re(<word xMin="([\d.]+)" yMin="([\d.]+)")re");
    const auto m = word.match(QString::fromUtf8(html));
    if (m.hasMatch()) {
        out.firstLeft = m.captured(1).toDouble();
        out.firstTop = m.captured(2).toDouble();
    }
    return out;
}

class DocumentLessonTest : public enginetest::LessonTest {
protected:
    // A lesson whose one page runs the special action and then waits for a click on OK.
    QString Build1(const QString& name, const QJsonArray& special, const QJsonObject& files)
    {
        Entity page{2, "Page", 100, 5};
        page.list = special;
        page.interaction = MainButton(4, "OK", "OK", 40, 300);
        page.responses = {{501}};
        QJsonObject lesson = Lesson(name, {{0, "Root", 0, 1}, {1, "Opt", 10, 3}, page});
        lesson.insert("files", files);
        return Build(lesson);
    }
    void WriteSource(const QString& file, const QByteArray& bytes) { sxtest::WriteFile(root + "src/" + file, bytes); }
};

} // namespace

TEST_F(DocumentLessonTest, PrintingPutsTheVariablesInAndKeepsTheRtfMargins)
{
    // A letter with a left margin of two inches and a top margin of one; the learner's
    // first name goes in, and a value may never change the document (braces stay text).
    WriteSource("letter.rtf", "{\\rtf1\\ansi\\margl2880\\margr1440\\margt1440\\margb1440{\\fonttbl{\\f0 DejaVu Sans;}}"
                              "\\f0\\fs24 Dear [FIRSTNAME],\\par {\\b well done} on [FULLNAME].\\par [NOSUCH] [[x]\\par}");
    const QString svx = Build1("PRINTING", Special(7, 4, "LETTER.RTF", "True"), {{"LETTER.RTF", "letter.rtf"}});
    const QString pdf = root + "out.pdf";
    const PlayResult r = Play({svx, "--print-pdf", pdf}, "click @OK\n");
    ASSERT_EQ(r.status, 0) << r.err.constData();
    ASSERT_TRUE(QFile::exists(pdf)) << r.Summary().join(' ').toStdString();
    const PdfText text = ReadPdf(pdf);
    EXPECT_TRUE(text.text.contains("Dear TRAINEE,")) << text.text.toStdString();
    EXPECT_TRUE(text.text.contains("well done on TRAINEE STUDENT.")) << text.text.toStdString();
    EXPECT_TRUE(text.text.contains("[[x]")) << text.text.toStdString();
    EXPECT_FALSE(text.text.contains("FIRSTNAME"));
    // The margins: 2880 twips are 144 points from the left, 1440 are 72 from the top.
    EXPECT_NEAR(text.firstLeft, 144, 3);
    EXPECT_NEAR(text.firstTop, 72, 8);
    // The prepared copy is one file, PRINT.RTF in TempPath, and with the record flag a copy
    // named after the document and the run stays beside it.
    const QDir temp(root + "run/TEMP");
    EXPECT_TRUE(temp.exists("PRINT.RTF"));
    EXPECT_FALSE(temp.exists("print.RTF"));
    const QStringList kept = temp.entryList({"LETTER *.RTF"}, QDir::Files);
    ASSERT_EQ(kept.size(), 1) << temp.entryList().join(' ').toStdString();
    EXPECT_TRUE(sxtest::ReadFile(temp.filePath(kept[0])).contains("Dear TRAINEE,"));
}

TEST_F(DocumentLessonTest, ACancelledPrinterDialogPrintsNothingAndIsLogged)
{
    WriteSource("notes.doc", "Some notes\r\n");
    const QString svx = Build1("CANCEL", Special(7, 4, "NOTES.DOC", "False"), {{"NOTES.DOC", "notes.doc"}});
    const PlayResult r = Play({svx, "--print-pdf", ""}, "click @OK\n");
    ASSERT_EQ(r.status, 0) << r.err.constData();
    bool logged = false;
    for (const auto& e : r.Of("error"))
        logged = logged || e.o.value("proc").toString().startsWith("Print_Document: ");
    EXPECT_TRUE(logged) << r.Summary().join(' ').toStdString();
    // A document of another type is prepared as text.
    EXPECT_TRUE(QFile::exists(root + "run/TEMP/PRINT.TXT"));
}

TEST_F(DocumentLessonTest, TheDesktopOpensAndPrintsThroughItsOwnPrograms)
{
    // Stand-ins for the desktop's opener and the print command write down their arguments.
    const QString bin = root + "bin/";
    QDir().mkpath(bin);
    for (const char* name : {"xdg-open", "lp"}) {
        const QString script = QStringLiteral("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '%1%2.args'\n")
                                   .arg(root, QString::fromLatin1(name));
        sxtest::WriteFile(bin + name, script.toUtf8());
        QFile::setPermissions(bin + name, QFile::permissions(bin + name) | QFileDevice::ExeOwner);
    }
    WriteSource("guide.pdf", "%PDF-1.4 stand-in\n");
    WriteSource("notes.txt", "Notes for [FIRSTNAME]\n");
    Entity page{2, "Page", 100, 5};
    page.list = Concat({Special(7, 3, "GUIDE.PDF", "False"), Special(8, 5, "NOTES.TXT", "False")});
    page.interaction = MainButton(4, "OK", "OK", 40, 300);
    page.responses = {{501}};
    QJsonObject lesson = Lesson("DESKTOP", {{0, "Root", 0, 1}, {1, "Opt", 10, 3}, page});
    lesson.insert("files", QJsonObject{{"GUIDE.PDF", "guide.pdf"}, {"NOTES.TXT", "notes.txt"}});
    const QString svx = Build(lesson);
    const QByteArray oldPath = qgetenv("PATH");
    qputenv("PATH", bin.toUtf8() + ":" + oldPath);
    const PlayResult r = Play({svx}, "click @OK\n");
    qputenv("PATH", oldPath);
    ASSERT_EQ(r.status, 0) << r.err.constData();
    // The programs run on their own; give them the moment they need to write.
    for (int i = 0; i < 100 && !(QFile::exists(root + "xdg-open.args") && QFile::exists(root + "lp.args")); ++i)
        QThread::msleep(100);
    const QString lessonFolder = QFileInfo(svx).absolutePath();
    // The busy pointer came and went once for each of the two.
    QStringList pointer;
    for (const enginetest::TraceEvent& e : r.Of("pointer"))
        pointer << (e.o.value("busy").toBool() ? "busy" : "default");
    EXPECT_EQ(pointer, QStringList({"busy", "default", "busy", "default"}));
    EXPECT_EQ(QString::fromUtf8(sxtest::ReadFile(root + "xdg-open.args")), lessonFolder + "/GUIDE.PDF\n");
    EXPECT_EQ(QString::fromUtf8(sxtest::ReadFile(root + "lp.args")), "--\n" + lessonFolder + "/NOTES.TXT\n");
}

TEST_F(DocumentLessonTest, TheDemoLessonPrintsItsResultsOnRequest)
{
    // The demo's results page: the link "print your results" (in the line at 40,350)
    // prints RESULTS.RTF with the learner's name and score put in.
    const QString src = sxtest::SourceDir() + "/examples/demo/demo.json";
    ASSERT_EQ(sxtest::RunLessonkit({"build", src, root + "lessons/demo"}), 0);
    const QString pdf = root + "results.pdf";
    const PlayResult r = Play({root + "lessons/demo/DEMO.svx", "--print-pdf", pdf, "--seed", "7"},
                              "click @Results\nclick 275,360\nclick @Next\nbox yes\nclick @Exit\n");
    ASSERT_EQ(r.status, 0) << r.err.constData();
    ASSERT_TRUE(QFile::exists(pdf)) << r.Summary().join(' ').toStdString();
    const PdfText text = ReadPdf(pdf);
    EXPECT_TRUE(text.text.contains("Sorvex demo lesson: results")) << text.text.toStdString();
    EXPECT_TRUE(text.text.contains("Learner: TRAINEE")) << text.text.toStdString();
    EXPECT_TRUE(text.text.contains("The sun is a star: not answered yet")) << text.text.toStdString();
    EXPECT_FALSE(text.text.contains("[SCORE]"));
}

TEST_F(DocumentLessonTest, ADesktopWithoutAnOpenerSaysSo)
{
    // No opener program at all: the learner is told that the application for the file
    // could not be found (message 2), and the lesson goes on.
    WriteSource("guide.pdf", "%PDF-1.4 stand-in\n");
    const QString svx = Build1("NOOPENER", Special(7, 3, "GUIDE.PDF", "False"), {{"GUIDE.PDF", "guide.pdf"}});
    QDir().mkpath(root + "empty");
    const QByteArray oldPath = qgetenv("PATH");
    qputenv("PATH", (root + "empty").toUtf8());
    const PlayResult r = Play({svx}, "box ok\nclick @OK\n");
    qputenv("PATH", oldPath);
    ASSERT_EQ(r.status, 0) << r.err.constData();
    EXPECT_TRUE(r.Summary().contains("message:2")) << r.Summary().join(' ').toStdString();
}

TEST_F(DocumentLessonTest, APrintCommandThatFailsIsReportedByHowItFailed)
{
    // The print command is waited for under the busy pointer; then the learner hears how
    // it went: killed on the way (as when memory runs out) message 1, a command that
    // cannot be started message 3, one that ends with an error message 4, and a command
    // that queued the job nothing at all.
    WriteSource("notes.txt", "Notes\n");
    const QString svx = Build1("PRINTFAIL", Special(7, 5, "NOTES.TXT", "False"), {{"NOTES.TXT", "notes.txt"}});
    const QString bin = root + "bin/";
    QDir().mkpath(bin);
    const struct {
        const char* script;
        const char* messages;
    } cases[] = {{"#!/bin/sh\nkill -9 $$\n", "message:1"},
                 {"#!/nowhere/sh\n", "message:3"},
                 {"#!/bin/sh\necho 'lp: Error - no default destination available.' >&2\nexit 1\n", "message:4"},
                 {"#!/bin/sh\necho 'request id is P-1 (1 file(s))'\n", ""}};
    for (const auto& c : cases) {
        sxtest::WriteFile(bin + "lp", c.script);
        QFile::setPermissions(bin + "lp", QFile::permissions(bin + "lp") | QFileDevice::ExeOwner);
        const QByteArray oldPath = qgetenv("PATH");
        qputenv("PATH", bin.toUtf8() + ":" + oldPath);
        const PlayResult r = Play({svx}, "box ok\nclick @OK\n");
        qputenv("PATH", oldPath);
        ASSERT_EQ(r.status, 0) << r.err.constData();
        const QStringList messages = r.Summary({"message"});
        EXPECT_EQ(messages.join(' '), QString::fromLatin1(c.messages)) << c.script;
        // The pointer was busy while the command ran and back before any message.
        QStringList order;
        for (const enginetest::TraceEvent& e : r.events) {
            if (e.ev() == "pointer")
                order << (e.o.value("busy").toBool() ? "busy" : "default");
            else if (e.ev() == "message")
                order << "message";
        }
        EXPECT_EQ(order.mid(0, 2), QStringList({"busy", "default"})) << c.script;
        for (const enginetest::TraceEvent& e : r.Of("message"))
            EXPECT_EQ(e.o.value("title").toString(), "File Error");
    }
}
