/*
 * Shows a modeless "please wait" window that ShowNow paints at once and that neither a close
 * request nor Escape takes away.
 */
#include "printing/wait.h"

#include "shell/form_translation.h"
#include "ui_Wait.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QKeyEvent>

TfmWait::TfmWait(QWidget* parent)
    : QDialog(parent,
              Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint)
    , ui(std::make_unique<Ui::TfmWait>())
{
    ui->setupUi(this);
    TranslateForm(this, [this] { ui->retranslateUi(this); });
}

TfmWait::~TfmWait() = default;

void TfmWait::ShowNow()
{
    show();
    raise();
    // User input stays queued, so a click cannot start another command in between.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TfmWait::closeEvent(QCloseEvent* event)
{
    // A refused close() leaves the window up; its owner must hide or destroy it.
    event->ignore();
}

void TfmWait::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape)
        return;
    QDialog::keyPressEvent(event);
}
