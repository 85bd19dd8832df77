/*
 * Runs the preview dialog over a document whose pages are already laid out. The document keeps the
 * current page and the view keeps the zoom, so the buttons change one of them and then refresh the
 * text that shows it. A zoom choice goes through ZoomListClick to the view, and a short timer
 * later writes the resulting percentage into the list's edit field. The dialog holds the document
 * by reference and its destructor still uses it, so the document has to outlive the dialog.
 */
#include "printing/preview.h"

#include "printing/PagePrnt.h"
#include "printing/PgPrnPrg.h"
#include "printing/page_preview.h"
#include "printing/print_run.h"
#include "settings/form_placement.h"
#include "settings/keys.h"
#include "shell/form_translation.h"
#include "shell/help_window.h"
#include "shell/icons.h"
#include "shell/language.h"
#include "shell/message_ids.h"
#include "shell/prompts.h"
#include "ui_Preview.h"

#include <QKeyEvent>
#include <QLineEdit>

namespace {
// The zoom list's entries: six percentages, then the three fits.
constexpr int ZoomPercents[] = {200, 175, 150, 125, 100, 50};
// Indexes below this one are positions in ZoomPercents, so these constants, that array and the
// order of the list in the form have to change together.
constexpr int FitToWidthEntry = 6;
constexpr int FitToHeightEntry = 7;
constexpr int WholePageEntry = 8;
constexpr int ZoomTimerInterval = 50;
constexpr int LargestZoom = 1000;  // keeps the scroll range within reach

// When no icon is found the button keeps the text and style it got from the form, instead of
// becoming an icon button with nothing on it.
void SetIcon(QToolButton* button, const char* theme, const char* own)
{
    const QIcon icon = Icons::Themed(QString::fromLatin1(theme), QString::fromLatin1(own));
    if (icon.isNull())
        return;
    button->setIcon(icon);
    button->setToolButtonStyle(Qt::ToolButtonIconOnly);
}
}  // namespace

TfmPreview::TfmPreview(TPagePrinter& document, SettingsStore& store, Prompts& prompts,
                       QWidget* parent)
    : QDialog(parent, Qt::Window | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint |
                          Qt::WindowCloseButtonHint)
    , ui(std::make_unique<Ui::TfmPreview>())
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

    TPagePreview* view = ui->Prn;
    view->GradientBackground = false;
    view->SetDocument(&document);

    // ZoomListClick restarts this timer, so several quick choices lead to one update of the edit
    // field, 50 ms after the last of them.
    zoomTimer.setSingleShot(true);
    zoomTimer.setInterval(ZoomTimerInterval);
    connect(&zoomTimer, &QTimer::timeout, this, &TfmPreview::ZoomTimerTimer);
    connect(ui->btnPrint, &QToolButton::clicked, this, &TfmPreview::btnPrintClick);
    connect(ui->btnPrevPage, &QToolButton::clicked, this, &TfmPreview::btnPrevPageClick);
    connect(ui->btnNextPage, &QToolButton::clicked, this, &TfmPreview::btnNextPageClick);
    connect(ui->btnFitToWidth, &QToolButton::clicked, this,
            [this] { SelectZoomEntry(FitToWidthEntry); });
    connect(ui->btnFitToHeight, &QToolButton::clicked, this,
            [this] { SelectZoomEntry(FitToHeightEntry); });
    connect(ui->btnWholePage, &QToolButton::clicked, this,
            [this] { SelectZoomEntry(WholePageEntry); });
    // This signal comes from the user's choice and not from setCurrentIndex(), which is why
    // SelectZoomEntry calls the handler itself.
    connect(ui->ZoomList, &QComboBox::activated, this, &TfmPreview::ZoomListClick);
    connect(ui->btnClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui->btnHelp, &QPushButton::clicked, this, &TfmPreview::btnHelpClick);
    // Keys reach the combo box, which hands them to its edit part directly.
    ui->ZoomList->installEventFilter(this);
    ui->ZoomList->lineEdit()->installEventFilter(this);
}

TfmPreview::~TfmPreview()
{
    // The view is a child widget that the base class destroys after this body, so it is cut off
    // from the document first.
    ui->Prn->SetDocument(nullptr);
    // The document lives on; a callback left in it could run into a view that is gone.
    document.OnViewChanged = nullptr;
}

