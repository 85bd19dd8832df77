#pragma once

#include <QList>
#include <QString>

class Prompts;
class SettingsStore;

// One dataset of the list: its name and its folder as the user chose it.
struct DatasetEntry {
    QString Name;
    QString Folder;
    bool operator==(const DatasetEntry&) const = default;
};
using DatasetList = QList<DatasetEntry>;

inline constexpr const char* DatasetsFileName = "datasets.ini";
// "datasets.ini" in the program data folder.
QString DatasetsFilePath();

// The list kept in "datasets.ini". When the file is missing, unreadable or names no dataset,
// the list is the default dataset: msg::DefaultDatasetName in the folder of StartUp/SourcePath.
DatasetList LoadDatasetList(const SettingsStore& store);
DatasetList DefaultDatasetList(const SettingsStore& store);
// The datasets the file names; empty where LoadDatasetList gives the default dataset.
DatasetList ReadDatasetListFile();
bool SaveDatasetList(const DatasetList& list, QString* error = nullptr);

// The dataset opened at start-up without asking: the last row carrying exactly that name.
int FindStartupDataset(const DatasetList& list, const QString& name);
// Whether the start-up dataset ("StartUp" / "Dataset") follows the dataset the window opened
// last: "StartUp" / "DatasetUsedLast", which defaults to whether no start-up dataset is named,
// so that a choice made before that value existed stays.
bool StartupFollowsLastDataset(const SettingsStore& store);
// The window opened a dataset: it is the start-up dataset from now on when that follows the
// one used last.
void RememberOpenedDataset(SettingsStore& store, const QString& name);

// The text of the box shown when a dataset's lock is refused (msg::InUse to
// msg::InUseChooseAnother).
QString DatasetInUseText();

// A folder a dataset may have: a full path. An empty or relative one would stand for whatever
// folder the program was started in.
bool IsFullFolderPath(const QString& folder);
// Whether a list entry is the dataset the program has open, whose files it uses: its name is
// `activeName` and its folder can be read. One whose folder went missing or unreadable is not,
// so that the user can give it another folder or remove it.
bool IsOpenDataset(const DatasetEntry& entry, const QString& activeName);

enum class FilesOutcome {
    Done,      // every file handled; problems with single files were reported
    InUse,     // another program holds the dataset: nothing was touched
    NoFolder,  // the folder is no full path: nothing was touched
};
// Deletes the data files of a dataset (DatasetFiles order) inside its folder; a file that
// cannot be deleted is reported with msg::FileNotDeleted and the others are still deleted. The lock
// file stays.
FilesOutcome RemoveDatasetFiles(const QString& folder, Prompts& prompts);
// Moves the data files to another folder under the same names. A file whose name is already
// taken there stays where it is, silently; any other failure is reported with msg::MoveError.
FilesOutcome MoveDatasetFiles(const QString& from, const QString& to, Prompts& prompts);
