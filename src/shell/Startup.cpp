/*
 * Carries the player from process start, through choosing and opening a lesson, to the first step
 * of the run loop, and then out again. RunPlayer builds the application, wires the services and
 * keeps to one instance per user. It then creates the forms and queues Load_Form to run once the
 * event loop starts. Load_Form runs nearly every step through Step, so a failure is logged and the
 * next step still runs; it stops early through EndIt, or returns once Settings().ProgramEnded is
 * set. Both EndIt and End_Lesson set ProgramEnded through EndProgram, so the end happens at most
 * once.
 */
#include "shell/Startup.h"

#include "shell/Wiring.h"
#include "objects/controls/ControlRegistry.h"

#include "data/LessonStore.h"
#include "data/Outline.h"
#include "data/Packages.h"
#include "diag/Guarded.h"
#include "diag/Logs.h"
#include "display/Display.h"
#include "display/ObjectList.h"
#include "engine/EngineState.h"
#include "engine/ListHandler.h"
#include "engine/RandomOptions.h"
#include "engine/RunLoop.h"
#include "engine/Scoring.h"
#include "objects/PendingFeatures.h"
#include "platform/Convert.h"
#include "platform/DisplayModes.h"
#include "platform/Paths.h"
#include "platform/Services.h"
#include "platform/SxError.h"
#include "platform/TextFiles.h"
#include "shell/CommandLine.h"
#include "shell/DisplayEnvironment.h"
#include "shell/Forms.h"
#include "shell/Messages.h"
#include "shell/PlayerSettings.h"
#include "shell/Preferences.h"
#include "shell/RunParameters.h"
#include "shell/SingleInstance.h"
#include "vars/UserVariables.h"
#include "vars/Variables.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QHash>
#include <QScreen>
#include <QTextStream>
#include <QTimer>

#include <cmath>

namespace sx {

// ---------------------------------------------------------------- variables

void SetVariableText(const QString& name, const QString& value)
{
    // A failed write, such as a name not in the table, is logged by LoggedStep and the caller goes
    // on, which Load_Form's steps rely on.
    LoggedStep(QStringLiteral("SetVariable ") + name, [&] {
        SetValueByName(name, VarValue::Text(value));
    });
}

QString VariableText(const QString& name)
{
    // Any error in the lookup or the text conversion gives an empty string instead.
    return IgnoringErrorsOr(QString(), [&] { return ValueByName(name).toText(); });
}

// ---------------------------------------------------------------- the end

namespace {

// ProgramEnded is set before the exit service is asked to leave, so the checks in EndIt,
// End_Lesson and Load_Form treat the program as over from here on.
void EndProgram(int status = 0)
{
    Settings().ProgramEnded = true;
    Services::programExit().exit(status);
}

QString EndLessonProc()
{
    // Every end step logs its failure under this name; for example, TempPath "/tmp/" and RunUser
    // "PARSER" give "End_Lesson /tmp/PARSER.par ".
    return QStringLiteral("End_Lesson ") + Settings().TempPath + Settings().RunUser + QStringLiteral(".par ");
}

// Runs one step of the end on its own: a failure is logged and the next step runs.
template <class F>
void EndStep(F&& step)
{
    LoggedStep(EndLessonProc(), std::forward<F>(step));
}

} // namespace

void EndIt(int status)
{
    // A call after the end, including one after End_Lesson, does nothing.
    if (Settings().ProgramEnded)
        return;
    // Unlike End_Lesson, no results, store or marker files are touched here: only the display mode
    // is restored.
    RestoreDisplayMode();
    EndProgram(status);
}

void WriteLearnerResults(bool notCompleted)
{
    const QString file = Settings().LearnerFile;
    // Results go only to a file that is named, passes IsLearnerFileName and exists; otherwise
    // nothing is written.
    if (file.isEmpty() || !IsLearnerFileName(file) || !FileExists(file, true))
        return;
    const QString lines = LearnerResultLines(notCompleted);
    // There are at most two attempts. After the first failure the learner sees the file-access
    // message once and the write is tried again; a second failure passes without a message.
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (AppendDurable(file, lines))
            return;
        if (attempt == 0) {
            const SxError err(ErrPathFileAccess);
            ShowMessage(MSG_RESULTSERROR, MB_ICONEXCLAMATION, MessageTitle(0), &err);
        }
    }
}

