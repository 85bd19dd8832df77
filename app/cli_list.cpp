// tasklane-cli list: the task list as the program builds it.
#include "app/cli_common.h"
#include "tasklist/list_output.h"

#include <cstdio>

namespace {
// Parses the words after "list"; an empty `problem` means success.
QString ParseListArguments(const QStringList& args, ListOptions& options)
{
    // Options are applied in the order given, and the first bad one ends the parse. CliList then
    // drops the half-filled options, so they need no reset.
    for (int i = 0; i < args.size(); ++i) {
        const QString& arg = args[i];
        // Fetches the word after the option and moves the index onto it, so the loop's own step
        // goes past it. It fails when the option is the last word.
        auto value = [&](QString& out) {
            if (i + 1 >= args.size())
                return false;
            out = args[++i];
            return true;
        };
        QString v;
        if (arg == QLatin1String("--saved-view")) {
            options.savedView = true;
        } else if (arg == QLatin1String("--hide-completed")) {
            options.hideCompleted = true;
        } else if (arg == QLatin1String("--with-row")) {
            options.withRow = true;
        } else if (arg == QLatin1String("--project")) {
            if (!value(v))
                return QStringLiteral("--project needs a NAME");
            // Repeated options add up: --project A --project B passes both names on. The flag
            // records that the filter was given at all, even with an empty name.
            options.hasProjects = true;
            options.projects.append(v);
        } else if (arg == QLatin1String("--assignee")) {
            if (!value(v))
                return QStringLiteral("--assignee needs a NAME");
            options.hasAssignees = true;
            options.assignees.append(v);
        } else if (arg == QLatin1String("--deadline")) {
            // The choice is stored before it is tested; a negative one means an unknown name.
            if (!value(v) || (options.deadline = DeadlineChoiceFromName(v)) < 0)
                return QStringLiteral("--deadline needs one of all none today tomorrow week "
                                      "nextweek month recurring");
        } else if (arg == QLatin1String("--sort")) {
            // Any order already chosen is refused, so the two sort options exclude each other and
            // neither can be given twice.
            if (options.order != ListOptions::Order::Stored)
                return QStringLiteral("give only one of --sort and --sort3");
            if (!value(v) || !ParseSortOption(v, options.sortColumn, options.sortAscending))
                return QStringLiteral("--sort needs KIND[:desc]");
            options.order = ListOptions::Order::HeaderClick;
        } else if (arg == QLatin1String("--sort3")) {
            if (options.order != ListOptions::Order::Stored)
                return QStringLiteral("give only one of --sort and --sort3");
            QString error;
            if (!value(v))
                return QStringLiteral("--sort3 needs KIND[:desc][,KIND[:desc][,KIND[:desc]]]");
            if (!ParseThreeLevelOption(v, options.keys, options.ascending, &error))
                return QStringLiteral("--sort3: ") + error;
            options.order = ListOptions::Order::ThreeLevel;
        } else if (arg == QLatin1String("--format")) {
            if (!value(v))
                return QStringLiteral("--format needs tsv, raw or table");
            // The format names are matched exactly, so TSV in capitals is refused. If the option
            // is repeated, the last one counts.
            if (v == QLatin1String("tsv"))
                options.format = ListOptions::Format::Tsv;
            else if (v == QLatin1String("raw"))
                options.format = ListOptions::Format::Raw;
            else if (v == QLatin1String("table"))
                options.format = ListOptions::Format::Table;
            else
                return QStringLiteral("--format needs tsv, raw or table");
        } else {
            return QStringLiteral("unknown list option ") + arg;
        }
    }
    return QString();
}
}  // namespace

int CliList(CliDataset& dataset, const QStringList& args)
{
    ListOptions options;
    // Parsing comes before opening, so a wrong option is reported without reading the dataset.
    const QString problem = ParseListArguments(args, options);
    if (!problem.isEmpty())
        return CliUsage(problem);
    // Reading takes no lock and writes nothing, so it works while the program is running.
    const int status = dataset.OpenForReading();
    if (status != CliOk)
        return status;
    // UTF-8 straight to the output, past the text stream.
    CliOut().flush();
    // The flush above keeps the order: text still held by the stream could otherwise come out
    // after the list.
    const QByteArray out = ListTasks(dataset.ws, options);
    // The length comes from the byte array, so a zero byte would not cut the output short.
    std::fwrite(out.constData(), 1, size_t(out.size()), stdout);
    return CliOk;
}
