/*
 * Starts a PulseAudio daemon in a private temporary home, with one null sink and an anonymous unix
 * socket. It waits until `pactl info` succeeds on that socket, then sets PULSE_SERVER for this
 * process and its children. Running() is true only after that check. On failure Error() holds the
 * reason and PULSE_SERVER is left as it was. The destructor restores or unsets PULSE_SERVER and
 * stops the daemon.
 */
#include "support/PrivateAudio.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QThread>

namespace sxtest {

PrivateAudio::PrivateAudio()
{
    // Saved first so the destructor can restore it; hadServer_ separates "unset" from "set to an
    // empty value".
    hadServer_ = qEnvironmentVariableIsSet("PULSE_SERVER");
    oldServer_ = qgetenv("PULSE_SERVER");
    const QString home = dir_.path();
    for (const char* sub : {"/run/pulse", "/config"})
        QDir().mkpath(home + sub);
    // The runtime folder is made owner-only, with no group or other bits.
    QFile::setPermissions(home + "/run", QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", home);
    env.insert("XDG_RUNTIME_DIR", home + "/run");
    env.insert("XDG_CONFIG_HOME", home + "/config");
    env.insert("PULSE_RUNTIME_PATH", home + "/run/pulse");
    // The daemon's environment names neither an existing server nor the session bus.
    env.remove("PULSE_SERVER");
    env.remove("DBUS_SESSION_BUS_ADDRESS");
    daemon_.setProcessEnvironment(env);
    daemon_.setProcessChannelMode(QProcess::MergedChannels);
    daemon_.start("pulseaudio",
                  {"--daemonize=no", "--exit-idle-time=-1", "--use-pid-file=no", "--disable-shm=yes", "-n",
                   "--log-target=stderr", "--load=module-null-sink sink_name=lesson_null",
                   "--load=module-native-protocol-unix auth-anonymous=1 socket=" + home + "/native"});
    if (!daemon_.waitForStarted(10000)) {
        error_ = "pulseaudio could not be started: " + daemon_.errorString();
        return;
    }
    // Ready once the server answers on its socket.
    const QDeadlineTimer deadline(20000);
    // Polls every 100 ms for up to 20 s and stops early if the daemon exits. The socket file
    // existing is not enough; pactl must answer with exit code 0.
    while (!deadline.hasExpired() && daemon_.state() == QProcess::Running) {
        if (QFile::exists(home + "/native")) {
            QProcess info;
            info.setProcessEnvironment(env);
            info.start("pactl", {"--server", Server(), "info"});
            if (info.waitForFinished(5000) && info.exitStatus() == QProcess::NormalExit && info.exitCode() == 0) {
                running_ = true;
                break;
            }
        }
        QThread::msleep(100);
    }
    if (!running_) {
        error_ = "pulseaudio did not come up: " + QString::fromLocal8Bit(daemon_.readAll());
        return;
    }
    // Set only after the readiness check, so a failed start never redirects the children's sound.
    qputenv("PULSE_SERVER", Server().toLocal8Bit());
}

PrivateAudio::~PrivateAudio()
{
    if (hadServer_)
        qputenv("PULSE_SERVER", oldServer_);
    else
        qunsetenv("PULSE_SERVER");
    // Asks the daemon to stop, allows 5 s, then kills it and waits again.
    if (daemon_.state() != QProcess::NotRunning) {
        daemon_.terminate();
        if (!daemon_.waitForFinished(5000)) {
            daemon_.kill();
            daemon_.waitForFinished(5000);
        }
    }
}

QString PrivateAudio::Server() const { return "unix:" + dir_.path() + "/native"; }

} // namespace sxtest