void End_Lesson(bool notCompleted)
{
    PlayerSettings& s = Settings();
    // Ending keeps out a call made while this one runs, for example from inside one of its steps;
    // ProgramEnded keeps out any call after it.
    if (s.ProgramEnded || s.Ending)
        return;
    s.Ending = true;
    s.EndedNotCompleted = notCompleted;
    // The steps are independent: a failing step is logged and the later ones still run, so the
    // store is closed and the markers removed even when, say, writing results fails.
    EndStep([&] {
        Stop_Sound(true);
        Stop_Midi(true);
    });
    EndStep([&] { MarkEngineEnding(); });
    EndStep([&] { ShowCursorAgain(); });
    EndStep([&] {
        // The volume is restored only when a wave output device exists, using the values Load_Form
        // saved; if it saved none, the fields keep whatever they held.
        if (Media().WaveOutputDevices() > 0)
            Media().RestoreVolume(s.SavedVolumeLeft, s.SavedVolumeRight);
    });
    EndStep([&] {
        if (Preferences().Results)
            WriteLearnerResults(notCompleted);
    });
    EndStep([&] {
        if (Preferences().Statistics)
            WriteStatistics();
    });
    // Results and statistics are written first; the store, the variable table and the object list
    // are cleared after them.
    EndStep([&] { CloseLessonStore(); });
    EndStep([&] {
        ClearVariableTable();
    });
    EndStep([&] { ResetObjectList(); });
    EndStep([&] {
        // The files "<TempPath><RunUser>.par" and ".TMP" are removed only when TempPath is set and
        // RunUser passes IsAcceptableRunUser; a file that is absent is skipped.
        if (s.TempPath.isEmpty() || !IsAcceptableRunUser(s.RunUser))
            return;
        for (const char* ext : {".par", ".TMP"}) {
            const QString marker = s.TempPath + s.RunUser + QString::fromLatin1(ext);
            if (QFile::exists(marker))
                QFile::remove(marker);
        }
    });
    // These three calls run directly, not as logged steps.
    CloseAllForms();
    RestoreDisplayMode();
    EndProgram();
    // Ended: ProgramEnded keeps any later call out.
    s.Ending = false;
    s.CloseRequested = false;
}

// ---------------------------------------------------------------- start-up

void Read_Lesson_Parameters()
{
    LoggedStep(QStringLiteral("Read_Lesson_Parameters"), [&] {
        EngineState& en = Engine();
        // A nonzero LessonPreferencePos picks the starting entity. Load_Form clears it before the
        // lesson is chosen, so otherwise Get_ID(0) gives the ID.
        en.CurrentID = en.LessonPreferencePos != 0 ? en.LessonPreferencePos : Get_ID(0);
        LessonDatabaseClass* store = Store();
        // Without a store the step throws and LoggedStep logs it; the record and the lesson lists
        // are then left unread.
        if (!store)
            throw SxError(ErrObjectNotSet);
        int status = 0;
        store->EditRecord(TableLesson, status, en.CurrentID);
        LoadLessonLists();
    });
}

