#include "store/day_number.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {
const QDate Epoch(1899, 12, 30);
constexpr double MsPerDay = 86400000.0;
}  // namespace

bool ParseDayNumber(QStringView text, double& value)
{
    // Plain C-locale decimal: optional sign, digits, optional full stop and digits, optional
    // exponent. Blanks around the number are accepted, nothing else.
    QStringView t = text.trimmed();
    if (t.isEmpty() || t.size() > 64)
        return false;
    char buf[72];
    int n = 0;
    bool digit = false;
    for (QChar c : t) {
        const char16_t u = c.unicode();
        if (u >= '0' && u <= '9')
            digit = true;
        else if (!(u == '.' || u == '-' || u == '+' || u == 'e' || u == 'E'))
            return false;
        buf[n++] = char(u);
    }
    if (!digit)
        return false;
    // from_chars takes no leading plus; the original reader did.
    const char* first = buf;
    if (*first == '+') {
        ++first;
        if (first < buf + n && *first == '-')
            return false;
    }
    double v = 0;
    const auto [end, ec] = std::from_chars(first, buf + n, v);
    if (ec != std::errc() || end != buf + n || !std::isfinite(v))
        return false;
    value = v;
    return true;
}

double ParseDue(QStringView text)
{
    double v;
    if (!ParseDayNumber(text, v))
        return NoDueDate;
    // Well inside the range no rounding to the millisecond carries a day out of it.
    if (v >= FirstDueDay - 0.99 && v <= LastDueDay + 0.99)
        return v;
    qint64 day, ms;
    return SplitDayNumber(v, day, ms) ? v : NoDueDate;
}

bool IsDueDateInRange(const QDate& date)
{
    if (!date.isValid())
        return false;
    const qint64 day = Epoch.daysTo(date);
    return day >= FirstDueDay && day <= LastDueDay;
}

QString FormatDayNumber(double value)
{
    if (!std::isfinite(value))
        return QStringLiteral("100000");
    if (value == 0)
        return QStringLiteral("0");
    // Round to 15 significant digits once, then lay the digits out without an exponent.
    char sci[40];
    const auto res =
        std::to_chars(sci, sci + sizeof sci - 1, value, std::chars_format::scientific, 14);
    *res.ptr = 0;
    const char* p = sci;
    bool negative = false;
    if (*p == '-') {
        negative = true;
        ++p;
    }
    char digits[16];
    int nd = 0;
    for (; *p && *p != 'e'; ++p) {
        if (*p >= '0' && *p <= '9')
            digits[nd++] = *p;
    }
    const int exponent = (*p == 'e') ? std::atoi(p + 1) : 0;
    while (nd > 1 && digits[nd - 1] == '0')
        --nd;
    QString out;
    out.reserve(24);
    if (negative)
        out += QLatin1Char('-');
    // digits[0] has weight 10^exponent
    if (exponent < 0) {
        out += QLatin1String("0.");
        for (int i = 0; i < -exponent - 1; ++i)
            out += QLatin1Char('0');
        for (int i = 0; i < nd; ++i)
            out += QLatin1Char(digits[i]);
        return out;
    }
    for (int i = 0; i <= exponent; ++i)
        out += QLatin1Char(i < nd ? digits[i] : '0');
    if (nd > exponent + 1) {
        out += QLatin1Char('.');
        for (int i = exponent + 1; i < nd; ++i)
            out += QLatin1Char(digits[i]);
    }
    return out;
}

double DateToDay(const QDate& date)
{
    return date.isValid() ? double(Epoch.daysTo(date)) : NoDueDate;
}

double TimeToFraction(const QTime& time)
{
    return time.isValid() ? time.msecsSinceStartOfDay() / MsPerDay : 0.0;
}

double DayNumber(qint64 wholeDay, double timeOfDay)
{
    // Before the epoch the time of day is counted away from zero, like the day itself.
    return wholeDay >= 0 ? double(wholeDay) + timeOfDay : double(wholeDay) - timeOfDay;
}

double DayNumber(const QDate& date, const QTime& time)
{
    return date.isValid() ? DayNumber(Epoch.daysTo(date), TimeToFraction(time)) : NoDueDate;
}

double DateTimeToDay(const QDateTime& moment)
{
    return DayNumber(moment.date(), moment.time());
}

bool SplitDayNumber(double day, qint64& wholeDay, qint64& msOfDay)
{
    if (!std::isfinite(day))
        return false;
    const double whole = std::trunc(day);
    // Far outside the range: out before the conversions can overflow.
    if (whole < FirstDueDay - 1 || whole > LastDueDay + 1)
        return false;
    // Rounded to the millisecond, so that a moment stored to the second comes back exactly;
    // a time that rounds up to midnight is the start of the next day away from the epoch.
    qint64 d = qint64(whole);
    qint64 ms = std::llround(std::fabs(day - whole) * MsPerDay);
    if (ms >= qint64(MsPerDay)) {
        ms -= qint64(MsPerDay);
        d += day < 0 ? -1 : 1;
    }
    if (d < FirstDueDay || d > LastDueDay)
        return false;
    wholeDay = d;
    msOfDay = ms;
    return true;
}

double ChronologicalDay(double day)
{
    if (!(day < 0))
        return day;
    const double whole = std::trunc(day);
    return whole + (whole - day);
}

double FromChronologicalDay(double chronological)
{
    if (!(chronological < 0))
        return chronological;
    const double whole = std::floor(chronological);
    return DayNumber(qint64(whole), chronological - whole);
}

QDate DayToDate(double day)
{
    qint64 d, ms;
    return SplitDayNumber(day, d, ms) ? Epoch.addDays(d) : QDate();
}

QTime DayToTime(double day)
{
    qint64 d, ms;
    return SplitDayNumber(day, d, ms) ? QTime::fromMSecsSinceStartOfDay(int(ms)) : QTime(0, 0);
}

QDateTime DayToDateTime(double day)
{
    return QDateTime(DayToDate(day), DayToTime(day));
}

int WholeDay(double day)
{
    qint64 d, ms;
    return SplitDayNumber(day, d, ms) ? int(d) : NoDueDay;
}

double TimeOfDay(double day)
{
    qint64 d, ms;
    return SplitDayNumber(day, d, ms) ? ms / MsPerDay : 0.0;
}

int DayOfWeekSundayFirst(const QDate& date)
{
    return date.dayOfWeek() % 7 + 1;
}
