#include "editing/recurrence.h"

#include "store/day_number.h"
#include "store/task_codes.h"

#include <cmath>

namespace {
constexpr qint64 MsPerDay = 86400000;
const QDate Epoch(1899, 12, 30);

// A due moment as its day and the milliseconds of its time of day, which every step keeps.
struct Moment {
    qint64 day = 0;
    qint64 ms = 0;

    qint64 Line() const { return day * MsPerDay + ms; }  // grows with time
    QDate Date() const { return Epoch.addDays(day); }
    double DayNumber() const { return ::DayNumber(day, double(ms) / double(MsPerDay)); }
};

std::optional<Moment> ReadMoment(double due)
{
    Moment m;
    if (!SplitDayNumber(due, m.day, m.ms))
        return std::nullopt;
    return m;
}

std::optional<Moment> DaysLater(Moment m, qint64 days)
{
    m.day += days;
    if (m.day > LastDueDay)
        return std::nullopt;
    return m;
}

std::optional<Moment> MonthsLater(Moment m, qint64 months)
{
    // QDate::addMonths clamps to the last day of a shorter month, as the roll-over must.
    const QDate next = m.Date().addMonths(int(months));
    if (!IsDueDateInRange(next))
        return std::nullopt;
    m.day = Epoch.daysTo(next);
    return m;
}

// The length of a step of fixed length in days, 0 for the others.
int FixedStepDays(Recurrence recurrence)
{
    switch (recurrence) {
    case Recurrence::Daily:
        return 1;
    case Recurrence::Weekly:
        return 7;
    case Recurrence::Fortnightly:
        return 14;
    default:
        return 0;
    }
}

int MonthStep(Recurrence recurrence)
{
    switch (recurrence) {
    case Recurrence::Monthly:
        return 1;
    case Recurrence::Quarterly:
        return 3;
    case Recurrence::HalfYearly:
        return 6;
    case Recurrence::Yearly:
        return 12;
    case Recurrence::BiMonthly:
        return 2;
    default:
        return 0;
    }
}

std::optional<Moment> Next(const Moment& m, Recurrence recurrence)
{
    if (const int days = FixedStepDays(recurrence))
        return DaysLater(m, days);
    if (const int months = MonthStep(recurrence))
        return MonthsLater(m, months);
    const int weekday = DayOfWeekSundayFirst(m.Date());
    switch (recurrence) {
    case Recurrence::WeekDays:
        return DaysLater(m, weekday == 6 ? 3 : weekday == 7 ? 2 : 1);
    case Recurrence::WeekEnds:
        return DaysLater(m, weekday == 7 ? 1 : weekday == 1 ? 6 : 7 - weekday);
    default:
        return std::nullopt;
    }
}

QDate DateOfLine(qint64 line)
{
    const qint64 day = line / MsPerDay - (line % MsPerDay < 0 ? 1 : 0);
    return Epoch.addDays(day);
}

// Months from the month of `from` to the month of `to`.
qint64 MonthsBetween(const QDate& from, const QDate& to)
{
    return qint64(to.year() - from.year()) * 12 + (to.month() - from.month());
}

// Two years of month steps have passed every month the steps meet, a February of a common
// year among them where they meet February: the day has been clamped to every one of them
// and no later step clamps it again.
constexpr int SettledAfterMonths = 24;
}  // namespace

std::optional<double> NextOccurrence(double due, Recurrence recurrence)
{
    const std::optional<Moment> m = ReadMoment(due);
    if (!m)
        return std::nullopt;
    const std::optional<Moment> next = Next(*m, recurrence);
    return next ? std::optional<double>(next->DayNumber()) : std::nullopt;
}

std::optional<double> RollOverDue(double due, Recurrence recurrence, double lead, double now,
                                  int* steps)
{
    int taken = 0;
    const auto done = [&](std::optional<Moment> m) -> std::optional<double> {
        if (steps)
            *steps = taken;
        return m ? std::optional<double>(m->DayNumber()) : std::nullopt;
    };
    std::optional<Moment> t = ReadMoment(due);
    if (!t)
        return done(std::nullopt);
    t = Next(*t, recurrence);
    ++taken;
    // The occurrence must be later than this line: now plus the alarm lead.
    const double limit = ChronologicalDay(now) + lead;
    if (!std::isfinite(limit))
        return done(std::nullopt);
    const qint64 target =
        std::llround(std::fmin(std::fmax(limit, FirstDueDay - 1.0), LastDueDay + 1.0) * MsPerDay);
    const int fixedDays = FixedStepDays(recurrence);
    const int monthStep = MonthStep(recurrence);
    int monthsStepped = 0;
    while (t && t->Line() <= target) {
        const qint64 behind = target - t->Line();
        if (fixedDays > 0) {
            // The first step count that passes the line.
            t = DaysLater(*t, (behind / (fixedDays * MsPerDay) + 1) * fixedDays);
        } else if (monthStep == 0 && behind > 14 * MsPerDay) {
            // Week-days and week-ends repeat every week once the first step is taken.
            t = DaysLater(*t, (behind / (qint64(7) * MsPerDay) - 1) * 7);
        } else if (monthStep > 0 && monthsStepped >= SettledAfterMonths &&
                   MonthsBetween(t->Date(), DateOfLine(target)) > 2 * qint64(monthStep)) {
            const qint64 months = MonthsBetween(t->Date(), DateOfLine(target));
            t = MonthsLater(*t, (months / monthStep - 1) * monthStep);
        } else {
            t = Next(*t, recurrence);
            monthsStepped += monthStep;
        }
        ++taken;
    }
    // Midnight of that day is how the files say "no due date"; the task would lose its date.
    while (t && t->DayNumber() == NoDueDate) {
        t = Next(*t, recurrence);
        ++taken;
    }
    return done(t);
}
