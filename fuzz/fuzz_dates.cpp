// The date readers: the day numbers of the data files, the command line's dates and the task
// dialog's reading of a due cell. Any text reads without fault; a stored cell reads the same
// whichever way it is read; what is read and written back reads the same again; and every date
// the program accepts can be shown and converted to a moment.
#include "base/calendar_dates.h"
#include "base/date_texts.h"
#include "editing/task_entry.h"
#include "fuzz/fuzz_support.h"
#include "store/day_number.h"
#include "store/task_fields.h"

#include <cmath>
#include <time.h>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    // A zone whose clocks change, so that the times they skip are met too.
    qputenv("TZ", "Europe/Berlin");
    tzset();
    StartFuzzApplication(argc, argv);
    return 0;
}

namespace {
// A day number the program accepts: its parts, its moment and its texts.
void CheckDay(double day)
{
    qint64 whole = 0, ms = 0;
    Require(SplitDayNumber(day, whole, ms), "a due read splits into a day and a time");
    const QDate date = DayToDate(day);
    Require(IsDueDateInRange(date) && ClampToCalendar(date) == date, "a due lies in the calendar");
    const QTime time = DayToTime(day);
    Require(time.isValid(), "a due has a time of day");
    Require(DayToDateTime(day).isValid(), "every due is a moment, skipped local times included");
    const double again = DayNumber(date, time);
    Require(std::fabs(ChronologicalDay(again) - ChronologicalDay(day)) <= 0.5 / 86400000.0 + 1e-9,
            "date and time make the day number again, to the millisecond");
    // -0.25 and 0.25 are both 30 December 1899 06:00: back to the same moment, not the same text.
    const double chronological = ChronologicalDay(day);
    Require(std::fabs(ChronologicalDay(FromChronologicalDay(chronological)) - chronological) <=
                1e-9 * std::fabs(day) + 1e-9,
            "the chronological scale goes back to the same moment");
    const QString caption = DateCaption(date);
    Require(caption.size() >= 4 && caption.right(4).toInt() == date.year(),
            "the caption ends with the four-digit year");
    const QLocale us(QLocale::English, QLocale::UnitedStates);
    Require(us.toDate(ShortDateText(date, us), ShortDateFormat(us)) == date,
            "a date shown reads back as the same date");
}

void CheckDayNumberText(const QByteArray& bytes)
{
    const QString text = QString::fromUtf8(bytes);
    double wide = 0, narrow = 0;
    const bool readWide = ParseDayNumber(QStringView(text), wide);
    const bool readNarrow = ParseDayNumber(QUtf8StringView(bytes), narrow);
    const double due = ParseDue(QStringView(text));
    const double stored = ParseDue(QUtf8StringView(bytes));
    if (text.toUtf8() == bytes) {
        // Valid UTF-8: a cell reads the same as stored bytes and as a QString.
        Require(readWide == readNarrow && (!readWide || wide == narrow),
                "stored bytes and text read the same number");
        Require(due == stored || (std::isnan(due) && std::isnan(stored)),
                "stored bytes and text read the same due");
    }
    for (const double value : {due, stored}) {
        if (value != NoDueDate)
            CheckDay(value);
    }
    if (readWide) {
        // The reader takes at most 64 characters: far more than any day number of the range.
        const QString written = FormatDayNumber(wide);
        Require(!written.contains(u'e') && !written.contains(u'E'), "written without an exponent");
        double back = 0;
        if (written.size() > 64) {
            // Only far past the range, or a fraction far below a millisecond.
            Require(due == NoDueDate || std::fabs(wide) < 1e-40,
                    "a due written back is short enough to read");
            return;
        }
        Require(ParseDayNumber(QStringView(written), back), "a written number reads back");
        Require(FormatDayNumber(back) == written, "writing what was read changes nothing");
    }
}

void CheckIsoTexts(const QByteArray& bytes)
{
    const QString text = QString::fromUtf8(bytes.left(40));
    QDate date;
    if (ReadIsoDate(text, date)) {
        Require(date.isValid(), "a date read is valid");
        Require(date.toString(QStringLiteral("yyyy-MM-dd")) == text, "only the exact form reads");
        if (IsDueDateInRange(date))
            CheckDay(DateToDay(date));
    }
    QTime time;
    bool hasTime = false;
    if (ReadIsoDateTime(text, date, time, hasTime)) {
        const QString form =
            hasTime ? QStringLiteral("yyyy-MM-ddTHH:mm") : QStringLiteral("yyyy-MM-dd");
        Require(QDateTime(date, time, Qt::UTC).toString(form) == text,
                "only the exact date-time form reads");
        if (IsDueDateInRange(date))
            CheckDay(DayNumber(date, time));
    }
}

// The task dialog's reading of a due cell: a date in the calendar or none, never in between.
void CheckTaskEntry(const QByteArray& bytes)
{
    StringTable table(TaskTableColumns);
    table.SetCell(TaskField::TaskName, 0, QStringLiteral("t"));
    table.SetCell(TaskField::Due, 0, QString::fromUtf8(bytes.left(64)));
    const QDate today(2024, 3, 10);
    const TaskEntry entry = ReadTaskEntry(table, 0, today);
    Require(entry.date.isValid() && entry.time.isValid(), "the dialog gets a date and a time");
    Require(!entry.hasDue || IsDueDateInRange(entry.date), "a due date the dialog shows is kept");
    Require(entry.hasDue || entry.date == today, "without a due date the box shows today");
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = InputBytes(data, size);
    CheckDayNumberText(bytes);
    CheckIsoTexts(bytes);
    CheckTaskEntry(bytes);
    return 0;
}
