#pragma once

// What `report` takes on the command line, in the builds with the print library and without,
// and in tasklane-cli, which runs it in a helper program (cli_forward.h).

#include "app/cli/cli_command.h"

#include <QCoreApplication>

#include <memory>

inline constexpr const char* ReportSynopsis =
    "report KIND --pdf FILE [--title TEXT] [--date YYYY-MM-DD] [--project NAME] "
    "[--assignee NAME] [--month N] [--from YYYY-MM-DD --to YYYY-MM-DD] [--landscape]";

// The kinds as the print library names them (ReportKindNames), which the commands without that
// library cannot ask.
inline constexpr const char* ReportKinds =
    "active by-project by-assignee log special diary schedule";

inline QString ReportDescription()
{
    return QStringLiteral("write a report of the gallery as a PDF file with the stored "
                          "font, margin and page settings; KIND is one of ") +
           QString::fromLatin1(ReportKinds) +
           QStringLiteral("; --date: active tasks due by that day, the diary of that "
                          "day, the schedule of that day (today when left out); "
                          "--project/--assignee: one group only (\"\" for the tasks "
                          "without one); --month: the special days of one month; "
                          "--from/--to: the diary of those days");
}

inline QList<QCommandLineOption> ReportOptions()
{
    return {CliValued("pdf", "FILE"),
            CliValued("title", "TEXT"),
            CliValued("date", "DATE"),
            CliValued("project", "NAME"),
            CliValued("assignee", "NAME"),
            CliValued("month", "N"),
            CliValued("from", "DATE"),
            CliValued("to", "DATE"),
            {QStringLiteral("landscape"), QString()}};
}

// The application object a run of `report` needs (a graphical one, offscreen, for the fonts of
// the print library).
std::unique_ptr<QCoreApplication> MakeReportApplication(int& argc, char** argv);
