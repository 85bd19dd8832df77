#pragma once

// What `report` takes on the command line, in the builds with the print library and without.

#include "app/cli/cli_command.h"

#include <QCoreApplication>

#include <memory>

inline constexpr const char* ReportSynopsis =
    "report KIND --pdf FILE [--title TEXT] [--date YYYY-MM-DD] [--project NAME] "
    "[--assignee NAME] [--month N] [--from YYYY-MM-DD --to YYYY-MM-DD] [--landscape]";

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
