#pragma once

#include "store/datasets.h"

#include <QDialog>

#include <memory>

namespace Ui {
class DatasetPropertiesDialog;
}
class Prompts;
class SettingsStore;

// The name and folder of one dataset of the manager's list (`row` -1: a new one). OK changes
// the list in place, moves the data files when the folder changes, and renames `activeName`
// when the open dataset gets a new name. OK needs a full folder path.
class DatasetPropertiesDialog : public QDialog {
    Q_OBJECT
public:
    DatasetPropertiesDialog(SettingsStore& store, Prompts& prompts, DatasetList& list, int row,
                            QString& activeName, QWidget* parent = nullptr);
    ~DatasetPropertiesDialog() override;

    void accept() override;
    void openFolder();
    void ChooseFolder();
    // The folder box takes a typed full path, its folder dialog's choice or a dropped folder.
    void SetFolder(const QString& folder);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool NameTaken(const QString& name) const;
    bool FolderTaken(const QString& folder) const;
    void ChangeFolder(DatasetEntry& entry, const QString& folder);
    // The folder is there, made now if need be; false (told) when it cannot be.
    bool MakeFolder(const QString& folder);

    std::unique_ptr<Ui::DatasetPropertiesDialog> ui;
    Prompts& prompts;
    DatasetList& list;
    int row;
    QString& activeName;
};
