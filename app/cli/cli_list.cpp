// tasklane-cli list: the task list as the program builds it.
#include "app/cli/cli_command.h"
#include "app/cli/cli_groups.h"
#include "tasklist/list_output.h"

#include <cstdio>

namespace {
// Gathers the command line into one ListOptions and leaves filtering, order and layout to
// ListTasks. The usage checks all stand before OpenDataset, so a wrong option ends the command
// before a dataset is looked for or announced.
class ListCommand final : public CliCommand {
public:
    QStringList Names() const override { return {QStringLiteral("list")}; }

    CliHelp Help(const QString&) const override
    {
        return {
            QStringLiteral("list ") + QString::fromLatin1(ListFilterSynopsis) +
                QStringLiteral(" [--sort KIND[:desc] | --sort3 "
                               "KIND[:desc][,KIND[:desc][,KIND[:desc]]]] [--format tsv|raw|table] "
                               "[--with-row]"),
            QStringLiteral("print the task list as the program builds it; ") +
                QString::fromLatin1(ListFilterDescription) +
                QStringLiteral("; KIND is one of completed name due project priority "
                               "assignee time; --with-row puts the task's ROW first (the "
                               "number the task commands take); tsv (the default) writes "
                               "the 11 stored cells with the notes' line ends as \\n, a "
                               "backslash as \\\\ and other control characters as \\xHH, "
                               "raw the cells exactly as stored, table aligned columns with "
                               "line ends as \" \u23CE \" and no other control characters")};
    }

    QList<QCommandLineOption> Options(const QString&) const override
    {
        // The filter and order options are the ones export takes, so the same options choose the
        // same tasks in both. The `true` has to match the one passed to ReadListFilterOptions
        // below.
        return ListFilterOptions(true) +
               QList<QCommandLineOption>{
                   {QStringLiteral("format"), QString(), QStringLiteral("FORMAT")},
                   {QStringLiteral("with-row"), QString()}};
    }

    int Run(const QString& name, CliContext& c, const QCommandLineParser& parser,
            const QStringList& args) override
    {
        if (!args.isEmpty())
            return CliUsageFailure(c, name, QStringLiteral("unexpected ") + args[0]);
        ListOptions options;
        // An empty text means that the options were read; otherwise `options` may be half filled,
        // and the command ends here.
        const QString problem = ReadListFilterOptions(parser, options, true);
        if (!problem.isEmpty())
            return CliUsageFailure(c, name, problem);
        options.withRow = parser.isSet(QStringLiteral("with-row"));
        // Without the option the default of ListOptions stands. An empty value is refused here, as
        // it counts as set and matches none of the names.
        if (parser.isSet(QStringLiteral("format"))) {
            const QString format = parser.value(QStringLiteral("format"));
            if (format == QLatin1String("tsv"))
                options.format = ListOptions::Format::Tsv;
            else if (format == QLatin1String("raw"))
                options.format = ListOptions::Format::Raw;
            else if (format == QLatin1String("table"))
                options.format = ListOptions::Format::Table;
            else
                return CliUsageFailure(c, name, QStringLiteral("--format needs tsv, raw or table"));
        }
        // Reading takes no lock and writes nothing, so it works while the program is running.
        if (const int status = c.OpenDataset(DatasetSession::Access::Read))
            return status;
        // UTF-8 straight to the output, past the text stream, as it is made.
        c.out.flush();
        // The size is passed along because a byte view need not end in a null. Each piece is
        // written before the callback returns, so nothing holds on to a view after ListTasks has
        // moved on.
        ListTasks(c.Work(), options, [](QByteArrayView bytes) {
            std::fwrite(bytes.data(), 1, size_t(bytes.size()), stdout);
        });
        return CliOk;
    }
};
}  // namespace

std::unique_ptr<CliCommand> MakeListCommand()
{
    return std::make_unique<ListCommand>();
}