namespace {

// Each start-up step runs even when an earlier one failed.
template <class F>
void Step(F&& step)
{
    // All start-up steps share one log name.
    LoggedStep(QStringLiteral("SorvexForm.Load_Form"), std::forward<F>(step));
}

// Checked after the steps that can call End_Lesson or EndIt, so start-up stops once the program
// has ended.
bool Ended() { return Settings().ProgramEnded; }

// ChooseLessonFile: the open-file dialog; false when nothing was chosen.
bool ChooseLessonFile(QString& folder, QString& file)
{
    PlayerSettings& s = Settings();
    QString chosen;
    // If the dialog throws, the no-lesson message is shown, the lesson folder is forgotten and the
    // forms close. A cancel, which returns an empty path, only closes the forms. In both cases
    // Load_Form ends with ExitLessonNotOpened.
    try {
        chosen = Services::fileDialogs().chooseLessonFile(Forms().lesson, s.ProjectPath);
    } catch (const std::exception&) {
        ShowMessage(MSG_NOLESSON, MB_OK, MessageTitle(chosen));
        s.LessonFolder.clear();
        CloseAllForms();
        return false;
    }
    if (chosen.isEmpty()) {
        CloseAllForms();
        return false;
    }
    // The chosen path is split into its folder part and its file part.
    folder = Do_String(chosen, DoStringFolderPart);
    file = Do_String(chosen, DoStringFilePart);
    return true;
}

} // namespace

void ConnectShellServices()
{
    // A store that fails is reported with message 15.
    SetStoreFailureReporter([](int number, const QString& description) {
        // The store supplies its own error number and text. After the message the display mode is
        // restored, but the program is not ended here.
        const SxError err(number, description);
        ShowMessage(MSG_FATAL, MB_OK, MessageTitle(0), &err);
        RestoreDisplayMode();
    });
}

