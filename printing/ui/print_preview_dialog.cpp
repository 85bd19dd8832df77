/*
 * Drives the preview of a document that is already laid out, turning zoom choices, page buttons
 * and the print button into calls on the view and the document. A choice from the zoom list or a
 * fit button goes through chooseZoom, which sets the view at once and lets a short timer write the
 * resulting percentage into the edit field. A typed zoom arrives through the event filter on Enter
 * instead. Printing asks for a target without changing the page layout, then hands the document to
 * PrintDocument. The document is only borrowed and must outlive the dialog.
 */
#include "printing/ui/print_preview_dialog.h"

#include "base/language.h"
#include "base/message_ids.h"
#include "base/prompts.h"
#include "base/ui/form_translation.h"
#include "base/ui/help_window.h"
#include "base/ui/icons.h"
#include "printing/page_printer.h"
#include "printing/ui/page_preview.h"
#include "printing/ui/print_progress_dialog.h"
#include "printing/ui/print_run.h"
#include "settings/keys.h"
#include "settings/ui/form_placement.h"
#include "ui_print_preview_dialog.h"

#include <QKeyEvent>
#include <QLineEdit>

namespace {
// The zoom list's entries: six percentages, then the three fits.
constexpr int ZoomPercents[] = {200, 175, 150, 125, 100, 50};
// The fits follow the six percentages, so FitToWidthEntry is also the bound for indexing
// ZoomPercents. The entries of ZoomList must stand in the same order: one more percentage would
// shift all three fits.
constexpr int FitToWidthEntry = 6;
constexpr int FitToHeightEntry = 7;
constexpr int WholePageEntry = 8;
constexpr int ZoomTimerInterval = 50;
constexpr int LargestZoom = 1000;  // keeps the scroll range within reach

void SetIcon(QToolButton* button, const char* theme, const char* own)
{
    const QIcon icon = Icons::Themed(QString::fromLatin1(theme), QString::fromLatin1(own));
    // Without an icon the button keeps its text; switching it to icon only would leave it blank.
    if (icon.isNull())
        return;
    button->setIcon(icon);
    button->setToolButtonStyle(Qt::ToolButtonIconOnly);
}
}  // namespace

PrintPreviewDialog::PrintPreviewDialog(PagePrinter& document, SettingsStore& store,
                                       Prompts& prompts, QWidget* parent)
    : QDialog(parent, Qt::Window | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint |
                          Qt::WindowCloseButtonHint)
    , ui(std::make_unique<Ui::PrintPreviewDialog>())
    , document(document)
    , prompts(prompts)
{
    ui->setupUi(this);
    TranslateForm(this, [this] { ui->retranslateUi(this); });
    new FormPlacement(this, store, QString::fromLatin1(keys::forms::PreviewForm));
    SetIcon(ui->btnPrint, "document-print", "print");
    SetIcon(ui->btnPrevPage, "go-previous", "page-previous");
    SetIcon(ui->btnNextPage, "go-next", "page-next");
    SetIcon(ui->btnFitToWidth, "zoom-fit-width", "fit-width");
    SetIcon(ui->btnFitToHeight, "zoom-fit-height", "fit-height");
    SetIcon(ui->btnWholePage, "zoom-fit-best", "fit-page");

    PagePreview* view = ui->Prn;
    view->GradientBackground = false;
    view->SetDocument(&document);

    zoomTimer.setSingleShot(true);
    zoomTimer.setInterval(ZoomTimerInterval);
    connect(&zoomTimer, &QTimer::timeout, this, &PrintPreviewDialog::showZoomPercent);
    connect(ui->btnPrint, &QToolButton::clicked, this, &PrintPreviewDialog::print);
    connect(ui->btnPrevPage, &QToolButton::clicked, this, &PrintPreviewDialog::previousPage);
    connect(ui->btnNextPage, &QToolButton::clicked, this, &PrintPreviewDialog::nextPage);
    connect(ui->btnFitToWidth, &QToolButton::clicked, this,
            [this] { SelectZoomEntry(FitToWidthEntry); });
    connect(ui->btnFitToHeight, &QToolButton::clicked, this,
            [this] { SelectZoomEntry(FitToHeightEntry); });
    connect(ui->btnWholePage, &QToolButton::clicked, this,
            [this] { SelectZoomEntry(WholePageEntry); });
    connect(ui->ZoomList, &QComboBox::activated, this, &PrintPreviewDialog::chooseZoom);
    connect(ui->btnClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui->btnHelp, &QPushButton::clicked, this, &PrintPreviewDialog::showHelp);
    // Keys reach the combo box, which hands them to its edit part directly.
    ui->ZoomList->installEventFilter(this);
    ui->ZoomList->lineEdit()->installEventFilter(this);
}

