#pragma once
// Shared by the object and display tests: a plain widget as the lesson window, fresh
// engine state, object list, hooks and settings, and helpers that write object records.
#include "data/ObjectRecords.h"
#include "diag/Logs.h"
#include "display/Display.h"
#include "display/ObjectList.h"
#include "display/Overlap.h"
#include "display/Units.h"
#include "engine/EngineState.h"
#include "engine/ObjectListLoading.h"
#include "objects/LessonObject.h"
#include "objects/ObjectFactory.h"
#include "objects/PendingFeatures.h"
#include "objects/Redisplay.h"
#include "objects/WindowEvents.h"
#include "objects/controls/ControlRegistry.h"
#include "shell/PlayerSettings.h"

#include <QCoreApplication>
#include <QStringList>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>

#include <ostream>

inline std::ostream& operator<<(std::ostream& os, const QString& s) { return os << s.toStdString(); }
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace objtest {

// One object record with its markers; `lines` are KEY=VALUE lines.
inline QString Rec(const QString& header, const QStringList& lines)
{
    QString s = QStringLiteral("[STARTOFOBJECT]\r\n") + header + QStringLiteral("\r\n");
    for (const QString& l : lines)
        s += l + QStringLiteral("\r\n");
    return s + QStringLiteral("[ENDOFOBJECT]\r\n");
}

// The keys every visual record carries, with the given ID and name.
inline QStringList Common(int id, const QString& name, const QStringList& more = {})
{
    QStringList l{QStringLiteral("PropertyString="), QStringLiteral("ActionName=") + name,
                  QStringLiteral("Reference="), QStringLiteral("PersistentBackground=False"),
                  QStringLiteral("PersistentForeground=False"), QStringLiteral("ObjectID=") + QString::number(id),
                  QStringLiteral("ChangeAction=False"), QStringLiteral("Tag=")};
    return l + more;
}

inline QString Image(int id, const QString& name = QStringLiteral("Pic"), const QStringList& more = {})
{
    return Rec(QStringLiteral("[IMAGEOBJECT]"), Common(id, name, more));
}

// Records every error-log line while alive.
struct LogRecorder {
    QVector<sx::LogEvent> events;
    int handle;
    LogRecorder() { handle = sx::AddLogListener([this](const sx::LogEvent& e) { events.append(e); }); }
    ~LogRecorder() { sx::RemoveLogListener(handle); }
    bool Has(const QString& proc) const
    {
        for (const auto& e : events)
            if (e.proc == proc)
                return true;
        return false;
    }
};

// Installs a stand-in of one of the player's interfaces through its installer and
// answers it (the installer takes ownership).
template <class T, class Install>
T& StandIn(Install install)
{
    auto made = std::make_unique<T>();
    T& standIn = *made;
    install(std::move(made));
    return standIn;
}

class ObjectFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        sx::ResetEngine();
        sx::ResetSettings();
        sx::InstallRedisplay(nullptr);
        sx::InstallWindowEvents(nullptr);
        sx::ResetObjectList();
        sx::SetTwipsPerPixel(15);
        window = std::make_unique<QWidget>();
        window->resize(640, 480);
        window->setAutoFillBackground(true);
        sx::SetLessonWindow(window.get());
    }
    void TearDown() override
    {
        sx::ResetObjectList();
        sx::InstallRedisplay(nullptr);
        sx::InstallWindowEvents(nullptr);
        sx::InstallMedia(nullptr);
        sx::SetControlEventHandler({});
        sx::SetLessonWindow(nullptr);
        sx::DisplayState().ScreenFrozen = false;
        sx::DeferredActivationID() = -1;
        window.reset();
    }
    // Parses a list text into a list code.
    void Load(int list, const QString& text)
    {
        sx::Engine().CurrentList = static_cast<int16_t>(list);
        sx::ParseIntoList(text);
    }
    // IDs of the list's entries in order.
    QVector<int32_t> Ids() const
    {
        QVector<int32_t> ids;
        for (const auto& o : sx::ObjectList().List())
            ids.append(o->ID);
        return ids;
    }
    QVector<int16_t> Counts() const
    {
        return QVector<int16_t>(std::begin(sx::SegmentCounts().counts), std::end(sx::SegmentCounts().counts));
    }
    std::unique_ptr<QWidget> window;
};

} // namespace objtest