void Load_Form(const QString& clipboard)
{
    // Done first, so that store failures during OpenLesson and the later steps are reported.
    ConnectShellServices();
    PlayerSettings& s = Settings();
    EngineState& en = Engine();
    const QString commandLine = s.CommandLine;
    QString folder;
    QString file;

    // 1-3.
    Step([&] { s.RunUser = QStringLiteral("PARSER"); });
    Step([&] { s.BaseFolder = BaseFolderFor(QCoreApplication::applicationDirPath()); });
    Step([&] {
        // The engine state is created even when there is no lesson window; only an existing one is
        // handed on.
        CreateEngineState();
        if (Forms().lesson)
            SetLessonWindow(Forms().lesson);
    });
    // 4.
    Step([&] {
        BuildVariableTable();
    });
    // 5. The folders, and where the Windows folder lies.
    Step([&] { s.SorvexPath = ReadPathSetting(QStringLiteral("SorvexPath"), s.BaseFolder); });
    Step([&] { s.SystemPath = ReadPathSetting(QStringLiteral("SystemPath"), s.BaseFolder + QStringLiteral("SYSTEM/")); });
    Step([&] { s.ProjectPath = ReadPathSetting(QStringLiteral("ProjectPath"), s.BaseFolder + QStringLiteral("DEVELOP/")); });
    Step([&] { s.TempPath = ReadPathSetting(QStringLiteral("TempPath"), s.BaseFolder + QStringLiteral("TEMP/")); });
    Step([&] { s.DataPath = ReadPathSetting(QStringLiteral("DataPath"), s.BaseFolder + QStringLiteral("DATA/")); });
    Step([&] {
        const QString w = ReadStoredSetting(QStringLiteral("WindowsFolder"));
        // An empty stored value leaves WindowsFolder unchanged.
        if (!w.isEmpty())
            s.WindowsFolder = WithSlash(w);
    });
    // 7.
    Step([&] {
        // Later steps compare TestingFrom with 1 to decide how the first entity is reached.
        en.TestingFrom = 1;
        en.LessonPreferencePos = 0;
        en.BackgroundEnd = 0;
    });
    // 9.
    Step([&] {
        // These default learner names are set before the lesson is chosen.
        SetVariableText(QStringLiteral("FULLNAME"), QStringLiteral("TRAINEE STUDENT"));
        SetVariableText(QStringLiteral("FIRSTNAME"), QStringLiteral("TRAINEE"));
        SetVariableText(QStringLiteral("LASTNAME"), QStringLiteral("STUDENT"));
    });
    // 10-13. What to play.
    if (CommandLineHasParameters(commandLine)) {
        Step([&] {
            const CommandLineResult r = ReadCommandLine(commandLine);
            folder = r.folder;
            file = r.file;
        });
    } else {
        bool found = false;
        Step([&] {
            found = ReadLessonInformationFromFile(clipboard, folder);
            if (found)
                file = s.LessonFile;
        });
        if (!found) {
            const bool chosen = ChooseLessonFile(folder, file);
            // A dialog result with no folder part also counts as a lesson not opened.
            if (!chosen || folder.isEmpty()) {
                EndIt(ExitLessonNotOpened);
                return;
            }
            s.ChosenByDialog = true;
        }
    }
    // 14.
    if (folder.isEmpty() || file.isEmpty()) {
        EndIt(ExitLessonNotOpened);
        return;
    }
    // 15.
    if (!OpenLesson(folder, file)) {
        EndIt(ExitLessonNotOpened);
        return;
    }
    if (Ended())
        return;
    // 16.
    Step([&] { s.SoundDevicePresent = Media().WaveOutputDevices() > 0; });
    // 17-20.
    Read_Lesson_Parameters();
    Step([&] { en.CurrentEntityPos = en.TestingFrom; });
    Step([&] { Tips().LoadWindow(); });
    Step([&] {
        ExtractUserVariables(0);
    });
    // 21 and 25: the preferences, read once.
    Step([&] { LoadPreferences(); });
    Step([&] { s.TranslationPresent = ReadTranslationPresent(); });
    // 22.
    Step([&] {
        // COLOURS is set only when a colour count is known; the warning below reads whatever text
        // it holds.
        if (s.ColourCount != 0)
            SetVariableText(QStringLiteral("COLOURS"), QString::number(s.ColourCount));
        // The screen's size as it is now, in pixels.
        const DisplayMode now = Services::displayModes().current();
        // For example, a 1920 by 1080 mode gives "1920x1080".
        SetVariableText(QStringLiteral("RESOLUTION"), QStringLiteral("%1x%2").arg(now.width).arg(now.height));
    });
    // 23.
    Step([&] {
        // Answering Yes ends the lesson. Under the message test seam a YesNo box is answered No,
        // so start-up goes on.
        if (Preferences().ColourWarning && Val(VariableText(QStringLiteral("COLOURS"))) < 64000) {
            if (ShowMessage(MSG_256COLOUR, MB_YESNO + MB_ICONEXCLAMATION, MSGT_WARNING) == IDYES)
                End_Lesson();
        }
    });
    if (Ended())
        return;
    // 24.
    Step([&] {
        // The lesson's height in twips is allowed to exceed the screen's by up to 90. A taller
        // lesson shows the warning and then ends, with no choice given.
        if (Preferences().HeightTwips > ScreenHeightTwips() + 90) {
            ShowMessage(MSG_RESOLUTION, MB_ICONEXCLAMATION, MSGT_WARNING);
            End_Lesson();
        }
    });
    if (Ended())
        return;
    // 25.
    Step([&] {
        // Only a nonzero exit time starts the lesson timer.
        if (Preferences().ExitTimeOn != 0)
            StartLessonTimer();
    });
    // 26.
    Step([&] {
        // The exit key is on when the preferences ask for it, or when ExitKeyForcedOn allows it
        // given EXIT.TXT in SorvexPath and how the lesson was launched.
        s.ExitKeyEnabled = Preferences().UseExitKey ||
                           ExitKeyForcedOn(!s.SorvexPath.isEmpty() &&
                                               FileExists(s.SorvexPath + QStringLiteral("EXIT.TXT"), false),
                                           commandLine, s.ChosenByDialog, s.LaunchedForTesting,
                                           en.LessonPreferencePos);
    });
    // 28.
    Step([&] { ApplyLessonFrame(); });
    // 29.
    Step([&] {
        // Error logging is on for a test launch, or when ERROR.TXT exists in TempPath.
        s.ErrorLogging = s.LaunchedForTesting ||
                         (!s.TempPath.isEmpty() && FileExists(s.TempPath + QStringLiteral("ERROR.TXT"), false));
    });
    // 30-33.
    Step([&] { SizeForm(); });
    // Lets the window handle SizeForm's changes before the volume is read and the window is shown.
    Step([&] { Services::events().processEvents(); });
    Step([&] {
        int32_t left = 0, right = 0;
        // The volume is saved only when a sound device exists and the read succeeds; End_Lesson
        // restores these values.
        if (s.SoundDevicePresent && Media().ReadVolume(left, right)) {
            s.SavedVolumeLeft = left;
            s.SavedVolumeRight = right;
        }
    });
    Step([&] {
        if (Forms().lesson) {
            Forms().lesson->show();
            Forms().lesson->raise();
            Forms().lesson->activateWindow();
        }
    });
    // 34-38.
    Step([&] { Get_ID_And_Type(en.CurrentEntityPos); });
    Step([&] {
        // When the start is not entity 1, an element's option is its parent in the outline and its
        // ID and type are read again; any other entity is its own option.
        if (en.TestingFrom != 1) {
            if (IsElementType(ItemType(en.CurrentEntityPos))) {
                en.CurrentOptionPos = Outline().parentPos(en.CurrentEntityPos);
                Get_ID_And_Type(en.CurrentEntityPos);
            } else {
                en.CurrentOptionPos = en.CurrentEntityPos;
            }
        }
    });
    Step([&] {
        if (LessonDatabaseClass* store = Store()) {
            int status = 0;
            // Types 1 to 4 are edited in the lesson table and every other type in the elements
            // table.
            store->EditRecord(en.CurrentType >= 1 && en.CurrentType <= 4 ? TableLesson : TableElements,
                              status, en.CurrentID);
        }
    });
    Step([&] {
        // Records whether the response table has a TableType field, in StoreState for later
        // readers.
        if (LessonDatabaseClass* store = Store())
            StoreState().ResponseHasTableType = store->HasField(TableResponse, QStringLiteral("TableType"));
    });
    // 39.
    Step([&] {
        if (Forms().lesson)
            SetKeyPreview(true, false);
        Services::events().processEvents();
    });
    if (Ended())
        return;
    // 40.
    LoggedStep(QStringLiteral("Get_Next_Entity"), [&] {
        // Starting at 1 sets CurrentType to 11 and moves on with code 0; any other start moves on
        // with code 12.
        if (en.TestingFrom == 1) {
            en.CurrentType = 11;
            Get_Next_Entity(0, en.CurrentID);
        } else {
            Get_Next_Entity(12, en.CurrentID);
        }
    });
}

