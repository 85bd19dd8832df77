/*
 * Keeps the dataset list in a two-column table file, chooses the entry to start with, and deletes
 * or moves a dataset's files. LoadDatasetList falls back to one default entry built from the
 * settings when the file gives none. The startup choice is stored in the settings as a name and
 * looked up in the list. Deleting and moving check the folder path, then the lock, and only then
 * touch files; a file that fails is told through Prompts and the loop goes on.
 */
#include "store/datasets.h"

#include "base/language.h"
#include "base/message_ids.h"
#include "base/prompts.h"
#include "platform/atomic_file.h"
#include "platform/dataset_lock.h"
#include "platform/paths.h"
#include "settings/keys.h"
#include "settings/settings_store.h"
#include "store/data_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace {
bool AnyDataFile(const QString& folder)
{
    const QStringList files = DatasetFiles();
    return std::any_of(files.cbegin(), files.cend(), [&folder](const QString& name) {
        return QFileInfo::exists(JoinPath(folder, name));
    });
}

// Files are only touched while this program could take the dataset's lock itself; the probe
// also refuses when the folder is that of the open dataset under another list entry. Taking it
// finishes a change a killed program left half done, so that no half of it is moved.
bool FreeToTouch(DatasetLock& probe, const QString& folder)
{
    // The order of the tests matters: a missing folder, or one without data files, passes before
    // any lock is tried. The lock goes into the caller's object, so it outlasts this call.
    return !QFileInfo(folder).isDir() || !AnyDataFile(folder) || OpenFolderLock(probe, folder);
}

QString NativePath(const QString& folder, const QString& name)
{
    return QDir::toNativeSeparators(JoinPath(folder, name));
}
}  // namespace

QString DatasetsFilePath()
{
    return JoinPath(ProgramDataFolder(), QString::fromLatin1(DatasetsFileName));
}

DatasetList DefaultDatasetList(const SettingsStore& store)
{
    return {DatasetEntry{MessageText(msg::DefaultDatasetName), store.Read(keys::SourcePath)}};
}

DatasetList ReadDatasetListFile()
{
    StringTable table(2);
    DatasetList list;
    // A failed read gives the same empty list as an empty file. A row with only a name or only a
    // folder is kept.
    if (ReadTableFile(DatasetsFilePath(), table)) {
        for (int r = 0; r < table.RowCount(); ++r) {
            DatasetEntry entry{table.Cell(0, r), table.Cell(1, r)};
            // An empty line names no dataset.
            if (!entry.Name.isEmpty() || !entry.Folder.isEmpty())
                list.append(entry);
        }
    }
    return list;
}

DatasetList LoadDatasetList(const SettingsStore& store)
{
    const DatasetList list = ReadDatasetListFile();
    return list.isEmpty() ? DefaultDatasetList(store) : list;
}

bool SaveDatasetList(const DatasetList& list, QString* error)
{
    StringTable table(2);
    QList<QStringList> rows;
    for (const DatasetEntry& e : list)
        rows.append({e.Name, e.Folder});
    table.Assign(rows);
    // An empty list is an empty file (which reads back as the default dataset).
    const QByteArray bytes = list.isEmpty() ? QByteArray() : FormatTableBytes(table, 2);
    MakeProgramDataFolder();
    return WriteFileAtomically(DatasetsFilePath(), bytes, error);
}

int FindStartupDataset(const DatasetList& list, const QString& name)
{
    if (name.isEmpty())
        return -1;
    // Searched from the end, so the last of several equal names wins: in A, B, A the name "A"
    // gives 2.
    for (int i = int(list.size()) - 1; i >= 0; --i) {
        if (list[i].Name == name)
            return i;
    }
    return -1;
}

bool StartupFollowsLastDataset(const SettingsStore& store)
{
    const BoolKey& key = keys::StartupDatasetUsedLast;
    // HasValue tells a stored false from no value at all. Only without a stored value does an
    // empty startup name mean "follow the last one".
    if (store.HasValue(QString::fromUtf8(key.section), QString::fromUtf8(key.name)))
        return store.Read(key);
    return store.Read(keys::StartupDataset).isEmpty();
}

void RememberOpenedDataset(SettingsStore& store, const QString& name)
{
    if (!StartupFollowsLastDataset(store) || name.isEmpty())
        return;
    // Both values are needed: with the name alone, the next StartupFollowsLastDataset would find
    // no flag and a non-empty name, return false, and stop following.
    SettingsBatch batch(store);
    store.Write(keys::StartupDatasetUsedLast, true);
    store.Write(keys::StartupDataset, name);
}

QString DatasetInUseText()
{
    return MessageText(msg::InUse) + u'\n' + MessageText(msg::InUseOtherProgram) +
           QLatin1String("\n\n") + MessageText(msg::InUseElsewhere) + QLatin1String("\n\n") +
           MessageText(msg::InUseChooseAnother);
}

bool IsFullFolderPath(const QString& folder)
{
    return !folder.isEmpty() && QDir::isAbsolutePath(QDir::fromNativeSeparators(folder));
}

bool IsOpenDataset(const DatasetEntry& entry, const QString& activeName)
{
    if (activeName.isEmpty() || entry.Name != activeName)
        return false;
    // On a folder, the execute permission is what allows reaching the files inside it.
    const QFileInfo folder(entry.Folder);
    return IsFullFolderPath(entry.Folder) && folder.isDir() && folder.isReadable() &&
           folder.isExecutable();
}

FilesOutcome RemoveDatasetFiles(const QString& folder, Prompts& prompts)
{
    // A relative path would depend on the process's current directory, so it is refused before any
    // file is looked at.
    if (!IsFullFolderPath(folder))
        return FilesOutcome::NoFolder;
    // Declared at function scope so that it lives through the whole loop.
    DatasetLock probe;
    if (!FreeToTouch(probe, folder))
        return FilesOutcome::InUse;
    for (const QString& name : DatasetFiles()) {
        const QString path = JoinPath(folder, name);
        // A file already gone is skipped silently. Done means that the loop ran, even if a
        // deletion failed and was told.
        if (QFileInfo::exists(path) && !QFile::remove(path))
            prompts.Tell(BoxKind::Error,
                         MessageText(msg::FileNotDeleted) + NativePath(folder, name));
    }
    return FilesOutcome::Done;
}

FilesOutcome MoveDatasetFiles(const QString& from, const QString& to, Prompts& prompts)
{
    if (!IsFullFolderPath(from) || !IsFullFolderPath(to))
        return FilesOutcome::NoFolder;
    DatasetLock probeFrom;
    DatasetLock probeTo;
    if (!FreeToTouch(probeFrom, from) || !FreeToTouch(probeTo, to))
        return FilesOutcome::InUse;
    for (const QString& name : DatasetFiles()) {
        const QString source = JoinPath(from, name);
        const QString target = JoinPath(to, name);
        // A file already in the target folder is left alone, and its counterpart stays in the
        // source folder.
        if (!QFileInfo::exists(source) || QFileInfo::exists(target))
            continue;
        // QFile::rename copies across file systems where a plain rename cannot.
        if (!QFile::rename(source, target))
            prompts.Tell(BoxKind::Error, MessageText(msg::MoveError) + NativePath(from, name));
    }
    return FilesOutcome::Done;
}
