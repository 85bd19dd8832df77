/*
 * Lets the user choose a report with its options, then previews or prints it. Both paths take a
 * snapshot of the controls with Options, test with HasRoom that the paper leaves space, and fill a
 * PagePrinter with Build. The printer is shared by the setup dialog, the layout and the print run,
 * so its page layout is compared and restored around dialogs that can change it. RunReportGallery
 * is the way in: it stores pending edits first and runs the follow-up step after the dialog is
 * gone.
 */
#include "printing/ui/report_gallery_dialog.h"

#include "base/calendar_dates.h"
#include "base/date_texts.h"
#include "base/language.h"
#include "base/message_ids.h"
#include "base/prompts.h"
#include "base/ui/form_translation.h"
#include "base/ui/help_window.h"
#include "platform/time_source.h"
#include "printing/page_printer.h"
#include "printing/report_layout.h"
#include "printing/report_settings.h"
#include "printing/ui/print_preview_dialog.h"
#include "printing/ui/print_progress_dialog.h"
#include "printing/ui/print_run.h"
#include "printing/ui/wait_dialog.h"
#include "settings/keys.h"
#include "settings/settings_store.h"
#include "settings/ui/form_placement.h"
#include "store/workspace.h"
#include "ui_report_gallery_dialog.h"

#include <QCalendarWidget>
#include <QFontDialog>
#include <QFontInfo>
#include <QPrintDialog>
#include <QPrinter>

namespace {
// The values are page indexes of NotebookExtra and must keep the order of its pages.
enum ExtraPage { ActiveExtra, LogExtra, NoExtra };

bool Landscape(const QPrinter& printer)
{
    return printer.pageLayout().orientation() == QPageLayout::Landscape;
}

// The font chosen in the font dialog, which opened showing `shown` for `stored`: what the user
// changed there is taken, the rest stays as stored (the family name above all, which the
// dialog may only know by its metric twin's name).
QFont KeptFont(const QFont& stored, const QFont& shown, const QFont& chosen)
{
    // With Arial 10 stored and shown under its twin's name, choosing size 12 gives Arial 12: the
    // family did not change between `shown` and `chosen`, so the twin's name is not taken over.
    QFont kept = stored;
    if (chosen.family() != shown.family())
        kept.setFamily(chosen.family());
    if (chosen.pointSizeF() != shown.pointSizeF())
        kept.setPointSizeF(chosen.pointSizeF());
    if (chosen.bold() != shown.bold())
        kept.setBold(chosen.bold());
    if (chosen.italic() != shown.italic())
        kept.setItalic(chosen.italic());
    if (chosen.underline() != shown.underline())
        kept.setUnderline(chosen.underline());
    if (chosen.strikeOut() != shown.strikeOut())
        kept.setStrikeOut(chosen.strikeOut());
    return kept;
}
}  // namespace