// ---------------------------------------------------------------- entry

namespace {

// The arguments after the program name are decoded with the local 8-bit encoding and joined by
// PlayerCommandLine.
QString CommandLineText(int argc, char** argv)
{
    QStringList parts;
    for (int i = 1; i < argc; ++i)
        parts << QString::fromLocal8Bit(argv[i]);
    return PlayerCommandLine(parts);
}

QString ClipboardText()
{
    // The test variable wins over the real clipboard, even when it is set to an empty value.
    if (qEnvironmentVariableIsSet("SORVEX_TEST_CLIPBOARD"))
        return qEnvironmentVariable("SORVEX_TEST_CLIPBOARD");
    if (QClipboard* c = QGuiApplication::clipboard())
        return c->text();
    return QString();
}

// Test seam: message boxes written to standard output and answered at once.
class PrintedMessages : public MessagePresenter {
public:
    MsgAnswer show(const QString& text, const QString& title, MsgButtons buttons, MsgIcon icon) override
    {
        QString flat = text;
        // For example, "A\r\nB" with title "T" prints "message: [T] A||B". A YesNo box is answered
        // No and every other kind Ok.
        flat.replace(QStringLiteral("\r\n"), QStringLiteral("||"));
        QTextStream(stdout) << "message: [" << title << "] " << flat << Qt::endl;
        return buttons == MsgButtons::YesNo ? MsgAnswer::No : MsgAnswer::Ok;
    }
};

void BringToFront()
{
    // Runs when another instance asks this one to come forward: the lesson window is restored from
    // minimised, raised and activated.
    if (SorvexForm* f = Forms().lesson) {
        f->showNormal();
        f->raise();
        f->activateWindow();
    }
}

// The open-file dialog under SORVEX_TEST_MESSAGES: said so, and cancelled at once.
class CancelledFileDialog : public FileDialogs {
public:
    QString chooseLessonFile(QWidget*, const QString& startFolder) override
    {
        // The empty result counts as a cancel in ChooseLessonFile.
        QTextStream(stdout) << "dialog: [Open lesson] " << startFolder << Qt::endl;
        return QString();
    }
};

} // namespace

