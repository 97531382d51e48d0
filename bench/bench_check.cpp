// lessonkit check on a 1,000-element lesson, timed from process start to exit: the target
// is under 10 seconds. The lesson is written once as lesson source and built with
// `lessonkit build`: a main menu with ten menu buttons, ten options of 100 elements, each
// element with a background, two pictures, a variable action, an answer button and two
// responses with conditions and feedback pictures.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>

namespace {

// Set by main before any benchmark runs; BuildLesson writes both the lesson source and the built
// lesson under it, so everything is removed when main's directory goes out of scope.
QTemporaryDir* g_dir = nullptr;

// Each line becomes one string element of the JSON array, in order.
void Append(QJsonArray& to, const QStringList& lines)
{
    for (const QString& l : lines)
        to.append(l);
}

// These are the opening lines shared by every object record. Callers add their own kind-specific
// lines, which must end with [ENDOFOBJECT].
QStringList Common(const QString& header, int id, const QString& name)
{
    return {QStringLiteral("[STARTOFOBJECT]"), header, QStringLiteral("ActionName=") + name,
            QStringLiteral("Reference="), QStringLiteral("PersistentBackground=False"),
            QStringLiteral("PersistentForeground=False"), QStringLiteral("ObjectID=") + QString::number(id),
            QStringLiteral("ChangeAction=False")};
}

// The picture refers to PIC.PNG, which BuildLesson's "files" map ties to the generated red image.
QStringList Picture(int id, const QString& name)
{
    return Common(QStringLiteral("[IMAGEOBJECT]"), id, name) +
           QStringList{QStringLiteral("FileName=PIC.PNG     PIC.PNG"), QStringLiteral("PropertyString="),
                       QStringLiteral("[ENDOFOBJECT]")};
}

// A main button (ButtonType at column 134, OptionID at 136 of its PropertyString).
QStringList Button(int id, const QString& name, int buttonType, int optionId)
{
    // The PropertyString is 157 characters of '0'. put overwrites a 1-based column range with the
    // value right-justified in spaces. Every value written here fits its width, so the string
    // stays 157 long and later columns keep their positions.
    QString ps(157, u'0');
    auto put = [&](int column, int width, qint64 value) {
        ps.replace(column - 1, width, QString::number(value).rightJustified(width, u' '));
    };
    put(1, 6, 540);
    put(7, 6, 4500);
    // Each button is placed by its id's last digit. For example, id 53 gives 600 + 600 * 3 = 2400,
    // written as "  2400" into columns 13 to 18.
    put(13, 6, 600 + 600 * (id % 10));
    put(19, 6, 2400);
    put(32, 2, -1);
    put(36, 4, 12);
    put(71, 3, 1);
    put(74, 3, 1);
    put(77, 1, 1);
    put(98, 2, 2);
    put(100, 2, 1);
    put(134, 2, buttonType);
    put(136, 6, optionId);
    put(154, 2, -1);
    put(156, 2, -1);
    return Common(QStringLiteral("[MAINBUTTONOBJECT]"), id, name) +
           QStringList{QStringLiteral("PropertyString=") + ps, QStringLiteral("Tag="), QStringLiteral("Value=") + name,
                       QStringLiteral("ButtonSound1="), QStringLiteral("ButtonSound2="),
                       QStringLiteral("ButtonFeedbackSound="), QStringLiteral("ButtonFeedbackText="),
                       QStringLiteral("ButtonResponseValue="), QStringLiteral("PictureArrayLength=0"),
                       QStringLiteral("MenuTickImage="), QStringLiteral("CaptureVideo="), QStringLiteral("MouseIcon="),
                       QStringLiteral("Caption=") + name, QStringLiteral("[ENDOFCAPTION]"),
                       QStringLiteral("FontNameStr=Arial"), QStringLiteral("CCBFileName="), QStringLiteral("Key1="),
                       QStringLiteral("Key2="), QStringLiteral("[ENDOFOBJECT]")};
}

// This raises variable 12 by one each time it runs. Variable 12 is declared as Count in the lesson
// row's Preferences.
QStringList AddOne(int id)
{
    return Common(QStringLiteral("[VARIABLEOBJECT]"), id, QStringLiteral("Count")) +
           QStringList{QStringLiteral("ExpressionNumber=1"), QStringLiteral("Expression=[12]=[12]+1"),
                       QStringLiteral("[ENDOFEXPRESSSION]"), QStringLiteral("PropertyString=0"),
                       QStringLiteral("[ENDOFOBJECT]")};
}

// A response row holds a single condition line. It ends with [STARTOBJECTLIST], followed by the
// feedback picture's object lines.
QJsonArray Response(int id, const QString& condition, int feedbackId)
{
    QJsonArray a;
    Append(a, {QStringLiteral("RESPONSENAME=R%1").arg(id), QString(), QStringLiteral("FILTER=C"),
               QStringLiteral("ATTEMPT=ALL"), QStringLiteral("CONDITIONS=1"), condition,
               QStringLiteral("LESSONFLOW=CONTIN"), QStringLiteral("REPEAT=NONE"), QStringLiteral("SCORE=1"),
               QStringLiteral("LEAVEFEEDBACK=FALSE"), QStringLiteral("[STARTOBJECTLIST]")});
    Append(a, Picture(feedbackId, QStringLiteral("Feedback")));
    return a;
}

// Writes the lesson source and builds it; the outline file's path.
QString BuildLesson(int elements)
{
    const QString src = g_dir->filePath(QStringLiteral("src"));
    QDir().mkpath(src);
    QImage red(40, 30, QImage::Format_RGB32);
    red.fill(Qt::red);
    red.save(src + QStringLiteral("/pic.png"));

    QJsonArray outline, lesson, elementRows, responses;
    auto item = [&](int level, const QString& caption, int id, int type) {
        outline.append(QJsonObject{{"level", level}, {"caption", caption}, {"id", id}, {"type", type}});
    };
    const QStringList declared{QStringLiteral("Width=640"), QStringLiteral("Height=480"),
                               QStringLiteral("[STARTUSERVARIABLES]"),
                               QStringLiteral("|NAME=Count||DESCRIPTION=||TYPE=0||ID=12|"),
                               QStringLiteral("[ENDUSERVARIABLES]")};
    item(0, QStringLiteral("Large lesson"), 0, 1);
    lesson.append(QJsonObject{{"ID#", 0}, {"Type", "1"}, {"Name", "Large lesson"},
                              {"Preferences", QJsonArray::fromStringList(declared)}});
    item(1, QStringLiteral("Main menu"), 1, 2);
    QJsonArray menuButtons;
    // This is one option per started hundred elements: 1000 gives 10 options, and 1050 would give
    // 11.
    const int options = (elements + 99) / 100;
    for (int k = 0; k < options; ++k)
        Append(menuButtons, Button(50 + k, QStringLiteral("Part %1").arg(k + 1), 3, 10 + k));
    lesson.append(QJsonObject{{"ID#", 1}, {"Type", "2"}, {"Name", "Main menu"}, {"Interaction", menuButtons}});

    const QString answerIsA = QStringLiteral("IF   ANSWER               V0000      =     A");
    const QString otherwise = QStringLiteral("ELSE");
    int responseId = 1;
    for (int e = 0; e < elements; ++e) {
        // A new option row and its outline entry at level 2 come before that option's hundred
        // elements at level 3. For example, e = 250 falls in option 12, captioned "Part 3".
        if (e % 100 == 0) {
            const int option = 10 + e / 100;
            const QString caption = QStringLiteral("Part %1").arg(e / 100 + 1);
            item(2, caption, option, 3);
            lesson.append(QJsonObject{{"ID#", option}, {"Type", "3"}, {"Name", caption}});
        }
        // Element ids start at 1000. The lesson row is 0, the menu is 1, and options are 10
        // upward, staying below 1000 while elements number at most 99,000.
        const int id = 1000 + e;
        const QString caption = QStringLiteral("Question %1").arg(e + 1);
        item(3, caption, id, 6);
        QJsonArray list, interaction;
        // The object ids 1 to 5 are local to each element. The two responses' feedback pictures
        // take 6 and 7.
        Append(list, Common(QStringLiteral("[BACKGROUNDOBJECT]"), 1, QStringLiteral("Back")) +
                         QStringList{QStringLiteral("FileName=PIC.PNG"), QStringLiteral("PropertyString="),
                                     QStringLiteral("[ENDOFOBJECT]")});
        Append(list, Picture(2, QStringLiteral("Left")));
        Append(list, Picture(3, QStringLiteral("Right")));
        Append(list, AddOne(4));
        Append(interaction, Button(5, QStringLiteral("A"), 0, 0));
        elementRows.append(QJsonObject{{"ID#", id}, {"Type", "6"}, {"Name", caption}, {"ObjectList", list},
                                       {"Interaction", interaction}});
        // The first response fires when the answer is A, the second otherwise.
        const QStringList conditions{answerIsA, otherwise};
        for (int k = 0; k < 2; ++k) {
            responses.append(QJsonObject{{"ID#", id}, {"Response_ID", responseId}, {"Sequence#", k + 1},
                                         {"Element_Name", caption}, {"TableType", 0},
                                         {"Response", Response(responseId, conditions[k], 6 + k)}});
            // responseId runs across all elements, so element e gets responses 2e + 1 and 2e + 2.
            ++responseId;
        }
    }
    const QJsonObject json{{"name", "LARGE"},
                           {"outline", outline},
                           {"tables", QJsonObject{{"Lesson", lesson}, {"Elements", elementRows}, {"Response", responses}}},
                           {"files", QJsonObject{{"PIC.PNG", "pic.png"}}}};
    QFile f(src + QStringLiteral("/large.json"));
    // Without the source file there is nothing to build or time, so the run stops.
    if (!f.open(QIODevice::WriteOnly))
        std::abort();
    f.write(QJsonDocument(json).toJson(QJsonDocument::Compact));
    f.close();
    const QString out = g_dir->filePath(QStringLiteral("lesson"));
    // QProcess::execute answers the exit code, or a negative number when the program could not
    // start or crashed. Either way a nonzero result means no lesson was built.
    if (QProcess::execute(QStringLiteral(LESSONKIT_PATH), {QStringLiteral("build"), f.fileName(), out}) != 0)
        std::abort();
    return out + QStringLiteral("/LARGE.svx");
}

void BM_CheckLesson(benchmark::State& state)
{
    const int elements = int(state.range(0));
    // The lesson is built once, outside the timed loop. Only the check process below is timed.
    const QString svx = BuildLesson(elements);
    int status = -1;
    QByteArray printed;
    for (auto _ : state) {
        QElapsedTimer t;
        // The timer covers starting the process, the check itself and its exit. This matches the
        // target of under 10 seconds from start to exit.
        t.start();
        QProcess p;
        p.start(QStringLiteral(LESSONKIT_PATH), {QStringLiteral("check"), svx});
        if (!p.waitForFinished(120000)) {
            state.SkipWithError("lessonkit check did not finish");
            return;
        }
        // Manual time is reported in seconds, converted from the nanoseconds measured.
        state.SetIterationTime(double(t.nsecsElapsed()) / 1e9);
        // Only the last iteration's status and output are kept, and they are checked after the
        // loop.
        status = p.exitCode();
        printed = p.readAllStandardOutput();
    }
    // A nonzero exit means the check reported faults in the generated lesson. Its output is shown
    // so that the source built above can be corrected.
    if (status != 0) {
        std::fprintf(stderr, "lessonkit check found faults in the benchmark's lesson:\n%s\n", printed.constData());
        state.SkipWithError("the benchmark's lesson is not clean");
        return;
    }
    state.counters["elements"] = elements;
}
// The benchmark checks 1,000 elements, three times, reporting the manually measured time in
// seconds.
BENCHMARK(BM_CheckLesson)->Arg(1000)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // The directory lives in main so that it outlives every benchmark run, and it is deleted on
    // return.
    QTemporaryDir dir;
    g_dir = &dir;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
