#include "store/data_formats.h"

#include "base/language.h"
#include "base/message_ids.h"
#include "base/prompts.h"
#include "store/day_number.h"
#include "store/string_table.h"
#include "store/table_format.h"
#include "store/task_fields.h"
#include "store/task_rows.h"
#include "store/text_codec.h"

#include <QDate>

namespace {
int ReadInteger(const QString& text, bool* ok = nullptr)
{
    bool read = false;
    const int value = text.trimmed().toInt(&read);
    if (ok)
        *ok = read;
    return read ? value : 0;
}

// Old files keep dates as year, month and day cells; an invalid date means no due date.
QString DateCellsToDayText(const QStringList& cells, int yearColumn)
{
    auto cell = [&cells](int c) { return c < cells.size() ? cells[c] : QString(); };
    const int y = ReadInteger(cell(yearColumn));
    const int m = ReadInteger(cell(yearColumn + 1));
    const int d = ReadInteger(cell(yearColumn + 2));
    const QDate date(y, m, d);
    if (y < 1 || y > 9999 || !date.isValid() || date == QDate(2100, 1, 1))
        return QString::number(NoDueDay);
    return FormatDayNumber(DateToDay(date));
}

void SetCellOf(QStringList& cells, int column, const QString& text)
{
    if (cells.size() <= column)
        cells.resize(column + 1);
    cells[column] = text;
}

void RemoveCells(QStringList& cells, int column, int count)
{
    for (int i = 0; i < count && column < cells.size(); ++i)
        cells.removeAt(column);
}

bool IsOldMark(QUtf8StringView cell)
{
    return cell == QUtf8StringView("Y") || cell == QUtf8StringView("N");
}

QString CompletionOfOldMark(QUtf8StringView mark)
{
    return mark == QUtf8StringView("Y") ? QStringLiteral("100") : QStringLiteral("0");
}

enum class TasksLayout { Empty, Oldest, Numbered, Unknown };

// The first line is a format line when its first cell is a format number; otherwise the file
// is of the oldest format only when every line with content starts with the old completion
// mark, so that a damaged format line is never taken for old tasks and converted.
TasksLayout DetectTasksLayout(const StringTable& rows, int& format)
{
    bool isNumber = false;
    format = ReadInteger(rows.Cell(0, 0), &isNumber);
    if (isNumber && format >= IntermediateTasksFormat)
        return TasksLayout::Numbered;
    bool content = false;
    for (int r = 0; r < rows.RowCount(); ++r) {
        if (rows.RowIsEmpty(r))
            continue;
        if (!IsOldMark(rows.CellView(OldTaskField::Completion, r)))
            return TasksLayout::Unknown;
        content = true;
    }
    return content ? TasksLayout::Oldest : TasksLayout::Empty;
}

void ConvertOldestTasks(StringTable& rows)
{
    for (int r = 0; r < rows.RowCount(); ++r) {
        if (rows.RowIsEmpty(r))
            continue;  // an empty line is no task
        QStringList cells = rows.Row(r);
        SetCellOf(cells, Col(TaskField::Completion),
                  CompletionOfOldMark(rows.CellView(OldTaskField::Completion, r)));
        SetCellOf(cells, Col(TaskField::Due), DateCellsToDayText(cells, OldTaskField::DueYear));
        // Everything after the old day cell moves left onto the due-date column's neighbours.
        RemoveCells(cells, OldTaskField::DueMonth, OldTaskField::DueDay - OldTaskField::DueYear);
        rows.SetRow(r, cells);
    }
}

void ConvertIntermediateTasks(StringTable& rows)
{
    // Only tasks get a completion: the blank row of a new tasks file stays blank.
    for (int r = 1; r < rows.RowCount(); ++r) {
        if (!IsBlankTaskRow(rows, r))
            rows.SetCell(TaskField::Completion, r,
                         CompletionOfOldMark(rows.CellView(TaskField::Completion, r)));
    }
}

void ConvertOldTaskLog(StringTable& rows)
{
    for (int r = 0; r < rows.RowCount(); ++r) {
        if (rows.RowIsEmpty(r))
            continue;
        QStringList cells = rows.Row(r);
        SetCellOf(cells, LogField::Due, DateCellsToDayText(cells, OldLogField::DueYear));
        SetCellOf(cells, OldLogField::LoggedYear,
                  DateCellsToDayText(cells, OldLogField::LoggedYear));
        // The month and day cells of both dates go, the later ones first.
        RemoveCells(cells, OldLogField::LoggedMonth, 2);
        RemoveCells(cells, OldLogField::DueMonth, 2);
        rows.SetRow(r, cells);
    }
}

// The old log has no format line. Its rows keep both dates as year, month and day cells, so a
// file is taken for one only when those cells hold numbers or nothing, and some hold numbers;
// a damaged format line or a foreign file is never converted into records.
bool IsOldTaskLog(const StringTable& rows)
{
    static constexpr int DateCells[] = {OldLogField::DueYear,     OldLogField::DueMonth,
                                        OldLogField::DueDay,      OldLogField::LoggedYear,
                                        OldLogField::LoggedMonth, OldLogField::LoggedDay};
    bool dated = false;
    for (int r = 0; r < rows.RowCount(); ++r) {
        if (rows.RowIsEmpty(r))
            continue;
        for (const int c : DateCells) {
            const QString cell = rows.Cell(c, r);
            if (cell.trimmed().isEmpty())
                continue;
            bool number = false;
            ReadInteger(cell, &number);
            if (!number)
                return false;
            dated = true;
        }
    }
    return dated;
}

bool AnyContent(const StringTable& rows)
{
    for (int r = 0; r < rows.RowCount(); ++r) {
        if (!rows.RowIsEmpty(r))
            return true;
    }
    return false;
}

QString TwoLines(int first, int second)
{
    return MessageText(first) + u'\n' + MessageText(second);
}

void Finish(StringTable& rows, int width, StringTable& table)
{
    rows.LimitCells(width);
    rows.SetDeclaredWidth(width);
    table = std::move(rows);
}
}  // namespace

