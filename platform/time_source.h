#pragma once

#include <QDate>
#include <QDateTime>

// The one clock of the core: the program sets the system clock, tests a fixed moment.
class TimeSource {
public:
    virtual ~TimeSource() = default;
    virtual QDateTime Now() const = 0;
    QDate Today() const { return Now().date(); }
};

class SystemTimeSource final : public TimeSource {
public:
    QDateTime Now() const override { return QDateTime::currentDateTime(); }
};

class FixedTimeSource final : public TimeSource {
public:
    explicit FixedTimeSource(QDateTime moment)
        : moment(std::move(moment))
    {
    }
    QDateTime Now() const override { return moment; }
    void Set(QDateTime m) { moment = std::move(m); }

private:
    QDateTime moment;
};
