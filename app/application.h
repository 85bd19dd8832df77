#pragma once

// The program entry: the single-instance rule, the settings store, the main window and the
// event loop. Returns the process's exit status.
int RunProgram(int argc, char** argv);
