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

// [+-]digits[.digits] with at most 15 digits in all, read exactly; nothing for other forms.
std::optional<double> PlainDecimal(const char* p, qsizetype n)
{
    static constexpr double Powers[] = {1,   1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                        1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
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
    if (std::any_of(p, p + text.size(), [](unsigned char c) { return c >= 0x80; }))
        return ParseDayNumber(QStringView(DecodeStoredText(text)), value);
    return ParseDayChars(p, text.size(), value);
}

double ParseDue(QUtf8StringView text)
{
    double v;
    return ParseDayNumber(text, v) ? v : NoDueDate;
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
