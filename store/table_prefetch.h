#pragma once

#include "store/string_table.h"

#include <QByteArray>
#include <QString>

#include <future>
#include <optional>

class SettingsStore;

// Reads and splits one data file on a worker thread while the window is being built, so that
// the start-up dataset's tasks are ready when the dataset opens. The loader still reads the
// file itself and takes the worker's rows only when its bytes are the very bytes the worker
// split: what is loaded never depends on the worker.
class TablePrefetch {
public:
    // Nothing is read for an empty path.
    explicit TablePrefetch(const QString& path);
    ~TablePrefetch();  // waits for the worker
    TablePrefetch(const TablePrefetch&) = delete;
    TablePrefetch& operator=(const TablePrefetch&) = delete;

    // The rows of `bytes` as SplitTasksBytes splits them, if this prefetch split these bytes;
    // it is used up either way. The dataset loader it was handed to asks for them.
    std::optional<StringTable> Take(QByteArrayView bytes);

private:
    struct Result {
        QByteArray bytes;
        StringTable rows;
        bool read = false;
    };
    std::future<Result> pending;
};

// The tasks file of the dataset the program opens at start without asking, or an empty text
// when it will ask (no start-up dataset set, or its name is not in the list). Reads no text of
// the language, so that it can run before the program's language is set.
QString StartupTasksFile(const SettingsStore& store);
