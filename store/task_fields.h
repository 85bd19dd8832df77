#pragma once

// Fields of a task-table row (Workspace::tasks, Workspace::view).
enum class TaskField : int {
    Completion = 0,
    TaskName = 1,
    Due = 2,
    Project = 3,
    Priority = 4,
    Notes = 5,
    Attachment = 6,
    Assignee = 7,
    Alarm = 8,
    Recurrence = 9,
    Spare = 10,
};

// The column of a task field in the task table.
constexpr int Col(TaskField field)
{
    return static_cast<int>(field);
}

inline constexpr int TaskTableColumns = 11;
inline constexpr int MirrorDeclaredWidth = 8;

// Fields of a task log row (Workspace::taskLog); row 0 is a placeholder.
namespace LogField {
inline constexpr int TaskName = 0;
inline constexpr int Due = 1;
inline constexpr int Project = 2;
inline constexpr int Priority = 3;
inline constexpr int Logged = 4;
inline constexpr int Notes = 5;
inline constexpr int Attachment = 6;
inline constexpr int Assignee = 7;
}  // namespace LogField

inline constexpr int LogTableColumns = 8;

// Fields of a diary row (Workspace::diary).
namespace DiaryField {
inline constexpr int DiaryYear = 0;
inline constexpr int DiaryMonth = 1;
inline constexpr int DiaryDay = 2;
inline constexpr int DiaryText = 3;
}  // namespace DiaryField

inline constexpr int DiaryTableColumns = 4;

// Fields of a special-day row (Workspace::specialDays).
namespace SpecialField {
inline constexpr int Description = 0;
inline constexpr int Kind = 1;
inline constexpr int SpecialMonth = 2;
inline constexpr int MonthDay = 3;
inline constexpr int WeekOfMonth = 4;
inline constexpr int WeekDay = 5;
}  // namespace SpecialField

inline constexpr int SpecialTableColumns = 6;

inline constexpr const char* CompletedText = "100";
