#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>

class QDBusPendingCallWatcher;
class QDBusServiceWatcher;

// One desktop notification at a time through the freedesktop notification service on the
// session bus. Without such a service nothing is sent; a call that fails is dropped quietly,
// since the window shows the same thing.
class DesktopNotification : public QObject {
    Q_OBJECT
public:
    static constexpr const char* Service = "org.freedesktop.Notifications";
    static constexpr const char* Path = "/org/freedesktop/Notifications";
    static constexpr const char* Interface = "org.freedesktop.Notifications";

    explicit DesktopNotification(const QDBusConnection& bus = QDBusConnection::sessionBus(),
                                 QObject* parent = nullptr);
    ~DesktopNotification() override;

    // Shows the notification in place of the one shown before; it stays until withdrawn.
    // `actionLabel` names the click that brings the program's window forward.
    void Show(const QString& summary, const QString& body, const QString& actionLabel);
    void Withdraw();
    bool IsShown() const { return shown; }
    // Whether Show sends: the service runs or the bus can start it. Known without asking the
    // bus, so an alarm never waits on it; until the bus has first answered, Show tries, and
    // the call's own error tells.
    bool ServiceAvailable() const;

Q_SIGNALS:
    // The user clicked the notification.
    void Activated();

private Q_SLOTS:
    void OnActionInvoked(uint id, const QString& action);
    void OnClosed(uint id, uint reason);

private:
    void OnNotifyReply(QDBusPendingCallWatcher* watcher, quint64 call);
    void Close(uint id);
    void AskBus(const char* method, bool& answer, bool first);

    QDBusConnection bus;
    uint id = 0;           // the service's id of the notification shown, 0 for none
    bool shown = false;    // asked for and not withdrawn
    bool pending = false;  // the latest Notify call still waits for its id
    quint64 calls = 0;     // Notify calls made; a reply to an older one is closed at once
    bool listening = false;
    QDBusServiceWatcher* watcher = nullptr;
    int asking = 0;            // first questions to the bus not yet answered
    bool owned = false;        // the service is running
    bool activatable = false;  // the bus starts it on the first call
};
