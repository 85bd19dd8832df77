#pragma once

#include <QDate>
#include <QLocale>
#include <QString>
#include <QTime>

struct FilterState;
class NameList;
class SettingsStore;
class StringTable;

// The values of the task dialog, as the user sees them.
struct TaskEntry {
    QString name;
    bool hasDue = true;  // the "Due date" box is ticked
    QDate date;          // the date box, also when the due date is off
    QTime time{0, 0};
    int recurrence = 0;  // the recurrence list's index
    bool alarm = false;
    int alarmAmount = 0;
    int alarmUnit = 0;
    QString priority;  // as typed or chosen
    QString project;   // the chosen entry, empty for none
    QString assignee;
    QString notes;  // plain text, lines separated by line feeds
    QString attachment;
    int completion = 0;
};

// The dialog's own priority items; the index is what "DefaultPriority" stores.
inline constexpr int PriorityItemCount = 4;
QString PriorityItemText(int index);
// The dialog's recurrence items, by code; -1 when the text names none (compared ignoring case).
QString RecurrenceItemText(int code);
int FindRecurrenceItem(const QString& text);

// A new task as the Add command opens it: the defaults of the settings, and the project and
// assignee of a filter that holds exactly one name (else the default entries, when switched on).
TaskEntry NewTaskEntry(const SettingsStore& store, const FilterState& filter,
                       const NameList& projects, const NameList& assignees, const QDate& today);
// The index of "DefaultPriority" as the dialog selects it; -1 when no item has that index.
int DefaultPriorityIndex(const SettingsStore& store);
// Whether the list moves the task to the top after the dialog: an absent value means yes
// after adding and no after editing.
bool MoveTaskToTop(const SettingsStore& store, bool adding);

// A task-table row opened for editing; an unreadable due date reads as none (the date box then
// shows today), unreadable numbers as 0.
TaskEntry ReadTaskEntry(const StringTable& table, int row, const QDate& today);

// 0 when the dialog may close; else the message that refuses it (msg::TaskNameMissing,
// msg::NotAWeekDay or msg::NotAWeekEndDay, or msg::DueDateOutOfRange for a due date outside 1
// January 100 to 31 December 9999).
int CheckTaskEntry(const TaskEntry& entry);
// The text of that refusal: msg::TaskNameMissing, or the date, " is ", its weekday and
// msg::NotAWeekDay or msg::NotAWeekEndDay.
QString TaskEntryProblem(const TaskEntry& entry, const QLocale& locale = QLocale());

// Writes the entry as row 0 of the task table; when editing, `replacedRow` is deleted first
// and its UID (the spare field) kept, else the task gets `newUid`. Its texts are cleaned as the
// files store every cell, so the table holds what is saved.
void WriteTaskEntry(StringTable& table, const TaskEntry& entry, int replacedRow = -1,
                    const QString& newUid = QString());
