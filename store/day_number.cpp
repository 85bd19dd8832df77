#include "store/day_number.h"

#include "store/string_table.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

namespace {
const QDate Epoch(1899, 12, 30);
constexpr double MsPerDay = 86400000.0;
}  // namespace

namespace {
bool IsBlank(char16_t c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

constexpr double Powers[] = {1,   1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                             1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};

// The form the program stores, digits with at most one full stop and 15 digits in all, read in
// one pass and exactly as PlainDecimal reads it; false for anything else (blanks, a sign).
bool StoredDecimal(const unsigned char* p, qsizetype n, double& value)
{
    if (n == 0 || n > 16)
        return false;
    std::int64_t digits = 0;
    int count = 0;
    int decimals = -1;
    for (qsizetype i = 0; i < n; ++i) {
        if (p[i] == '.') {
            if (decimals >= 0)
                return false;
            decimals = 0;
            continue;
        }
        const unsigned digit = unsigned(p[i]) - '0';
        if (digit > 9)
            return false;
        digits = digits * 10 + digit;
        ++count;
        if (decimals >= 0)
            ++decimals;
    }
    if (count == 0 || count > 15)
        return false;
    value = double(digits) / Powers[decimals < 0 ? 0 : decimals];
    return true;
}

// [+-]digits[.digits] with at most 15 digits in all, read exactly; nothing for other forms.
std::optional<double> PlainDecimal(const char* p, qsizetype n)
{
    qsizetype i = 0;
    const bool negative = p[0] == '-';
    if (p[0] == '-' || p[0] == '+')
        i = 1;
    std::int64_t digits = 0;
    int count = 0;
    int decimals = -1;
    for (; i < n; ++i) {
        const char c = p[i];
        if (c == '.' && decimals < 0) {
            decimals = 0;
            continue;
        }
        if (c < '0' || c > '9' || ++count > 15)
            return std::nullopt;
        digits = digits * 10 + (c - '0');
        if (decimals >= 0)
            ++decimals;
    }
    if (count == 0)
        return std::nullopt;
    const double v = double(digits) / Powers[decimals < 0 ? 0 : decimals];
    return negative ? -v : v;
}

// Plain C-locale decimal: optional sign, digits, optional full stop and digits, optional
// exponent. Blanks around the number are accepted, nothing else.
template <typename Char> bool ParseDayChars(const Char* p, qsizetype n, double& value)
{
    while (n > 0 && IsBlank(char16_t(p[0]))) {
        ++p;
        --n;
    }
    while (n > 0 && IsBlank(char16_t(p[n - 1])))
        --n;
    if (n == 0 || n > 64)
        return false;
    char buf[72];
    bool digit = false;
    for (qsizetype i = 0; i < n; ++i) {
        const auto u = char16_t(p[i]);
        if (u >= '0' && u <= '9')
            digit = true;
        else if (!(u == '.' || u == '-' || u == '+' || u == 'e' || u == 'E'))
            return false;
        buf[i] = char(u);
    }
    if (!digit)
        return false;
    // Most cells are a day with a few decimals: below 2^53 the digits and the power of ten are
    // exact, so one division gives the correctly rounded value, as from_chars would.
    if (const std::optional<double> quick = PlainDecimal(buf, n)) {
        value = *quick;
        return true;
    }
    // from_chars takes no leading plus; stored numbers may have one.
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
}  // namespace

bool ParseDayNumber(QStringView text, double& value)
{
    // Blanks of every kind go around the number, as in any reading of a number.
    const QStringView t = text.trimmed();
    return ParseDayChars(t.utf16(), t.size(), value);
}

bool ParseDayNumber(QUtf8StringView text, double& value)
{
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    if (StoredDecimal(p, text.size(), value))
        return true;
    if (std::any_of(p, p + text.size(), [](unsigned char c) { return c >= 0x80; }))
        return ParseDayNumber(QStringView(DecodeStoredText(text)), value);
    return ParseDayChars(p, text.size(), value);
}

namespace {
// A day outside the due-date range reads as no due date, from text and stored bytes alike.
double DueInRange(double v)
{
    // Well inside the range no rounding to the millisecond carries a day out of it.
    if (v >= FirstDueDay - 0.99 && v <= LastDueDay + 0.99)
        return v;
    qint64 day, ms;
    return SplitDayNumber(v, day, ms) ? v : NoDueDate;
}
}  // namespace

double ParseDue(QUtf8StringView text)
{
    double v;
    return ParseDayNumber(text, v) ? DueInRange(v) : NoDueDate;
}

double ParseDue(QStringView text)
{
    double v;
    return ParseDayNumber(text, v) ? DueInRange(v) : NoDueDate;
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
    // The same text as NoDueDate.
    if (!std::isfinite(value))
        return QStringLiteral("100000");
    // Negative zero also compares equal to 0; without this it would come out as "-0".
    if (value == 0)
        return QStringLiteral("0");
    // Round to 15 significant digits once, then lay the digits out without an exponent.
    char sci[40];
    // Precision 14 plus the leading digit makes 15 digits, so 0.1 + 0.2 gives "0.3". One byte of
    // the buffer is held back for the terminator.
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
        // 0.00125 has digits 125 and exponent -3: two zeros, then the digits.
        for (int i = 0; i < -exponent - 1; ++i)
            out += QLatin1Char('0');
        for (int i = 0; i < nd; ++i)
            out += QLatin1Char(digits[i]);
        return out;
    }
    // 45000.25 has digits 4500025 and exponent 4: five digits go before the full stop, 25 after
    // it. For 1200 the digits are 12, and zeros fill the rest.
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
    // a time that rounds up to midnight is the start of the next day, also before the epoch,
    // where the time counts forward from its day as well: -1.9999999999 is 30 December 1899.
    qint64 d = qint64(whole);
    qint64 ms = std::llround(std::fabs(day - whole) * MsPerDay);
    if (ms >= qint64(MsPerDay)) {
        ms -= qint64(MsPerDay);
        ++d;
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
    return LocalMoment(DayToDate(day), DayToTime(day));
}

QDateTime LocalMoment(const QDate& date, const QTime& time)
{
    if (!date.isValid() || !time.isValid())
        return QDateTime(date, time);
    // Qt takes the later of a repeated time; the rule of every zone takes the first.
    return ZoneMoment(date, time,
                      [](const QDateTime& moment) { return moment.toLocalTime().offsetFromUtc(); })
        .toLocalTime();
}

int WholeDay(double day)
{
    qint64 d, ms;
    return SplitDayNumber(day, d, ms) ? int(d) : NoDueDay;
}

double TimeOfDay(double day)
{
    qint64 d, ms;
    return SplitDayNumber(day, d, ms) ? double(ms) / MsPerDay : 0.0;
}

int DayOfWeekSundayFirst(const QDate& date)
{
    // Qt counts Monday as 1 and Sunday as 7: Sunday gives 7 % 7 + 1 = 1, Saturday 7.
    return date.dayOfWeek() % 7 + 1;
}
