/*
 * Shows an on-top notice without a close button during blocking work; ShowNow paints it once, and
 * the user's attempts to dismiss it are swallowed.
 */
#include "printing/ui/wait_dialog.h"

#include "base/ui/form_translation.h"
#include "ui_wait_dialog.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QKeyEvent>

WaitDialog::WaitDialog(QWidget* parent)
    : QDialog(parent,
              Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint)
    , ui(std::make_unique<Ui::WaitDialog>())
{
    ui->setupUi(this);
    TranslateForm(this, [this] { ui->retranslateUi(this); });
}

WaitDialog::~WaitDialog() = default;

void WaitDialog::ShowNow()
{
    show();
    raise();
    // Paints the window now, as the caller's work may hold up the event loop.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void WaitDialog::closeEvent(QCloseEvent* event)
{
    event->ignore();
}

void WaitDialog::keyPressEvent(QKeyEvent* event)
{
    // QDialog answers Escape with reject(), which hides the window.
    if (event->key() == Qt::Key_Escape)
        return;
    QDialog::keyPressEvent(event);
}
