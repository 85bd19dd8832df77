// tasklane-cli sync: run by the sync helper, which links Qt Network and the secret store.
#include "app/cli/cli_forward.h"
#include "app/cli/cli_groups.h"
#include "app/cli/cli_sync_options.h"

std::unique_ptr<CliCommand> MakeSyncCommand()
{
    return MakeForwardedCommand(
        {QStringLiteral("sync")},
        {QString::fromLatin1(SyncSynopsis), QString::fromLatin1(SyncDescription)}, SyncOptions(),
        "tasklane-cli-sync");
}
