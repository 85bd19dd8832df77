#pragma once

#include <QObject>
#include <QString>

class QLocalServer;
class QLockFile;

// The single-instance rule: the first program listens on a per-user local socket named after
// the product; a second start connects, sends the wake-up and ends.
class InstanceGuard : public QObject {
    Q_OBJECT
public:
    explicit InstanceGuard(const QString& product, QObject* parent = nullptr);
    ~InstanceGuard() override;

    // True when another instance runs: it has been sent the wake-up and this process should end.
    // Otherwise this instance now listens for later starts.
    bool WakeRunningInstance();
    const QString& ServerName() const { return serverName; }

    static constexpr int WakeMessage = 5120;

Q_SIGNALS:
    void WakeUpReceived();

private:
    bool SendWakeUp();
    void OnNewConnection();

    QString serverName;
    QLocalServer* server = nullptr;
};
