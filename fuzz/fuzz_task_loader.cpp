// The tasks and task log loaders with their conversions of older formats.
#include "fuzz/fuzz_support.h"
#include "store/data_files.h"
#include "store/task_fields.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    StartFuzzApplication(argc, argv);
    return 0;
}

namespace {
// Rows may be shorter than the width, their missing last cells counting as empty, but a longer one
// would hold cells outside the table's columns.
void CheckWidth(const StringTable& table, int width)
{
    Require(table.DeclaredWidth() == width, "declared width after loading");
    for (int r = 0; r < table.RowCount(); ++r)
        Require(table.CellCount(r) <= width, "no row wider than the table");
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = InputBytes(data, size);
    SilentPrompts prompts;

    StringTable tasks(TaskTableColumns);
    const TasksRead read = ReadTasksBytes(bytes, tasks, prompts);
    CheckWidth(tasks, TaskTableColumns);
    // Counts the calls of Ask only, since SilentPrompts answers Confirm without counting, and is
    // checked before the log is read with the same prompts.
    Require(prompts.shown <= 1, "one warning per conversion");
    if (read == TasksRead::Unreadable)
        Require(tasks.RowCount() == 1 && tasks.RowIsEmpty(0), "nothing of an unreadable file");
    // Saved in the current format, the tasks load again without any conversion, every cell
    // byte for byte.
    StringTable again(TaskTableColumns);
    SilentPrompts none;
    // Holds for unreadable input too: the single empty row it leaves is written out and must load
    // as the current format.
    Require(ReadTasksBytes(FormatTasksBytes(tasks), again, none) == TasksRead::Current,
            "a saved tasks file needs no conversion");
    Require(none.shown == 0, "no warning for a saved tasks file");
    Require(SameCells(tasks, again, TaskTableColumns), "saved tasks load back byte for byte");

    StringTable log(LogTableColumns);
    // The same bytes are now taken as a task log, whatever they were as tasks; only the log
    // written from them must read as current.
    ReadTaskLogBytes(bytes, log, prompts);
    CheckWidth(log, LogTableColumns);
    StringTable logAgain(LogTableColumns);
    Require(ReadTaskLogBytes(FormatTaskLogBytes(log), logAgain, none) == TasksRead::Current,
            "no second conversion");
    Require(SameCells(log, logAgain, LogTableColumns), "a saved log loads back byte for byte");
    return 0;
}
