#pragma once
// One player per user: the first one holds a lock and listens on a local socket named
// for the user; a second one asks it to come to the front ("activate") and ends. The
// first one accepts nothing but "activate", and only from a peer of the same user.
#include <QLockFile>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>

class QLocalServer;

namespace sx {

class SingleInstance : public QObject {
    Q_OBJECT
public:
    // `name` is the per-user instance name; the lock and the socket live in the user's
    // runtime folder ($XDG_RUNTIME_DIR).
    explicit SingleInstance(const QString& name = DefaultName());
    ~SingleInstance() override;

    // True when another player of this user runs; it has been asked to come to the
    // front. False: this is the first one, and it now listens.
    bool AnotherIsRunning();

    // Called when another player asks this one to come to the front.
    std::function<void()> onActivate;

    static QString DefaultName();
    QString socketPath() const { return socketPath_; }

private:
    void acceptConnection();
    QString socketPath_;
    std::unique_ptr<QLockFile> lock_;
    QLocalServer* server_ = nullptr;
};

} // namespace sx
