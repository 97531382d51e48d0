#pragma once
// A private PulseAudio daemon with one null sink, in a runtime folder of its own, for the
// tests that play real sound. While it runs, PULSE_SERVER names it, so the programs the
// test starts (lessonkit play) play into the null sink; it is stopped, and PULSE_SERVER
// given back, when the object goes.
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

namespace sxtest {

class PrivateAudio {
public:
    PrivateAudio();
    ~PrivateAudio();
    PrivateAudio(const PrivateAudio&) = delete;
    PrivateAudio& operator=(const PrivateAudio&) = delete;

    bool Running() const { return running_; }
    // Why the daemon did not come up (its own output).
    const QString& Error() const { return error_; }
    // The server address ("unix:" and the socket's path).
    QString Server() const;

private:
    QTemporaryDir dir_;
    QProcess daemon_;
    bool running_ = false;
    QString error_;
    QByteArray oldServer_;
    bool hadServer_ = false;
};

} // namespace sxtest
