// The command line, path splitting, the learner file, the exit-key rule and the
// result lines.
#include "ShellFixture.h"

#include "data/LessonStore.h"
#include "data/Outline.h"
#include "engine/Scoring.h"
#include "objects/PendingFeatures.h"
#include "platform/SxError.h"
#include "platform/TextFiles.h"
#include "shell/RunParameters.h"
#include "shell/Startup.h"
#include "vars/Variables.h"
#include "support/TestSupport.h"

#include <QElapsedTimer>
#include <QFile>
#include <QSettings>
#include <thread>

using namespace sx;
using sxtest::ShellTest;

namespace {

// One command line with what reading it should give: the folder and file returned, the run user
// left in Settings, TestingFrom, BackgroundEnd and LessonPreferencePos on the engine, whether a
// run key was seen, and whether reading stopped early.
struct CmdCase {
    const char* cmd;
    const char* folder;
    const char* file;
    const char* user;
    int testingFrom;
    int backgroundEnd;
    int lessonPos;
    bool runKey;
    bool stopped;
};

} // namespace

// Without a path separator the folder part is the first two characters plus a backslash. That is
// why "DEMO.SVX" gives "DE\" and "|TESTINGFROM=5" gives "|T\". A stopped read returns an empty
// folder and file.
TEST_F(ShellTest, CommandLineTable)
{
    const CmdCase cases[] = {
        // A plain lesson path.
        {R"(C:\LESSONS\DEMO.SVX)", R"(C:\LESSONS\)", "DEMO.SVX", "PARSER", 1, 0, 0, false, false},
        {"/home/l/DEMO.svx", "/home/l/", "DEMO.svx", "PARSER", 1, 0, 0, false, false},
        // No separator: the file part is empty (the program then ends).
        {"DEMO.SVX", R"(DE\)", "", "PARSER", 1, 0, 0, false, false},
        // The editor's pairs.
        {R"(|USER=ANNE|LESSON=C:\L\A.SVX|TESTINGFROM=5)", R"(C:\L\)", "A.SVX", "ANNE", 5, 0, 0, true, false},
        {"|user=anne|Lesson=/l/a.svx", "/l/", "a.svx", "anne", 1, 0, 0, true, false},
        {"ignored text|USER=BOB|LESSON=/x/B.SVX", "/x/", "B.SVX", "BOB", 1, 0, 0, true, false},
        {"|USER=ANNE |LESSON=/l/A.svx", "/l/", "A.svx", "ANNE ", 1, 0, 0, true, false},
        {"|LESSON=http://host/l/A.svx|USER=W", "http://host/l/", "A.svx", "W", 1, 0, 0, true, false},
        // Only TESTINGFROM: none of the run keys, so the whole text is a lesson path.
        {"|TESTINGFROM=5", R"(|T\)", "", "PARSER", 5, 0, 0, false, false},
        // Numbers: leading number, rounded half to even.
        {"|BACKGROUNDEND=2.5|USER=X|LESSON=/l/A.svx", "/l/", "A.svx", "X", 1, 2, 0, true, false},
        {"|BACKGROUNDEND=3.5abc|USER=X|LESSON=/l/A.svx", "/l/", "A.svx", "X", 1, 4, 0, true, false},
        {"|LESSONPREFERENCEPOS=123456|LESSON=/l/A.svx", "/l/", "A.svx", "PARSER", 1, 0, 123456, true, false},
        // A number that does not fit stops the reading at that pair.
        {"|USER=ANNE|TESTINGFROM=70000|LESSON=/l/A.svx", "", "", "ANNE", 1, 0, 0, true, true},
        {"|TESTINGFROM=70000|USER=ANNE|LESSON=/l/A.svx", "", "", "PARSER", 1, 0, 0, false, true},
        // A key runs to the first "=" after its "|".
        {"|USERX|USER=ANNE", R"(|U\)", "", "PARSER", 1, 0, 0, false, false},
        // Unknown keys are skipped; a pair without "=" ends the scan.
        {"|FOO=1|USER=ANNE|LESSON=/l/A.svx|BAR", "/l/", "A.svx", "ANNE", 1, 0, 0, true, false},
        // The run user becomes part of file names: only a plain name is taken.
        {"|USER=../evil|LESSON=/l/A.svx", "/l/", "A.svx", "PARSER", 1, 0, 0, true, false},
        {R"(|USER=a\b|LESSON=/l/A.svx)", "/l/", "A.svx", "PARSER", 1, 0, 0, true, false},
        {"|USER=..|LESSON=/l/A.svx", "/l/", "A.svx", "PARSER", 1, 0, 0, true, false},
        {"|USER=|LESSON=/l/A.svx", "/l/", "A.svx", "PARSER", 1, 0, 0, true, false},
    };
    for (const CmdCase& c : cases) {
        SCOPED_TRACE(c.cmd);
        // Each case starts from a reset engine with run user PARSER and the exit key off. A case
        // that sets no user therefore shows PARSER, and the exit-key check sees only what this
        // command line did.
        ResetEngine();
        Settings().RunUser = QStringLiteral("PARSER");
        Settings().ExitKeyEnabled = false;
        const CommandLineResult r = ReadCommandLine(QString::fromUtf8(c.cmd));
        EXPECT_EQ(r.folder, QString::fromUtf8(c.folder));
        EXPECT_EQ(r.file, QString::fromUtf8(c.file));
        EXPECT_EQ(Settings().RunUser, QString::fromUtf8(c.user));
        EXPECT_EQ(Engine().TestingFrom, c.testingFrom);
        EXPECT_EQ(Engine().BackgroundEnd, c.backgroundEnd);
        EXPECT_EQ(Engine().LessonPreferencePos, c.lessonPos);
        // The exit key is expected on exactly when LESSONPREFERENCEPOS gave a non-zero position,
        // which only the 123456 case does.
        EXPECT_EQ(Settings().ExitKeyEnabled, c.lessonPos != 0);
        // In the two stopping cases the order matters. When USER comes before the oversized
        // TESTINGFROM, ANNE is taken and a run key counts. When TESTINGFROM comes first, nothing
        // is taken.
        EXPECT_EQ(r.hadRunKey, c.runKey);
        EXPECT_EQ(r.stopped, c.stopped);
    }
}

