// tasklane-cli report in a build without the print library (no Qt GUI modules): the command is
// known and says why it cannot run.
#include "app/cli/cli_command.h"
#include "app/cli/cli_groups.h"
#include "app/cli/cli_report_options.h"

namespace {
class ReportUnavailable final : public CliCommand {
public:
    QStringList Names() const override { return {QStringLiteral("report")}; }

    CliHelp Help(const QString&) const override
    {
        return {QString::fromLatin1(ReportSynopsis),
                QStringLiteral("not in this build: it was made without the print library")};
    }

    QList<QCommandLineOption> Options(const QString&) const override { return ReportOptions(); }

    int Run(const QString&, CliContext& c, const QCommandLineParser&, const QStringList&) override
    {
        c.err << "tasklane-cli: report is not in this build (it was made without the print "
                 "library)\n";
        return CliUsageError;
    }
};
}  // namespace

std::unique_ptr<CliCommand> MakeReportCommand()
{
    return std::make_unique<ReportUnavailable>();
}

std::unique_ptr<QCoreApplication> MakeReportApplication(int& argc, char** argv)
{
    return std::make_unique<QCoreApplication>(argc, argv);
}
