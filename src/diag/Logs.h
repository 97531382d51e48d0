#pragma once
// The error log (TempPath + "ERRORLOG.TXT", only while error logging is on) and the
// quality-control log (TempPath + RunUser + ".QCR", always). Each line is appended
// and the file closed at once. Every line also reaches the in-process listeners
// (lessonkit's trace), whether or not error logging is on.
#include <QString>
#include <cstdint>
#include <functional>

namespace sx {

class SxError;

void LogError(const QString& proc, int number, const QString& description);
void LogError(const QString& proc, const SxError& e);
// Logs an std::exception that is not an SxError as error 5 with its text.
void LogError(const QString& proc, const std::exception& e);
void LogQuality(const QString& text);
// A lesson asked for a part of the player that is not built yet: one error-log line
// ("<feature> is not built yet") the first time each feature is asked for.
void LogNotBuilt(const QString& feature);

struct LogEvent {
    enum Kind { Error, Quality } kind;
    QString proc;    // Error: the procedure text
    int number = 0;  // Error: the error number
    QString text;    // Error: the description; Quality: the entry text
};
using LogListener = std::function<void(const LogEvent&)>;
// Returns a handle for RemoveLogListener.
int AddLogListener(LogListener listener);
void RemoveLogListener(int handle);

// What the logs count in this run (reset with the engine's state).
struct LogStateRecord {
    int32_t QualityCount = 0; // quality-control entries written
};
const LogStateRecord& LogState();
void ResetLogState();

// The line texts (without the line end), for tests and tools.
QString ErrorLogLine(const QString& proc, int number, const QString& description);
QString QualityLogLine(const QString& text);

} // namespace sx