// The marker file is the run user's name plus ".par" in TempPath. It makes the launch a testing
// one only after run keys were read.
TEST_F(ShellTest, MarkerFileMakesATestingLaunchOnlyWithRunKeys)
{
    sxtest::WriteFile(Settings().TempPath + "ANNE.par", "");
    ReadCommandLine(QStringLiteral("|USER=ANNE|LESSON=/l/A.svx"));
    EXPECT_TRUE(Settings().LaunchedForTesting);

    Settings().LaunchedForTesting = false;
    Settings().RunUser = QStringLiteral("ANNE");
    ReadCommandLine(QStringLiteral("/l/ANNE.svx")); // no run key: no marker test
    EXPECT_FALSE(Settings().LaunchedForTesting);

    Settings().RunUser = QStringLiteral("PARSER");
    // USER=ANNE is read first, so the marker exists, but the oversized TESTINGFROM stops the
    // reading and the marker is not tested.
    ReadCommandLine(QStringLiteral("|USER=ANNE|TESTINGFROM=99999|LESSON=/l/A.svx")); // stopped
    EXPECT_FALSE(Settings().LaunchedForTesting);
}

// ININAME=RUN takes TempPath and DataPath from the [Paths] section of RUN.INI under the root's
// WINDOWS folder. DataPath gains a trailing slash ("D2" gives "D2/"). SorvexPath and SystemPath
// come from BaseFolder, and none of these folders is made.
TEST_F(ShellTest, IniNameReadsTheFoldersFromThatFileWithoutCreatingThem)
{
    Settings().BaseFolder = root + "BASE/";
    sxtest::WriteFile(root + "WINDOWS/RUN.INI",
                      "[Paths]\r\nTempPath=" + (root + "T2/").toUtf8() + "\r\nDataPath=" +
                          (root + "D2").toUtf8() + "\r\n");
    const CommandLineResult r = ReadCommandLine(QStringLiteral("|ININAME=RUN|LESSON=/l/A.svx"));
    EXPECT_TRUE(r.hadRunKey);
    EXPECT_EQ(Settings().IniName, "RUN");
    EXPECT_EQ(Settings().TempPath, root + "T2/");
    EXPECT_EQ(Settings().DataPath, root + "D2/");
    EXPECT_EQ(Settings().SorvexPath, root + "BASE/");
    EXPECT_EQ(Settings().SystemPath, root + "BASE/SYSTEM/");
    EXPECT_FALSE(QFileInfo::exists(root + "T2"));
    EXPECT_FALSE(QFileInfo::exists(root + "BASE"));
}

