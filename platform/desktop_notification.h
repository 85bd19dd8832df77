#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>

class QDBusPendingCallWatcher;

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
    static bool ServiceAvailable(const QDBusConnection& bus);

Q_SIGNALS:
    // The user clicked the notification.
    void Activated();

private Q_SLOTS:
    void OnActionInvoked(uint id, const QString& action);
    void OnClosed(uint id, uint reason);

private:
    void OnNotifyReply(QDBusPendingCallWatcher* watcher, quint64 call);
    void Close(uint id);

    QDBusConnection bus;
    uint id = 0;           // the service's id of the notification shown, 0 for none
    bool shown = false;    // asked for and not withdrawn
    bool pending = false;  // the latest Notify call still waits for its id
    quint64 calls = 0;     // Notify calls made; a reply to an older one is closed at once
    bool listening = false;
};