PrintPreviewDialog::~PrintPreviewDialog()
{
    // The view is a child widget that the base class deletes later, so it is parted from the
    // document first. The callback is cleared because the document lives on with the caller.
    ui->Prn->SetDocument(nullptr);
    document.OnViewChanged = nullptr;
}

PagePreview* PrintPreviewDialog::View() const
{
    return ui->Prn;
}

void PrintPreviewDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Qt sends a show event again whenever a hidden window is shown; the flag keeps a zoom chosen
    // in the meantime from being reset to the page height.
    if (shown)
        return;
    shown = true;
    ShowPageIndicator(msg::PreviewPageWord2, msg::PreviewPageOf2);
    SelectZoomEntry(FitToHeightEntry);
}

void PrintPreviewDialog::ShowPageIndicator(int before, int between)
{
    ui->lblPage->setText(MessageText(before) + QString::number(document.PageNumber()) +
                         MessageText(between) + QString::number(document.PageCount()) +
                         QStringLiteral("   "));
}

// Setting the index from code does not emit `activated`, so chooseZoom has to be called here as
// well.
void PrintPreviewDialog::SelectZoomEntry(int index)
{
    ui->ZoomList->setCurrentIndex(index);
    chooseZoom(index);
}

void PrintPreviewDialog::ApplyZoomEntry(int index)
{
    PagePreview* view = ui->Prn;
    // Index 2 sets 150 percent and index 7 fits the height. An index of -1, no entry selected,
    // matches no branch and leaves the zoom alone.
    if (index >= 0 && index < FitToWidthEntry)
        view->SetZoomPercent(ZoomPercents[index]);
    else if (index == FitToWidthEntry)
        view->ZoomToWidth();
    else if (index == FitToHeightEntry)
        view->ZoomToHeight();
    else if (index == WholePageEntry)
        view->ZoomToPage();
}

void PrintPreviewDialog::chooseZoom(int index)
{
    ApplyZoomEntry(index);
    // Starting a running timer again pushes its timeout back, so several quick choices write the
    // field once. After a fit the field then shows the percentage the view arrived at in place of
    // the entry's text.
    zoomTimer.start();
}

void PrintPreviewDialog::showZoomPercent()
{
    zoomTimer.stop();
    ui->ZoomList->setEditText(QString::number(ui->Prn->ZoomPercent()) + u'%');
}

void PrintPreviewDialog::applyTypedZoom()
{
    // "150%" and "150" both give 150, "1500" is held at 1000, and "abc" or "0" leave the view as
    // it is.
    QString text = ui->ZoomList->currentText().trimmed();
    if (text.endsWith(u'%'))
        text.chop(1);
    bool ok = false;
    const int percent = text.toInt(&ok);
    // Zero and negative zooms mean nothing; very large ones are held at the largest.
    if (!ok || percent < 1)
        return;
    ui->Prn->SetZoomPercent(std::min(percent, LargestZoom));
}

bool PrintPreviewDialog::eventFilter(QObject* watched, QEvent* event)
{
    const bool zoomBox = watched == ui->ZoomList || watched == ui->ZoomList->lineEdit();
    if (zoomBox && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            applyTypedZoom();
            // Enter stops here; passed on, it could reach QDialog, which presses the default
            // button on it.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void PrintPreviewDialog::previousPage()
{
    if (document.PageNumber() <= 1)
        return;
    document.SetPageNumber(document.PageNumber() - 1);
    ShowPageIndicator(msg::PageWord, msg::PageOf);
}

void PrintPreviewDialog::nextPage()
{
    if (document.PageNumber() >= document.PageCount())
        return;
    document.SetPageNumber(document.PageNumber() + 1);
    ShowPageIndicator(msg::PreviewPageWord, msg::PreviewPageOf);
}

void PrintPreviewDialog::print()
{
    // Checked before the print dialog opens, so the user is not asked for a printer when nothing
    // would be printed.
    if (IsEmptyDocument(document)) {
        prompts.Tell(BoxKind::Information, MessageText(msg::PreviewReportEmpty));
        return;
    }
    // The pages are laid out already: the print dialog must not change the sheet under them.
    if (document.Printer() &&
        !AskPrintTarget(*document.Printer(), this, runner, true, document.PageCount()))
        return;
    // This local is the progress window and hides the member flag `shown`. A window given through
    // SetProgress goes first; otherwise the dialog makes its own once and keeps it for later runs.
    PrintProgress* shown = progress;
    if (!shown) {
        if (!ownProgress)
            ownProgress = std::make_unique<PrintProgressDialog>(this);
        shown = ownProgress.get();
    }
    PrintDocument(document, prompts, shown, msg::PreviewPrintCancelled, msg::PreviewReportEmpty);
}

void PrintPreviewDialog::showHelp()
{
    Help::ShowTopic(MessageText(msg::PreviewCaption));
}
