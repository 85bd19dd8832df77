#include "app/cli/cli_command.h"
#include "app/cli/cli_groups.h"

const QList<CliCommand*>& CliCommands()
{
    // The one table of command groups: a new group is a file and one line here.
    // clang-format off
    static const std::unique_ptr<CliCommand> groups[] = {
        MakeConfigCommand(),
        MakeListCommand(),
        MakeAddCommand(),
        MakeRowCommands(),
        MakeAlarmsCommand(),
        MakeFindCommand(),
        MakeTaskLogCommands(),
        MakeBackupCommands(),
        MakeDayCommand(),
        MakeSpecialCommand(),
        MakeDiaryCommand(),
        MakeExportCommand(),
        MakeImportCommand(),
        MakeReportCommand(),
        MakeSyncCommand(),
    };
    // clang-format on
    static const QList<CliCommand*> list = [] {
        QList<CliCommand*> l;
        for (const auto& g : groups)
            l.append(g.get());
        return l;
    }();
    return list;
}
