#pragma once

#include <QLatin1StringView>

#include <cstring>
#include <string_view>

// The window's commands, each in one list: the constant the code names it by and its id, the
// object name of its QAction (in the main window's form, or given by the code for the tray
// menu). The language files translate an action by that name and "toolbar.ini" names toolbar
// buttons after the command they run, so an id is data that never changes with the code.
// clang-format off
#define TASKLANE_COMMANDS(X) \
    /* File */ \
    X(DatasetManager, "Datasetmanager1") \
    X(Synchronize, "Synchronization1") \
    X(Backup, "Savedata1") \
    X(Restore, "Loaddata1") \
    X(PurgeTasks, "Cleanup1") \
    X(ViewTaskLog, "Viewlogfile1") \
    X(ExportTasks, "Saveas1") \
    X(ImportTasks, "Importtasks1") \
    X(Print, "Print1") \
    X(Options, "Preferences1") \
    X(StayOnTop, "miMainMenuStayOnTop") \
    X(EnableAlarms, "miMainMenuEnableAlarms") \
    X(Minimize, "Minimize1") \
    X(Exit, "Exit1") \
    /* Edit */ \
    X(Undo, "Undo1") \
    X(Redo, "Redo1") \
    /* Task */ \
    X(AddTask, "Addtask1") \
    X(EditTask, "Edittask1") \
    X(DeleteTask, "Removetask1") \
    X(CheckTask, "miComplete1") \
    X(RollOver, "Rollover1") \
    X(RunAttachment, "Runattachments1") \
    /* View */ \
    X(Filter, "miFilter") \
    X(ShowAllTasks, "Showalltasks1") \
    X(ShowCompleted, "miShowChecked") \
    X(ThreeLevelSort, "miPerformSort") \
    X(SortSetup, "miSort") \
    X(AutosizeColumns, "Autosizecolumns1") \
    X(Find, "Find1") \
    X(ShowBottomPanel, "miExtra") \
    X(ShowCalendar, "miShowcalendar") \
    /* Project */ \
    X(AllProjects, "AllTasks") \
    X(NoProject, "Noprojects1") \
    /* Assign */ \
    X(AllAssignees, "AllAssignee") \
    X(NoAssignee, "NoAssignee") \
    /* Deadline */ \
    X(DeadlineAll, "Alltasks1") \
    X(DeadlineNoDueDate, "Unassigned1") \
    X(DeadlineToday, "Today1") \
    X(DeadlineTomorrow, "Tomorrrow1") \
    X(DeadlineThisWeek, "Thisweek1") \
    X(DeadlineNextWeek, "Nextweek1") \
    X(DeadlineThisMonth, "Thismonth1") \
    X(DeadlineRecurring, "Recurring1") \
    /* Calendar */ \
    X(GoToToday, "Gototoday1") \
    X(DayInfoPage, "miDayInfo") \
    X(DiaryPage, "miDiary") \
    X(MonthlyPage, "miMonthly") \
    X(SpecialDays, "Specialdays1") \
    /* Help */ \
    X(HelpTopics, "Contents1") \
    X(GettingStarted, "Gettingstarted1") \
    X(HomePage, "Goonline1") \
    X(SalesQuestion, "Send1") \
    X(BugReport, "Sendbug1") \
    X(About, "About1") \
    /* the tray menu */ \
    X(TrayRestore, "miShow") \
    X(TrayStayOnTop, "miStayOnTop") \
    X(TrayEnableAlarms, "miEnableAlarms") \
    X(TrayHelp, "Help2") \
    X(TrayAbout, "About2") \
    X(TrayMinimize, "Hide1") \
    X(TrayExit, "Exit2")
// clang-format on

// A command's id. Made at compile time only, and only from an id of the list above: a mistyped
// id does not compile.
class CommandId {
public:
    consteval explicit CommandId(const char* id)
        : text(id)
    {
        if (!Listed(id))
            throw "not an id of the command list";
    }

    QLatin1StringView Text() const { return QLatin1StringView(text); }
    bool operator==(const CommandId& other) const { return std::strcmp(text, other.text) == 0; }

private:
    static consteval bool Listed(const char* id)
    {
#define TASKLANE_COMMAND_TEXT(name, listed) std::string_view(listed) == id ||
        return TASKLANE_COMMANDS(TASKLANE_COMMAND_TEXT) false;
#undef TASKLANE_COMMAND_TEXT
    }

    const char* text;
};

namespace cmd {
#define TASKLANE_COMMAND_CONSTANT(name, id) inline constexpr CommandId name{id};
TASKLANE_COMMANDS(TASKLANE_COMMAND_CONSTANT)
#undef TASKLANE_COMMAND_CONSTANT
}  // namespace cmd
