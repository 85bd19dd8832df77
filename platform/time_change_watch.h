#pragma once

#include <QObject>

class QSocketNotifier;

// Notices a change of the system clock at once (a timer that the kernel cancels when the
// realtime clock is set), so the calendar and the deadline filters follow the new date.
class TimeChangeWatch : public QObject {
    Q_OBJECT
public:
    explicit TimeChangeWatch(QObject* parent = nullptr);
    ~TimeChangeWatch() override;
    bool IsActive() const { return fd >= 0; }

Q_SIGNALS:
    void TimeChanged();

private:
    void Arm();
    void OnReadable();

    int fd = -1;
    QSocketNotifier* notifier = nullptr;
};
