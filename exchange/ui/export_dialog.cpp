/*
 * Lets the user pick what to export, and which columns in which order, then writes it to a chosen
 * file as delimited text or iCalendar. Accepting works in two stages: the task export first turns
 * to the column page and saves on the next accept, while the log export saves at once. Both end in
 * one shared save routine, which receives the two formatters as functions and calls just the one
 * that fits the chosen file type.
 */
#include "exchange/ui/export_dialog.h"

#include "base/language.h"
#include "base/message_ids.h"
#include "base/prompts.h"
#include "base/ui/form_translation.h"
#include "base/ui/help_window.h"
#include "exchange/delimited.h"
#include "exchange/icalendar.h"
#include "exchange/ui/dual_list.h"
#include "platform/time_source.h"
#include "settings/keys.h"
#include "settings/settings_store.h"
#include "settings/ui/form_placement.h"
#include "store/string_table.h"
#include "ui_export_dialog.h"

#include <QFileDialog>
#include <QFileInfo>

namespace {
// The item data that holds an entry's column number. It travels with the item, so sorting and
// moving between the lists don't lose it.
constexpr int ColumnRole = Qt::UserRole;

}  // namespace

// The position of the selected filter is the file type, so a filter added or moved here must match
// the enum. Gives nullopt when the dialog is cancelled.
std::optional<ExportTarget> ChooseExportFile(QWidget* parent, const QString& folder)
{
    // In the order of ExportFileType.
    const QStringList filters = {MessageText(msg::TabFilesType) + QStringLiteral(" (*.txt)"),
                                 MessageText(msg::CsvFilesType) + QStringLiteral(" (*.csv)"),
                                 MessageText(msg::AllFilesType) + QStringLiteral(" (*)"),
                                 MessageText(msg::CalendarFilesType) + QStringLiteral(" (*.ics)")};
    QFileDialog dialog(parent, MessageText(msg::ExportDialogTitle), folder);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilters(filters);
    dialog.selectNameFilter(filters.first());
    dialog.setDefaultSuffix(DefaultSuffixForType(ExportFileType::Tab));
    // The dialog appends the default suffix to a name typed without one, so the suffix has to
    // follow the filter. A filter not found gives -1, which is raised to 0, the first type.
    QObject::connect(
        &dialog, &QFileDialog::filterSelected, &dialog, [&dialog, filters](const QString& filter) {
            const auto type = ExportFileType(std::max(0, int(filters.indexOf(filter))));
            dialog.setDefaultSuffix(DefaultSuffixForType(type));
        });
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    // The filter decides the format, not the name: tasks.csv saved under the calendar filter is
    // written as iCalendar.
    const qsizetype type = filters.indexOf(dialog.selectedNameFilter());
    return ExportTarget{dialog.selectedFiles().first(),
                        ExportFileType(std::max<qsizetype>(0, type))};
}

ExportDialog::ExportDialog(const StringTable& view, const StringTable& log, SettingsStore& store,
                           Prompts& prompts, const TimeSource& time, QWidget* parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::ExportDialog>())
    , view(view)
    , log(log)
    , store(store)
    , prompts(prompts)
    , time(time)
{
    ui->setupUi(this);
    TranslateForm(this, [this] { ui->retranslateUi(this); });
    new FormPlacement(this, store, QString::fromLatin1(keys::forms::ExportForm));
    // The entries stand for the columns in the order the form lists them.
    for (int i = 0; i < ui->SrcList->count(); ++i)
        ui->SrcList->item(i)->setData(ColumnRole, i);
    // Comes after the column numbers are stored, because the DualList constructor sorts the source
    // list and an entry's row then no longer tells its column.
    columns = new DualList(
        {ui->SrcList, ui->DstList, ui->IncludeBtn, ui->IncAllBtn, ui->ExcludeBtn, ui->ExAllBtn},
        this);
    connect(columns, &DualList::Included, this, [this] { ui->btnOK->setEnabled(true); });
    connect(columns, &DualList::ExcludedAll, this, [this] { ui->btnOK->setEnabled(false); });
    connect(columns, &DualList::Excluded, this, [this](bool allGone) {
        if (allGone)
            ui->btnOK->setEnabled(false);
    });
    connect(ui->btnOK, &QPushButton::clicked, this, &ExportDialog::accept);
    connect(ui->btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui->btnHelp, &QPushButton::clicked, this, &ExportDialog::showHelp);
}

