/*
 * Sends a notification over D-Bus and keeps track of which one is current. Method calls go out
 * asynchronously, and their answers arrive later through pending-call watchers. Show numbers its
 * calls, and OnNotifyReply takes an id only from the latest, so id, shown, pending and calls have
 * to change together. Whether Show sends at all rests on flags that AskBus replies and the service
 * watcher keep current.
 */
#include "platform/ui/desktop_notification.h"

#include "platform/paths.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QVariantMap>

namespace {
QString S(const char* text)
{
    return QString::fromLatin1(text);
}
}  // namespace

DesktopNotification::DesktopNotification(const QDBusConnection& bus, QObject* parent)
    : QObject(parent)
    , bus(bus)
{
    // With no connection watcher stays null, which ServiceAvailable and Show read as having no bus
    // at all.
    if (!bus.isConnected())
        return;
    // The service's comings and goings are followed from signals, so Show never asks.
    watcher = new QDBusServiceWatcher(S(Service), bus,
                                      QDBusServiceWatcher::WatchForRegistration |
                                          QDBusServiceWatcher::WatchForUnregistration,
                                      this);
    connect(watcher, &QDBusServiceWatcher::serviceRegistered, this, [this] { owned = true; });
    connect(watcher, &QDBusServiceWatcher::serviceUnregistered, this, [this] { owned = false; });
    AskBus("NameHasOwner", owned, true);
    // Many desktops start their notification daemon on the first call.
    AskBus("ListActivatableNames", activatable, true);
}

DesktopNotification::~DesktopNotification()
{
    Withdraw();
}

// The reply writes through the reference long after this returns, so answer must be a member of
// this object. The reply watcher is a child of this object, so the lambda cannot outlive that
// member.
void DesktopNotification::AskBus(const char* method, bool& answer, bool first)
{
    QDBusMessage call =
        QDBusMessage::createMethodCall(S("org.freedesktop.DBus"), S("/org/freedesktop/DBus"),
                                       S("org.freedesktop.DBus"), S(method));
    const bool ownerQuestion = qstrcmp(method, "NameHasOwner") == 0;
    if (ownerQuestion)
        call << S(Service);
    if (first)
        ++asking;
    auto* reply = new QDBusPendingCallWatcher(bus.asyncCall(call), this);
    connect(reply, &QDBusPendingCallWatcher::finished, this,
            [this, &answer, ownerQuestion, first](QDBusPendingCallWatcher* w) {
                w->deleteLater();
                // Counted down before the checks below, so a failed question also ends the period
                // in which ServiceAvailable answers true merely because it is waiting.
                if (first)
                    --asking;
                const QDBusMessage message = w->reply();
                // An error or an empty reply leaves the flag as it was.
                if (message.type() != QDBusMessage::ReplyMessage || message.arguments().isEmpty())
                    return;
                const QVariant value = message.arguments().constFirst();
                if (ownerQuestion)
                    // The watcher may have heard of a registration since the question left.
                    answer = answer || value.toBool();
                else
                    answer = value.toStringList().contains(S(Service));
            });
}

bool DesktopNotification::ServiceAvailable() const
{
    if (!watcher)
        return false;
    return asking > 0 || owned || activatable;
}

void DesktopNotification::Show(const QString& summary, const QString& body,
                               const QString& actionLabel)
{
    if (!ServiceAvailable()) {
        // A daemon installed since start is found by the next alarm, without waiting now.
        if (watcher)
            AskBus("ListActivatableNames", activatable, false);
        return;
    }
    if (!listening) {
        // QtDBus connects bus signals by slot signature only.
        bus.connect(S(Service), S(Path), S(Interface), S("ActionInvoked"), this,
                    SLOT(OnActionInvoked(uint, QString)));
        bus.connect(S(Service), S(Path), S(Interface), S("NotificationClosed"), this,
                    SLOT(OnClosed(uint, uint)));
        listening = true;
    }
    // The arguments must follow the order and types of Notify in the freedesktop specification. A
    // nonzero id replaces that notification in place, and 0 asks for a new one.
    QDBusMessage call =
        QDBusMessage::createMethodCall(S(Service), S(Path), S(Interface), S("Notify"));
    QVariantMap hints;
    // The specification types urgency as a byte, and a plain int would be marshalled as a
    // different D-Bus type.
    hints.insert(S("urgency"), QVariant::fromValue(uchar(2)));  // critical: no time-out
    hints.insert(S("category"), S("x-tasklane.alarm"));
    call << QString::fromLatin1(ProductName) << id << S("appointment-soon") << summary << body
         << QStringList{S("default"), actionLabel} << hints << 0;
    shown = true;
    pending = true;
    // The number travels with the reply. If two calls leave before either answer, the reply to
    // call 1 finds calls at 2 and is treated as outdated.
    const quint64 thisCall = ++calls;
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, thisCall](QDBusPendingCallWatcher* w) { OnNotifyReply(w, thisCall); });
}

void DesktopNotification::OnNotifyReply(QDBusPendingCallWatcher* watcher, quint64 call)
{
    watcher->deleteLater();
    const QDBusPendingReply<uint> reply = *watcher;
    if (call != calls) {
        // An earlier alarm's notification, answered after a later one was asked for: it was
        // withdrawn or replaced meanwhile and would otherwise stay up for good.
        if (!reply.isError() && reply.value() != id)
            Close(reply.value());
        return;
    }
    pending = false;
    if (reply.isError()) {
        shown = false;
        return;
    }
    id = reply.value();
    // Withdrawn while the service was still answering.
    if (!shown)
        Close(id);
}

// While the Notify call is pending its id is unknown, so only shown is cleared, and OnNotifyReply
// closes the notification once the id arrives.
void DesktopNotification::Withdraw()
{
    if (!shown)
        return;
    shown = false;
    if (!pending)
        Close(id);
}

void DesktopNotification::Close(uint which)
{
    if (which == 0)
        return;
    // Forgotten before the call goes out, so the next Show asks for a new notification and the
    // service's closing signal no longer matches.
    if (which == id)
        id = 0;
    QDBusMessage call =
        QDBusMessage::createMethodCall(S(Service), S(Path), S(Interface), S("CloseNotification"));
    call << which;
    bus.asyncCall(call);
}

// The service broadcasts this signal for other programs' notifications too, hence the comparison
// with id.
void DesktopNotification::OnActionInvoked(uint which, const QString& action)
{
    Q_UNUSED(action);
    if (shown && which == id && id != 0)
        Q_EMIT Activated();
}

void DesktopNotification::OnClosed(uint which, uint reason)
{
    Q_UNUSED(reason);
    if (which == id) {
        id = 0;
        shown = false;
    }
}