ReportGalleryDialog::ReportGalleryDialog(const ReportGalleryContext& context, QWidget* parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::ReportGalleryDialog>())
    , context(context)
    , printer(context.printer)
{
    ui->setupUi(this);
    TranslateForm(this, [this] { ui->retranslateUi(this); });
    new FormPlacement(this, context.store, QString::fromLatin1(keys::forms::PrintForm));
    // A lent printer keeps its setup beyond this dialog; an own one ends with it. From here on
    // `printer` is not null.
    if (!printer) {
        ownPrinter = std::make_unique<QPrinter>(QPrinter::HighResolution);
        printer = ownPrinter.get();
    }

    const ReportSettings settings = LoadReportSettings(context.store);
    font = settings.font;
    ShowFont();
    // The unit is set before the margins and before changeUnit is connected, so the stored values
    // go in as they are. With the signal connected, checking a button could start a conversion.
    shownUnit = settings.unit;
    (settings.unit == LengthUnit::Millimeters ? ui->rbMillimeters : ui->rbInches)->setChecked(true);
    SetMargins(settings.marginLeft, settings.marginRight, settings.marginTop,
               settings.marginBottom);
    ui->cbWordWrap->setChecked(settings.wordWrap);
    ui->cbShowGridlines->setChecked(settings.gridLines);

    // The empty entry first stands for the tasks without a project (assignee).
    ui->cbProjects->addItem(QString());
    ui->cbProjects->addItems(context.ws.Projects.Names());
    ui->cbAssignee->addItem(QString());
    ui->cbAssignee->addItems(context.ws.Assignees.Names());
    const QDate today = context.time.Today();
    const Qt::DayOfWeek weekStart = WeekStartDay(context.store.Read(keys::WeekStart));
    for (QDateEdit* edit : {ui->deActiveDueDate, ui->deDiarySpecific, ui->deDiaryFrom,
                            ui->deDiaryTo, ui->deDailyDate}) {
        // Four-digit years, as the reports show dates.
        edit->setDisplayFormat(ShortDateFormat());
        edit->setDate(today);
        edit->calendarWidget()->setFirstDayOfWeek(weekStart);
    }
    // The list counts from 0, so March is entry 2; Options adds the 1 back.
    ui->cbMonth->setCurrentIndex(today.month() - 1);

    connect(ui->lbReports, &QListWidget::currentRowChanged, this,
            &ReportGalleryDialog::selectReport);
    connect(ui->btnChooseFont, &QPushButton::clicked, this, &ReportGalleryDialog::chooseFont);
    // One button is enough: `toggled` comes both when inches are switched on and when they are
    // switched off.
    connect(ui->rbInches, &QRadioButton::toggled, this, &ReportGalleryDialog::changeUnit);
    connect(ui->btnReset, &QPushButton::clicked, this, &ReportGalleryDialog::resetMargins);
    connect(ui->btnPrintSetup, &QPushButton::clicked, this, &ReportGalleryDialog::setUpPrinter);
    connect(ui->btnPreview, &QPushButton::clicked, this, &ReportGalleryDialog::preview);
    connect(ui->btnPrint, &QPushButton::clicked, this, &ReportGalleryDialog::print);
    connect(ui->btnClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui->btnHelp, &QPushButton::clicked, this, &ReportGalleryDialog::showHelp);
    // The list is as wide as its longest entry in the current language.
    QListWidget* list = ui->lbReports;
    // An entry 180 pixels wide with a frame of 1 gives 180 + 2 + 8 = 190.
    list->setFixedWidth(list->sizeHintForColumn(0) + 2 * list->frameWidth() + 8);
    SelectReport(context.report);
    list->setFocus();
}

ReportGalleryDialog::~ReportGalleryDialog() = default;

// The value of `kind` is used as the row, so the list must keep the order of ReportKind. Setting a
// row that is already current emits no signal, hence the direct call; running selectReport twice
// gives the same result.
void ReportGalleryDialog::SelectReport(ReportKind kind)
{
    ui->lbReports->setCurrentRow(int(kind));
    selectReport();
}

void ReportGalleryDialog::selectReport()
{
    // Without a current row the index is -1, which is taken as the first report. The row also
    // picks the page of Notebook1, so those pages follow the list's order. The title is replaced
    // by the entry's text on each selection, which drops a title typed before.
    const int row = std::max(0, ui->lbReports->currentRow());
    const ReportKind kind = ReportKind(row);
    ui->Notebook1->setCurrentIndex(row);
    if (const QListWidgetItem* item = ui->lbReports->item(row))
        ui->edTitle->setText(item->text());
    switch (kind) {
    case ReportKind::TaskLog:
        ui->NotebookExtra->setCurrentIndex(LogExtra);
        break;
    case ReportKind::SpecialDays:
    case ReportKind::Diary:
        ui->NotebookExtra->setCurrentIndex(NoExtra);
        break;
    default:
        ui->NotebookExtra->setCurrentIndex(ActiveExtra);
        break;
    }
    ui->grpExtra->setVisible(ui->NotebookExtra->currentIndex() != NoExtra);
    // A report grouped by project or assignee does not offer that same field as a column.
    // Disabling the box leaves its check mark, so the choice is there again for the next report.
    ui->chkProject->setEnabled(kind != ReportKind::TasksByProject);
    ui->chkAssignee->setEnabled(kind != ReportKind::TasksByAssignee);
}

