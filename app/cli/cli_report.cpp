// tasklane-cli report: a report of the gallery written as a PDF file, without a display.
#include "app/cli/cli_command.h"
#include "app/cli/cli_groups.h"
#include "app/cli/cli_report_options.h"

#include "printing/report_pdf.h"
#include "tasklist/view_settings.h"

#include <QGuiApplication>

namespace {
// Turns the parsed words of one report command into a PdfReportRequest and hands it to
// WriteReportPdf together with the dataset, the settings and the clock. Usage is checked before
// the dataset is opened, so a mistyped option ends the run without touching any data. The
// synopsis, description and options come from the shared options header. MakeReportApplication
// belongs to the same path: the graphical application it builds has to exist before Run lays out
// pages.
class ReportCommand final : public CliCommand {
public:
    QStringList Names() const override { return {QStringLiteral("report")}; }

    CliHelp Help(const QString&) const override
    {
        return {QString::fromLatin1(ReportSynopsis), ReportDescription()};
    }

    QList<QCommandLineOption> Options(const QString&) const override { return ReportOptions(); }

    int Run(const QString& name, CliContext& c, const QCommandLineParser& p,
            const QStringList& args) override
    {
        if (args.size() != 1)
            return CliUsageFailure(c, name, QStringLiteral("report needs one KIND"));
        PdfReportRequest request;
        request.kind = args[0];
        if (!ReportKindNames().contains(request.kind))
            return CliUsageFailure(c, name, QStringLiteral("unknown report ") + request.kind);
        // An empty value, as in --pdf=, is refused like a missing option.
        if (!p.isSet(QStringLiteral("pdf")) || p.value(QStringLiteral("pdf")).isEmpty())
            return CliUsageFailure(c, name, QStringLiteral("report needs --pdf FILE"));
        request.pdfFile = p.value(QStringLiteral("pdf"));
        request.title = p.value(QStringLiteral("title"));
        // Each option name is paired with the address of the field it fills, so one body checks
        // all three; an option that is not given leaves its field alone.
        for (const auto& [option, date] :
             {std::pair{"date", &request.date}, std::pair{"from", &request.from},
              std::pair{"to", &request.to}}) {
            const QString n = QString::fromLatin1(option);
            if (p.isSet(n) && !ReadCliDate(p.value(n), *date))
                return CliUsageFailure(
                    c, name, QStringLiteral("--") + n + QStringLiteral(" needs YYYY-MM-DD"));
        }
        // Two valid or two missing dates compare equal and pass; --from alone gives true against
        // false and is refused.
        if (request.from.isValid() != request.to.isValid())
            return CliUsageFailure(c, name, QStringLiteral("--from and --to go together"));
        // The flag is kept beside the text because --project "" asks for the tasks without a
        // project, while a missing option asks for no such filter, and both give an empty value.
        request.hasProject = p.isSet(QStringLiteral("project"));
        request.project = p.value(QStringLiteral("project"));
        request.hasAssignee = p.isSet(QStringLiteral("assignee"));
        request.assignee = p.value(QStringLiteral("assignee"));
        if (p.isSet(QStringLiteral("month"))) {
            bool ok = false;
            request.month = p.value(QStringLiteral("month")).toInt(&ok);
            if (!ok || request.month < 1 || request.month > 12)
                return CliUsageFailure(c, name, QStringLiteral("--month needs 1 to 12"));
        }
        request.landscape = p.isSet(QStringLiteral("landscape"));
        if (const int status =
                c.OpenDataset(DatasetSession::Access::Read, DatasetSession::AllTables))
            return status;
        // The sort keys and the completed-task choice of the program, as its gallery uses.
        LoadViewSettings(c.store, c.Work().Filter, c.Work().Sort, c.time.Today());
        const QString error = WriteReportPdf(request, c.Work(), c.store, c.time);
        if (!error.isEmpty())
            return c.Fail(error);
        return CliOk;
    }
};
}  // namespace

std::unique_ptr<CliCommand> MakeReportCommand()
{
    return std::make_unique<ReportCommand>();
}

std::unique_ptr<QCoreApplication> MakeReportApplication(int& argc, char** argv)
{
    // Offscreen: a report needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // QGuiApplication chooses its platform plugin while it is constructed, so the variable has to
    // be set before this line.
    return std::make_unique<QGuiApplication>(argc, argv);
}
