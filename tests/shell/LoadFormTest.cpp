// The start-up sequence in-process, on lessons built by lessonkit: the preferences it
// applies, the colour warning, the exit-key rule, the hand-over to the run loop.
#include "ShellFixture.h"

#include "data/LessonStore.h"
#include "data/StoreRead.h"
#include "shell/Forms.h"
#include "shell/Messages.h"
#include "shell/Startup.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QSettings>

using namespace sx;
using sxtest::ShellTest;

namespace {

// A screen of 256 colours.
class EightBitScreen : public ScreenInfo {
public:
    // Reports 8 bits per pixel, so start-up sees a 256-colour screen; only the colour-warning test
    // installs it, through Services::setScreen.
    int colourDepth() const override { return 8; }
};

// Each test starts with fresh forms, the store reader taken from lessonkit's folder, and a
// settings store under root/config that holds the fixture's own folders. TearDown closes the forms
// and the lesson store, and puts back any screen a test replaced.
class LoadFormTest : public ShellTest {
protected:
    // Holds the screen that a test swapped out, so that TearDown can restore it; it stays empty
    // when the test never touched the screen.
    std::unique_ptr<ScreenInfo> oldScreen;
    void SetUp() override
    {
        ShellTest::SetUp();
        SetStoreReaderPath(QFileInfo(sxtest::LessonkitPath()).absolutePath() + "/sorvex-storeread");
        // User-scope native settings go to the test's folder, so the store written below never
        // reaches the real user settings.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, root + "config");
        // The store gets the fixture's folder settings, so whatever start-up reads back from it
        // names the same folders the fixture prepared.
        QSettings store(QStringLiteral("SORVEX32"), QStringLiteral("LRK"));
        store.setValue("Paths/SorvexPath", Settings().SorvexPath);
        store.setValue("Paths/SystemPath", Settings().SystemPath);
        store.setValue("Paths/ProjectPath", Settings().ProjectPath);
        store.setValue("Paths/TempPath", Settings().TempPath);
        store.setValue("Paths/DataPath", Settings().DataPath);
        store.setValue("Paths/WindowsFolder", Settings().WindowsFolder);
        // Writes the values out before Load_Form reads the store again.
        store.sync();
        // The forms must exist before start-up sizes and shows the lesson window.
        CreateForms();
    }
    void TearDown() override
    {
        // Forms and the lesson store are closed before events are flushed, so nothing left open by
        // one test carries into the next.
        CloseAllForms();
        CloseLessonStore();
        // Moving the saved screen back also empties oldScreen.
        if (oldScreen)
            Services::setScreen(std::move(oldScreen));
        QApplication::processEvents();
        ShellTest::TearDown();
    }
    // Builds a one-page lesson with these preferences; returns its folder.
    QString Lesson(const QString& name, const QStringList& prefs)
    {
        // Quotes each preference and joins them with commas: {"Width=800", "PassRate=70"} gives
        // "Width=800","PassRate=70"; an empty list leaves the Preferences array empty.
        QString pref;
        for (const QString& l : prefs)
            pref += (pref.isEmpty() ? "" : ",") + ("\"" + l + "\"");
        // A lesson row (id 0), one option (id 1) and one page (id 100) at levels 0 to 2; the
        // preferences sit on the lesson's row.
        const QString json = QString(R"({"name": "%1", "outline": [
              {"level": 0, "caption": "L", "id": 0, "type": 1},
              {"level": 1, "caption": "Opt", "id": 1, "type": 3},
              {"level": 2, "caption": "Page", "id": 100, "type": 9}],
            "tables": {"Lesson": [{"ID#": 0, "Type": "1", "Name": "L", "Preferences": [%2]},
                                  {"ID#": 1, "Type": "3", "Name": "Opt"}],
                       "Elements": [{"ID#": 100, "Type": "9", "Name": "Page"}]}})")
                                 .arg(name, pref);
        sxtest::WriteFile(root + "src/" + name + ".json", json.toUtf8());
        QByteArray err;
        // A failed build is reported, but the test goes on and the folder is returned anyway.
        EXPECT_EQ(sxtest::RunLessonkit({"build", root + "src/" + name + ".json", root + "lessons/" + name}, nullptr, &err), 0)
            << err.constData();
        return root + "lessons/" + name + "/";
    }
    void Start(const QString& commandLine)
    {
        // The command line travels through Settings; Load_Form itself is given an empty string.
        Settings().CommandLine = commandLine;
        Load_Form(QString());
    }
};

} // namespace