void ReportGalleryDialog::ShowFont()
{
    ui->pnlFont->setText(FontDescription(font));
}

void ReportGalleryDialog::chooseFont()
{
    // "Arial" and "Courier New" are drawn with their metric twins, which the dialog lists
    // under their own names: it opens on the family really drawn, so that it can show the
    // style and size too.
    QFont drawn = font;
    drawn.setFamily(QFontInfo(font).family());
    QFontDialog dialog(drawn, this);
    // Read back from the open dialog rather than taken from `drawn`, so that KeptFont compares two
    // fonts reported by the same dialog.
    const QFont shown = dialog.currentFont();
    if (ExecModal(context.runner, dialog) != QDialog::Accepted)
        return;
    font = KeptFont(font, shown, dialog.selectedFont());
    ShowFont();
}

LengthUnit ReportGalleryDialog::ChosenUnit() const
{
    return ui->rbMillimeters->isChecked() ? LengthUnit::Millimeters : LengthUnit::Inches;
}

void ReportGalleryDialog::SetMargins(double left, double right, double top, double bottom)
{
    ui->seLeft->setValue(left);
    ui->seRight->setValue(right);
    ui->seTop->setValue(top);
    ui->seBottom->setValue(bottom);
}

// Converts the four margins from the unit they are shown in to the one now checked. `shownUnit`
// records what the fields hold and changes only after all four are converted; a call with the unit
// unchanged does nothing, so no value is converted twice. The left margin has a maximum of its
// own.
void ReportGalleryDialog::changeUnit()
{
    const LengthUnit unit = ChosenUnit();
    if (unit == shownUnit)
        return;
    SetMargins(ConvertMargin(ui->seLeft->value(), shownUnit, unit, LeftMarginMaximum),
               ConvertMargin(ui->seRight->value(), shownUnit, unit, MarginMaximum),
               ConvertMargin(ui->seTop->value(), shownUnit, unit, MarginMaximum),
               ConvertMargin(ui->seBottom->value(), shownUnit, unit, MarginMaximum));
    shownUnit = unit;
}

void ReportGalleryDialog::resetMargins()
{
    // The unit has to come first: checking inches runs changeUnit at once, and the converted
    // values are then overwritten. The other way round, a 1 entered under millimeters would be
    // converted as 1 mm, about 0.04 inch.
    ui->rbInches->setChecked(true);
    SetMargins(1, 1, 1, 2);
}

void ReportGalleryDialog::setUpPrinter()
{
    // Kept so that HasRoom can go back to it when the new paper is too small. The page count
    // passed below is 0 because no report is laid out at this point.
    const QPageLayout earlier = printer->pageLayout();
    QPrintDialog dialog(printer, this);
    OfferPrintChoices(dialog, 0);
    if (ExecModal(context.runner, dialog) == QDialog::Accepted)
        HasRoom(earlier);
}

// Sets up a trial document with the present options, without building the report, and asks whether
// room is left on the page. Any problem is shown and gives false, even when the earlier paper has
// been restored, so callers stop there. Preview and print pass no earlier layout for their first
// test, and the printer then stays as it is.
bool ReportGalleryDialog::HasRoom(const std::optional<QPageLayout>& earlier)
{
    const ReportOptions options = Options();
    PagePrinter probe(context.time, printer);
    ApplyReportPreset(probe);
    SetUpReport(probe, options);
    QString problem = ReportRoomProblem(probe, options);
    if (problem.isEmpty())
        return true;
    // A paper just chosen that leaves no room is not kept.
    if (earlier && !earlier->isEquivalentTo(printer->pageLayout())) {
        printer->setPageLayout(*earlier);
        problem += QStringLiteral("\n\n") + MessageText(msg::PaperNotKept);
    }
    context.prompts.Tell(BoxKind::Warning, problem);
    return false;
}