int RunPlayer(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("parser"));
    // Closing the last window does not quit: the end always goes through End_Lesson or EndIt and
    // the exit service.
    QApplication::setQuitOnLastWindowClosed(false);
    // Wired before anything uses the services; the message seam then replaces the installed
    // presenter.
    WirePlayer();
    Settings().CommandLine = CommandLineText(argc, argv);
    if (qEnvironmentVariableIsSet("SORVEX_TEST_MESSAGES"))
        Services::setMessages(std::make_unique<PrintedMessages>());

    // 1. One player per user.
    SingleInstance instance;
    // A second instance exits with status 0 and opens no window.
    if (instance.AnotherIsRunning())
        return 0;
    instance.onActivate = BringToFront;

    // The session ending (log-off, shut-down): the orderly end.
    QObject::connect(&app, &QGuiApplication::commitDataRequest, [] {
        // A session that ends while the lesson runs ends it as completed, with notCompleted false.
        if (!Settings().ProgramEnded)
            End_Lesson(false);
    });

    try {
        // 2-7.
        Services::random().seed(SecondsSinceMidnight(Services::clock().now()));
        // 4. More colours where the display offers them, before any window shows.
        if (QScreen* screen = QGuiApplication::primaryScreen())
            EnsureColourDepth(screen->geometry().width(), screen->geometry().height());
        CreateForms();
        EncryptionEngineClass::SetBypass(true);
        // The back form is shown but disabled before any lesson loads.
        Forms().back->show();
        Forms().back->setEnabled(false);
    } catch (const std::exception& e) {
        // A failure here is shown twice, first as the raw number and text through the presenter
        // and then as the media-player message, and the player returns 1.
        const SxError* sxe = dynamic_cast<const SxError*>(&e);
        const SxError err = sxe ? *sxe : SxError(ErrInvalidCall, QString::fromLocal8Bit(e.what()));
        Services::messages().show(QString::number(err.number()) + u' ' + err.description(), QString(),
                                  MsgButtons::Ok, MsgIcon::None);
        ShowMessage(MSG_MEDIAPLAYER, MB_OK, MSGT_WARNING, &err);
        return 1;
    }

    // Test seam: the open-file dialog is cancelled at once, and said so.
    if (qEnvironmentVariableIsSet("SORVEX_TEST_MESSAGES"))
        Services::setFileDialogs(std::make_unique<CancelledFileDialog>());

    const QString end = qEnvironmentVariable("SORVEX_TEST_END");
    // Queued with zero delay, so Load_Form runs inside app.exec with the event loop live.
    // SORVEX_TEST_END "aborted" ends the lesson as not completed and any other nonempty value as
    // completed, unless start-up already ended it.
    QTimer::singleShot(0, &app, [end] {
        Load_Form(ClipboardText());
        if (!Settings().ProgramEnded && !end.isEmpty())
            End_Lesson(end == u"aborted");
    });
    return app.exec();
}

} // namespace sx
