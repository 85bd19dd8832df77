#include "alarms/alarm_scan.h"

#include "alarms/snoozed_alarms.h"
#include "editing/recurrence.h"
#include "store/cli_text.h"
#include "store/day_number.h"
#include "store/string_table.h"
#include "store/task_codes.h"
#include "store/task_fields.h"

#include <QHash>
#include <QTimeZone>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <ctime>
#include <limits>
#include <optional>

namespace {
constexpr double MsPerDay = 24.0 * 60 * 60 * 1000;

// Moments are compared to the millisecond, the finest a stored time holds: an hour before
// 16:00 and 15:00 itself are the same moment, and the lower row gets it.
double ToMillisecond(double day)
{
    return std::round(day * MsPerDay) / MsPerDay;
}

// A short stored cell as UTF-16 without a string of its own (completion and alarm codes are
// a few ASCII characters); `call` gets the text.
template <typename Call> auto WithCellText(QUtf8StringView cell, Call call)
{
    char16_t wide[16];
    const auto* p = reinterpret_cast<const unsigned char*>(cell.data());
    if (cell.size() > qsizetype(std::size(wide)) ||
        std::any_of(p, p + cell.size(), [](unsigned char c) { return c >= 0x80; }))
        return call(QStringView(DecodeStoredText(cell)));
    std::copy(p, p + cell.size(), wide);
    return call(QStringView(wide, cell.size()));
}
}  // namespace

double AlarmMoment(double due, QStringView alarmField)
{
    return ToMillisecond(due - AlarmLead(alarmField));
}

std::optional<double> RowAlarmMoment(const StringTable& tasks, int row)
{
    // The cheap test first: most tasks have no alarm. The cells are read as stored.
    const QUtf8StringView alarm = tasks.CellView(TaskField::Alarm, row);
    if (alarm.isEmpty())
        return std::nullopt;
    const auto completion = [](QStringView text) { return ReadCellIntegerOr(text, 0); };
    if (WithCellText(tasks.CellView(TaskField::Completion, row), completion) == 100)
        return std::nullopt;
    const double due = ParseDue(tasks.CellView(TaskField::Due, row));
    if (due == NoDueDate)
        return std::nullopt;
    return WithCellText(alarm, [due](QStringView text) { return AlarmMoment(due, text); });
}

namespace {
// The row's alarm, at its snooze when it has one.
std::optional<PendingAlarm> RowAlarm(const StringTable& tasks, int row,
                                     const SnoozedAlarms* snoozes)
{
    const std::optional<double> moment = RowAlarmMoment(tasks, row);
    if (!moment)
        return std::nullopt;
    if (snoozes && !snoozes->IsEmpty()) {
        const QDateTime until = snoozes->Find(tasks, row);
        if (until.isValid())
            return PendingAlarm{ToMillisecond(DateTimeToDay(until)), row, until};
    }
    return PendingAlarm{*moment, row, {}};
}
}  // namespace

QDateTime RingMoment(const PendingAlarm& alarm)
{
    return alarm.snoozedUntil.isValid() ? alarm.snoozedUntil : DayToDateTime(alarm.moment);
}

PendingAlarm FindNextAlarm(const StringTable& tasks, const SnoozedAlarms* snoozes)
{
    PendingAlarm best{NoDueDate, -1, {}};
    const int rows = tasks.RowCount();
    for (int r = 0; r < rows; ++r) {
        const std::optional<PendingAlarm> alarm = RowAlarm(tasks, r, snoozes);
        // Strictly earlier only, so equal moments stay with the lower row.
        if (alarm && alarm->moment < best.moment)
            best = *alarm;
    }
    return best;
}

QList<PendingAlarm> ListAlarms(const StringTable& tasks, double before,
                               const SnoozedAlarms* snoozes)
{
    QList<PendingAlarm> alarms;
    const int rows = tasks.RowCount();
    for (int r = 0; r < rows; ++r) {
        const std::optional<PendingAlarm> alarm = RowAlarm(tasks, r, snoozes);
        if (alarm && alarm->moment < before)
            alarms.append(*alarm);
    }
    std::stable_sort(
        alarms.begin(), alarms.end(),
        [](const PendingAlarm& a, const PendingAlarm& b) { return a.moment < b.moment; });
    return alarms;
}

double StartOfTomorrow(const QDateTime& now)
{
    return DateToDay(now.date().addDays(1));
}

AlarmPlan PlanNextAlarm(const StringTable& tasks, bool enabled, const QDateTime& now,
                        const SnoozedAlarms* snoozes)
{
    if (!enabled)
        return {};
    const PendingAlarm best = FindNextAlarm(tasks, snoozes);
    if (best.row < 0 || best.moment >= StartOfTomorrow(now))
        return {};
    // Compared as moments, not as wall-clock times: on the day the clocks go forward a time
    // they skip is still ahead until the moment it stands for.
    const QDateTime at = RingMoment(best);
    if (now > at)
        return {AlarmStep::RaiseNow, best.row, {}, {}};
    return {AlarmStep::Arm, best.row, at.time(), at};
}

