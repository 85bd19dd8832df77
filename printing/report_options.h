#pragma once

#include "printing/page_format.h"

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

// Everything a report is built from besides the data: what the gallery's pages hold.
struct ReportOptions {
    ReportKind kind = ReportKind::ActiveTasks;
    QString title;
    QFont font;
    LengthUnit unit = LengthUnit::Inches;
    double marginLeft = 1;
    double marginRight = 1;
    double marginTop = 1;
    double marginBottom = 2;
    bool gridLines = true;
    bool wordWrap = true;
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
