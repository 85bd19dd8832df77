// Linked into every test program: what CTest would otherwise put into the environment, so a
// test passes just the same when it is run directly.
#include <cstdlib>

namespace {
void SetDefault(const char* name, const char* value)
{
    ::setenv(name, value, 0);  // an explicit setting of the caller wins
}

// Before main, so before any Qt object reads the environment.
const bool ready = [] {
    SetDefault("TASKLANE_RESOURCES", TEST_RESOURCES_DIR);
    SetDefault("QT_QPA_PLATFORM", "offscreen");
    // Tests print to files only. A print server that cannot exist keeps the machine's printers
    // out of reach, whatever the caller's environment names: no test depends on them or sends
    // them a job.
    ::setenv("CUPS_SERVER", "/dev/null/no-print-server", 1);
    return true;
}();
}  // namespace

// The sanitizers ask for their defaults before anything else runs; the environment's
// *SAN_OPTIONS still override them.
extern "C" const char* __asan_default_options()
{
    return "detect_leaks=1:abort_on_error=0";
}

extern "C" const char* __lsan_default_options()
{
    return "suppressions=" LSAN_SUPPRESSIONS;
}

extern "C" const char* __ubsan_default_options()
{
    return "print_stacktrace=1:halt_on_error=1";
}
