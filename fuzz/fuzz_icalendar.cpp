// Calendar files: reading, writing back and importing into a task table.
#include "exchange/icalendar.h"
#include "fuzz/fuzz_support.h"
#include "store/day_number.h"
#include "store/task_codes.h"
#include "store/task_fields.h"
#include "store/task_rows.h"

#include <QBuffer>
#include <QTimeZone>

#include <algorithm>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    StartFuzzApplication(argc, argv);
    return 0;
}

namespace {
const QDateTime Now(QDate(2024, 6, 12), QTime(9, 0), QTimeZone::utc());

void CheckTask(const QStringList& task)
{
    Require(task.size() == TaskTableColumns, "a task has every field");
    for (const QString& cell : task)
        Require(!cell.contains(u'\t') && !cell.contains(u'\r') && !cell.contains(u'\n'),
                "no cell breaks the tasks file");
    const QString& due = task[Col(TaskField::Due)];
    double day = 0;
    Require(ParseDayNumber(due, day), "the due date is a day number");
    Require(due == QLatin1String("100000") || IsDueDateInRange(DayToDate(day)),
            "a due date the program takes");
    const int recurrence = ReadRecurrence(task[Col(TaskField::Recurrence)]);
    Require(recurrence >= 0 && recurrence < RecurrenceCount, "a recurrence code");
    const QString& alarm = task[Col(TaskField::Alarm)];
    if (!alarm.isEmpty()) {
        const AlarmCode code = ReadAlarmCode(alarm);
        Require(FormatAlarmCode(code.amount, code.unit) == alarm && code.amount <= 99,
                "an alarm code the dialog shows");
    }
}

// Every written line is valid UTF-8 of at most 75 octets, without controls.
void CheckWritten(const QByteArray& bytes)
{
    Require(bytes.startsWith("BEGIN:VCALENDAR\r\n") && bytes.endsWith("END:VCALENDAR\r\n"),
            "one calendar");
    Require(QByteArrayView(bytes).isValidUtf8(), "UTF-8");
    qsizetype start = 0;
    while (start < bytes.size()) {
        const qsizetype end = bytes.indexOf("\r\n", start);
        Require(end >= 0, "every line ends with CR LF");
        Require(end - start <= 75, "lines folded at 75 octets");
        for (qsizetype i = start; i < end; ++i) {
            const auto c = static_cast<unsigned char>(bytes[i]);
            Require((c >= 0x20 || c == '\t') && c != 0x7F, "no control in a line");
        }
        start = end + 2;
    }
}

// The tasks in one order (an import reverses them).
QList<QStringList> Sorted(QList<QStringList> tasks)
{
    std::sort(tasks.begin(), tasks.end(), [](const QStringList& a, const QStringList& b) {
        return a.join(u'\t') < b.join(u'\t');
    });
    return tasks;
}

// A calendar imported into an empty task table, its blank rows gone as every view rebuild
// removes them before an export.
StringTable Imported(const QByteArray& bytes)
{
    StringTable table(TaskTableColumns);
    QBuffer file;
    file.setData(bytes);
    file.open(QIODevice::ReadOnly);
    ImportICalendarFile(table, file);
    RemoveBlankRows(table);
    return table;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = InputBytes(data, size);
    const ICalendarTasks first = ReadICalendar(bytes);
    if (!first.problem.isEmpty() || first.tasks.isEmpty())
        return 0;
    for (const QStringList& task : first.tasks)
        CheckTask(task);

    // Imported, written and read again: the tasks come back as they were read the second
    // time, and the table's own calendar adds no task to it.
    StringTable table = Imported(bytes);
    const QByteArray written = TasksToICalendar(table, Now);
    CheckWritten(written);
    const ICalendarTasks second = ReadICalendar(written);
    Require(second.problem.isEmpty(), "a written calendar is read");
    const StringTable secondTable = Imported(written);
    const ICalendarTasks third = ReadICalendar(TasksToICalendar(secondTable, Now));
    Require(Sorted(third.tasks) == Sorted(second.tasks),
            "reading what was written changes nothing more");
    QBuffer exported;
    exported.setData(written);
    exported.open(QIODevice::ReadOnly);
    const CalendarImport back = ImportICalendarFile(table, exported);
    Require(back.added.tasks == 0, "the table's own calendar adds no task");
    return 0;
}
