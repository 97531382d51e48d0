#pragma once
// The programs as a user starts them: parser and lessonkit run as child processes with the
// player's folders under a temporary root (through its real settings store).
#include "support/TestSupport.h"

#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace clitest {

struct Result {
    int status = -1; // -1: did not start, did not end in time, or crashed
    QByteArray out;
    QByteArray err;
};

class CliRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        root = tmp.path() + "/";
        for (const char* d : {"cfg/SORVEX32", "run", "player/TEMP", "lessons"})
            QDir().mkpath(root + d);
        QFile::setPermissions(root + "run", QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        const QString p = root + "player/";
        sxtest::WriteFile(root + "cfg/SORVEX32/LRK.conf",
                          ("[Paths]\nSorvexPath=" + p + "\nSystemPath=" + p + "SYSTEM/\nProjectPath=" + p +
                           "DEVELOP/\nTempPath=" + p + "TEMP/\nDataPath=" + p + "DATA/\nWindowsFolder=" + p +
                           "WIN/\n").toUtf8());
    }

    // The player's environment: its own settings and lock, message boxes printed, and the
    // lesson ended as soon as it has started.
    QProcessEnvironment Env() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_CONFIG_HOME", root + "cfg");
        env.insert("XDG_RUNTIME_DIR", root + "run");
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("SORVEX_TEST_MESSAGES", "1");
        env.insert("SORVEX_TEST_END", "completed");
        env.remove("SORVEX_TEST_CLIPBOARD");
        return env;
    }

    static Result Run(const QString& program, const QStringList& args, const QProcessEnvironment& env,
                      const QString& workDir = QString())
    {
        Result r;
        QProcess p;
        p.setProcessEnvironment(env);
        if (!workDir.isEmpty())
            p.setWorkingDirectory(workDir);
        p.start(program, args);
        if (!p.waitForStarted(30000))
            return r;
        p.closeWriteChannel();
        if (!p.waitForFinished(120000)) {
            p.kill();
            p.waitForFinished();
            return r;
        }
        r.out = p.readAllStandardOutput();
        r.err = p.readAllStandardError();
        if (p.exitStatus() == QProcess::NormalExit)
            r.status = p.exitCode();
        return r;
    }

    QTemporaryDir tmp;
    QString root;
};

} // namespace clitest