TEST(DoString, PathSplittingTable)
{
    struct Case {
        const char* text;
        const char* folder;
        const char* file;
    } cases[] = {
        {R"(C:\L\A.SVX)", R"(C:\L\)", "A.SVX"},
        {"/l/A.svx", "/l/", "A.svx"},
        {"http://h/a/B.svx", "http://h/a/", "B.svx"},
        {R"(HTTP://H/A\B.svx)", "HTTP://H/", R"(A\B.svx)"},
        {R"(/mixed/dir\B.svx)", "/mixed/", "B.svx"},
        {"A", "", ""},
        {"AB", R"(AB\)", ""},
        {"DEMO.SVX", R"(DE\)", ""},
        {"", "", ""},
        {R"(C:\)", R"(C:\)", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Do_String(QString::fromUtf8(c.text), DoStringFolderPart), QString::fromUtf8(c.folder));
        EXPECT_EQ(Do_String(QString::fromUtf8(c.text), DoStringFilePart), QString::fromUtf8(c.file));
    }
}

// The exit key is forced on by the exit-text flag, by "DESIGNMODE" anywhere in the command line
// (upper case only, as the lower-case row shows), by the dialog, by testing, or by a non-zero
// preference position. With none of these it is not forced.
TEST(ExitKeyRule, Table)
{
    struct Case {
        bool exitTxt;
        const char* cmd;
        bool dialog;
        bool testing;
        int pos;
        bool forced;
    } cases[] = {
        {false, "|USER=A|LESSON=/l/A.svx", false, false, 0, false},
        {true, "|USER=A|LESSON=/l/A.svx", false, false, 0, true},
        {false, "DESIGNMODE", false, false, 0, true},
        {false, "|USER=A|LESSON=/DESIGNMODE/A.svx", false, false, 0, true},
        {false, "|USER=A|LESSON=/designmode/A.svx", false, false, 0, false},
        {false, "", true, false, 0, true},
        {false, "", false, true, 0, true},
        {false, "", false, false, 7, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cmd);
        EXPECT_EQ(ExitKeyForcedOn(c.exitTxt, QString::fromUtf8(c.cmd), c.dialog, c.testing, c.pos), c.forced);
    }
}

// The first name must match a whole word with its case. The rest of the name after it, trimmed, is
// the last name ("MARY ANNE LEE" with ANNE gives "LEE"). With no match the fallback is returned,
// and a name that is only the first name gives empty text.
TEST(LastName, Table)
{
    struct Case {
        const char* full;
        const char* first;
        const char* last;
    } cases[] = {
        {"ANNE MARIE SMITH", "ANNE", "MARIE SMITH"},
        {"JOHN SMITH", "PETER", "STUDENT"},
        {"ANNE SMITH   ", "ANNE", "SMITH"},
        {"MARY ANNE LEE", "ANNE", "LEE"},
        {"anne smith", "ANNE", "STUDENT"}, // the match keeps case
        {"ANNE", "ANNE", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.full);
        EXPECT_EQ(LastNameFrom(QString::fromUtf8(c.full), QString::fromUtf8(c.first), QStringLiteral("STUDENT")),
                  QString::fromUtf8(c.last));
    }
}

