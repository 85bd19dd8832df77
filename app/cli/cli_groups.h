/*
 * Declares the factories for the commands, each of which gives the caller sole ownership of a new
 * object.
 */
#pragma once

// The command groups of tasklane-cli; the registry (cli_registry.cpp) lists them in help order.

#include <memory>

// The bare declaration is enough to declare the factories; code that destroys a returned command
// needs the full class from cli_command.h.
class CliCommand;

std::unique_ptr<CliCommand> MakeConfigCommand();
std::unique_ptr<CliCommand> MakeListCommand();
std::unique_ptr<CliCommand> MakeAddCommand();
std::unique_ptr<CliCommand> MakeRowCommands();
std::unique_ptr<CliCommand> MakeAlarmsCommand();
std::unique_ptr<CliCommand> MakeTaskLogCommands();
std::unique_ptr<CliCommand> MakeFindCommand();
std::unique_ptr<CliCommand> MakeBackupCommands();
std::unique_ptr<CliCommand> MakeDayCommand();
std::unique_ptr<CliCommand> MakeSpecialCommand();
std::unique_ptr<CliCommand> MakeDiaryCommand();
std::unique_ptr<CliCommand> MakeExportCommand();
std::unique_ptr<CliCommand> MakeImportCommand();
std::unique_ptr<CliCommand> MakeReportCommand();
std::unique_ptr<CliCommand> MakeSyncCommand();