// Collects the controls into a value that later changes in the dialog do not touch. The choices
// made by radio buttons fall back to the last alternative when none of the tested buttons is
// checked.
ReportOptions ReportGalleryDialog::Options() const
{
    ReportOptions o;
    o.kind = ReportKind(std::max(0, ui->lbReports->currentRow()));
    o.title = ui->edTitle->text();
    o.font = font;
    o.unit = ChosenUnit();
    o.marginLeft = ui->seLeft->value();
    o.marginRight = ui->seRight->value();
    o.marginTop = ui->seTop->value();
    o.marginBottom = ui->seBottom->value();
    o.gridLines = ui->cbShowGridlines->isChecked();
    o.wordWrap = ui->cbWordWrap->isChecked();
    // Comes from the printer, as the orientation is chosen in the print dialogs and not in this
    // one.
    o.landscape = Landscape(*printer);
    o.active = ui->rbActiveDueDate->isChecked()   ? ActiveTasksChoice::DueBefore
               : ui->rbActiveVisible->isChecked() ? ActiveTasksChoice::VisibleNow
                                                  : ActiveTasksChoice::All;
    o.activeDueDate = ui->deActiveDueDate->date();
    o.allProjects = !ui->rbProject->isChecked();
    o.project = ui->cbProjects->currentText();
    o.projectSeparate = ui->cbProjectSeparate->isChecked();
    o.allAssignees = !ui->rbAssignee->isChecked();
    o.assignee = ui->cbAssignee->currentText();
    o.assigneeSeparate = ui->cbAssigneeSeparate->isChecked();
    o.allMonths = !ui->rbSpecialMonth->isChecked();
    o.month = ui->cbMonth->currentIndex() + 1;
    // The names are taken from the list itself, so the report uses the same month names as the
    // dialog.
    for (int m = 0; m < ui->cbMonth->count(); ++m)
        o.monthNames.append(ui->cbMonth->itemText(m));
    o.diary = ui->rbDiaryAll->isChecked()    ? DiaryRangeChoice::AllDays
              : ui->rbDiaryFrom->isChecked() ? DiaryRangeChoice::FromTo
                                             : DiaryRangeChoice::SpecificDay;
    o.diaryDay = ui->deDiarySpecific->date();
    o.diaryFrom = ui->deDiaryFrom->date();
    o.diaryTo = ui->deDiaryTo->date();
    o.scheduleDate = ui->deDailyDate->date();
    // The values are assigned by position, so their order must match the fields of the structure.
    // The log columns below have an order of their own, with the log date between priority and
    // assignee.
    o.columns = {ui->chkDueDate->isChecked(), ui->chkProject->isChecked(),
                 ui->chkPriority->isChecked(), ui->chkNotes->isChecked(),
                 ui->chkAssignee->isChecked()};
    o.logColumns = {ui->cbLogDueDate->isChecked(),  ui->cbLogProject->isChecked(),
                    ui->cbLogPriority->isChecked(), ui->cbLogDate->isChecked(),
                    ui->cbLogAssignee->isChecked(), ui->cbLogNotes->isChecked()};
    return o;
}

// Fills `prn` with the chosen report, the preset first as in HasRoom. On an exception the user is
// told and false is returned; `prn` may then be partly filled, and the callers drop it.
bool ReportGalleryDialog::Build(PagePrinter& prn)
{
    const ReportOptions options = Options();
    try {
        ApplyReportPreset(prn);
        BuildReport(prn, options, context.ws, context.logDisplay);
    } catch (const std::exception& e) {
        context.prompts.Tell(BoxKind::Error,
                             MessageText(msg::ReportNotPrinted) + QString::fromUtf8(e.what()));
        return false;
    }
    // The schedule ends with the tasks due by its day; the first report keeps that choice.
    if (options.kind == ReportKind::DailySchedule) {
        // The report was built from the snapshot in `options`, so changing the controls now does
        // not affect it.
        ui->rbActiveDueDate->setChecked(true);
        ui->deActiveDueDate->setDate(options.scheduleDate);
    }
    return true;
}