TEST_F(LoadFormTest, StartsTheLessonWithItsPreferences)
{
    const QString folder = Lesson("PREFS", {"Width=800", "Height=500", "UseExitKey=0", "PassRate=70"});
    // Parameters are |KEY=value pairs, and LESSON holds the outline's full path.
    Start("|USER=ANNE|LESSON=" + folder + "PREFS.svx|TESTINGFROM=2");
    EXPECT_FALSE(Settings().ProgramEnded);
    // boxes records every message box shown; the first one's text is printed if any appeared.
    EXPECT_TRUE(boxes.isEmpty()) << (boxes.isEmpty() ? "" : boxes[0].text.toStdString());
    EXPECT_EQ(Settings().RunUser, "ANNE");
    EXPECT_EQ(Settings().LessonName, "PREFS");
    EXPECT_EQ(Preferences().PassRate, 70);
    EXPECT_FALSE(Settings().ExitKeyEnabled);
    // Width and Height are taken as the lesson window's size in pixels.
    EXPECT_EQ(Forms().lesson->size(), QSize(800, 500));
    EXPECT_TRUE(Forms().lesson->isVisible());
    // TESTINGFROM=2 is the page: its option is the current option, the page the entity.
    EXPECT_EQ(Engine().CurrentEntityPos, 2);
    EXPECT_EQ(Engine().CurrentOptionPos, 1);
    EXPECT_EQ(Engine().CurrentID, 100);
    // FIRSTNAME is TRAINEE even though USER is ANNE.
    EXPECT_EQ(VariableText("FIRSTNAME"), "TRAINEE");
}

TEST_F(LoadFormTest, ExitKeyForcedOnByExitTxt)
{
    const QString folder = Lesson("NOEXIT", {"UseExitKey=0"});
    // An empty EXIT.TXT in SorvexPath is enough to override UseExitKey=0.
    sxtest::WriteFile(Settings().SorvexPath + "EXIT.TXT", "");
    Start("|USER=ANNE|LESSON=" + folder + "NOEXIT.svx");
    EXPECT_TRUE(Settings().ExitKeyEnabled);
    // The run starts from the top: the start marker's first step goes to position 1.
    EXPECT_EQ(Engine().TestingFrom, 1);
    EXPECT_EQ(Engine().CurrentEntityPos, 1);
}

TEST_F(LoadFormTest, ColourWarningAnsweredYesEndsTheLesson)
{
    // setScreen returns the screen it replaces, which is kept for TearDown.
    oldScreen = Services::setScreen(std::make_unique<EightBitScreen>());
    const QString folder = Lesson("COLOUR", {"ColourWarning=-1"});
    // Queues the reply that the next message box will get.
    answers.push_back(MsgAnswer::Yes);
    Start("|USER=ANNE|LESSON=" + folder + "COLOUR.svx");
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes[0].text.startsWith("This lesson was designed for high colour"));
    EXPECT_EQ(boxes[0].title, "Warning");
    EXPECT_TRUE(Settings().ProgramEnded);
    // exits records each exit code requested; a Yes answer exits with 0.
    EXPECT_EQ(exits, QVector<int>{0});

    // Answered No: the lesson goes on.
    ResetSettings();
    CreateForms();
    // Cleared, so that the count below covers only the second start.
    boxes.clear();
    Start("|USER=ANNE|LESSON=" + folder + "COLOUR.svx");
    EXPECT_EQ(boxes.size(), 1);
    EXPECT_FALSE(Settings().ProgramEnded);
}

TEST_F(LoadFormTest, NoLessonEndsAtOnce)
{
    // With no LESSON parameter, start-up ends with ExitLessonNotOpened and shows no box.
    Start("|USER=ANNE");
    EXPECT_TRUE(Settings().ProgramEnded);
    EXPECT_TRUE(boxes.isEmpty());
    EXPECT_EQ(exits, QVector<int>{ExitLessonNotOpened});
}
