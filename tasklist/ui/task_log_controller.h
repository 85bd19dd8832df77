#pragma once

#include "store/dataset_write.h"

#include <QDate>
#include <QObject>
#include <QString>

#include <functional>

class QDialog;
class TaskListController;
class FindDialog;
class TaskLogDialog;
class WindowContext;

// What find and restore ask of the calendar panel (its task marks follow every change of tasks
// on their own). Without it a diary hit only becomes the selected day.
struct CalendarHooks {
    // The day information or month grid redrawn after the diary or special days changed.
    std::function<void()> daysChanged;
    // The diary page shown on that day (the diary box's text kept under its own day first).
    std::function<bool(const QDate&)> showDiaryDay;
};

// The task log, find, backup and restore commands of the File and View menus. The task log
// viewer and the find dialog are made at their first use (not at start-up) and then live as
// long as the window.
class TaskLogController : public QObject {
    Q_OBJECT
public:
    TaskLogController(WindowContext& context, TaskListController& taskList,
                      QObject* parent = nullptr);

    void SetCalendar(CalendarHooks hooks) { calendar = std::move(hooks); }
    // The report gallery, for the viewer's "Print...".
    void SetPrintHook(std::function<void()> hook);
    // Asks for the backup folder; empty when cancelled. The program's folder dialog by default.
    void
    SetFolderChooser(std::function<QString(const QString& caption, const QString& start)> choose);

    TaskLogDialog& Viewer();
    FindDialog& Finder();

    void purgeTasks();
    void viewTaskLog();
    void openFind();
    void backUpData();
    void restoreData();
    // The close sequence's automatic logging of completed tasks ("AutoLogCompleted").
    void LogCompletedAtClose();

private:
    // The folder chosen for a backup or restore, remembered as "BackupPath"; empty: cancelled.
    QString ChooseBackupFolder(const QString& caption);
    bool ShowDiaryDay(const QDate& day);
    bool SelectTask(int viewRow);

    WindowContext& context;
    TaskListController& taskList;
    TaskLogDialog* viewer = nullptr;
    FindDialog* finder = nullptr;
    std::function<void()> printHook;
    CalendarHooks calendar;
    std::function<QString(const QString&, const QString&)> chooseFolder;
};
