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
    return ParseDayNumber(text, v) ? v : NoDueDate;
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

double DateTimeToDay(const QDateTime& moment)
{
    return DateToDay(moment.date()) + TimeToFraction(moment.time());
}

namespace {
// Splits a day number into date and milliseconds of the day, rounding to the millisecond
// so that a moment stored to the second comes back exactly.
void SplitDay(double day, qint64& wholeDays, qint64& msOfDay)
{
    const double ms = std::round(day * MsPerDay);
    qint64 total = qint64(ms);
    wholeDays = total / qint64(MsPerDay);
    msOfDay = total % qint64(MsPerDay);
    if (msOfDay < 0) {
        msOfDay += qint64(MsPerDay);
        wholeDays -= 1;
    }
}
bool InRange(double day)
{
    return std::isfinite(day) && std::fabs(day) < 3e6;
}
}  // namespace

QDate DayToDate(double day)
{
    if (!InRange(day))
        return {};
    qint64 d, ms;
    SplitDay(day, d, ms);
    return Epoch.addDays(d);
}

QTime DayToTime(double day)
{
    if (!InRange(day))
        return QTime(0, 0);
    qint64 d, ms;
    SplitDay(day, d, ms);
    return QTime::fromMSecsSinceStartOfDay(int(ms));
}

QDateTime DayToDateTime(double day)
{
    return QDateTime(DayToDate(day), DayToTime(day));
}

int WholeDay(double day)
{
    if (!InRange(day))
        return day < 0 ? -NoDueDay : NoDueDay;
    qint64 d, ms;
    SplitDay(day, d, ms);
    return int(d);
}

double TimeOfDay(double day)
{
    if (!InRange(day))
        return 0.0;
    qint64 d, ms;
    SplitDay(day, d, ms);
    return static_cast<double>(ms) / MsPerDay;
}

int DayOfWeekSundayFirst(const QDate& date)
{
    return date.dayOfWeek() % 7 + 1;
}
