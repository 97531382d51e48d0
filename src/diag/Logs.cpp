/*
 * Records errors and quality-control entries. Each call first hands a LogEvent to the in-process
 * listeners and then, when the settings allow it, appends one timestamped line to a file under
 * TempPath through AppendDurable. Listeners live in a function-local map keyed by an increasing
 * handle. Notify walks a copy of that map, so a listener can add or remove listeners while it is
 * being called. The quality count rises only when the append reports success, and ResetLogState
 * sets it back to zero.
 */
#include "diag/Logs.h"

#include "platform/Convert.h"
#include "platform/Paths.h"
#include "platform/Services.h"
#include "platform/SxError.h"
#include "platform/TextFiles.h"
#include "shell/PlayerSettings.h"

#include <QSet>
#include <map>

namespace sx {

namespace {

// The map is a function-local static, created on first use. Because it is ordered by handle and
// handles only grow, listeners are called in the order they were added.
std::map<int, LogListener>& Listeners()
{
    static std::map<int, LogListener> l;
    return l;
}

void Notify(const LogEvent& ev)
{
    // Copy: a listener may remove itself. Logging never fails its caller, so a
    // listener's own failure stops at it.
    const auto copy = Listeners();
    // Each listener gets its own try block, so a listener that throws does not stop the ones after
    // it, and it does not stop the file write that follows.
    for (const auto& [h, fn] : copy) {
        try {
            fn(ev);
        } catch (...) {
        }
    }
}

// One entry is one line: line breaks inside a text (an outline caption, an error
// description from outside) are written as spaces.
QString OneLine(QString text)
{
    for (QChar& c : text)
        if (c == u'\r' || c == u'\n')
            c = u' ';
    return text;
}

QString Stamp()
{
    // The time comes from the player's clock service, so a run on virtual time stamps its lines
    // with that time.
    const QDateTime now = Services::clock().now();
    return LogDate(now) + u' ' + LogTime(now);
}

LogStateRecord& MutableLogState()
{
    static LogStateRecord s;
    return s;
}

} // namespace

QString ErrorLogLine(const QString& proc, int number, const QString& description)
{
    // Only the text before the stamp is flattened to one line. For example, proc "HideObject" with
    // number 9 gives "PARSER <lesson file> HideObject 9 <description>" followed by the date and
    // the time.
    return OneLine(QStringLiteral("PARSER ") + Settings().LessonFile + u' ' + proc + u' ' +
                   QString::number(number) + u' ' + description) +
           u' ' + Stamp();
}

QString QualityLogLine(const QString& text) { return OneLine(text) + u' ' + Stamp(); }

void LogError(const QString& proc, int number, const QString& description)
{
    Notify({LogEvent::Error, proc, number, description});
    const PlayerSettings& s = Settings();
    // Listeners have already been told at this point, so they see every error even when error
    // logging is off or no temp folder is set.
    if (!s.ErrorLogging || s.TempPath.isEmpty())
        return;
    AppendDurable(WithSlash(s.TempPath) + QStringLiteral("ERRORLOG.TXT"),
                  ErrorLogLine(proc, number, description) + QStringLiteral("\r\n"));
}

void LogError(const QString& proc, const SxError& e) { LogError(proc, e.number(), e.description()); }

void LogError(const QString& proc, const std::exception& e)
{
    // The cast sends an SxError to the overload that keeps its own number. Any other exception
    // becomes ErrInvalidCall, with its what() text decoded from the local 8-bit encoding.
    if (auto* sx = dynamic_cast<const SxError*>(&e))
        LogError(proc, *sx);
    else
        LogError(proc, ErrInvalidCall, QString::fromLocal8Bit(e.what()));
}

void LogQuality(const QString& text)
{
    Notify({LogEvent::Quality, QString(), 0, text});
    const PlayerSettings& s = Settings();
    // The file name is RunUser plus ".QCR". When IsPlainFileName rejects that name, or TempPath is
    // empty, nothing is written and nothing is counted.
    if (s.TempPath.isEmpty() || !IsPlainFileName(s.RunUser + QStringLiteral(".QCR")))
        return;
    if (AppendDurable(WithSlash(s.TempPath) + s.RunUser + QStringLiteral(".QCR"),
                      QualityLogLine(text) + QStringLiteral("\r\n")))
        ++MutableLogState().QualityCount;
}

const LogStateRecord& LogState() { return MutableLogState(); }

void ResetLogState() { MutableLogState() = LogStateRecord{}; }

void LogNotBuilt(const QString& feature)
{
    // This is per-process memory of the features already reported. ResetLogState does not clear
    // it, so each feature is logged once for the life of the process.
    static QSet<QString> told;
    if (told.contains(feature))
        return;
    told.insert(feature);
    LogError(QStringLiteral("Not built"), ErrMemberNotFound, feature + QStringLiteral(" is not built yet"));
}

int AddLogListener(LogListener listener)
{
    // Handles start at 1 and are never reused, so a handle that was removed cannot later name a
    // different listener.
    static int next = 1;
    Listeners()[next] = std::move(listener);
    return next++;
}

void RemoveLogListener(int handle) { Listeners().erase(handle); }

} // namespace sx
