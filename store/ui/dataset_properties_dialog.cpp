#include "store/ui/dataset_properties_dialog.h"

#include "base/language.h"
#include "base/message_ids.h"
#include "base/prompts.h"
#include "base/ui/form_translation.h"
#include "base/ui/open_with_shell.h"
#include "settings/keys.h"
#include "settings/ui/form_placement.h"
#include "ui_dataset_properties_dialog.h"

#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QMimeData>
#include <QStyle>

namespace {
// The local folder a drag carries, or empty.
QString DroppedFolder(const QMimeData* data)
{
    if (!data || !data->hasUrls())
        return {};
    for (const QUrl& url : data->urls()) {
        if (url.isLocalFile() && QFileInfo(url.toLocalFile()).isDir())
            return QDir::fromNativeSeparators(url.toLocalFile());
    }
    return {};
}

// Stored folders have no trailing separator, except a root folder.
QString WithoutTrailingSeparator(const QString& folder)
{
    QString f = QDir::fromNativeSeparators(folder);
    while (f.size() > 1 && f.endsWith(u'/'))
        f.chop(1);
    return f;
}

// The folder the file manager can show for a folder text: the folder itself, else the nearest
// folder above it that is there (a typed folder may not exist yet), else the home folder.
QString ExistingFolderFor(const QString& folder)
{
    if (!IsFullFolderPath(folder))
        return QDir::homePath();
    QString path = QDir::cleanPath(QDir::fromNativeSeparators(folder));
    while (!QFileInfo(path).isDir()) {
        const QString above = QFileInfo(path).path();
        if (above == path)
            return QDir::homePath();
        path = above;
    }
    return path;
}
}  // namespace

DatasetPropertiesDialog::DatasetPropertiesDialog(SettingsStore& store, Prompts& prompts,
                                                 DatasetList& list, int row, QString& activeName,
                                                 QWidget* parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::DatasetPropertiesDialog>())
    , prompts(prompts)
    , list(list)
    , row(row >= 0 && row < int(list.size()) ? row : -1)
    , activeName(activeName)
{
    ui->setupUi(this);
    TranslateForm(this, [this] { ui->retranslateUi(this); });
    new FormPlacement(this, store, QString::fromLatin1(keys::forms::DatasetPropertiesForm));

    ui->btnBrowse->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
    connect(ui->btnBrowse, &QPushButton::clicked, this, &DatasetPropertiesDialog::ChooseFolder);
    ui->deLocation->installEventFilter(this);

    connect(ui->btnOK, &QPushButton::clicked, this, &DatasetPropertiesDialog::accept);
    connect(ui->btnCancel, &QPushButton::clicked, this, &DatasetPropertiesDialog::reject);
    connect(ui->btnExplorer, &QPushButton::clicked, this, &DatasetPropertiesDialog::openFolder);

    if (this->row >= 0) {
        ui->editName->setText(list[this->row].Name);
        ui->deLocation->setText(QDir::toNativeSeparators(list[this->row].Folder));
    }
    ui->editName->setFocus();
    resize(width(), minimumSizeHint().height());
}

DatasetPropertiesDialog::~DatasetPropertiesDialog() = default;

void DatasetPropertiesDialog::SetFolder(const QString& folder)
{
    ui->deLocation->setText(QDir::toNativeSeparators(WithoutTrailingSeparator(folder)));
}

void DatasetPropertiesDialog::ChooseFolder()
{
    const QString start = QDir::fromNativeSeparators(ui->deLocation->text());
    const QString folder =
        QFileDialog::getExistingDirectory(this, ui->lblLocation->text().remove(u'&').remove(u':'),
                                          start.isEmpty() ? QDir::homePath() : start);
    if (!folder.isEmpty())
        SetFolder(folder);
}