// Defined here, where the included form header makes Ui::ExportDialog complete; unique_ptr needs
// that to delete it.
ExportDialog::~ExportDialog() = default;

void ExportDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    (ui->rgWhat1->isChecked() ? ui->rgWhat1 : ui->rgWhat0)->setFocus();
}

// The order of the target list becomes the order of the columns. An entry numbered 3 that stands
// in row 0 gives ExportColumn(3) first.
QList<ExportColumn> ExportDialog::ChosenColumns() const
{
    QList<ExportColumn> chosen;
    for (int i = 0; i < ui->DstList->count(); ++i)
        chosen.append(ExportColumn(ui->DstList->item(i)->data(ColumnRole).toInt()));
    return chosen;
}

// Each save is followed by QDialog::accept whatever its outcome, since SaveGridToFile tells the
// user about failures itself and returns nothing. Turning to the column page and finding no column
// chosen both return early and leave the dialog open.
void ExportDialog::accept()
{
    if (ui->Notebook->currentWidget() == ui->What) {
        if (ui->rgWhat0->isChecked()) {
            ui->Notebook->setCurrentWidget(ui->Cols);
            ui->SrcList->setFocus();
            return;
        }
        const StringTable table = LogExportTable(log);
        // The formatters may hold references to local variables because SaveGridToFile calls them
        // before it returns and doesn't keep them. The calendar one ignores its count argument, so
        // the log export reports nothing as left out.
        SaveGridToFile(
            [&table](QChar separator) {
                return FormatDelimited(table, table.DeclaredWidth(), separator);
            },
            [this, &table](CalendarExportCount*) { return LogToICalendar(table, time.Now()); },
            logMode);
        QDialog::accept();
        return;
    }
    const QList<ExportColumn> chosen = ChosenColumns();
    if (chosen.isEmpty()) {
        prompts.Tell(BoxKind::Warning, MessageText(msg::NoExportColumn));
        return;
    }
    SaveGridToFile(
        [this, &chosen](QChar separator) { return FormatExport(view, chosen, separator); },
        [this](CalendarExportCount* notKept) {
            return TasksToICalendar(view, time.Now(), notKept);
        },
        tasksMode);
    QDialog::accept();
}

// Asks for the target, checks it, formats and writes, in that order, so a cancelled or refused
// export formats nothing. `sourceMode` is handed on to the file writer.
void ExportDialog::SaveGridToFile(const std::function<QByteArray(QChar)>& delimited,
                                  const std::function<QByteArray(CalendarExportCount*)>& calendar,
                                  int sourceMode)
{
    const QString folder = store.Read(keys::ExportPath);
    const std::optional<ExportTarget> target = chooser(this, folder);
    if (!target)
        return;
    // Stores only the folder, /home/a for /home/a/tasks.csv, and does so before the check and the
    // write, so the next export starts there even if this one fails.
    store.Write(keys::ExportPath, QFileInfo(target->path).absolutePath());
    // An empty answer from the check accepts the path; other text is the reason shown to the user.
    // Without a check set, every path is accepted.
    if (const QString refused = targetCheck ? targetCheck(target->path) : QString();
        !refused.isEmpty()) {
        prompts.Tell(BoxKind::Error, MessageText(msg::ExportNotWritten) + refused);
        return;
    }
    CalendarExportCount notKept;
    // Only the calendar formatter receives the counts, so the lines about alarms and rules left
    // out can't come from a delimited export.
    const QByteArray bytes = target->type == ExportFileType::ICalendar
                                 ? calendar(&notKept)
                                 : delimited(SeparatorForType(target->type));
    QString error;
    if (!WriteExportFile(target->path, bytes, &error, sourceMode)) {
        prompts.Tell(BoxKind::Error, MessageText(msg::ExportNotWritten) + error);
        return;
    }
    QString finished = MessageText(msg::ExportFinished);
    if (notKept.alarmsNotKept > 0)
        finished +=
            u'\n' + MessageText(msg::AlarmsNotKept) + QString::number(notKept.alarmsNotKept);
    if (notKept.rulesNotKept > 0)
        finished += u'\n' + MessageText(msg::RulesNotKept) + QString::number(notKept.rulesNotKept);
    prompts.Tell(BoxKind::Information, finished);
}

void ExportDialog::showHelp()
{
    Help::ShowTopic(QStringLiteral("export"));
}
