// The error log and the quality-control log: when they are written, their line
// layout, the quality count, silent failure, and the in-process listeners.
#include "diag/Guarded.h"
#include "diag/Logs.h"
#include "engine/EngineState.h"
#include "platform/Services.h"
#include "platform/SxError.h"
#include "shell/PlayerSettings.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <stdexcept>

using namespace sx;

namespace {

// Each test starts from reset settings and engine state. The temporary folder is the log folder,
// the lesson file is fire.svx, a manual clock stands in for the real one, and a listener records
// every log event.
class Logs : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetSettings();
        ResetEngine();
        ASSERT_TRUE(temp_.isValid());
        // TempPath ends in a separator because the log file names are appended to it.
        Settings().TempPath = temp_.path() + u'/';
        // The lesson file name becomes the second field of every error-log line.
        Settings().LessonFile = QStringLiteral("fire.svx");
        auto clock = std::make_unique<ManualClock>(QDateTime(QDate(2026, 3, 5), QTime(8, 7, 9)));
        clock_ = clock.get();
        // setClock hands back the clock it replaces; TearDown restores it.
        oldClock_ = Services::setClock(std::move(clock));
        // The listener id returned here is what RemoveLogListener takes.
        listener_ = AddLogListener([this](const LogEvent& ev) { events_.push_back(ev); });
    }
    void TearDown() override
    {
        RemoveLogListener(listener_);
        Services::setClock(std::move(oldClock_));
        ResetSettings();
        ResetEngine();
    }
    QString Path(const QString& name) const { return temp_.filePath(name); }
    QByteArray Read(const QString& name) const { return sxtest::ReadFile(Path(name)); }

    QTemporaryDir temp_;
    ManualClock* clock_ = nullptr;
    std::unique_ptr<Clock> oldClock_;
    int listener_ = 0;
    std::vector<LogEvent> events_;
};

} // namespace

// After ResetSettings, error logging is off, so no file is written. Listeners are still told about
// every error.
TEST_F(Logs, NoErrorLogWhileLoggingIsOffButListenersHearEveryError)
{
    // SxError(ErrTypeMismatch) is reported with the number 13 and the text "Type mismatch", as the
    // checks below show.
    LogError(QStringLiteral("Get_ID"), SxError(ErrTypeMismatch));
    LogError(QStringLiteral("Load_Object_List"), 3021, QStringLiteral("No current record."));
    EXPECT_FALSE(QFileInfo::exists(Path(QStringLiteral("ERRORLOG.TXT"))));
    // The folder stays entirely empty: no error log and no quality log either.
    EXPECT_TRUE(QDir(temp_.path()).entryList(QDir::Files).isEmpty());
    ASSERT_EQ(events_.size(), 2u);
    EXPECT_EQ(events_[0].kind, LogEvent::Error);
    EXPECT_EQ(events_[0].proc, QStringLiteral("Get_ID"));
    EXPECT_EQ(events_[0].number, 13);
    EXPECT_EQ(events_[0].text, QStringLiteral("Type mismatch"));
    EXPECT_EQ(events_[1].number, 3021);
}

