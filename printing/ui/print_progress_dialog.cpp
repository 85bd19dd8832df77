/*
 * Shows the progress of a run that works on the GUI thread, without an event loop of its own.
 * Start and CancelRequested process the waiting events, which keeps the window painted and its
 * button alive. The button, Escape and closing the window merely raise a flag; the run has to poll
 * it through CancelRequested and end by itself with Finish.
 */
#include "printing/ui/print_progress_dialog.h"

#include "base/ui/form_translation.h"
#include "ui_print_progress_dialog.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>

PrintProgressDialog::PrintProgressDialog(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , ui(std::make_unique<Ui::PrintProgressDialog>())
{
    ui->setupUi(this);
    TranslateForm(this, [this] { ui->retranslateUi(this); });
    connect(ui->btnCancel, &QPushButton::clicked, this, &PrintProgressDialog::cancel);
}

PrintProgressDialog::~PrintProgressDialog() = default;

void PrintProgressDialog::Start(const QString& caption, const QString& status, int steps,
                                bool showCancel)
{
    // The window serves several runs, so a cancel left from the last one must not stop this one.
    cancelled = false;
    setWindowTitle(caption);
    ui->lblStatus->setText(status);
    ui->ProgBar->setRange(0, steps);
    ui->ProgBar->setValue(0);
    ui->btnCancel->setVisible(showCancel);
    adjustSize();
    // Needs the size just adjusted. On a free area of 1920 by 1040 a window of 400 by 100 goes to
    // 959 - 199 = 760 and 519 - 49 = 470.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    show();
    QCoreApplication::processEvents();
}

bool PrintProgressDialog::CancelRequested()
{
    // A click still waiting in the queue counts only once it is delivered, so events are processed
    // before the flag is read.
    QCoreApplication::processEvents();
    return cancelled;
}

void PrintProgressDialog::Step(int done, const QString& pageText)
{
    ui->ProgBar->setValue(done);
    ui->lblPageNumber->setText(pageText);
}

void PrintProgressDialog::Finish()
{
    hide();
}

void PrintProgressDialog::cancel()
{
    cancelled = true;
}

void PrintProgressDialog::closeEvent(QCloseEvent* event)
{
    // The window goes when the run ends; closing it means Cancel.
    cancelled = true;
    event->ignore();
}

void PrintProgressDialog::keyPressEvent(QKeyEvent* event)
{
    // QDialog would reject and hide the window on Escape while the run goes on, so the key is kept
    // from it.
    if (event->key() == Qt::Key_Escape) {
        if (ui->btnCancel->isVisible())
            cancelled = true;
        return;
    }
    QDialog::keyPressEvent(event);
}
