// tasklane-cli alarms: the alarms the program's scheduler would raise, in its order.
#include "app/cli/cli_command.h"
#include "app/cli/cli_groups.h"

#include "alarms/alarm_scan.h"
#include "alarms/snoozed_alarms.h"
#include "settings/keys.h"
#include "store/task_rows.h"

#include <cstdio>

namespace {
class AlarmsCommand final : public CliCommand {
public:
    QStringList Names() const override { return {QStringLiteral("alarms")}; }

    CliHelp Help(const QString&) const override
    {
        return {QStringLiteral("alarms [--all]"),
                QStringLiteral("print the alarms in the order the program raises them, one line "
                               "each: the moment (YYYY-MM-DD HH:MM:SS), the task's ROW and its "
                               "name, TAB-separated; only those the program rings today, passed "
                               "ones included, unless --all; a snoozed alarm at its snooze")};
    }

    QList<QCommandLineOption> Options(const QString&) const override
    {
        return {{QStringLiteral("all"), QString()}};
    }

    int Run(const QString& name, CliContext& c, const QCommandLineParser& parser,
            const QStringList& args) override
    {
        if (!args.isEmpty())
            return CliUsageFailure(c, name, QStringLiteral("unexpected ") + args[0]);
        if (const int status =
                c.OpenDataset(DatasetSession::Access::Read, int(DatasetSession::Tables::Tasks)))
            return status;
        if (!c.store.Read(keys::AlarmsEnabled))
            c.Note(QStringLiteral("alarms are switched off (\"Enable alarms\"), so the program "
                                  "raises none of these"));
        // The rows as `list --with-row` numbers them: the program drops blank rows first.
        StringTable& tasks = c.Work().tasks;
        RemoveBlankRows(tasks);
        // A snoozed alarm rings at its snooze, as the program keeps it.
        SnoozedAlarms snoozes;
        snoozes.Load(c.Work().DataPath);
        // UTF-8 straight to the output, past the text stream.
        c.out.flush();
        const QByteArray lines =
            AlarmListText(tasks, c.time.Now(), parser.isSet(QStringLiteral("all")), &snoozes);
        std::fwrite(lines.constData(), 1, size_t(lines.size()), stdout);
        return CliOk;
    }
};
}  // namespace

std::unique_ptr<CliCommand> MakeAlarmsCommand()
{
    return std::make_unique<AlarmsCommand>();
}
