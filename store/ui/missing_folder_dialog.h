#pragma once

#include "store/data_folder.h"
#include "store/ui/dataset_manager_dialog.h"

#include <QDialog>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>

namespace Ui {
class MissingFolderDialog;
}
class Prompts;
class SettingsStore;

// The data folder error dialog: the folder of the open dataset is missing. Retry closes it so
// the folder is tested again; "Dataset manager..." lets the user open another dataset.
class MissingFolderDialog : public QDialog {
    Q_OBJECT
public:
    MissingFolderDialog(SettingsStore& store, Prompts& prompts, const QString& folder,
                        const QString& activeName, ModalRunner runner = {},
                        QWidget* parent = nullptr);
    ~MissingFolderDialog() override;

    // The dataset opened from the manager, if any.
    const std::optional<DatasetEntry>& Chosen() const { return chosen; }
    // The open dataset's name, changed when the manager renamed it.
    const QString& ActiveName() const { return activeName; }

    void retry();
    void openDatasetManager();
    void showHelp();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    std::unique_ptr<Ui::MissingFolderDialog> ui;
    SettingsStore& store;
    Prompts& prompts;
    ModalRunner runner;
    QString activeName;
    std::optional<DatasetEntry> chosen;
};

// The program's folder check: shows MissingFolderDialog until the folder exists. When the user
// opens another dataset there, the waiting load or save is abandoned (so the old tables never reach
// the new folder) and the switch is left pending for the main window to complete.
class DataFolderDialogs final : public DataFolderCheck {
public:
    DataFolderDialogs(SettingsStore& store, Prompts& prompts, QWidget* owner);

    void SetRunner(ModalRunner r) { runner = std::move(r); }
    FolderState WaitForFolder(Workspace& workspace) override;

    bool SwitchPending() const override { return pending.has_value(); }
    std::optional<DatasetEntry> TakePendingSwitch();
    // Called once when a switch becomes pending.
    std::function<void()> SwitchChosen;

private:
    SettingsStore& store;
    Prompts& prompts;
    QPointer<QWidget> owner;
    ModalRunner runner;
    std::optional<DatasetEntry> pending;
};
