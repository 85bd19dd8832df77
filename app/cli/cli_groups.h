#pragma once

// The command groups of tasklane-cli; the registry (cli_registry.cpp) lists them in help order.

#include <memory>

class CliCommand;

std::unique_ptr<CliCommand> MakeConfigCommand();
std::unique_ptr<CliCommand> MakeListCommand();
std::unique_ptr<CliCommand> MakeAddCommand();
std::unique_ptr<CliCommand> MakeRowCommands();
std::unique_ptr<CliCommand> MakeExportCommand();
std::unique_ptr<CliCommand> MakeImportCommand();
