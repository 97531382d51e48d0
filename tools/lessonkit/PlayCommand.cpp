// lessonkit play: the real player on Qt's offscreen platform, driven by a script, with a
// JSON Lines trace of what happened.
#include "display/Units.h"
#include "Commands.h"
#include "PlayScript.h"
#include "Watchdog.h"

#include "data/Outline.h"
#include "diag/Logs.h"
#include "display/Display.h"
#include "display/Documents.h"
#include "display/ObjectList.h"
#include "data/LessonStore.h"
#include "engine/EngineObserver.h"
#include "engine/EngineState.h"
#include "engine/EngineTimers.h"
#include "engine/ListHandler.h"
#include "engine/RunLoop.h"
#include "objects/LessonObject.h"
#include "objects/controls/HostedControl.h"
#include "platform/Convert.h"
#include "platform/Services.h"
#include "shell/CommandLine.h"
#include "shell/Forms.h"
#include "shell/Messages.h"
#include "shell/PlayerSettings.h"
#include "shell/Preferences.h"
#include "shell/Startup.h"
#include "shell/Wiring.h"
#include "shell/PlayerWebHost.h"
#include "shell/Splash.h"
#include "web/LessonBrowser.h"
#include "web/WebHost.h"
#include "vars/Variables.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QSettings>
#include <QTextStream>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>

