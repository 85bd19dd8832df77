#pragma once

#include <QDateTime>
#include <QObject>
#include <QTime>

class QTimer;
class TimeSource;

// The clock of the calendar panel: a tick every 450 ms that reports the time, and one alarm
// time of day that goes off once when it is reached, until it is armed again.
class AlarmClock : public QObject {
    Q_OBJECT
public:
    static constexpr int TickInterval = 450;  // milliseconds

    explicit AlarmClock(const TimeSource& time, QObject* parent = nullptr);

    void Start();
    void Stop();
    bool IsRunning() const;

    // Arms the alarm for that time of the current day; a time the clocks skip that day is the
    // moment it stands for, after the gap.
    void SetAlarmTime(const QTime& time);
    // Arms the alarm for a moment, to the second.
    void SetAlarmMoment(const QDateTime& moment);
    QTime AlarmTime() const { return alarmTime; }
    // Enabling arms the alarm again for the moment last set.
    void SetAlarmEnabled(bool enabled);
    bool AlarmEnabled() const { return enabled; }
    // One integer of user data: the task-table row the alarm is armed for, -1 for none.
    int Tag() const { return tag; }
    void SetTag(int value) { tag = value; }

    // One tick: the time is reported, then the alarm goes off when its time has been reached.
    void Tick();

Q_SIGNALS:
    void Ticked(const QDateTime& now);
    void AlarmFired();

private:
    const TimeSource& time;
    QTimer* timer;
    QTime alarmTime{0, 0};
    QDateTime armedFor;  // the moment the armed alarm goes off
    bool enabled = false;
    bool fired = false;
    int tag = -1;
};
