#pragma once
// What the in-process benchmarks share: a lesson source built with `lessonkit build`, and
// the real player started on it offscreen under virtual time, run until the learner may
// act, and stopped.
#include "data/LessonStore.h"
#include "data/StoreRead.h"
#include "display/ObjectList.h"
#include "engine/EngineState.h"
#include "engine/EngineTimers.h"
#include "platform/Services.h"
#include "shell/Forms.h"
#include "shell/PlayerSettings.h"
#include "shell/Startup.h"
#include "shell/Wiring.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSettings>

namespace bench {

// Writes the source as dir/name.json and builds it into dir/name; the outline's path.
inline QString BuildWithLessonkit(const QString& dir, const QString& name, const QJsonObject& lesson)
{
    const QString src = dir + "/" + name + ".json";
    QFile f(src);
    f.open(QIODevice::WriteOnly);
    f.write(QJsonDocument(lesson).toJson(QJsonDocument::Compact));
    f.close();
    QProcess p;
    p.start(LESSONKIT_PATH, {"build", src, dir + "/" + name});
    p.waitForFinished(600000);
    return dir + "/" + name + "/" + name + ".svx";
}

// Runs the virtual timers until the learner may act (or nothing is due).
inline void RunToWait(sx::VirtualTimers& timers)
{
    for (int i = 0; i < 100000; ++i) {
        if (sx::Engine().ButtonsLive && !sx::Engine().EngineBusy)
            return;
        if (!timers.runNext())
            return;
    }
}

// The player's folders under root, its windows (the backdrop shown when asked), virtual
// time and the wiring, then the lesson opened and run until the learner may act.
inline sx::VirtualTimers& StartPlayer(const QString& root, const QString& svx, bool showBackdrop = false)
{
    sx::SetStoreReaderPath(QFileInfo(LESSONKIT_PATH).absolutePath() + "/sorvex-storeread");
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, root + "/config");
    QSettings store(QStringLiteral("SORVEX32"), QStringLiteral("LRK"));
    for (const char* k : {"SorvexPath", "SystemPath", "ProjectPath", "TempPath", "DataPath"}) {
        QDir().mkpath(root + "/" + k);
        store.setValue(QString("Paths/") + k, root + "/" + k + "/");
    }
    store.sync();
    sx::Settings() = sx::PlayerSettings{};
    sx::CreateForms();
    if (showBackdrop)
        sx::Forms().back->show();
    sx::Services::UseVirtualTime(QDateTime(QDate(2026, 12, 13), QTime(10, 0)));
    auto& timers = dynamic_cast<sx::VirtualTimers&>(sx::Services::timers());
    sx::WirePlayer();
    sx::Settings().CommandLine = svx;
    sx::Load_Form(QString());
    RunToWait(timers);
    return timers;
}

inline void StopPlayer()
{
    sx::StopEngineTimers();
    sx::CloseAllForms();
    sx::CloseLessonStore();
    sx::ResetObjectList();
    sx::Services::UseRealTime();
    QApplication::processEvents();
}

} // namespace bench