// A true first argument gives "N" whatever the score. Otherwise the score passes when it is at
// least the pass rate, so 70 against 70 gives "P", 99 against 100 gives "F", and 0 against 0 gives
// "P".
TEST(ResultLetter, Table)
{
    EXPECT_EQ(ResultLetter(false, 65, 70), "F");
    EXPECT_EQ(ResultLetter(false, 70, 70), "P");
    EXPECT_EQ(ResultLetter(false, 100, 100), "P");
    EXPECT_EQ(ResultLetter(false, 99, 100), "F");
    EXPECT_EQ(ResultLetter(true, 100, 70), "N");
    EXPECT_EQ(ResultLetter(false, 0, 0), "P");
}

namespace {
// A learner file in line order: lesson file, an unused line, full name, first name, run user, an
// unused line, lesson folder and system path. Every line ends with CRLF, the last one included.
QByteArray LearnerFileText(const QString& lessonFolder, const QString& user = QStringLiteral("ANNE"))
{
    const QStringList lines = {"DEMO.svx", "unused", "ANNE MARIE SMITH", "ANNE", user, "unused",
                               lessonFolder, "/opt/sys/"};
    return (lines.join("\r\n") + "\r\n").toUtf8();
}
} // namespace

// LASTNAME is preset to STUDENT so the test shows the read replaces it. The full name is split by
// the LastName rule, "ANNE MARIE SMITH" with ANNE giving "MARIE SMITH".
TEST_F(ShellTest, LearnerFileHandOver)
{
    SetVariableText("LASTNAME", "STUDENT");
    const QString win = root + "learner/ANNE.Win";
    sxtest::WriteFile(win, LearnerFileText(root + "lesson/"));
    QString folder;
    ASSERT_TRUE(ReadLessonInformationFromFile(win, folder));
    EXPECT_EQ(folder, root + "lesson/");
    EXPECT_EQ(Settings().LessonFile, "DEMO.svx");
    EXPECT_EQ(Settings().RunUser, "ANNE");
    EXPECT_EQ(Settings().SystemPath, "/opt/sys/");
    EXPECT_EQ(Settings().LearnerFile, win);
    EXPECT_EQ(VariableText("FULLNAME"), "ANNE MARIE SMITH");
    EXPECT_EQ(VariableText("FIRSTNAME"), "ANNE");
    EXPECT_EQ(VariableText("LASTNAME"), "MARIE SMITH");
}

// A file with another extension, a ".WIN" folder, a missing ".WIN" file, free text and empty text
// are all refused, and LearnerFile stays empty. The extension match ignores case, as "ANNE.Win" is
// accepted above.
TEST_F(ShellTest, OnlyARegularWinFileIsALearnerFile)
{
    const QString other = root + "notes.txt";
    sxtest::WriteFile(other, LearnerFileText(root));
    sxtest::WriteFile(root + "a.WIN.txt", LearnerFileText(root));
    QDir().mkpath(root + "dir.WIN");
    for (const QString& text : {other, root + "a.WIN.txt", root + "dir.WIN", root + "missing.WIN",
                                QStringLiteral("hello .win world"), QString()}) {
        SCOPED_TRACE(text.toStdString());
        QString folder;
        EXPECT_FALSE(ReadLessonInformationFromFile(text, folder));
        EXPECT_TRUE(Settings().LearnerFile.isEmpty());
    }
}

// A run user with path parts is not taken and the earlier PARSER stays, yet the file still counts
// as read.
TEST_F(ShellTest, LearnerFileRunUserMustBeAPlainName)
{
    const QString win = root + "L.WIN";
    sxtest::WriteFile(win, LearnerFileText(root, QStringLiteral("../../etc/x")));
    QString folder;
    ASSERT_TRUE(ReadLessonInformationFromFile(win, folder));
    EXPECT_EQ(Settings().RunUser, "PARSER");
}