bool TakeDayChange(QDate& lastSeen, const QDate& today)
{
    if (today == lastSeen)
        return false;
    lastSeen = today;
    return true;
}

namespace {
// "yyyy-MM-dd HH:mm:ss" of a wall-clock date and time, as QDateTime writes it.
char* WriteMoment(char* out, const QDate& date, const QTime& time)
{
    auto digits = [&out](int value, int width) {
        for (int i = width - 1; i >= 0; --i, value /= 10)
            out[i] = char('0' + value % 10);
        out += width;
    };
    digits(date.year(), 4);
    *out++ = '-';
    digits(date.month(), 2);
    *out++ = '-';
    digits(date.day(), 2);
    *out++ = ' ';
    digits(time.hour(), 2);
    *out++ = ':';
    digits(time.minute(), 2);
    *out++ = ':';
    digits(time.second(), 2);
    return out;
}

// The UTC offset in seconds of a day's local midnight, asked of the C library's local time,
// which reads the time zone once, where each local QDateTime made reads it again through
// mktime. None when a change of the offset lies near the midnight.
std::optional<long> MidnightOffset(qint64 julianDay)
{
    constexpr qint64 UnixEpochDay = 2440588;  // the Julian day of 1970-01-01
    const qint64 asUtc = (julianDay - UnixEpochDay) * 86400;
    auto offsetAt = [](qint64 moment) -> std::optional<long> {
        const auto t = static_cast<std::time_t>(moment);
        std::tm local{};
        if (!::localtime_r(&t, &local))
            return std::nullopt;
        return local.tm_gmtoff;
    };
    const std::optional<long> guess = offsetAt(asUtc);
    if (!guess)
        return std::nullopt;
    const std::optional<long> there = offsetAt(asUtc - *guess);
    // Clocks set back in the hours before would make the midnight come twice.
    const std::optional<long> before = offsetAt(asUtc - *guess - 3L * 3600);
    if (there != guess || before != guess)
        return std::nullopt;
    return guess;
}

// A day whose offset is the same at its midnight and at the next one.
bool SteadyOffsetDay(const QDate& date)
{
    const std::optional<long> start = MidnightOffset(date.toJulianDay());
    return start && start == MidnightOffset(date.toJulianDay() + 1);
}
}  // namespace

QByteArray AlarmListText(const StringTable& tasks, const QDateTime& now, bool all,
                         const SnoozedAlarms* snoozes)
{
    // A moment past every date the program can show is still "later": --all lists it too.
    const double before = all ? std::numeric_limits<double>::infinity() : StartOfTomorrow(now);
    const QList<PendingAlarm> alarms = ListAlarms(tasks, before, snoozes);
    const QString format = QStringLiteral("yyyy-MM-dd HH:mm:ss");
    // A local moment asks the time zone each time one is made. The clock shows the stored time
    // itself on every day whose offset stays the same from midnight to midnight, which each
    // date asks once; a moment on a day the clocks change goes the whole way.
    QHash<qint64, bool> steadyDays;
    ::tzset();  // once, as QDateTime would for each moment it makes
    auto steady = [&steadyDays](const QDate& date) {
        auto known = steadyDays.constFind(date.toJulianDay());
        if (known == steadyDays.cend())
            known = steadyDays.insert(date.toJulianDay(), SteadyOffsetDay(date));
        return *known;
    };
    QByteArray out;
    qsizetype used = 0;
    for (qsizetype i = 0; i < alarms.size(); ++i) {
        const PendingAlarm& a = alarms[i];
        // The rows come in the order of their moments, all over the table.
        if (i + 8 < alarms.size())
            tasks.Prefetch(alarms[i + 8].row, false);
        if (i + 4 < alarms.size())
            tasks.Prefetch(alarms[i + 4].row, true);
        const QUtf8StringView name = tasks.CellView(TaskField::TaskName, a.row);
        const qsizetype room = 64 + CliEscapedRoom(name.size());
        if (used + room > out.size())
            out.resize(std::max(out.size() * 2, used + room + 4096));
        char* at = out.data() + used;
        const QDate date = DayToDate(a.moment);
        if (!a.snoozedUntil.isValid() && date.year() >= 1 && date.year() <= 9999 && steady(date)) {
            at = WriteMoment(at, date, DayToTime(a.moment));
        } else {
            const QByteArray moment = RingMoment(a).toString(format).toUtf8();
            at = std::copy(moment.cbegin(), moment.cend(), at);
        }
        *at++ = '\t';
        at = std::to_chars(at, at + 12, a.row).ptr;
        *at++ = '\t';
        at = WriteCliEscaped(at, name.data(), name.size());
        *at++ = '\n';
        used = at - out.data();
    }
    out.truncate(used);
    return out;
}

QStringList AlarmListLines(const StringTable& tasks, const QDateTime& now, bool all,
                           const SnoozedAlarms* snoozes)
{
    QStringList lines = QString::fromUtf8(AlarmListText(tasks, now, all, snoozes)).split(u'\n');
    lines.removeLast();  // after the last line end
    return lines;
}
