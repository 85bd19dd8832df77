/*
 * Holds up a load or save while the data folder is missing, asking the user again and again until
 * the folder is there or another dataset is chosen. WaitForFolder runs one dialog per round and
 * tests the folder itself; the dialog only reports a chosen dataset and the open dataset's current
 * name. A chosen dataset stays pending, and further waits are abandoned at once, until
 * TakePendingSwitch collects it.
 */
#include "store/ui/missing_folder_dialog.h"

#include "base/ui/form_translation.h"
#include "base/ui/help_window.h"
#include "settings/keys.h"
#include "settings/ui/form_placement.h"
#include "store/workspace.h"
#include "ui_missing_folder_dialog.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QStyle>

MissingFolderDialog::MissingFolderDialog(SettingsStore& store, Prompts& prompts,
                                         const QString& folder, const QString& activeName,
                                         ModalRunner runner, QWidget* parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::MissingFolderDialog>())
    , store(store)
    , prompts(prompts)
    , runner(std::move(runner))
    , activeName(activeName)
{
    ui->setupUi(this);
    TranslateForm(this, [this] { ui->retranslateUi(this); });
    const int size = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
    ui->imgIcon->setPixmap(
        style()->standardIcon(QStyle::SP_MessageBoxWarning, nullptr, this).pixmap(size, size));
    ui->DirEdit->setText(QDir::toNativeSeparators(folder));
    adjustSize();
    // Centred on the screen unless the user has placed it before.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    new FormPlacement(this, store, QString::fromLatin1(keys::forms::ErrorForm));

    connect(ui->btnResult, &QPushButton::clicked, this, &MissingFolderDialog::retry);
    connect(ui->btnDataset, &QPushButton::clicked, this, &MissingFolderDialog::openDatasetManager);
    connect(ui->btnHelp, &QPushButton::clicked, this, &MissingFolderDialog::showHelp);
    ui->btnResult->setFocus();
}

MissingFolderDialog::~MissingFolderDialog() = default;

// Tests nothing itself: closing the dialog sends WaitForFolder round its loop to look at the
// folder again.
void MissingFolderDialog::retry()
{
    accept();
}

// Runs the manager on top of this dialog, then closes this one however the manager ended. If
// nothing was chosen, WaitForFolder tests the folder again and shows a new dialog if it is still
// missing.
void MissingFolderDialog::openDatasetManager()
{
    DatasetManagerDialog manager(store, prompts, activeName, runner, this);
    if (ExecModal(runner, manager) == QDialog::Accepted)
        chosen = manager.Chosen();
    // Taken over even when the manager was cancelled, as a rename made there is not undone by
    // that.
    activeName = manager.ActiveName();
    reject();
}

void MissingFolderDialog::showHelp()
{
    Help::ShowTopic(QStringLiteral("error"));
}

void MissingFolderDialog::keyPressEvent(QKeyEvent* event)
{
    // Esc presses the cancel button, which is "Dataset manager...".
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        ui->btnDataset->click();
        return;
    }
    QDialog::keyPressEvent(event);
}

DataFolderDialogs::DataFolderDialogs(SettingsStore& store, Prompts& prompts, QWidget* owner)
    : store(store)
    , prompts(prompts)
    , owner(owner)
{
}

FolderState DataFolderDialogs::WaitForFolder(Workspace& ws)
{
    while (!pending) {
        // An empty path counts as a missing folder.
        if (!ws.DataPath.isEmpty() && QFileInfo(ws.DataPath).isDir())
            return FolderState::Ready;
        MissingFolderDialog dialog(store, prompts, ws.DataPath, ws.DatasetName, runner, owner);
        ExecModal(runner, dialog);
        // Copied back before the next round, so that a new dialog starts with the renamed dataset.
        ws.DatasetName = dialog.ActiveName();
        if (dialog.Chosen()) {
            // Set before the callback, so SwitchPending() is already true when SwitchChosen runs.
            // It also ends the loop.
            pending = dialog.Chosen();
            if (SwitchChosen)
                SwitchChosen();
        }
    }
    return FolderState::Abandoned;
}

// Hands the switch over once; a second call gives an empty result.
std::optional<DatasetEntry> DataFolderDialogs::TakePendingSwitch()
{
    std::optional<DatasetEntry> taken;
    // Swapping leaves `pending` empty, whereas moving from an optional would leave it holding a
    // value and keep WaitForFolder abandoning.
    taken.swap(pending);
    return taken;
}
