// lessonkit play's time limit is kept on a thread of its own: it ends the process even
// while the player's thread is held in a call that does not return by itself.
#include "../../tools/lessonkit/Watchdog.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <fcntl.h>
#include <future>
#include <sys/stat.h>

using namespace std::chrono_literals;

TEST(PlayWatchdog, EndsTheProcessWhileThePlayersThreadIsHeld)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray pipe = QFile::encodeName(dir.filePath("held"));
    ASSERT_EQ(::mkfifo(pipe.constData(), 0600), 0);
    // The thread is held opening a pipe that nobody writes to: it is asked to end and
    // cannot, so the watchdog ends the process (status 3, as the run's timeout).
    EXPECT_EXIT(
        {
            std::atomic<bool> asked{false};
            lessonkit::Watchdog w;
            w.start(200ms, 300ms, [&] { asked = true; }, [&] { std::_Exit(asked ? 3 : 4); });
            ::open(pipe.constData(), O_RDONLY);
            std::_Exit(5);
        },
        ::testing::ExitedWithCode(3), "");
}

TEST(PlayWatchdog, StoppedInTimeItLeavesTheRunAlone)
{
    // Stopped before the time is up: nothing is called.
    std::atomic<int> asked{0}, held{0};
    {
        lessonkit::Watchdog w;
        w.start(60s, 60s, [&] { ++asked; }, [&] { ++held; });
        w.stop();
    }
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(held, 0);

    // Stopped after asking (the player's thread ended the run): the process is left alone.
    std::promise<void> wasAsked;
    lessonkit::Watchdog w;
    w.start(10ms, 60s, [&] { ++asked; wasAsked.set_value(); }, [&] { ++held; });
    wasAsked.get_future().wait();
    w.stop();
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(held, 0);
}
