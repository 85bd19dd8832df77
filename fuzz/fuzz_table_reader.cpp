// The common table format: decoding, splitting and writing back.
#include "fuzz/fuzz_support.h"
#include "store/data_files.h"

#include <algorithm>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    StartFuzzApplication(argc, argv);
    return 0;
}

// Arbitrary bytes are acceptable input, so the checks cover what must hold for all of them; a
// failed Require aborts, which the fuzzer records as a crash.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = InputBytes(data, size);
    const QString text = DecodeDataBytes(bytes);
    const QList<QStringList> rows = ParseTableText(text);
    Require(!rows.isEmpty(), "a table has at least one row");
    Require(ParseTableBytes(bytes) == rows, "reading the bytes is reading their text");
    // The widest row sets the column count: rows of 2, 5 and 3 cells give 5, so the table has a
    // column for each parsed cell.
    int width = 1;
    for (const QStringList& r : rows) {
        width = std::max(width, int(r.size()));
        for (const QString& cell : r) {
            // A separator left inside a cell would split it when the written table is read again,
            // so the round trip below depends on this.
            Require(!cell.contains(u'\t') && !cell.contains(u'\r') && !cell.contains(u'\n'),
                    "no cell holds a separator");
        }
    }
    StringTable table(width);
    table.Assign(rows);
    const QByteArray written = FormatTableBytes(table, width);
    StringTable back(width);
    back.Assign(ParseTableText(DecodeDataBytes(written)));
    Require(SameRows(table, back, width), "a written table reads back unchanged");
    const QStringList lines = ParseTextLines(text);
    Require(lines.size() <= rows.size(), "lines and rows end at the same breaks");
    return 0;
}
