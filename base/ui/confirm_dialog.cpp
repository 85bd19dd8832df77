/*
 * Asks a yes/no question and stores the wish not to be asked again. The buttons, and the keys that
 * click them, clear askAgain before they close the dialog; accept() and reject() both end in
 * done(), which writes the setting if the box is ticked.
 */
#include "base/ui/confirm_dialog.h"

#include "base/ui/form_translation.h"
#include "platform/paths.h"
#include "settings/settings_store.h"
#include "ui_confirm_dialog.h"

#include <QKeyEvent>
#include <QStyle>

ConfirmDialog::ConfirmDialog(SettingsStore& store, QWidget* parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::ConfirmDialog>())
    , store(store)
{
    ui->setupUi(this);
    TranslateForm(this, [this] { ui->retranslateUi(this); });
    // Comes after TranslateForm, which may set a caption from the language file; changeEvent
    // repeats it for later changes.
    setWindowTitle(QString::fromLatin1(ProductName));
    const int size = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
    ui->imgIcon->setPixmap(
        style()->standardIcon(QStyle::SP_MessageBoxQuestion, nullptr, this).pixmap(size, size));
    connect(ui->btnYes, &QPushButton::clicked, this, &ConfirmDialog::answerYes);
    connect(ui->btnNo, &QPushButton::clicked, this, &ConfirmDialog::answerNo);
    ui->btnNo->setFocus();
}

ConfirmDialog::~ConfirmDialog() = default;

void ConfirmDialog::SetQuestion(const QString& text)
{
    ui->lblMessage->setText(text);
    adjustSize();
}

void ConfirmDialog::SetConfirmTarget(const ConfirmKey& key)
{
    target = key;
}

void ConfirmDialog::answerYes()
{
    // Has to precede accept(), since done() runs inside it and reads the flag.
    askAgain = false;
    accept();
}

void ConfirmDialog::answerNo()
{
    askAgain = false;
    reject();
}

void ConfirmDialog::done(int result)
{
    // The close box leaves askAgain true, so a tick then writes true. A null or empty setting name
    // writes nothing.
    if (ui->cbAsk->isChecked() && target.name && *target.name)
        store.Write(target, askAgain);
    QDialog::done(result);
}

void ConfirmDialog::keyPressEvent(QKeyEvent* event)
{
    // Esc is the No button's key, not the close box: it switches the question off when ticked.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        ui->btnNo->click();
        return;
    }
    // The letter of Yes or No answers without Alt, as in every question box of the desktop.
    if (event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::ShiftModifier) {
        for (QPushButton* button : {ui->btnYes, ui->btnNo}) {
            // For "&Yes" the mnemonic is Alt+Y; key() leaves out the Alt, so a plain Y matches.
            const QKeySequence letter = QKeySequence::mnemonic(button->text());
            if (!letter.isEmpty() && letter[0].key() == Qt::Key(event->key())) {
                button->click();
                return;
            }
        }
    }
    QDialog::keyPressEvent(event);
}

void ConfirmDialog::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        setWindowTitle(QString::fromLatin1(ProductName));
    QDialog::changeEvent(event);
}