StringTable SplitTasksBytes(QByteArrayView bytes)
{
    StringTable rows(TaskTableColumns);
    ReadTableBytes(bytes, rows, true);
    return rows;
}

StringTable SplitTasksBytes(const QByteArray& bytes)
{
    StringTable rows(TaskTableColumns);
    ReadTableBytes(bytes, rows, true);
    return rows;
}

StringTable SplitTasksBytes(QByteArrayView bytes, std::shared_ptr<const void> keeper)
{
    StringTable rows(TaskTableColumns);
    ReadTableBytes(bytes, std::move(keeper), rows, true);
    return rows;
}

TasksRead ReadTasksBytes(const QByteArray& bytes, StringTable& table, Prompts& prompts)
{
    return ReadTasksRows(SplitTasksBytes(bytes), table, prompts);
}

TasksRead ReadTasksRows(StringTable rows, StringTable& table, Prompts& prompts)
{
    int format = 0;
    TasksRead result = TasksRead::Current;
    switch (DetectTasksLayout(rows, format)) {
    case TasksLayout::Empty:
        break;
    case TasksLayout::Oldest:
        // The oldest format has no format line: every row is a task.
        prompts.Tell(BoxKind::Warning, TwoLines(msg::OldTasksFile, msg::OldTasksConverting));
        ConvertOldestTasks(rows);
        result = TasksRead::Converted;
        break;
    case TasksLayout::Numbered:
        if (format == IntermediateTasksFormat) {
            ConvertIntermediateTasks(rows);
            result = TasksRead::Converted;
        }
        rows.DeleteRow(0);
        break;
    case TasksLayout::Unknown:
        table = StringTable(TaskTableColumns);
        return TasksRead::Unreadable;
    }
    Finish(rows, TaskTableColumns, table);
    return result;
}

TasksRead ReadTaskLogBytes(const QByteArray& bytes, StringTable& table, Prompts& prompts)
{
    return ReadTaskLogBytes(bytes, table, prompts, nullptr);
}

TasksRead ReadTaskLogBytes(const QByteArray& bytes, StringTable& table, Prompts& prompts,
                           std::shared_ptr<const void> keeper)
{
    StringTable rows(LogTableColumns);
    if (keeper)
        ReadTableBytes(bytes, std::move(keeper), rows);
    else
        ReadTableBytes(bytes, rows);
    bool isNumber = false;
    const int format = ReadInteger(rows.Cell(0, 0), &isNumber);
    TasksRead result = TasksRead::Current;
    if (isNumber && format >= TaskLogFormat) {
        rows.DeleteRow(0);
    } else if (AnyContent(rows)) {
        if (!IsOldTaskLog(rows)) {
            table = StringTable(LogTableColumns);
            return TasksRead::Unreadable;
        }
        prompts.Tell(BoxKind::Warning, TwoLines(msg::OldTaskLog, msg::OldTaskLogConverting));
        ConvertOldTaskLog(rows);
        result = TasksRead::Converted;
    }
    Finish(rows, LogTableColumns, table);
    return result;
}

QByteArray FormatTasksBytes(const StringTable& table)
{
    return FormatTableBytes(table, TaskTableColumns, TasksFormat);
}

QByteArray FormatTaskLogBytes(const StringTable& table)
{
    return FormatTableBytes(table, LogTableColumns, TaskLogFormat);
}