TEST_F(Logs, ErrorLogLinesAreAppendedWithFixedDateAndTime)
{
    Settings().ErrorLogging = true;
    sxtest::WriteFile(Path(QStringLiteral("ERRORLOG.TXT")), "from an earlier run\r\n");
    LogError(QStringLiteral("Get_ID_And_Type"), SxError(ErrTypeMismatch));
    // 86400 + 50400 + 61 = 136861 seconds added to 08:07:09 gives 22:08:10 on the following day.
    clock_->advance((24 * 3600 + 3600 * 14 + 61) * 1000LL); // next day, 22:08:10
    LogError(QStringLiteral("c:\\x.bmp DeleteFile "), 53, QStringLiteral("File not found"));
    // A plain std::exception is logged with the number 5 and its what() text.
    LogError(QStringLiteral("NumericExpressionValue"), std::runtime_error("bad thing"));
    // Existing contents are kept and lines are appended. Each line is PARSER, the lesson file, the
    // procedure exactly as given (its trailing space gives the double space), the number, the
    // text, then month-day-year and time, ended by CRLF.
    EXPECT_EQ(Read(QStringLiteral("ERRORLOG.TXT")),
              QByteArray("from an earlier run\r\n"
                         "PARSER fire.svx Get_ID_And_Type 13 Type mismatch 03-05-2026 08:07:09\r\n"
                         "PARSER fire.svx c:\\x.bmp DeleteFile  53 File not found 03-06-2026 22:08:10\r\n"
                         "PARSER fire.svx NumericExpressionValue 5 bad thing 03-06-2026 22:08:10\r\n"));
    // ErrorLogLine builds one line without the CRLF; a negative number keeps its sign.
    EXPECT_EQ(ErrorLogLine(QStringLiteral("P"), -14, QStringLiteral("d")),
              QStringLiteral("PARSER fire.svx P -14 d 03-06-2026 22:08:10"));
}

TEST_F(Logs, TextsWithLineBreaksStayOnOneLine)
{
    Settings().ErrorLogging = true;
    // Every CR and every LF becomes one space each, so "\r\n" becomes two spaces.
    LogError(QStringLiteral("Get_LHS"), 13, QStringLiteral("two\r\nlines\rand\nmore"));
    LogQuality(QStringLiteral("A condition in Caption\r\nwith a break"));
    EXPECT_EQ(Read(QStringLiteral("ERRORLOG.TXT")),
              QByteArray("PARSER fire.svx Get_LHS 13 two  lines and more 03-05-2026 08:07:09\r\n"));
    // After ResetSettings the quality log is PARSER.QCR. Its lines carry only the text, the date
    // and the time.
    EXPECT_EQ(Read(QStringLiteral("PARSER.QCR")),
              QByteArray("A condition in Caption  with a break 03-05-2026 08:07:09\r\n"));
    // Listeners get the text as it was.
    EXPECT_EQ(events_[0].text, QStringLiteral("two\r\nlines\rand\nmore"));
}

// The quality log is written even though error logging is off. QualityCount goes up once per
// entry.
TEST_F(Logs, QualityLogIsAlwaysWrittenAndCounted)
{
    Settings().RunUser = QStringLiteral("SMITH");
    ASSERT_EQ(LogState().QualityCount, 0);
    const QString entry = QStringLiteral(
        "The object 'Arrow' from 'Page 1' is a change action which refers to a non-existant original. (HideObject)");
    LogQuality(entry);
    LogQuality(QStringLiteral("second"));
    EXPECT_EQ(LogState().QualityCount, 2);
    EXPECT_EQ(QString::fromUtf8(Read(QStringLiteral("SMITH.QCR"))),
              entry + QStringLiteral(" 03-05-2026 08:07:09\r\nsecond 03-05-2026 08:07:09\r\n"));
    EXPECT_FALSE(QFileInfo::exists(Path(QStringLiteral("ERRORLOG.TXT"))));
    ASSERT_EQ(events_.size(), 2u);
    EXPECT_EQ(events_[0].kind, LogEvent::Quality);
    EXPECT_EQ(events_[0].text, entry);
}

