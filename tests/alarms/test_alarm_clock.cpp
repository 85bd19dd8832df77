/*
 * Drives an alarm clock through a time source that the tests set by hand, and counts the clock's
 * signals with spies. The first two tests call Tick themselves after moving the time, so no real
 * time passes; the last one starts the clock's own timer and waits for it. Setting a time arms the
 * alarm, but it fires only while the enable flag is on.
 */
#include "alarms/alarm_clock.h"
#include "platform/time_source.h"

#include <QSignalSpy>
#include <QTest>

// The clock's alarm: a time of day that goes off once when it is reached.
class TestAlarmClock : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void goesOffOnceAtOrAfterItsSecond_data();
    void goesOffOnceAtOrAfterItsSecond();
    void quietUntilArmedAgain();
    void reportsEveryTick();
};

void TestAlarmClock::goesOffOnceAtOrAfterItsSecond_data()
{
    QTest::addColumn<QList<QTime>>("ticks");
    QTest::addColumn<int>("firedAtTick");  // -1: never
    const auto t = [](int h, int m, int s = 0, int ms = 0) { return QTime(h, m, s, ms); };
    QTest::newRow("on its second")
        << QList<QTime>{t(14, 44, 59, 600), t(14, 45, 0, 50), t(14, 45, 0, 500), t(14, 45, 1)} << 1;
    QTest::newRow("later in its minute")
        << QList<QTime>{t(14, 44, 59, 900), t(14, 45, 12), t(14, 45, 13)} << 1;
    // The ticks jump from 14:40 to 14:52:03, past the whole alarm minute: index 1 still fires,
    // index 2 stays silent.
    QTest::newRow("a late tick still rings")
        << QList<QTime>{t(14, 40), t(14, 52, 3), t(14, 52, 4)} << 1;
    QTest::newRow("not before") << QList<QTime>{t(14, 43, 0), t(14, 44, 59, 999)} << -1;
}

void TestAlarmClock::goesOffOnceAtOrAfterItsSecond()
{
    QFETCH(QList<QTime>, ticks);
    QFETCH(int, firedAtTick);
    const QDate day(2024, 3, 6);
    FixedTimeSource time(QDateTime(day, QTime(14, 0)));
    AlarmClock clock(time);
    clock.SetAlarmTime(QTime(14, 45, 0));
    clock.SetAlarmEnabled(true);
    QSignalSpy fired(&clock, &AlarmClock::AlarmFired);
    int firstFire = -1;
    for (int i = 0; i < ticks.size(); ++i) {
        time.Set(QDateTime(day, ticks[i]));
        clock.Tick();
        // Keeps the index of the first tick that fired; a repeat on a later tick shows in the
        // total count below.
        if (firstFire < 0 && fired.count() == 1)
            firstFire = i;
    }
    QCOMPARE(firstFire, firedAtTick);
    QCOMPARE(fired.count(), firedAtTick < 0 ? 0 : 1);
}

void TestAlarmClock::quietUntilArmedAgain()
{
    const QDate day(2024, 3, 6);
    FixedTimeSource time(QDateTime(day, QTime(9, 0)));
    AlarmClock clock(time);
    QSignalSpy fired(&clock, &AlarmClock::AlarmFired);

    // Disarmed at start, and a time without the enable flag does nothing.
    clock.SetAlarmTime(QTime(9, 0));
    time.Set(QDateTime(day, QTime(9, 0, 1)));
    clock.Tick();
    QCOMPARE(fired.count(), 0);

    // The time is still 9:00:01, past the alarm, so the first tick fires and the second finds it
    // spent.
    clock.SetAlarmEnabled(true);
    clock.Tick();
    clock.Tick();
    QCOMPARE(fired.count(), 1);

    // Armed again for a later time: once more, at that time.
    clock.SetAlarmTime(QTime(9, 30));
    // Still 9:00:01. The enable flag was left on, so the new time alone arms the alarm.
    clock.Tick();
    QCOMPARE(fired.count(), 1);
    time.Set(QDateTime(day, QTime(9, 30)));
    clock.Tick();
    QCOMPARE(fired.count(), 2);

    clock.SetAlarmTime(QTime(10, 0));
    clock.SetAlarmEnabled(false);
    time.Set(QDateTime(day, QTime(10, 0)));
    clock.Tick();
    QCOMPARE(fired.count(), 2);
}

void TestAlarmClock::reportsEveryTick()
{
    FixedTimeSource time(QDateTime(QDate(2024, 3, 6), QTime(9, 0)));
    AlarmClock clock(time);
    QSignalSpy ticked(&clock, &AlarmClock::Ticked);
    clock.Start();
    QVERIFY(ticked.wait(2 * AlarmClock::TickInterval + 500));
    // The fixed time source does not advance, so the reported time can be compared exactly.
    QCOMPARE(ticked.first().first().toDateTime(), time.Now());
    clock.Stop();
    QVERIFY(!clock.IsRunning());
}

QTEST_GUILESS_MAIN(TestAlarmClock)
#include "test_alarm_clock.moc"