namespace lessonkit {

using namespace sx;

namespace {

// The have* flags tell a given but empty value from an absent one; for example, --args "" still
// counts as given.
struct PlayOptions {
    QString lesson;
    bool haveArgs = false;
    QString args;
    QString script;
    QString trace;
    QString shots;
    QString root;
    bool haveClipboard = false;
    QString clipboard;
    int timeoutSeconds = 120;
    bool haveSeed = false;
    double seed = 0;
    QDateTime now;
    bool fast = false;
    bool havePrintPdf = false;
    QString printPdf;
};

int Usage(const QString& why)
{
    QTextStream(stderr) << "lessonkit play: " << why << "\n";
    return 2;
}

// Starts at argv[2], skipping argv[0] and argv[1]. An option that takes a value consumes the next
// argument through `value`, which advances i. The first non-option is the lesson, and a second one
// is an error.
bool ParseOptions(int argc, char** argv, PlayOptions& o, QString& error)
{
    QStringList a;
    for (int i = 2; i < argc; ++i)
        a << QString::fromLocal8Bit(argv[i]);
    for (int i = 0; i < a.size(); ++i) {
        const QString& k = a[i];
        auto value = [&](QString& out) {
            if (i + 1 >= a.size()) {
                error = k + QStringLiteral(" needs a value");
                return false;
            }
            out = a[++i];
            return true;
        };
        QString v;
        if (k == u"--args") {
            if (!value(o.args))
                return false;
            o.haveArgs = true;
        } else if (k == u"--script") {
            if (!value(o.script))
                return false;
        } else if (k == u"--trace") {
            if (!value(o.trace))
                return false;
        } else if (k == u"--shots") {
            if (!value(o.shots))
                return false;
        } else if (k == u"--root") {
            if (!value(o.root))
                return false;
        } else if (k == u"--clipboard") {
            if (!value(o.clipboard))
                return false;
            o.haveClipboard = true;
        } else if (k == u"--timeout") {
            if (!value(v))
                return false;
            bool ok = false;
            // --timeout must be a positive whole number of seconds.
            o.timeoutSeconds = v.toInt(&ok);
            if (!ok || o.timeoutSeconds <= 0) {
                error = QStringLiteral("--timeout needs a number of seconds");
                return false;
            }
        } else if (k == u"--seed") {
            if (!value(v))
                return false;
            bool ok = false;
            o.seed = v.toDouble(&ok);
            if (!ok) {
                error = QStringLiteral("--seed needs a number");
                return false;
            }
            o.haveSeed = true;
        } else if (k == u"--now") {
            if (!value(v))
                return false;
            o.now = QDateTime::fromString(v, Qt::ISODate);
            if (!o.now.isValid()) {
                error = QStringLiteral("--now needs an ISO date and time");
                return false;
            }
        } else if (k == u"--fast") {
            o.fast = true;
        } else if (k == u"--print-pdf") {
            if (!value(o.printPdf))
                return false;
            o.havePrintPdf = true;
        } else if (k.startsWith(u"--")) {
            error = QStringLiteral("unknown option ") + k;
            return false;
        } else if (o.lesson.isEmpty()) {
            o.lesson = k;
        } else {
            error = QStringLiteral("more than one lesson given");
            return false;
        }
    }
    // Checked after the loop, so LESSON and --args conflict whatever their order.
    if (o.haveArgs && !o.lesson.isEmpty()) {
        error = QStringLiteral("give either LESSON or --args");
        return false;
    }
    return true;
}

// The folders of --root, through the per-user settings store that the player reads.
bool PrepareRoot(const QString& rootIn)
{
    QDir().mkpath(rootIn);
    const QString root = QDir(rootIn).absolutePath() + u'/';
    for (const char* sub : {"", "SYSTEM/", "DEVELOP/", "TEMP/", "DATA/", "CONFIG/"})
        if (!QDir().mkpath(root + QString::fromLatin1(sub)))
            return false;
    // Set before the QApplication and any QSettings object exist, so the per-user settings that
    // follow XDG_CONFIG_HOME land under root/CONFIG.
    qputenv("XDG_CONFIG_HOME", (root + QStringLiteral("CONFIG")).toLocal8Bit());
    return true;
}

void WriteRootSettings(const QString& rootIn)
{
    const QString root = QDir(rootIn).absolutePath() + u'/';
    // Writes the Paths group the player reads; Play calls this after the QApplication exists. sync
    // makes the values land before the lesson loads.
    QSettings store(QStringLiteral("SORVEX32"), QStringLiteral("LRK"));
    store.beginGroup(QStringLiteral("Paths"));
    store.setValue(QStringLiteral("SorvexPath"), root);
    store.setValue(QStringLiteral("SystemPath"), root + QStringLiteral("SYSTEM/"));
    store.setValue(QStringLiteral("ProjectPath"), root + QStringLiteral("DEVELOP/"));
    store.setValue(QStringLiteral("TempPath"), root + QStringLiteral("TEMP/"));
    store.setValue(QStringLiteral("DataPath"), root + QStringLiteral("DATA/"));
    store.endGroup();
    store.sync();
}

// Writes one compact JSON object per line and flushes each line. A process ended abruptly
// therefore leaves only whole lines. An empty path or "-" means standard output.
class TraceWriter {
public:
    bool open(const QString& path)
    {
        if (path.isEmpty() || path == u"-") {
            file_.open(stdout, QIODevice::WriteOnly);
            return true;
        }
        file_.setFileName(path);
        return file_.open(QIODevice::WriteOnly | QIODevice::Truncate);
    }
    void write(const QString& ev, const QJsonObject& o)
    {
        // The same mutex guards writeFromOtherThread, so lines from the two threads never
        // interleave.
        std::lock_guard<std::timed_mutex> lock(mutex_);
        writeLine(ev, o, true);
    }
    // From the watchdog's thread while the player's thread is held: the lines without
    // the player's clock; nothing when the trace stays busy for a second.
    void writeFromOtherThread(const QList<QPair<QString, QJsonObject>>& lines)
    {
        // The wait is limited because the player's thread may be stuck while holding the lock; the
        // watchdog then gives up instead of blocking.
        std::unique_lock<std::timed_mutex> lock(mutex_, std::chrono::seconds(1));
        if (!lock.owns_lock())
            return;
        for (const auto& [ev, o] : lines)
            writeLine(ev, o, false);
    }
    void start() { wall_.start(); }

private:
    void writeLine(const QString& ev, const QJsonObject& o, bool withClock)
    {
        QJsonObject line;
        line.insert(QStringLiteral("ev"), ev);
        // "t" is wall-clock milliseconds since start(), which Play calls right after open.
        line.insert(QStringLiteral("t"), static_cast<qint64>(wall_.elapsed()));
        // The player's own clock (virtual with --fast).
        if (withClock)
            line.insert(QStringLiteral("clock"), static_cast<qint64>(sx::Services::clock().elapsedMs()));
        // Fields of `o` are added after ev, t and clock, so a field with one of those names would
        // replace it.
        for (auto it = o.begin(); it != o.end(); ++it)
            line.insert(it.key(), it.value());
        file_.write(QJsonDocument(line).toJson(QJsonDocument::Compact));
        file_.write("\n");
        file_.flush();
    }

