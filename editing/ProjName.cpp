#include "editing/ProjName.h"

#include "shell/form_translation.h"
#include "shell/help_window.h"
#include "shell/language.h"
#include "shell/message_ids.h"
#include "shell/prompts.h"
#include "store/task_rows.h"
#include "ui_ProjName.h"

TfmProjName::TfmProjName(Prompts& prompts, QWidget* parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::TfmProjName>())
    , prompts(prompts)
{
    ui->setupUi(this);
    TranslateForm(this, [this] { ui->retranslateUi(this); });
    connect(ui->btnOK, &QPushButton::clicked, this, &TfmProjName::btnOKClick);
    connect(ui->btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui->btnHelp, &QPushButton::clicked, this, &TfmProjName::btnHelpClick);
}

// Defined here, where Ui::TfmProjName is a complete type, as unique_ptr needs to delete it.
TfmProjName::~TfmProjName() = default;

void TfmProjName::SetName(const QString& name)
{
    ui->editName->setText(name);
}

QString TfmProjName::Name() const
{
    // A pasted TAB or line break would split the lists' files and the tasks' rows.
    return CleanCellText(ui->editName->text());
}

void TfmProjName::btnOKClick()
{
    // Names are taken as typed: only an empty box is refused, blanks count as a name.
    if (ui->editName->text().isEmpty()) {
        prompts.Ask(BoxKind::Error, Buttons::Ok, MessageText(msg::NameMissing));
        ui->editName->setFocus();
        return;
    }
    accept();
}

void TfmProjName::btnHelpClick()
{
    Help::ShowTopic(QStringLiteral("ProjName"));
}

void TfmProjName::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    ui->editName->setFocus();
    // With the old name selected, typing replaces it at once.
    ui->editName->selectAll();
}