TEST_F(Logs, ALogThatCannotBeWrittenIsSkippedSilently)
{
    Settings().ErrorLogging = true;
    // The log's name is taken by a folder.
    ASSERT_TRUE(QDir(temp_.path()).mkdir(QStringLiteral("ERRORLOG.TXT")));
    ASSERT_TRUE(QDir(temp_.path()).mkdir(QStringLiteral("PARSER.QCR")));
    // The logging calls return normally when the file cannot be opened.
    EXPECT_NO_THROW(LogError(QStringLiteral("Get_ID"), SxError(ErrTypeMismatch)));
    EXPECT_NO_THROW(LogQuality(QStringLiteral("x")));
    EXPECT_EQ(LogState().QualityCount, 0); // nothing was written

    // A temporary folder that does not exist, or none at all.
    Settings().TempPath = temp_.path() + QStringLiteral("/missing/");
    EXPECT_NO_THROW(LogError(QStringLiteral("Get_ID"), SxError(ErrTypeMismatch)));
    EXPECT_NO_THROW(LogQuality(QStringLiteral("x")));
    Settings().TempPath.clear();
    EXPECT_NO_THROW(LogError(QStringLiteral("Get_ID"), SxError(ErrTypeMismatch)));
    EXPECT_NO_THROW(LogQuality(QStringLiteral("x")));
    EXPECT_FALSE(QFileInfo::exists(temp_.path() + QStringLiteral("/missing")));
    // QualityCount counts only entries actually written, and the missing folder is not created.
    // The six listener events are two per attempt, written or not.
    EXPECT_EQ(LogState().QualityCount, 0);
    // The listeners heard all of it.
    EXPECT_EQ(events_.size(), 6u);
}

TEST_F(Logs, QualityLogNameFromTheLearnerStaysInTheTempFolder)
{
    // A learner name holding a path separator, a parent reference, an absolute path or a drive
    // prefix is refused as a log name, so nothing is written anywhere.
    for (const char* user : {"../evil", "..\\evil", "/tmp/evil", "a/b", "C:evil"}) {
        Settings().RunUser = QString::fromUtf8(user);
        LogQuality(QStringLiteral("entry"));
    }
    EXPECT_EQ(LogState().QualityCount, 0);
    EXPECT_TRUE(QDir(temp_.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("/tmp/evil.QCR")));
}

// One listener always throws and another removes itself during its own call. Neither may stop the
// logging or the other listeners.
TEST_F(Logs, AFailingOrLeavingListenerDoesNotDisturbLogging)
{
    Settings().ErrorLogging = true;
    int heard = 0;
    int self = 0;
    const int thrower = AddLogListener([](const LogEvent&) { throw std::runtime_error("listener"); });
    self = AddLogListener([&](const LogEvent&) {
        ++heard;
        RemoveLogListener(self);
    });
    EXPECT_NO_THROW(LogError(QStringLiteral("A"), 5, QStringLiteral("x")));
    EXPECT_NO_THROW(LogError(QStringLiteral("B"), 5, QStringLiteral("y")));
    RemoveLogListener(thrower);
    // The self-removing listener heard only the first error, so its removal took effect before the
    // second call.
    EXPECT_EQ(heard, 1);
    // The fixture's listener still heard both errors, and both lines reached the file.
    EXPECT_EQ(events_.size(), 2u);
    EXPECT_EQ(Read(QStringLiteral("ERRORLOG.TXT")).count("\r\n"), 2);
}

TEST_F(Logs, AnOperationNamedByWhatItReachedIsNamedAtTheFailure)
{
    // The name is made only when the step fails, from what the step had found by then;
    // a step that goes through never makes it.
    QString reached;
    int made = 0;
    // The name builder counts its calls, so the test can show when the name is made.
    const auto proc = [&] {
        ++made;
        return QStringLiteral("Display_Object Action=") + reached;
    };
    // LoggedStep returns true when the step completes and never asks for the name.
    EXPECT_TRUE(LoggedStep(proc, [&] { reached = QStringLiteral("Intro"); }));
    EXPECT_EQ(made, 0);
    EXPECT_FALSE(LoggedStep(proc, [&] {
        reached = QStringLiteral("Picture1");
        throw SxError(ErrFileNotFound);
    }));
    // On failure the name is built once, after the step has set reached, and the error is logged
    // under that name.
    EXPECT_EQ(made, 1);
    ASSERT_EQ(events_.size(), 1u);
    EXPECT_EQ(events_[0].proc, "Display_Object Action=Picture1");
    EXPECT_EQ(events_[0].number, ErrFileNotFound);
    // A result with a fallback names it the same way.
    EXPECT_EQ(LoggedOr(proc, -1, [&]() -> int { throw SxError(ErrOverflow); }), -1);
    EXPECT_EQ(events_.back().proc, "Display_Object Action=Picture1");
}
