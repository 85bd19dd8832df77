// The Exec line of a desktop entry: whatever the line, the file to open is never the program
// and goes in only where the line's field codes put it, never splitting or joining arguments.
#include "editing/desktop_apps.h"
#include "fuzz/fuzz_support.h"

#include <QUrl>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    StartFuzzApplication(argc, argv);
    return 0;
}

namespace {
// Two files with names that no Exec line would hold by chance.
const QString FileA = QStringLiteral("/tmp/\x01"
                                     "fuzz a\x02 it's \"odd\";$(x)&.txt");
const QString FileB = QStringLiteral("/srv/\x03"
                                     "other \x04 b\\`y`|.pdf");

QString Url(const QString& file)
{
    return QUrl::fromLocalFile(file).toString(QUrl::FullyEncoded);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString exec = QString::fromUtf8(InputBytes(data, size));
    const QStringList a = ExecArguments(exec, FileA);
    const QStringList b = ExecArguments(exec, FileB);
    Require(a.size() == b.size(), "the same arguments whatever the file");
    if (a.isEmpty())
        return 0;
    Require(!a.first().contains(FileA) && !a.first().contains(Url(FileA)),
            "the file is never the program");
    bool fileGiven = false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        QString swapped = a[i];
        swapped.replace(Url(FileA), Url(FileB)).replace(FileA, FileB);
        Require(swapped == b[i], "the file only where a field code stands");
        fileGiven = fileGiven || a[i].contains(FileA) || a[i].contains(Url(FileA));
    }
    Require(fileGiven, "the file is handed over");
    return 0;
}
