/*
 * Shows how far a print run has come in a window that blocks nothing. Start clears the cancel flag
 * and shows the window, Step moves the bar, and Finish hides it again. The button, Escape and
 * closing the window only set the flag; the printing loop learns of it through CancelRequested,
 * which first lets waiting clicks and keys in.
 */
#include "printing/PgPrnPrg.h"

#include "shell/form_translation.h"
#include "ui_PgPrnPrg.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>

TPPPrnPrgDlg::TPPPrnPrgDlg(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , ui(std::make_unique<Ui::TPPPrnPrgDlg>())
{
    ui->setupUi(this);
    TranslateForm(this, [this] { ui->retranslateUi(this); });
    connect(ui->btnCancel, &QPushButton::clicked, this, &TPPPrnPrgDlg::btnCancelClick);
}

TPPPrnPrgDlg::~TPPPrnPrgDlg() = default;

void TPPPrnPrgDlg::Start(const QString& caption, const QString& status, int steps, bool showCancel)
{
    cancelled = false;
    setWindowTitle(caption);
    ui->lblStatus->setText(status);
    ui->ProgBar->setRange(0, steps);
    ui->ProgBar->setValue(0);
    ui->btnCancel->setVisible(showCancel);
    adjustSize();
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    show();
    // Lets the window paint itself before the caller goes on to its first page.
    QCoreApplication::processEvents();
}

bool TPPPrnPrgDlg::CancelRequested()
{
    QCoreApplication::processEvents();
    return cancelled;
}

void TPPPrnPrgDlg::Step(int done, const QString& pageText)
{
    ui->ProgBar->setValue(done);
    ui->lblPageNumber->setText(pageText);
}

void TPPPrnPrgDlg::Finish()
{
    hide();
}

void TPPPrnPrgDlg::btnCancelClick()
{
    cancelled = true;
}

void TPPPrnPrgDlg::closeEvent(QCloseEvent* event)
{
    // The window goes when the run ends; closing it means Cancel.
    cancelled = true;
    event->ignore();
}

void TPPPrnPrgDlg::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        // Escape is swallowed even without a Cancel button, as QDialog would answer it by
        // rejecting the dialog.
        if (ui->btnCancel->isVisible())
            cancelled = true;
        return;
    }
    QDialog::keyPressEvent(event);
}
