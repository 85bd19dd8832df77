// Placeholder until the task list lands.
#include "app/cli_common.h"

int CliList(CliDataset&, const QStringList&)
{
    return CliUsage(QStringLiteral("list is not available yet"));
}
