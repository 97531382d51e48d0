/*
 * Runs the player inside the test process on virtual time. SetUp points the store reader at the
 * tool beside the lessonkit executable, sends user settings into root + "config" and copies the
 * path settings there, creates the forms, swaps in a manual clock and virtual timers, wires the
 * player, and installs observer callbacks that append "entity:", "list:", "wait:" and "step:"
 * entries to log. A test then calls Build, Start, and Run or RunUntilPause, which fire pending
 * virtual timers one at a time. TearDown stops the timers before clearing the observer and closing
 * forms and the store, and restores real time last.
 */
#pragma once
// The player in this process: start-up on a built lesson, the engine on virtual time,
// and a record of what the engine did (entities, lists, waits, steps).
#include "LessonFixture.h"
#include "shell/ShellFixture.h"

#include "data/LessonStore.h"
#include "data/StoreRead.h"
#include "display/ObjectList.h"
#include "engine/EngineObserver.h"
#include "engine/EngineTimers.h"
#include "engine/ListHandler.h"
#include "engine/Options.h"
#include "engine/RunLoop.h"
#include "shell/Wiring.h"
#include "shell/Forms.h"
#include "shell/Startup.h"

#include <QApplication>
#include <QFileInfo>
#include <QSettings>

namespace enginetest {

class InProcessTest : public sxtest::ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        sx::SetStoreReaderPath(QFileInfo(sxtest::LessonkitPath()).absolutePath() + "/sorvex-storeread");
        // The settings path is redirected before the QSettings object below is opened, so these
        // writes land under the temporary root.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, root + "config");
        QSettings store(QStringLiteral("SORVEX32"), QStringLiteral("LRK"));
        const auto& s = sx::Settings();
        store.setValue("Paths/SorvexPath", s.SorvexPath);
        store.setValue("Paths/SystemPath", s.SystemPath);
        store.setValue("Paths/ProjectPath", s.ProjectPath);
        store.setValue("Paths/TempPath", s.TempPath);
        store.setValue("Paths/DataPath", s.DataPath);
        store.setValue("Paths/WindowsFolder", s.WindowsFolder);
        // Flushed now so the player reads these paths when it starts later.
        store.sync();
        sx::CreateForms();
        clock = &sx::Services::UseVirtualTime(QDateTime(QDate(2026, 12, 13), QTime(10, 0, 0)));
        // The cast expects UseVirtualTime to have installed VirtualTimers; Run and RunUntilPause
        // use this pointer without checking it.
        timers = dynamic_cast<sx::VirtualTimers*>(&sx::Services::timers());
        sx::WirePlayer();
        auto& ob = sx::Observer();
        // The observer is process-wide, so it is reset first and only these four callbacks are set
        // for this test.
        ob = sx::EngineObserver{};
        ob.entity = [this](int, int32_t id, int) { log << "entity:" + QString::number(id); };
        ob.list = [this](int l) { log << "list:" + QString::number(l); };
        ob.wait = [this](int l) { log << "wait:" + QString::number(l); };
        ob.step = [this](int c) { log << "step:" + QString::number(c); };
    }
    void TearDown() override
    {
        sx::StopEngineTimers();
        sx::Observer() = sx::EngineObserver{};
        sx::CloseAllForms();
        sx::CloseLessonStore();
        sx::ResetObjectList();
        sx::Services::UseRealTime();
        QApplication::processEvents();
        ShellTest::TearDown();
    }

    QString Build(const QJsonObject& lesson)
    {
        const QString name = lesson.value("name").toString();
        const QString src = root + "src/" + name + ".json";
        sxtest::WriteFile(src, QJsonDocument(enginetest::WithDefaultPicture(lesson, root + "src")).toJson());
        QByteArray err;
        EXPECT_EQ(sxtest::RunLessonkit({"build", src, root + "lessons/" + name}, nullptr, &err), 0) << err.constData();
        return root + "lessons/" + name + "/" + name + ".svx";
    }

    // A lesson counts as ended once an exit has been recorded or the player has set ProgramEnded.
    bool Ended() const { return !exits.isEmpty() || sx::Settings().ProgramEnded; }

    // Runs the engine on virtual time until it waits for the learner, ends, or has
    // nothing left to do (at most `seconds` of virtual time).
    void Run(int seconds = 120)
    {
        // Limit in virtual milliseconds: with the default 120 seconds, firing stops once the clock
        // is more than 120000 ms past the start. The 200000 cap bounds the loop even if timers
        // never advance the clock.
        const qint64 limit = clock->elapsedMs() + seconds * 1000;
        for (int i = 0; i < 200000 && !Ended() && clock->elapsedMs() <= limit; ++i) {
            // Buttons live with the engine idle means the lesson waits for the learner, so no
            // further timers are fired.
            if (sx::Engine().ButtonsLive && !sx::Engine().EngineBusy)
                break;
            if (!timers->runNext())
                break;
        }
    }
    // Runs until a pause is running (or the lesson ends or waits).
    void RunUntilPause()
    {
        for (int i = 0; i < 100000 && !Ended(); ++i) {
            // Checked before the idle test, so a running pause stops the loop even while the
            // engine is busy.
            if (sx::EventTimer().Tag == u"PAUSE")
                break;
            if (sx::Engine().ButtonsLive && !sx::Engine().EngineBusy)
                break;
            if (!timers->runNext())
                break;
        }
    }

    void Start(const QString& commandLine, bool run = true)
    {
        sx::Settings().CommandLine = commandLine;
        sx::Load_Form(QString());
        // Passing run = false lets a test inspect or change state before any timer fires.
        if (run)
            Run();
    }

    // Counts exact matches only, e.g. "list:3" does not match "list:30".
    int Count(const QString& entry) const { return static_cast<int>(log.count(entry)); }

    sx::ManualClock* clock = nullptr;
    sx::VirtualTimers* timers = nullptr;
    QStringList log;
};

} // namespace enginetest
