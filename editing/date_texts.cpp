/*
 * Formats dates and times for insertion into text, using the locale's own formats with two-digit
 * years widened to four and the time zone left out. Both format functions change the pattern
 * through EditPattern, which keeps quoted literals intact, and the text functions format with the
 * result.
 */
#include "editing/date_texts.h"

#include "shell/language.h"
#include "shell/message_ids.h"

namespace {
// Splits a format into quoted literals and pattern text, applying `edit` to the pattern parts.
template <typename Edit> QString EditPattern(const QString& format, Edit edit)
{
    QString out;
    QString pattern;
    bool quoted = false;
    // For "d 'yy' yy" the edit sees "d " and " yy", while 'yy' is copied as it is. A doubled quote
    // switches twice and also comes through unchanged.
    for (QChar c : format) {
        if (c == u'\'') {
            if (!quoted) {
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
        // Goes run by run: "dd.MM.yy" becomes "dd.MM.yyyy".
        for (qsizetype i = 0; i < part.size();) {
            qsizetype j = i;
            while (j < part.size() && part[j] == part[i])
                ++j;
            const qsizetype run = j - i;
            out += part[i] == u'y' && run == 2 ? QStringLiteral("yyyy") : part.mid(i, run);
            i = j;
        }
        return out;
    });
}

QString LongTimeFormat(const QLocale& locale)
{
    const QString format = EditPattern(locale.timeFormat(QLocale::LongFormat), [](QString part) {
        part.remove(u't');
        return part;
    });
    // Removing the zone from "HH:mm:ss t" leaves a blank at the end.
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
    // Exactly midnight is taken as a date without a time.
    if (now.time() == QTime(0, 0))
        return date;
    return date + u' ' + TimeInsertText(now, locale);
}

QString DateIsWeekdayText(const QDate& date, const QLocale& locale)
{
    return locale.toString(date, ShortDateFormat(locale)) + MessageText(msg::Is) +
           locale.dayName(date.dayOfWeek(), QLocale::LongFormat);
}
