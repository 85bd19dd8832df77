/*
 * Builds the about box: the constructor fills the generated form, enlarges the product name, makes
 * the mail and web addresses clickable and centres the result. Both links go through OpenWithShell
 * with the caller's prompts, which therefore have to outlive the box.
 */
#include "shell/ui/about_dialog.h"

#include "base/ui/form_translation.h"
#include "base/ui/open_with_shell.h"
#include "ui_about_dialog.h"

#include <QApplication>
#include <QScreen>
#include <QStyle>

AboutDialog::AboutDialog(Prompts& prompts, QWidget* parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::AboutDialog>())
    , prompts(prompts)
{
    ui->setupUi(this);
    TranslateForm(this, [this] { ui->retranslateUi(this); });
    ui->ProgramIcon->setPixmap(QApplication::windowIcon().pixmap(64, 64));
    QFont big = ui->ProductName->font();
    // Scales from the form's own font, so a 10-point label becomes 16 points.
    big.setPointSizeF(big.pointSizeF() * 1.6);
    big.setBold(true);
    ui->ProductName->setFont(big);
    const QString mail = QString::fromLatin1(Maker::SupportMail);
    // The box may be closed before the desktop answers; its owner keeps the prompts.
    QObject* owner = parent ? static_cast<QObject*>(parent) : this;
    const QString web = QString::fromLatin1(Maker::HomePage);
    ui->lblEmailLink->setText(
        QStringLiteral("<a href=\"mailto:%1\">%1</a>").arg(mail.toHtmlEscaped()));
    ui->lblWebLink->setText(QStringLiteral("<a href=\"%1\">%1</a>").arg(web.toHtmlEscaped()));
    ui->lblEmailLink->setTextInteractionFlags(Qt::LinksAccessibleByMouse |
                                              Qt::LinksAccessibleByKeyboard);
    ui->lblWebLink->setTextInteractionFlags(Qt::LinksAccessibleByMouse |
                                            Qt::LinksAccessibleByKeyboard);
    // The lambda copies mail and owner because both are constructor locals, gone by the time a
    // link is clicked.
    connect(ui->lblEmailLink, &QLabel::linkActivated, this, [this, mail, owner] {
        OpenWithShell(QStringLiteral("mailto:") + mail, this->prompts, owner);
    });
    connect(ui->lblWebLink, &QLabel::linkActivated, this,
            [this, web, owner] { OpenWithShell(web, this->prompts, owner); });
    connect(ui->OKButton, &QPushButton::clicked, this, &QDialog::accept);
    // Centred on the screen, as the box is shown also while the main window is hidden.
    adjustSize();
    // Relies on the size adjustSize has just set: a 400x300 box in a 1920x1040 area moves to
    // (959,519) - (199,149) = (760,370).
    if (const QScreen* s = screen())
        move(s->availableGeometry().center() - rect().center());
}

// Defined here because deleting the form needs the complete Ui::AboutDialog, which the header only
// forward-declares.
AboutDialog::~AboutDialog() = default;
