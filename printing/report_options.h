#pragma once

#include "printing/page_format.h"
#include "printing/report_settings.h"

#include <QDate>
#include <QFont>
#include <QString>
#include <QStringList>

// The seven reports of the gallery, in the order of its list.
enum class ReportKind {
    ActiveTasks,
    TasksByProject,
    TasksByAssignee,
    TaskLog,
    SpecialDays,
    Diary,
    DailySchedule
};
inline constexpr int ReportKindCount = 7;

enum class ActiveTasksChoice { All, DueBefore, VisibleNow };
enum class DiaryRangeChoice { SpecificDay, AllDays, FromTo };

// The extra columns of the task reports; the done mark and the name are always printed.
struct TaskColumns {
    bool dueDate = true;
    bool project = true;
    bool priority = true;
    bool notes = true;
    bool assignee = true;
};

struct LogColumns {
    bool dueDate = true;
    bool project = true;
    bool priority = true;
    bool logDate = true;
    bool assignee = true;
    bool notes = true;
};

// Everything a report is built from besides the data: the page settings the gallery keeps
// between runs and what its pages hold.
struct ReportOptions : ReportSettings {
    ReportKind kind = ReportKind::ActiveTasks;
    QString title;
    bool landscape = false;

    ActiveTasksChoice active = ActiveTasksChoice::All;
    QDate activeDueDate;
    bool allProjects = true;
    QString project;  // empty: the tasks without a project
    bool projectSeparate = false;
    bool allAssignees = true;
    QString assignee;
    bool assigneeSeparate = false;
    bool allMonths = true;
    int month = 0;           // 1..12 for a specific month; 0 prints nothing
    QStringList monthNames;  // "January".."December" as the gallery shows them
    DiaryRangeChoice diary = DiaryRangeChoice::SpecificDay;
    QDate diaryDay;
    QDate diaryFrom;
    QDate diaryTo;
    QDate scheduleDate;
    TaskColumns columns;
    LogColumns logColumns;
};
