/*
 * Builds date and time texts from the locale's own formats and reads ISO dates by fixed character
 * positions. The writing half sends a locale format through EditPattern, which alters pattern
 * letters and leaves quoted words alone, then formats with the result. The reading half checks a
 * text completely before it writes to its reference parameters, so a refused text leaves them as
 * they were.
 */
#include "base/date_texts.h"

#include "base/language.h"
#include "base/message_ids.h"

namespace {
// Splits a format into quoted literals and pattern text, applying `edit` to the pattern parts.
template <typename Edit> QString EditPattern(const QString& format, Edit edit)
{
    QString out;
    QString pattern;
    bool quoted = false;
    for (QChar c : format) {
        if (c == u'\'') {
            if (!quoted) {
                // A doubled quote switches `quoted` on and off again and comes out unchanged;
                // `edit` may get an empty string on the way and must accept it.
                out += edit(pattern);
                pattern.clear();
            }
            quoted = !quoted;
            out += c;
        } else if (quoted) {
            out += c;
        } else {
            pattern += c;
        }
    }
    return out + edit(pattern);
}
}  // namespace

QString ShortDateFormat(const QLocale& locale)
{
    return EditPattern(locale.dateFormat(QLocale::ShortFormat), [](QString part) {
        // A run of exactly two y's becomes four; longer runs stay.
        QString out;
        for (qsizetype i = 0; i < part.size();) {
            qsizetype j = i;
            while (j < part.size() && part[j] == part[i])
                ++j;
            const qsizetype run = j - i;
            // "dd/MM/yy" is cut into the runs dd, /, MM, / and yy and becomes "dd/MM/yyyy".
            out += part[i] == u'y' && run == 2 ? QStringLiteral("yyyy") : part.mid(i, run);
            i = j;
        }
        return out;
    });
}

QString ShortDateText(const QDate& date, const QLocale& locale)
{
    // Lists ask once per cell: the format is worked out once per locale.
    thread_local QLocale last = QLocale::c();
    thread_local QString format;
    // The empty `format` forces the first call to work it out, even for the C locale that `last`
    // starts with.
    if (format.isEmpty() || !(locale == last)) {
        last = locale;
        format = ShortDateFormat(locale);
    }
    return locale.toString(date, format);
}

QString LongTimeFormat(const QLocale& locale)
{
    const QString format = EditPattern(locale.timeFormat(QLocale::LongFormat), [](QString part) {
        part.remove(u't');
        return part;
    });
    // "HH:mm:ss t" has become "HH:mm:ss " by now; this drops the blank left behind.
    return format.trimmed();
}

QString DateInsertText(const QDateTime& now, const QLocale& locale)
{
    return locale.toString(now.date(), ShortDateFormat(locale));
}

QString TimeInsertText(const QDateTime& now, const QLocale& locale)
{
    return locale.toString(now.time(), LongTimeFormat(locale));
}

QString DateTimeInsertText(const QDateTime& now, const QLocale& locale)
{
    QString date = DateInsertText(now, locale);
    // Milliseconds count in this comparison, so the time is left out at 00:00:00.000 alone.
    if (now.time() == QTime(0, 0))
        return date;
    return date + u' ' + TimeInsertText(now, locale);
}

QString DateIsWeekdayText(const QDate& date, const QLocale& locale)
{
    return locale.toString(date, ShortDateFormat(locale)) + MessageText(msg::Is) +
           locale.dayName(date.dayOfWeek(), QLocale::LongFormat);
}

namespace {
// `count` ASCII digits from `at`; -1 when one of them is not a digit.
int Digits(QStringView text, qsizetype at, qsizetype count)
{
    // The caller has already checked the length; there is no bounds check here.
    int value = 0;
    for (qsizetype i = at; i < at + count; ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9')
            return -1;
        value = value * 10 + (c - u'0');
    }
    return value;
}
}  // namespace

bool ReadIsoDate(QStringView text, QDate& date)
{
    if (text.size() != 10 || text[4] != u'-' || text[7] != u'-')
        return false;
    const int year = Digits(text, 0, 4);
    const int month = Digits(text, 5, 2);
    const int day = Digits(text, 8, 2);
    // Refuses "2023-02-29", and also year 0000, which QDate does not have.
    if (year < 0 || month < 0 || day < 0 || !QDate::isValid(year, month, day))
        return false;
    date = QDate(year, month, day);
    return true;
}

bool ReadIsoDateTime(QStringView text, QDate& date, QTime& time, bool& hasTime)
{
    QDate d;
    // A text shorter than ten characters comes back whole from left() and fails the length check
    // in ReadIsoDate.
    if (!ReadIsoDate(text.left(10), d))
        return false;
    if (text.size() == 10) {
        date = d;
        time = QTime(0, 0);
        hasTime = false;
        return true;
    }
    if (text.size() != 16 || text[10] != u'T' || text[13] != u':')
        return false;
    const int hour = Digits(text, 11, 2);
    const int minute = Digits(text, 14, 2);
    if (hour < 0 || minute < 0 || !QTime::isValid(hour, minute, 0))
        return false;
    date = d;
    time = QTime(hour, minute);
    hasTime = true;
    return true;
}
