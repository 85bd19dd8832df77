#include "alarms/alarm_clock.h"

#include "platform/time_source.h"
#include "store/day_number.h"

#include <QTimer>

AlarmClock::AlarmClock(const TimeSource& time, QObject* parent)
    : QObject(parent)
    , time(time)
    , timer(new QTimer(this))
{
    timer->setInterval(TickInterval);
    connect(timer, &QTimer::timeout, this, &AlarmClock::Tick);
}

void AlarmClock::Start()
{
    timer->start();
}

void AlarmClock::Stop()
{
    timer->stop();
}

bool AlarmClock::IsRunning() const
{
    return timer->isActive();
}

namespace {
// Only whole seconds count, as the clock shows them.
QTime WholeSeconds(const QTime& t)
{
    return t.isValid() ? QTime(t.hour(), t.minute(), t.second()) : QTime(0, 0);
}
}  // namespace

void AlarmClock::SetAlarmTime(const QTime& t)
{
    alarmTime = WholeSeconds(t);
    // Never a local time that does not exist: it would count as reached at once.
    armedFor = LocalMoment(time.Today(), alarmTime);
    fired = false;
}

void AlarmClock::SetAlarmMoment(const QDateTime& moment)
{
    alarmTime = WholeSeconds(moment.time());
    armedFor = moment.addMSecs(-moment.time().msec());
    fired = false;
}

void AlarmClock::SetAlarmEnabled(bool on)
{
    enabled = on;
    if (on)
        fired = false;
}

void AlarmClock::Tick()
{
    const QDateTime now = time.Now();
    Q_EMIT Ticked(now);
    // Reached rather than met: a tick that comes late (a suspended machine, a busy moment)
    // still rings an alarm whose second it missed.
    if (!enabled || fired || !armedFor.isValid() || now < armedFor)
        return;
    // Marked first: the alarm's dialog runs a nested event loop in which the clock ticks on.
    fired = true;
    Q_EMIT AlarmFired();
}
