/*
 * Asks a yes/no question and, if the box is ticked, saves whether to ask it again. SetQuestion()
 * and SetConfirmTarget() come before the dialog is run. The buttons, Esc and the bare letters go
 * through the two click handlers, which clear askAgain before accept() or reject(); both of these
 * lead to done(), where the flag is written.
 */
#include "shell/confirm.h"

#include "platform/paths.h"
#include "settings/settings_store.h"
#include "shell/form_translation.h"
#include "ui_confirm.h"

#include <QKeyEvent>
#include <QStyle>

TfmConfirm::TfmConfirm(SettingsStore& store, QWidget* parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::TfmConfirm>())
    , store(store)
{
    ui->setupUi(this);
    TranslateForm(this, [this] { ui->retranslateUi(this); });
    setWindowTitle(QString::fromLatin1(ProductName));
    const int size = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
    ui->imgIcon->setPixmap(
        style()->standardIcon(QStyle::SP_MessageBoxQuestion, nullptr, this).pixmap(size, size));
    connect(ui->btnYes, &QPushButton::clicked, this, &TfmConfirm::btnYesClick);
    connect(ui->btnNo, &QPushButton::clicked, this, &TfmConfirm::btnNoClick);
    ui->btnNo->setFocus();
}

TfmConfirm::~TfmConfirm() = default;

void TfmConfirm::SetQuestion(const QString& text)
{
    ui->lblMessage->setText(text);
    adjustSize();
}

void TfmConfirm::SetConfirmTarget(const ConfirmKey& key)
{
    target = key;
}

void TfmConfirm::btnYesClick()
{
    askAgain = false;
    accept();
}

void TfmConfirm::btnNoClick()
{
    askAgain = false;
    reject();
}

// The close box gets here through reject() without a click handler, so askAgain is still true and
// a ticked box writes true. A null or empty key name skips the write.
void TfmConfirm::done(int result)
{
    if (ui->cbAsk->isChecked() && target.name && *target.name)
        store.Write(target, askAgain);
    QDialog::done(result);
}

void TfmConfirm::keyPressEvent(QKeyEvent* event)
{
    // Esc is the No button's key, not the close box: it switches the question off when ticked.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        ui->btnNo->click();
        return;
    }
    // The letter of Yes or No answers without Alt, as in every question box of the desktop.
    if (event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::ShiftModifier) {
        for (QPushButton* button : {ui->btnYes, ui->btnNo}) {
            // mnemonic() gives Alt plus the letter, so just the key part is compared: "&Yes"
            // matches Y with or without Shift. A caption without a mnemonic gives an empty
            // sequence, which must not be indexed.
            const QKeySequence letter = QKeySequence::mnemonic(button->text());
            if (!letter.isEmpty() && letter[0].key() == Qt::Key(event->key())) {
                button->click();
                return;
            }
        }
    }
    QDialog::keyPressEvent(event);
}

void TfmConfirm::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        setWindowTitle(QString::fromLatin1(ProductName));
    QDialog::changeEvent(event);
}
