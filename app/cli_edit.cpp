// Placeholder until task editing lands.
#include "app/cli_common.h"

namespace {
int NotYet()
{
    return CliUsage(QStringLiteral("this command is not available yet"));
}
}  // namespace
int CliAdd(CliDataset&, const QStringList&)
{
    return NotYet();
}
int CliSetCompletion(CliDataset&, const QStringList&, bool)
{
    return NotYet();
}
int CliDelete(CliDataset&, const QStringList&)
{
    return NotYet();
}
int CliRoll(CliDataset&, const QStringList&)
{
    return NotYet();
}