// The three outline items sit at levels 0, 1 and 2. Row 0 sets element 30 worth 20, and row 7
// turns scoring on. A score of 13 of 20 is 65 %, below the pass rate of 70.
TEST_F(ShellTest, ResultLinesAppendedInOneBlock)
{
    Services::setClock(std::make_unique<ManualClock>(QDateTime(QDate(2026, 5, 1), QTime(14, 7, 30))));
    const QString win = root + "ANNE.WIN";
    sxtest::WriteFile(win, LearnerFileText(root));
    const QByteArray before = sxtest::ReadFile(win);
    Settings().LearnerFile = win;
    Preferences().PassRate = 70;
    SetVariableText("STARTTIME", "13:55");
    // A lesson worth 20 (one scoring option, one element) and a score entry of 13.
    for (const char* data : {"|ID=0||TYPE=1|", "|ID=7||TYPE=3|", "|ID=30||TYPE=5|"}) {
        OutlineItem it;
        it.level = static_cast<int16_t>(Outline().count());
        it.data = QString::fromLatin1(data);
        Outline().append(it);
    }
    StoreTable lesson;
    lesson.name = "Lesson";
    lesson.columns = {"ID#", "Preferences"};
    lesson.rows = {{"0", "ELEMENT30=20\r\n"}, {"7", "Scoring=1\r\n"}};
    SetStore(LessonDatabaseClass::FromTables({lesson}));
    ScoreList().Clear();
    ScoreList().SetScoring(30, true);
    ScoreList().SetMaxScore(30, 20);
    ScoreList().SetScore(30, 13);
    EXPECT_EQ(VariableText("%SCORE"), "65");
    // Each call appends one block: start time, the clock's end time, score, maximum, pass rate and
    // letter.
    WriteLearnerResults(false);
    EXPECT_EQ(sxtest::ReadFile(win), before + "13:55\r\n14:07\r\n13\r\n20\r\n70\r\nF\r\n");

    // 14 of 20 is exactly 70 %, so the letter becomes "P". The following call with true appends
    // the same figures with "N".
    ScoreList().SetScore(30, 14); // 70 %
    WriteLearnerResults(false);
    WriteLearnerResults(true);
    EXPECT_TRUE(sxtest::ReadFile(win).endsWith("14\r\n20\r\n70\r\nP\r\n13:55\r\n14:07\r\n14\r\n20\r\n70\r\nN\r\n"));
    ScoreList().Clear();
    // Restores the store, outline and clock so later tests see none of this lesson.
    SetStore(nullptr);
    Outline().clear();
    Services::setClock(std::make_unique<SystemClock>());
}

// Restoring the volume throws, yet every other step of ending still runs. Six result lines end in
// "50" and "N", GUARDS.STA is written, ANNE's ".par" and ".TMP" are removed while OTHER.par stays,
// one exit with code 0 is made, and the error log names the ".par" path.
TEST_F(ShellTest, EndLessonGuardsEachStepOnItsOwn)
{
    const QString win = root + "ANNE.WIN";
    sxtest::WriteFile(win, "");
    Settings().LearnerFile = win;
    Settings().RunUser = "ANNE";
    Preferences().Results = true;
    Preferences().Statistics = true;
    Preferences().PassRate = 50;
    sxtest::WriteFile(Settings().TempPath + "ANNE.par", "");
    sxtest::WriteFile(Settings().TempPath + "ANNE.TMP", "");
    sxtest::WriteFile(Settings().TempPath + "OTHER.par", "");
    Settings().ErrorLogging = true;
    Settings().LessonName = "GUARDS";
    // The volume cannot be restored: that step fails on its own.
    struct BrokenVolume : MediaPlayback {
        void RestoreVolume(int32_t, int32_t) override { throw SxError(ErrDeviceIO); }
    };
    InstallMedia(std::make_unique<BrokenVolume>());

    End_Lesson(true);
    InstallMedia(nullptr);
    EXPECT_TRUE(sxtest::ReadFile(win).endsWith("50\r\nN\r\n"));
    EXPECT_EQ(sxtest::ReadFile(win).count("\r\n"), 6);
    EXPECT_TRUE(QFileInfo::exists(Settings().DataPath + "GUARDS.STA"));
    EXPECT_FALSE(QFileInfo::exists(Settings().TempPath + "ANNE.par"));
    EXPECT_FALSE(QFileInfo::exists(Settings().TempPath + "ANNE.TMP"));
    EXPECT_TRUE(QFileInfo::exists(Settings().TempPath + "OTHER.par"));
    EXPECT_EQ(exits, QVector<int>{0});
    const QByteArray log = sxtest::ReadFile(Settings().TempPath + "ERRORLOG.TXT");
    EXPECT_TRUE(log.contains("End_Lesson " + Settings().TempPath.toUtf8() + "ANNE.par  57"));

    // A second end request does nothing more.
    End_Lesson(false);
    EXPECT_EQ(sxtest::ReadFile(win).count("\r\n"), 6);
    EXPECT_EQ(exits.size(), 1);
}