    std::timed_mutex mutex_;
    QFile file_;
    QElapsedTimer wall_;
};

} // namespace

// ---------------------------------------------------------------- the session

class PlaySession {
public:
    PlayOptions opt;
    TraceWriter trace;
    Script script;
    // Index of the next script command to run; commands run strictly in order.
    int nextCommand = 0;
    bool ended = false;
    bool started = false;
    bool endTraced = false;
    bool engineEnding = false;
    int exitStatus = 0;
    // True while a command is in progress, including a real-time wait. While it is set, Drive runs
    // nothing.
    bool commandRunning = false;
    bool realWaitStarted = false; // a wait or hover started a real-time timer
    // Ids counted as shown at the last DiffShown, used to trace only changes.
    QSet<int32_t> shownIds;
    QJsonObject varsAtEnd;
    bool varsTaken = false;
    // Parented to the QApplication and started in Play.
    QTimer* poll = nullptr;
    VirtualTimers* virtualTimers = nullptr;
    QList<MsgAnswer> boxAnswers;
    // Messages shown before the lesson started: they say why it could not be opened.
    QStringList startMessages;

    void Trace(const QString& ev, const QJsonObject& o = {}) { trace.write(ev, o); }

    // Runs once. Each variable's text is empty when reading it throws, and the whole set is empty
    // when listing the variables throws. ob.ending calls this so the values are taken before the
    // end clears them.
    void TakeVars()
    {
        if (varsTaken)
            return;
        varsTaken = true;
        QJsonObject values;
        try {
            for (const VariableClass& v : VariableList()) {
                QString text;
                try {
                    text = ValueByID(v.ID).toText();
                } catch (const std::exception&) {
                }
                values.insert(v.Name, text);
            }
        } catch (const std::exception&) {
        }
        varsAtEnd = values;
    }

    // The lesson could not be opened (none given, the open-file dialog cancelled, the
    // lesson missing, refused or broken): the player's messages go to standard error.
    void NotOpened()
    {
        // Finishes with status 2, printing either the collected start messages or a generic line.
        if (endTraced)
            return;
        QTextStream err(stderr);
        if (startMessages.isEmpty())
            err << "lessonkit play: no lesson could be opened\n";
        for (const QString& m : startMessages)
            err << "lessonkit play: " << m << "\n";
        err.flush();
        Finish(false, 2);
    }

    // The end of the trace is written once: by Finish, or by the watchdog when the
    // player's thread is held past the time limit.
    std::atomic<bool> endClaimed{false};
    std::atomic<int> finishedStatus{-1};

    void Finish(bool completed, int status)
    {
        // endClaimed is shared with the watchdog's second callback, so exactly one side writes the
        // "vars" and "end" lines.
        if (endTraced || endClaimed.exchange(true))
            return;
        // One last look at the display comes first, so any final show and hide lines come before
        // "vars" and "end".
        DiffShown();
        TakeVars();
        Trace(QStringLiteral("vars"), {{QStringLiteral("values"), varsAtEnd}});
        Trace(QStringLiteral("end"), {{QStringLiteral("completed"), completed}});
        endTraced = true;
        ended = true;
        exitStatus = status;
        finishedStatus = status;
        StopEngineTimers();
        // exit with the status ends app.exec() in Play, which then returns exitStatus.
        QCoreApplication::exit(status);
    }

    // Objects shown since the last look, and those gone from view.
    void DiffShown()
    {
        // An object counts as shown when the display step marked it and no change action replaced
        // it. Objects that throw while being inspected are skipped.
        QSet<int32_t> now;
        for (const ObjectPtr& o : ObjectList().List()) {
            try {
                // Displayed by the display step and not taken back since, nor hidden
                // meanwhile (by a show/hide action, for one).
                const bool controlHidden = o->ActionControl && !o->ActionControl->IsShown()
                                           && !(o->PictureControl && o->PictureControl->IsShown());
                if (!o->ChangeAction && o->Displayed && !controlHidden)
                    now.insert(o->ID);
            } catch (const std::exception&) {
            }
        }
        // "show" lines follow the object list's order, and "hide" lines follow the set's iteration
        // order.
        for (const ObjectPtr& o : ObjectList().List())
            if (now.contains(o->ID) && !shownIds.contains(o->ID))
                TraceShow(*o);
        for (int32_t id : shownIds)
            if (!now.contains(id))
                Trace(QStringLiteral("hide"), {{QStringLiteral("id"), static_cast<qint64>(id)}});
        shownIds = now;
    }

    void TraceShow(const LessonObject& o)
    {
        Trace(QStringLiteral("show"), {{QStringLiteral("id"), static_cast<qint64>(o.ID)},
                                       {QStringLiteral("kind"), o.ActionType},
                                       {QStringLiteral("name"), o.ActionName}});
    }

