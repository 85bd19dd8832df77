#pragma once

#include "base/ui/modal_runner.h"

#include "store/datasets.h"

#include <QDialog>

#include <functional>
#include <memory>

namespace Ui {
class DatasetManagerDialog;
}
class Prompts;
class SettingsStore;

// The database manager: lists, adds, changes and removes datasets and chooses the one used at
// start-up. The list is loaded when the manager is created and written back when a shown
// manager closes. "Open database" ends it with Accepted; Chosen() then names the dataset.
class DatasetManagerDialog : public QDialog {
    Q_OBJECT
public:
    // `activeName` is the open dataset's name (empty when none is open).
    DatasetManagerDialog(SettingsStore& store, Prompts& prompts, const QString& activeName,
                         ModalRunner runner = {}, QWidget* parent = nullptr);
    ~DatasetManagerDialog() override;

    const DatasetList& List() const { return list; }
    DatasetEntry Chosen() const { return chosen; }
    // The open dataset's name, changed when the properties dialog renamed it.
    const QString& ActiveName() const { return activeName; }

    void newDataset();
    void editProperties();
    void removeDataset();
    void openDataset();
    void showHelp();
    void FillStartupChoice();
    void StoreStartupChoice();

protected:
    void done(int result) override;
    void showEvent(QShowEvent* event) override;

private:
    void FillGrid();
    int SelectedRow() const;
    void SelectRow(int row);
    void EditDataset(int row);

    std::unique_ptr<Ui::DatasetManagerDialog> ui;
    SettingsStore& store;
    Prompts& prompts;
    ModalRunner runner;
    DatasetList list;
    DatasetEntry chosen;
    QString activeName;
    bool shown = false;
};
