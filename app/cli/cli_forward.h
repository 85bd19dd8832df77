#pragma once

// The commands that need libraries no other command needs run in helper programs: `report`
// (the print library, with Qt's GUI modules) and `sync` (Qt Network and the secret store).
// Each helper is tasklane-cli built with that command; tasklane-cli knows the command's names,
// help and options, checks its usage like any other and then hands the whole command line to
// the helper, which takes the process's place. Every other command starts without loading
// those libraries.

#include "app/cli/cli_command.h"

#include <memory>

// The command line as the process got it, so that a helper gets the same bytes. Called in
// main before the application object, which may take Qt's own options out of it.
void KeepCommandLine(int argc, char** argv);

// `helper` is a file name in the helpers' folder, which lies where the installed layout puts
// it relative to this program (a build folder mirrors that layout).
std::unique_ptr<CliCommand> MakeForwardedCommand(const QStringList& names, const CliHelp& help,
                                                 const QList<QCommandLineOption>& options,
                                                 const char* helper);