    // The lesson waits for the learner (or has ended).
    bool LessonWaits() const
    {
        if (ended)
            return true;
        const EngineState& en = EngineNow();
        // An end request or a busy engine means the lesson is not waiting. Live buttons, a running
        // pause of type 1 to 4, or a current loop of type 1 to 4 mean it is.
        if (en.EndRequested)
            return false;
        if (en.EngineBusy)
            return false;
        if (en.ButtonsLive)
            return true;
        const int pt = RunningPauseType();
        if (pt >= 1 && pt <= 4)
            return true;
        // Loop index 0 is never consulted; indexes outside the table are ignored.
        if (en.CurrentLoop >= 1 && en.CurrentLoop < LoopTable().size()) {
            const int lt = LoopTable()[en.CurrentLoop].LoopType;
            if (lt >= 1 && lt <= 4)
                return true;
        }
        return false;
    }

    // Runs script commands while they may run. Returns true when a command ran.
    bool Drive()
    {
        // Runs consecutive commands. A command that waits for the lesson holds back it and
        // everything after it until LessonWaits, unless it is marked immediate.
        if (commandRunning || ended)
            return false;
        bool ran = false;
        while (nextCommand < script.commands.size() && !ended) {
            const ScriptCommand& c = script.commands[nextCommand];
            const bool needsWait = c.waitsForLesson && !c.immediate;
            if (needsWait && !LessonWaits())
                break;
            ++nextCommand;
            commandRunning = true;
            RunCommand(c);
            ran = true;
            // commandRunning stays true here, so nothing more runs until the timer callback clears
            // it and calls Kick.
            if (realWaitStarted) {
                // The rest follows when the real wait is over: its timer clears the flag.
                realWaitStarted = false;
                break;
            }
            commandRunning = false;
        }
        return ran;
    }

    // Points are used as given. For an id or name, the first matching object in the list is used,
    // and its centre in twips is converted to pixels. For example, left 1500 and width 600 at 15
    // twips per pixel gives x = (1500 + 300) / 15 = 120.
    QPoint TargetPoint(const ScriptTarget& t, bool& ok)
    {
        ok = true;
        if (t.kind == ScriptTarget::Point)
            return t.point;
        ObjectPtr found;
        for (const ObjectPtr& o : ObjectList().List()) {
            if ((t.kind == ScriptTarget::Id && o->ID == t.id) ||
                (t.kind == ScriptTarget::Name && o->ActionName == t.name)) {
                found = o;
                break;
            }
        }
        if (!found) {
            ok = false;
            return {};
        }
        try {
            const double x = (found->oLeft() + found->oWidth() / 2.0) / TwipsPerPixel();
            const double y = (found->oTop() + found->oHeight() / 2.0) / TwipsPerPixel();
            return QPoint(static_cast<int>(x), static_cast<int>(y));
        } catch (const std::exception&) {
            ok = false;
            return {};
        }
    }

    void ScriptError(const ScriptCommand& c, const QString& why)
    {
        Trace(QStringLiteral("error"), {{QStringLiteral("proc"), QStringLiteral("script")},
                                        {QStringLiteral("no"), c.line},
                                        {QStringLiteral("desc"), why}});
    }

    void RunCommand(const ScriptCommand& c)
    {
        // "box" only queues an answer for the next message box; it is not traced as input.
        if (c.name == u"box") {
            boxAnswers.append(c.answer);
            return;
        }
        Trace(QStringLiteral("input"), {{QStringLiteral("cmd"), c.text}});
        if (c.name == u"wait") {
            // With --fast the virtual clock jumps ahead by c.ms at once. Otherwise a real timer
            // holds the script for that long.
            if (opt.fast && virtualTimers) {
                virtualTimers->advance(c.ms);
            } else {
                commandRunning = true;
                realWaitStarted = true;
                QTimer::singleShot(c.ms, [this] {
                    commandRunning = false;
                    Kick();
                });
            }
            return;
        }
        if (c.name == u"shot") {
            // A shot does nothing without --shots or without the lesson form. The PNG is named
            // after the command's argument.
            if (!opt.shots.isEmpty() && Forms().lesson) {
                QDir().mkpath(opt.shots);
                Forms().lesson->grab().save(QDir(opt.shots).filePath(c.arg + QStringLiteral(".png")), "PNG");
            }
            return;
        }
        QWidget* w = Forms().lesson;
        if (c.name == u"key") {
            DeliverKey(w, c);
            return;
        }
        if (c.name == u"type") {
            DeliverText(w, c.arg);
            return;
        }
        bool ok = true;
        // Mouse commands need their target found, and a drag also needs its second target. A
        // target that cannot be found is traced as an "error" line and the command is skipped.
        const QPoint p = TargetPoint(c.target, ok);
        if (!ok) {
            ScriptError(c, QStringLiteral("no object for ") + c.targetText);
            return;
        }
        QPoint p2;
        if (c.name == u"drag") {
            p2 = TargetPoint(c.target2, ok);
            if (!ok) {
                ScriptError(c, QStringLiteral("no object for ") + c.target2Text);
                return;
            }
        }
        DeliverMouse(w, c, p, p2);
    }

