#pragma once

#include <QString>

class StringTable;

// The command line's view of the task log, read after PrepareLogRows: the entries the viewer
// lists, numbered from 1 in its order.
enum class LogListFormat { Tsv, Table };
// The viewer's six columns with their display texts, one entry a line; Table adds the headings
// and aligns the columns. Nothing for an empty log.
QString FormatTaskLog(const StringTable& log, LogListFormat format);
// The task log's row of entry `entry` (from 1), or -1 when there is none.
int LogRowOfEntry(const StringTable& log, int entry);