PrintProgress* ReportGalleryDialog::Progress()
{
    if (progress)
        return progress;
    if (!ownProgress)
        ownProgress = std::make_unique<PrintProgressDialog>(this);
    return ownProgress.get();
}

void ReportGalleryDialog::preview()
{
    if (!HasRoom())
        return;
    // Declared before the preview dialog and so destroyed after it, as the dialog keeps a
    // reference to the document.
    PagePrinter prn(context.time, printer);
    {
        // The block takes the wait window away before the preview opens, and also when building
        // fails.
        WaitDialog wait(this);
        wait.ShowNow();
        if (!Build(prn))
            return;
    }
    PrintPreviewDialog preview(prn, context.store, context.prompts, this);
    // The preview borrows the gallery's progress window, so it does not make a second one.
    preview.SetProgress(Progress());
    preview.SetRunner(context.runner);
    ExecModal(context.runner, preview);
}

void ReportGalleryDialog::print()
{
    if (!HasRoom())
        return;
    // Held in an optional because the document may have to be replaced: `emplace` destroys the old
    // one and starts with an empty one on the same printer.
    std::optional<PagePrinter> prn;
    prn.emplace(context.time, printer);
    if (!Build(*prn))
        return;
    if (IsEmptyDocument(*prn)) {
        context.prompts.Tell(BoxKind::Information, MessageText(msg::ReportEmpty));
        return;
    }
    const QPageLayout laidOut = printer->pageLayout();
    if (!AskPrintTarget(*printer, this, context.runner, false, prn->PageCount()))
        return;
    // Another paper or orientation chosen in the dialog: the report is laid out again for it.
    if (!printer->pageLayout().isEquivalentTo(laidOut)) {
        if (!HasRoom(laidOut))
            return;
        prn.emplace(context.time, printer);
        if (!Build(*prn))
            return;
    }
    PrintDocument(*prn, context.prompts, Progress(), msg::PrintCancelled, msg::ReportEmpty);
}

void ReportGalleryDialog::showHelp()
{
    Help::ShowTopic(QStringLiteral("Print"));
}

// Writes back what the constructor loads: font, unit, margins, word wrap and grid lines. The
// margins are stored in the unit shown, so both must be read together. Title, report and columns
// are not kept.
void ReportGalleryDialog::SaveSettings()
{
    ReportSettings s;
    s.font = font;
    s.unit = ChosenUnit();
    s.marginLeft = ui->seLeft->value();
    s.marginRight = ui->seRight->value();
    s.marginTop = ui->seTop->value();
    s.marginBottom = ui->seBottom->value();
    s.wordWrap = ui->cbWordWrap->isChecked();
    s.gridLines = ui->cbShowGridlines->isChecked();
    SaveReportSettings(context.store, s);
}

// Accepting, rejecting and closing the window all end here in QDialog, so the settings are saved
// whichever way the gallery is left.
void ReportGalleryDialog::done(int result)
{
    SaveSettings();
    QDialog::done(result);
}

void RunReportGallery(const ReportGalleryContext& context)
{
    // Comes before the gallery is made, since its constructor already reads the project and
    // assignee names from the workspace.
    if (context.storePendingEdits)
        context.storePendingEdits();
    {
        // The block destroys the gallery before `afterClose` runs. The dialog's result is not
        // used, so the follow-up step runs however it was closed.
        ReportGalleryDialog gallery(context, context.parent);
        ExecModal(context.runner, gallery);
    }
    if (context.afterClose)
        context.afterClose();
}