    void DeliverMouse(QWidget* w, const ScriptCommand& c, QPoint p, QPoint p2);
    void DeliverKey(QWidget* w, const ScriptCommand& c);
    void DeliverText(QWidget* w, const QString& text);

    void Kick()
    {
        // Lets the virtual timers re-check before AfterActivity runs from the event loop, after
        // the current engine callback has returned.
        if (virtualTimers)
            virtualTimers->poke();
        QTimer::singleShot(0, [this] { AfterActivity(); });
    }

    void AfterActivity()
    {
        // After Finish nothing is diffed or driven.
        if (ended)
            return;
        DiffShown();
        Drive();
    }
};

void DeliverMouseEvents(QWidget* window, const QString& name, QPoint p, QPoint p2);
void DeliverKeyEvents(QWidget* window, const QString& keyText);
void DeliverTextEvents(QWidget* window, const QString& text);

void PlaySession::DeliverMouse(QWidget* w, const ScriptCommand& c, QPoint p, QPoint p2)
{
    DeliverMouseEvents(w, c.name, p, p2);
    // A hover with a duration holds the script like a wait does, virtually with --fast and with a
    // real timer otherwise.
    if (c.name == u"hover" && c.ms > 0) {
        if (opt.fast && virtualTimers) {
            virtualTimers->advance(c.ms);
        } else {
            commandRunning = true;
            realWaitStarted = true;
            QTimer::singleShot(c.ms, [this] {
                commandRunning = false;
                Kick();
            });
        }
    }
}

void PlaySession::DeliverKey(QWidget* w, const ScriptCommand& c) { DeliverKeyEvents(w, c.arg); }
void PlaySession::DeliverText(QWidget* w, const QString& text) { DeliverTextEvents(w, text); }

namespace {
// Set by Play for the length of the run; the service hooks below reach the session through it and
// do nothing while it is null.
PlaySession* g_session = nullptr;

// Message boxes: answered from the script's queue, traced.
class ScriptMessages : public MessagePresenter {
public:
    // The answer is taken from the queued "box" answers. With none queued, a box with an Ok button
    // gets Ok and any other box gets No.
    MsgAnswer show(const QString& text, const QString& title, MsgButtons buttons, MsgIcon) override
    {
        PlaySession* s = g_session;
        MsgAnswer a = MsgAnswer::Ok;
        const bool hasOk = buttons == MsgButtons::Ok || buttons == MsgButtons::OkCancel;
        if (s && !s->boxAnswers.isEmpty())
            a = s->boxAnswers.takeFirst();
        else if (!hasOk)
            a = MsgAnswer::No;
        if (s) {
            QJsonValue no = QJsonValue::Null;
            // The "no" field is the first message number from 1 to 21 whose composed text equals
            // the shown text, and null otherwise.
            for (int n = 1; n <= 21; ++n) {
                if (ComposeMessage(n, MessageTitle(0)).text == text) {
                    no = n;
                    break;
                }
            }
            QString answer;
            switch (a) {
            case MsgAnswer::Ok: answer = QStringLiteral("ok"); break;
            case MsgAnswer::Cancel: answer = QStringLiteral("cancel"); break;
            case MsgAnswer::Yes: answer = QStringLiteral("yes"); break;
            case MsgAnswer::No: answer = QStringLiteral("no"); break;
            }
            s->Trace(QStringLiteral("message"), {{QStringLiteral("no"), no},
                                                  {QStringLiteral("text"), text},
                                                  {QStringLiteral("title"), title},
                                                  {QStringLiteral("answer"), answer}});
            // Messages before the first engine step are kept, flattened to one line, for NotOpened
            // to print.
            if (!s->started) {
                QString flat = text;
                flat.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
                s->startMessages << u'[' + title + QStringLiteral("] ") + flat;
            }
        }
        return a;
    }
};

class PlayExit : public ProgramExit {
public:
    // Without a session the exit code goes straight to Qt. Otherwise "not opened" has its own end,
    // and every other exit finishes with status 0. The run counts as completed only when the
    // engine was ending and the settings do not mark it ended-not-completed.
    void exit(int code) override
    {
        if (!g_session)
            QCoreApplication::exit(code);
        else if (code == ExitLessonNotOpened)
            g_session->NotOpened();
        else
            g_session->Finish(g_session->engineEnding && !Settings().EndedNotCompleted, 0);
    }
};

// The open-file dialog: a script cannot choose a file, so it is cancelled at once (traced
// as a box answered "cancel"); the lesson then cannot be opened.
class CancelledOpenFileDialog : public FileDialogs {
public:
    QString chooseLessonFile(QWidget*, const QString& startFolder) override;
};

QString CancelledOpenFileDialog::chooseLessonFile(QWidget*, const QString& startFolder)
{
    // Traces the dialog as a message answered "cancel" and records why, so NotOpened can explain
    // the empty result.
    if (PlaySession* s = g_session) {
        s->Trace(QStringLiteral("message"), {{QStringLiteral("no"), QJsonValue::Null},
                                              {QStringLiteral("text"), QStringLiteral("Open lesson")},
                                              {QStringLiteral("title"), startFolder},
                                              {QStringLiteral("answer"), QStringLiteral("cancel")}});
        s->startMessages << QStringLiteral("[Open lesson] no lesson given, and a script cannot choose one: "
                                           "the open-file dialog (in ") +
                                startFolder + QStringLiteral(") was cancelled");
    }
    // An empty path means no lesson was chosen.
    return QString();
}

// The web half: fetches are traced; the ask-first box is a box of the script (yes allows,
// no or nothing refuses); the lesson browser window counts as a box: "ok" (or nothing
// queued) presses "Start lesson" once the lesson is ready, "cancel" presses Exit.
class ScriptWebHost : public PlayerWebHost {
public:
    void Fetched(const QString& name, bool ok, qint64 bytes) override
    {
        if (PlaySession* s = g_session)
            s->Trace(QStringLiteral("fetch"), {{QStringLiteral("name"), name},
                                               {QStringLiteral("ok"), ok},
                                               {QStringLiteral("bytes"), bytes}});
    }
    bool AskFirst(const QString& what, const QString& lessonAddress) override
    {
        // Goes through the message service, so a queued "yes" allows the fetch and anything else
        // refuses it.
        return Services::messages().show(AskFirstText(what, lessonAddress), QStringLiteral("Sorvex"),
                                         MsgButtons::YesNo, MsgIcon::Question) == MsgAnswer::Yes;
    }
    void OpenInDesktopBrowser(const QString&) override {}
    void BrowserShown(LessonBrowser& window, int mode) override
    {
        PlaySession* s = g_session;
        if (!s)
            return;
        // Any browser mode other than 0 exits whatever answer is queued; the answer is still taken
        // from the queue.
        MsgAnswer a = s->boxAnswers.isEmpty() ? MsgAnswer::Ok : s->boxAnswers.takeFirst();
        const bool exit = a == MsgAnswer::Cancel || a == MsgAnswer::No || mode != 0;
        s->Trace(QStringLiteral("message"), {{QStringLiteral("no"), QJsonValue::Null},
                                              {QStringLiteral("text"), QStringLiteral("Lesson browser")},
                                              {QStringLiteral("title"), window.windowTitle()},
                                              {QStringLiteral("answer"), exit ? QStringLiteral("cancel") : QStringLiteral("ok")}});
        if (exit)
            QTimer::singleShot(0, &window, [&window] { window.PressExit(); });
        else
            window.StartWhenReady();
    }
};

// The cover window as a scripted run has it: a script cannot use a program or document
// outside the lesson, so its learner comes back at once.
class ScriptCover : public SplashCover {
public:
    void WaitOnSplash() override { CheckHelp(); }
};

} // namespace

int Play(int argc, char** argv)
{
    // Everything the hooks and callbacks capture lives on this stack frame, so they must all be
    // removed before Play returns.
    PlaySession session;
    PlayOptions& o = session.opt;
    QString error;
    if (!ParseOptions(argc, argv, o, error))
        return Usage(error);
    if (!o.script.isEmpty()) {
        QFile f(o.script);
        if (!f.open(QIODevice::ReadOnly))
            return Usage(QStringLiteral("cannot read the script ") + o.script);
        if (!ParseScript(QString::fromUtf8(f.readAll()), session.script, error))
            return Usage(o.script + QStringLiteral(": ") + error);
    }
    // The offscreen platform is used unless the caller already chose one.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Must run before the QApplication, because it sets the environment that the settings store
    // reads.
    if (!o.root.isEmpty() && !PrepareRoot(o.root))
        return Usage(QStringLiteral("cannot make the folders under ") + o.root);

    int fakeArgc = 1;
    char* fakeArgv[] = {argv[0], nullptr};
    // Qt sees only the program name, so play options never reach Qt's own argument handling.
    QApplication app(fakeArgc, fakeArgv);
    WirePlayer();
    if (o.havePrintPdf)
        InstallPrinters(PdfPrinterChoice(o.printPdf));
    QApplication::setApplicationName(QStringLiteral("parser"));
    QApplication::setQuitOnLastWindowClosed(false);
    if (!o.root.isEmpty())
        WriteRootSettings(o.root);
    // A trace that cannot be opened is a usage error with status 2.
    if (!session.trace.open(o.trace))
        return Usage(QStringLiteral("cannot write the trace ") + o.trace);
    session.trace.start();
    // Set before the services are installed, so every hook sees the session from its first call.
    g_session = &session;
    InstallWebHost(std::make_unique<ScriptWebHost>());
    InstallCover(std::make_unique<ScriptCover>());

    // Services: the script answers message boxes; the end is recorded; the clock.
    Services::setMessages(std::make_unique<ScriptMessages>());
    Services::setProgramExit(std::make_unique<PlayExit>());
    const QDateTime start = o.now.isValid() ? o.now : QDateTime::currentDateTime();
    if (o.fast) {
        // Virtual time starts at --now, or at the real current time.
        Services::UseVirtualTime(start);
        session.virtualTimers = dynamic_cast<VirtualTimers*>(&Services::timers());
        // The hook returns true only after queueing a script turn, and only when a command is
        // pending, the lesson waits and no command runs; otherwise it returns false.
        session.virtualTimers->setBeforeJump([&session] {
            // The script acts first when the lesson waits for it.
            if (session.nextCommand < session.script.commands.size() && session.LessonWaits() &&
                !session.commandRunning) {
                QTimer::singleShot(0, [&session] { session.AfterActivity(); });
                return true;
            }
            return false;
        });
    } else if (o.now.isValid()) {
        // --now without --fast keeps real timing but shifts the clock to start at the given time.
        Services::setClock(std::make_unique<OffsetClock>(o.now));
    }

    // The trace's listeners.
    const int logHandle = AddLogListener([&session](const LogEvent& e) {
        // Error log events become "error" lines and every other kind becomes a "quality" line.
        if (e.kind == LogEvent::Error)
            session.Trace(QStringLiteral("error"), {{QStringLiteral("proc"), e.proc},
                                                    {QStringLiteral("no"), e.number},
                                                    {QStringLiteral("desc"), e.text}});
        else
            session.Trace(QStringLiteral("quality"), {{QStringLiteral("text"), e.text}});
    });
    EngineObserver& ob = Observer();
    ob.step = [&session](int code) {
        // The first engine step writes the "start" line. The start messages that NotOpened prints
        // are collected only before this point.
        if (!session.started) {
            session.started = true;
            session.Trace(QStringLiteral("start"), {{QStringLiteral("lesson"), Settings().LessonName},
                                                    {QStringLiteral("user"), Settings().RunUser}});
        }
        session.DiffShown();
        session.Trace(QStringLiteral("step"), {{QStringLiteral("code"), code}});
    };
    ob.entity = [&session](int pos, int32_t id, int type) {
        QString caption;
        try {
            caption = Outline().caption(pos);
        } catch (const std::exception&) {
        }
        session.DiffShown();
        session.Trace(QStringLiteral("entity"), {{QStringLiteral("pos"), pos},
                                                 {QStringLiteral("id"), static_cast<qint64>(id)},
                                                 {QStringLiteral("type"), type},
                                                 {QStringLiteral("caption"), caption}});
    };
    ob.list = [&session](int list) {
        session.Trace(QStringLiteral("list"), {{QStringLiteral("list"), list}});
    };
    ob.wait = [&session](int list) {
        session.DiffShown();
        session.Trace(QStringLiteral("wait"), {{QStringLiteral("list"), list}});
        // The script may answer a wait, so it is given a turn.
        session.Kick();
    };
    ob.pause = [&session](int type) {
        session.DiffShown();
        session.Trace(QStringLiteral("pause"), {{QStringLiteral("type"), type},
                                                {QStringLiteral("interval"), EventTimer().Interval()},
                                                {QStringLiteral("armed"), EventTimer().Enabled()}});
        // Pauses also give the script a turn, after the pause line records the event timer's
        // interval and whether it is armed.
        session.Kick();
    };
    ob.tick = [&session] { session.Kick(); };
    ob.answer = [&session](const QString& answer, int attempt) {
        session.Trace(QStringLiteral("answer"), {{QStringLiteral("answer"), answer}, {QStringLiteral("attempt"), attempt}});
    };
    ob.response = [&session](int32_t responseId, int repeat, double score) {
        session.Trace(QStringLiteral("response"),
                      {{QStringLiteral("response_id"), responseId < 0 ? QJsonValue() : QJsonValue(static_cast<qint64>(responseId))},
                       {QStringLiteral("repeat"), repeat},
                       {QStringLiteral("score"), score}});
    };
    ob.change = [&session](int32_t changeId, int32_t original, bool undo) {
        session.DiffShown();
        session.Trace(QStringLiteral("change"), {{QStringLiteral("id"), static_cast<qint64>(changeId)},
                                                 {QStringLiteral("original"), static_cast<qint64>(original)},
                                                 {QStringLiteral("undo"), undo}});
    };
    ob.sound = [&session](int32_t id, const QString& file, const QString& event) {
        session.Trace(QStringLiteral("sound"), {{QStringLiteral("id"), static_cast<qint64>(id)},
                                                {QStringLiteral("file"), file},
                                                {QStringLiteral("event"), event}});
    };
    Services::setFileDialogs(std::make_unique<CancelledOpenFileDialog>());
    // The variables are read before the end empties their table.
    ob.ending = [&session] {
        // engineEnding lets PlayExit report the run as completed. The variables are taken here,
        // before the end clears them.
        session.engineEnding = true;
        session.DiffShown();
        session.TakeVars();
    };

    try {
        if (o.haveSeed)
            Services::random().seed(o.seed);
        else
            Services::random().seed(SecondsSinceMidnight(Services::clock().now()));
        CreateForms();
        EncryptionEngineClass::SetBypass(true);
        Forms().back->show();
        Forms().back->setEnabled(false);
    } catch (const std::exception& e) {
        QTextStream(stderr) << "lessonkit play: " << e.what() << "\n";
        return 1;
    }
    // LESSON as the player takes it: a path made full, a folder its one outline file.
    Settings().CommandLine = o.haveArgs ? o.args : o.lesson.isEmpty() ? QString() : PlayerCommandLine({o.lesson});
    const QString clipboard = o.haveClipboard ? o.clipboard : QString();

    // The time limit: the usual end on the player's thread (status 3); when that thread
    // is held and the process still runs two seconds later, the end is written here and
    // the process ends at once.
    Watchdog watchdog;
    // If Finish has already claimed the end, the second callback only exits with its status.
    // Otherwise it writes empty vars and an unfinished end itself.
    watchdog.start(
        std::chrono::seconds(o.timeoutSeconds), std::chrono::seconds(2),
        [&session] {
            QMetaObject::invokeMethod(
                qApp,
                [&session] {
                    if (!session.ended)
                        session.Finish(false, 3);
                },
                Qt::QueuedConnection);
        },
        [&session] {
            if (!session.endClaimed.exchange(true)) {
                QJsonObject vars;
                vars.insert(QStringLiteral("values"), QJsonObject());
                QJsonObject end;
                end.insert(QStringLiteral("completed"), false);
                session.trace.writeFromOtherThread({{QStringLiteral("vars"), vars}, {QStringLiteral("end"), end}});
            }
            const int status = session.finishedStatus;
            // _Exit skips all cleanup. The trace loses nothing because every line is flushed as it
            // is written.
            std::_Exit(status >= 0 ? status : 3);
        });

    // Polls every 50 ms with --fast and every 10 ms otherwise, driving the script even when no
    // engine callback arrives.
    session.poll = new QTimer(&app);
    QObject::connect(session.poll, &QTimer::timeout, [&session] { session.AfterActivity(); });
    session.poll->start(o.fast ? 50 : 10);

    // The lesson loads once the event loop runs. If the program ended during loading and nothing
    // has finished the session yet, it ends with status 0.
    QTimer::singleShot(0, &app, [&session, clipboard] {
        Load_Form(clipboard);
        if (Settings().ProgramEnded && !session.ended)
            session.Finish(false, 0);
        session.Kick();
    });
    int rc = app.exec();
    watchdog.stop();
    // The session's status replaces whatever exec returned.
    if (session.ended)
        rc = session.exitStatus;
    RemoveLogListener(logHandle);
    // Clears the observers and g_session so that no callback can reach the session once it is
    // gone.
    Observer() = EngineObserver{};
    g_session = nullptr;
    return rc;
}

} // namespace lessonkit
