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
        sxtest::MakePlayerHome(root);
    }

    // The player's environment: its own settings and lock, message boxes printed, and the
    // lesson ended as soon as it has started.
    QProcessEnvironment Env() const { return sxtest::PlayerEnvironment(root, QStringLiteral("completed")); }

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
