// Placeholder until the dataset loaders land.
#include "app/cli_common.h"

bool CliPrompts::Confirm(const ConfirmKey&, const QString&)
{
    return true;
}
Answer CliPrompts::Ask(BoxKind, Buttons, const QString& text)
{
    CliErr() << text << "\n";
    return Answer::Ok;
}
CliDataset::CliDataset(const QString& folder)
    : store(QString())
    , ws(store, clock)
{
    ws.DataPath = folder;
}
int CliDataset::OpenForReading()
{
    return CliDataError;
}
int CliDataset::OpenForWriting()
{
    return CliDataError;
}
int CliDataset::SaveTasksFile()
{
    return CliDataError;
}
