#pragma once

#include "store/string_table.h"

#include <QByteArray>

#include <memory>

class Prompts;

// The format numbers of the tasks file and the task log, and the conversion of older files.
inline constexpr int TasksFormat = 300;
inline constexpr int TaskLogFormat = 250;
// Tasks: below this the oldest format (no format line), exactly this the intermediate one.
inline constexpr int IntermediateTasksFormat = 250;

// Columns of the oldest tasks layout: completion "Y"/"N", name, due year, month and day, then
// the fields of today's layout from the project on.
namespace OldTaskField {
inline constexpr int Completion = 0;
inline constexpr int DueYear = 2;
inline constexpr int DueMonth = 3;
inline constexpr int DueDay = 4;
}  // namespace OldTaskField

// Columns of the old task log layout: name, due year, month, day, project, priority, logged
// year, month, day, notes, attachment, assignee.
namespace OldLogField {
inline constexpr int DueYear = 1;
inline constexpr int DueMonth = 2;
inline constexpr int DueDay = 3;
inline constexpr int LoggedYear = 6;
inline constexpr int LoggedMonth = 7;
inline constexpr int LoggedDay = 8;
}  // namespace OldLogField

// How a tasks file or a task log was read.
enum class TasksRead {
    Current,     // current format, or an empty file
    Converted,   // an older format, converted in memory (with its warning)
    Unreadable,  // neither a format line nor rows of the old format: nothing was read
};

// The table of a tasks file (the loader's core, without file access). Older formats are
// converted with their warnings. An unreadable file leaves `table` as one empty row.
TasksRead ReadTasksBytes(const QByteArray& bytes, StringTable& table, Prompts& prompts);
// The two steps of ReadTasksBytes: the bytes split into rows, and the rows read as tasks.
StringTable SplitTasksBytes(QByteArrayView bytes);
StringTable SplitTasksBytes(const QByteArray& bytes);  // the rows share the bytes
// The same of bytes that `keeper` owns (a mapped file), which the rows keep.
StringTable SplitTasksBytes(QByteArrayView bytes, std::shared_ptr<const void> keeper);
TasksRead ReadTasksRows(StringTable rows, StringTable& table, Prompts& prompts);
// The table of a task log file, without the placeholder row; a converted old log must then be
// saved. An unreadable file leaves `table` as one empty row.
TasksRead ReadTaskLogBytes(const QByteArray& bytes, StringTable& table, Prompts& prompts);
// The same of bytes that `keeper` owns (a mapped file), which the rows keep.
TasksRead ReadTaskLogBytes(const QByteArray& bytes, StringTable& table, Prompts& prompts,
                           std::shared_ptr<const void> keeper);
// The bytes SaveTasks and SaveTaskLog write: the format line, then every row.
QByteArray FormatTasksBytes(const StringTable& table);
QByteArray FormatTaskLogBytes(const StringTable& table);
