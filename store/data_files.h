#pragma once

#include "platform/dataset_lock.h"
#include "store/string_table.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

class NameList;
class Prompts;
class Workspace;

// The common format of the table files: one row per line, cells joined by TAB, no quoting;
// CR LF on write; CR, LF or CR LF end a line on read; a final line break adds no row; an
// empty file is one empty row. Text is UTF-8 on write; bytes that are not valid UTF-8 are
// read as Windows-1252 (files made on Windows).
QString DecodeDataBytes(const QByteArray& bytes);
QList<QStringList> ParseTableText(QStringView text);
// ParseTableText(DecodeDataBytes(bytes)), without a decoded copy of the whole file.
QList<QStringList> ParseTableBytes(const QByteArray& bytes);
// The lines of a text, with the same line ends; no TAB splitting (the name-list files).
QStringList ParseTextLines(QStringView text);
// Every row written with exactly `width` cells.
QByteArray FormatTableBytes(const StringTable& table, int width);
bool ReadTableFile(const QString& path, StringTable& table, QString* error = nullptr);
bool WriteTableFile(const QString& path, const StringTable& table, int width,
                    QString* error = nullptr);

// The data files of a dataset, in the order moves and removals process them.
namespace DataFile {
inline constexpr const char* Assignees = "assignees.tln";
inline constexpr const char* Diary = "diary.tln";
inline constexpr const char* Projects = "projects.tln";
inline constexpr const char* Special = "special.tln";
inline constexpr const char* TaskLog = "tasklog.tln";
inline constexpr const char* Tasks = "tasks.tln";
}  // namespace DataFile
QStringList DatasetFiles();

inline constexpr int TasksFormat = 300;
inline constexpr int TaskLogFormat = 250;

// Loads and saves of the active dataset (Workspace::DataPath). Each begins with
// CheckDataFolder; a load creates a missing file first. Old formats are converted, telling
// the user through `prompts` (messages 206-209 and 203-205). A save returns false, with the
// reason in `error`, when the file could not be written (the old file then stays intact) or
// the operation was abandoned; the tables in memory are never changed by a failed save.
bool LoadTasks(Workspace& ws, Prompts& prompts, const QString& fileName = QString(),
               QString* error = nullptr);
bool SaveTasks(Workspace& ws, QString* error = nullptr);
bool LoadTaskLog(Workspace& ws, Prompts& prompts, QString* error = nullptr);
bool SaveTaskLog(Workspace& ws, QString* error = nullptr);
bool LoadDiary(Workspace& ws, QString* error = nullptr);
bool SaveDiary(Workspace& ws, QString* error = nullptr);
bool LoadSpecialDays(Workspace& ws, QString* error = nullptr);
bool SaveSpecialDays(Workspace& ws, QString* error = nullptr);
bool LoadProjects(Workspace& ws, QString* error = nullptr);
bool SaveProjects(Workspace& ws, QString* error = nullptr);
bool LoadAssignees(Workspace& ws, QString* error = nullptr);
bool SaveAssignees(Workspace& ws, QString* error = nullptr);
// Name list files outside the workspace's lists (the options dialog writes its own copies).
bool ReadNameListFile(const QString& path, NameList& list, QString* error = nullptr);
bool WriteNameListFile(const QString& path, const QStringList& names, QString* error = nullptr);

// The path of a data file of the active dataset.
QString DataFilePath(const Workspace& ws, const char* fileName);

// The tables of a tasks file and of a task log file (the loaders' core, without file access).
// Older formats are converted with their warnings; the log gets no placeholder row here.
// ReadTaskLogBytes returns true when it converted an old log, which must then be saved.
void ReadTasksBytes(const QByteArray& bytes, StringTable& table, Prompts& prompts);
bool ReadTaskLogBytes(const QByteArray& bytes, StringTable& table, Prompts& prompts);
// The bytes SaveTasks and SaveTaskLog write: the format line, then every row.
QByteArray FormatTasksBytes(const StringTable& table);
QByteArray FormatTaskLogBytes(const StringTable& table);

// Drops diary rows without text, keeping at least one row (before the diary is saved at exit).
void DropEmptyDiaryRows(StringTable& diary);

// Takes the lock of the active dataset (CheckDataFolder first). A lock already held on that
// folder's lock file is kept; otherwise the new lock is taken before the old one is released,
// so a refused lock leaves the previous one in place. A refusal says whether the dataset is
// in use elsewhere or cannot be written at all (with the system's reason).
bool OpenDatasetLock(Workspace& ws, DatasetLock::Error* why = nullptr, QString* reason = nullptr);
// True when the workspace holds the lock of the folder it names.
bool HoldsDatasetLock(const Workspace& ws);