TPagePreview* TfmPreview::View() const
{
    return ui->Prn;
}

void TfmPreview::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Later shows send this event too. The flag keeps them from resetting the zoom the user has
    // chosen meanwhile.
    if (shown)
        return;
    shown = true;
    ShowPageIndicator(msg::PreviewPageWord2, msg::PreviewPageOf2);
    SelectZoomEntry(FitToHeightEntry);
}

// The arguments are message ids for the words around the numbers: with "Page " and " of ", page 2
// of 5 reads "Page 2 of 5" plus three blanks.
void TfmPreview::ShowPageIndicator(int before, int between)
{
    ui->lblPage->setText(MessageText(before) + QString::number(document.PageNumber()) +
                         MessageText(between) + QString::number(document.PageCount()) +
                         QStringLiteral("   "));
}

void TfmPreview::SelectZoomEntry(int index)
{
    ui->ZoomList->setCurrentIndex(index);
    ZoomListClick(index);
}

// Index 2 gives 150 percent and 8 the whole page; an index outside 0 to 8, such as the -1 of no
// selection, leaves the zoom as it is.
void TfmPreview::ApplyZoomEntry(int index)
{
    TPagePreview* view = ui->Prn;
    if (index >= 0 && index < FitToWidthEntry)
        view->SetZoomPercent(ZoomPercents[index]);
    else if (index == FitToWidthEntry)
        view->ZoomToWidth();
    else if (index == FitToHeightEntry)
        view->ZoomToHeight();
    else if (index == WholePageEntry)
        view->ZoomToPage();
}

void TfmPreview::ZoomListClick(int index)
{
    ApplyZoomEntry(index);
    // Choosing an entry puts its own text into the edit field; the timer replaces that with the
    // percentage now in force, which matters most for the fits.
    zoomTimer.start();
}

void TfmPreview::ZoomTimerTimer()
{
    zoomTimer.stop();
    ui->ZoomList->setEditText(QString::number(ui->Prn->ZoomPercent()) + u'%');
}

// Takes a typed zoom: "150%" and "150" both give 150, and 5000 is held at 1000. Text that is no
// whole number changes nothing.
void TfmPreview::ZoomListEnter()
{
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

bool TfmPreview::eventFilter(QObject* watched, QEvent* event)
{
    const bool zoomBox = watched == ui->ZoomList || watched == ui->ZoomList->lineEdit();
    if (zoomBox && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            ZoomListEnter();
            // The key stops here; passed on, Enter would also press the dialog's default button.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TfmPreview::btnPrevPageClick()
{
    if (document.PageNumber() <= 1)
        return;
    document.SetPageNumber(document.PageNumber() - 1);
    ShowPageIndicator(msg::PageWord, msg::PageOf);
}

void TfmPreview::btnNextPageClick()
{
    if (document.PageNumber() >= document.PageCount())
        return;
    document.SetPageNumber(document.PageNumber() + 1);
    ShowPageIndicator(msg::PreviewPageWord, msg::PreviewPageOf);
}

void TfmPreview::btnPrintClick()
{
    // Asked before the print dialog opens, so nobody picks a printer for a report with nothing in
    // it.
    if (IsEmptyDocument(document)) {
        prompts.Tell(BoxKind::Information, MessageText(msg::PreviewReportEmpty));
        return;
    }
    // The pages are laid out already: the print dialog must not change the sheet under them.
    if (document.Printer() &&
        !AskPrintTarget(*document.Printer(), this, runner, true, document.PageCount()))
        return;
    // A progress window set from outside wins; otherwise the dialog makes its own at the first
    // print and keeps it for later ones. This local hides the member flag of the same name.
    PrintProgress* shown = progress;
    if (!shown) {
        if (!ownProgress)
            ownProgress = std::make_unique<TPPPrnPrgDlg>(this);
        shown = ownProgress.get();
    }
    // The outcome needs no handling here, since PrintDocument tells the user about a cancelled,
    // empty or failed run itself.
    PrintDocument(document, prompts, shown, msg::PreviewPrintCancelled, msg::PreviewReportEmpty);
}

void TfmPreview::btnHelpClick()
{
    Help::ShowTopic(MessageText(msg::PreviewCaption));
}
