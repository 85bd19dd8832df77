/*
 * Keeps a realtime timer armed and turns its cancellation into the TimeChanged signal through the
 * event loop. When the timer cannot be created there is no notifier, IsActive stays false and the
 * signal is never sent.
 */
#include "platform/time_change_watch.h"

#include <QSocketNotifier>

#include <cerrno>
#include <cstdint>
#include <sys/timerfd.h>
#include <unistd.h>

TimeChangeWatch::TimeChangeWatch(QObject* parent)
    : QObject(parent)
{
    fd = ::timerfd_create(CLOCK_REALTIME, TFD_NONBLOCK | TFD_CLOEXEC);
    if (fd < 0)
        return;
    Arm();
    notifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, &TimeChangeWatch::OnReadable);
}

TimeChangeWatch::~TimeChangeWatch()
{
    if (fd >= 0)
        ::close(fd);
}

void TimeChangeWatch::Arm()
{
    // An absolute expiry far in the future: it never fires, it is only cancelled on a clock set.
    itimerspec expiry{};
    expiry.it_value.tv_sec = 0x7fffffff;
    ::timerfd_settime(fd, TFD_TIMER_ABSTIME | TFD_TIMER_CANCEL_ON_SET, &expiry, nullptr);
}

void TimeChangeWatch::OnReadable()
{
    std::uint64_t expirations = 0;
    const ssize_t n = ::read(fd, &expirations, sizeof expirations);
    // A clock set makes the read fail with ECANCELED; other errors, such as nothing to read yet,
    // are passed over.
    if (n < 0 && errno == ECANCELED) {
        // Armed again before the signal, so that a clock set while the receivers run is noticed
        // too.
        Arm();
        Q_EMIT TimeChanged();
    } else if (n >= 0) {
        Arm();
    }
}