bool DatasetPropertiesDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == ui->deLocation) {
        if (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove) {
            auto* drag = static_cast<QDragMoveEvent*>(event);
            if (!DroppedFolder(drag->mimeData()).isEmpty())
                drag->acceptProposedAction();
            else
                drag->ignore();
            return true;
        }
        if (event->type() == QEvent::Drop) {
            auto* drop = static_cast<QDropEvent*>(event);
            const QString folder = DroppedFolder(drop->mimeData());
            if (!folder.isEmpty()) {
                SetFolder(folder);
                drop->acceptProposedAction();
            }
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void DatasetPropertiesDialog::openFolder()
{
    // The report may come after this dialog has closed; the prompts are its owner's.
    OpenFolderWithShell(ExistingFolderFor(ui->deLocation->text()), prompts,
                        parentWidget() ? static_cast<QObject*>(parentWidget()) : this);
}

bool DatasetPropertiesDialog::NameTaken(const QString& name) const
{
    for (int i = 0; i < int(list.size()); ++i) {
        if (i != row && list[i].Name == name)
            return true;
    }
    return false;
}

bool DatasetPropertiesDialog::FolderTaken(const QString& folder) const
{
    // "/a/b" and "/a/b/" are one folder; each dataset needs its own.
    const QString wanted = QDir::cleanPath(folder);
    for (int i = 0; i < int(list.size()); ++i) {
        if (i != row && QDir::cleanPath(QDir::fromNativeSeparators(list[i].Folder)) == wanted)
            return true;
    }
    return false;
}

void DatasetPropertiesDialog::ChangeFolder(DatasetEntry& entry, const QString& folder)
{
    if (IsOpenDataset(entry, activeName)) {
        prompts.Tell(BoxKind::Warning, MessageText(msg::OpenFolderUnchanged));
        return;
    }
    // A folder that was no full path holds nothing of the dataset's to move.
    if (MoveDatasetFiles(entry.Folder, folder, prompts) == FilesOutcome::InUse) {
        prompts.Tell(BoxKind::Error, DatasetInUseText());
        return;
    }
    entry.Folder = folder;
}

bool DatasetPropertiesDialog::MakeFolder(const QString& folder)
{
    const QFileInfo info(folder);
    if (info.isDir())
        return true;
    const int message = info.exists() ? msg::FolderIsAFile : msg::FolderNotCreated;
    if (!info.exists() && QDir().mkpath(folder))
        return true;
    prompts.Tell(BoxKind::Error, MessageText(message) + QDir::toNativeSeparators(folder));
    ui->deLocation->setFocus();
    return false;
}

void DatasetPropertiesDialog::accept()
{
    const QString name = ui->editName->text();
    const QString folder = WithoutTrailingSeparator(ui->deLocation->text());
    // Without a full folder the dataset would live wherever the program was started: the
    // dialog stays open for the user to choose one.
    if (!IsFullFolderPath(folder)) {
        prompts.Tell(BoxKind::Error, MessageText(msg::FolderNotAbsolute));
        ui->deLocation->setFocus();
        return;
    }
    // A typed folder that is not there yet is made now, so that the data files can go there;
    // one that cannot be made keeps the dialog open. A dataset whose folder went away and stays
    // unchanged is not given an empty one.
    const bool newFolder = row < 0 || folder != list[row].Folder;
    if (NameTaken(name)) {
        prompts.Tell(BoxKind::Error, MessageText(msg::DatasetNameTaken));
    } else if (FolderTaken(folder)) {
        prompts.Tell(BoxKind::Error, MessageText(msg::FolderTaken));
    } else if (newFolder && !MakeFolder(folder)) {
        return;
    } else if (row < 0) {
        list.append(DatasetEntry{name, folder});
    } else {
        DatasetEntry& entry = list[row];
        const QString oldName = entry.Name;
        if (folder != entry.Folder)
            ChangeFolder(entry, folder);
        entry.Name = name;
        if (!activeName.isEmpty() && oldName == activeName)
            activeName = name;
    }
    QDialog::accept();
}
