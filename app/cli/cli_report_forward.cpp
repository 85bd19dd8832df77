// tasklane-cli report: run by the report helper, which links the print library.
#include "app/cli/cli_forward.h"
#include "app/cli/cli_groups.h"
#include "app/cli/cli_report_options.h"

std::unique_ptr<CliCommand> MakeReportCommand()
{
    return MakeForwardedCommand({QStringLiteral("report")},
                                {QString::fromLatin1(ReportSynopsis), ReportDescription()},
                                ReportOptions(), "tasklane-cli-report");
}

std::unique_ptr<QCoreApplication> MakeReportApplication(int& argc, char** argv)
{
    return std::make_unique<QCoreApplication>(argc, argv);
}