// With Results off, ending the lesson leaves the learner file byte for byte as it was.
TEST_F(ShellTest, ResultsOffWritesNothing)
{
    const QString win = root + "ANNE.WIN";
    sxtest::WriteFile(win, "x\r\n");
    Settings().LearnerFile = win;
    Preferences().Results = false;
    End_Lesson(false);
    EXPECT_EQ(sxtest::ReadFile(win), "x\r\n");
}

// Without retry, a file written 300 ms later is not seen. With retry it is. A file that never
// appears costs at least 900 ms of retrying, while a blank name fails at once.
TEST_F(ShellTest, FileExistsRetriesForAboutOneSecond)
{
    const QString late = root + "late.txt";
    std::thread writer([late] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        sxtest::WriteFile(late, "x");
    });
    EXPECT_FALSE(FileExists(late, false));
    EXPECT_TRUE(FileExists(late, true));
    writer.join();
    QElapsedTimer t;
    t.start();
    EXPECT_FALSE(FileExists(root + "never.txt", true));
    EXPECT_GE(t.elapsed(), 900);
    t.restart();
    EXPECT_FALSE(FileExists(QStringLiteral("   "), true));
    EXPECT_LT(t.elapsed(), 500);
    EXPECT_FALSE(FileExists(root, false)); // a folder is not a file
}

// ReadPathSetting reads "Paths/<key>" from the SORVEX32/LRK settings store, redirected here under
// root/config. It adds a trailing slash and creates the folder. An empty stored value falls back
// to the default, which is created too. SystemPath runs through "afile", a regular file, so its
// folder cannot be made.
TEST_F(ShellTest, PathSettingsComeFromTheSettingsStoreAndAreCreated)
{
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, root + "config");
    {
        QSettings store(QStringLiteral("SORVEX32"), QStringLiteral("LRK"));
        store.setValue("Paths/TempPath", root + "stored/temp");
        store.setValue("Paths/DataPath", QString());
        store.setValue("Paths/SystemPath", root + "afile/sub/");
        store.sync();
    }
    EXPECT_TRUE(QFileInfo::exists(root + "config/SORVEX32/LRK.conf"));
    sxtest::WriteFile(root + "afile", "x");
    EXPECT_EQ(ReadPathSetting("TempPath", root + "def/"), root + "stored/temp/");
    EXPECT_TRUE(QFileInfo(root + "stored/temp").isDir());
    EXPECT_EQ(ReadPathSetting("DataPath", root + "def/data/"), root + "def/data/");
    EXPECT_TRUE(QFileInfo(root + "def/data").isDir());
    EXPECT_TRUE(boxes.isEmpty());
    // A folder that cannot be made: message 20, titled with the key, and no folder.
    EXPECT_EQ(ReadPathSetting("SystemPath", root + "x/"), "");
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes[0].text, "Missing SORVEX32 folder.  Please reinstall.");
    EXPECT_EQ(boxes[0].title, "SystemPath");
}

// A folder under SorvexDev maps to "/SORVEX32/". Any other folder is returned with a trailing
// slash.
TEST(BaseFolder, DevelopmentFolderMeansTheProductFolder)
{
    EXPECT_EQ(BaseFolderFor("/opt/sorvex/bin"), "/opt/sorvex/bin/");
    EXPECT_EQ(BaseFolderFor("/home/u/SorvexDev/build"), "/SORVEX32/");
}
