#pragma once
// The test's own HTTP server on 127.0.0.1 (lesson_server.py beside this file) on a free
// port, serving a folder, with its fault switches (faults.json in that folder) and a log
// of the paths requested. It ends when the test lets it go.
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace webtest {

class LessonServer {
public:
    // Serves `root` (made when missing).
    bool Start(const QString& root)
    {
        root_ = root;
        QDir().mkpath(root);
        log_ = root + "/../requests.log";
        QFile::remove(log_);
        proc_.setProgram("python3");
        proc_.setArguments({sxtest::SourceDir() + "/tests/web/lesson_server.py", root, "--log", log_});
        proc_.start();
        if (!proc_.waitForStarted(10000))
            return false;
        QByteArray line;
        while (!line.contains('\n')) {
            if (!proc_.waitForReadyRead(10000))
                return false;
            line += proc_.readAllStandardOutput();
        }
        port_ = line.trimmed().split(' ').value(1).toInt();
        return port_ > 0;
    }
    ~LessonServer()
    {
        proc_.closeWriteChannel();
        if (!proc_.waitForFinished(5000)) {
            proc_.kill();
            proc_.waitForFinished(5000);
        }
    }
    int Port() const { return port_; }
    // http://127.0.0.1:PORT/ + path
    QString Url(const QString& path = QString()) const
    {
        return QStringLiteral("http://127.0.0.1:%1/").arg(port_) + path;
    }
    // The faults by file name; replaces the earlier ones.
    void SetFaults(const QJsonObject& faults) const
    {
        sxtest::WriteFile(root_ + "/faults.json", QJsonDocument(faults).toJson());
    }
    // The paths requested so far, in order.
    QStringList Requests() const
    {
        QStringList out;
        for (const QByteArray& l : sxtest::ReadFile(log_).split('\n'))
            if (!l.isEmpty())
                out << QString::fromUtf8(l);
        return out;
    }
    void ClearRequests() const { QFile::remove(log_); }

private:
    QProcess proc_;
    QString root_, log_;
    int port_ = 0;
};

} // namespace webtest
