#include "editing/ui/name_entry_dialog.h"

#include "base/language.h"
#include "base/message_ids.h"
#include "base/prompts.h"
#include "base/ui/form_translation.h"
#include "base/ui/help_window.h"
#include "store/task_rows.h"
#include "ui_name_entry_dialog.h"

NameEntryDialog::NameEntryDialog(Prompts& prompts, QWidget* parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::NameEntryDialog>())
    , prompts(prompts)
{
    ui->setupUi(this);
    TranslateForm(this, [this] { ui->retranslateUi(this); });
    connect(ui->btnOK, &QPushButton::clicked, this, &NameEntryDialog::accept);
    connect(ui->btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui->btnHelp, &QPushButton::clicked, this, &NameEntryDialog::showHelp);
}

NameEntryDialog::~NameEntryDialog() = default;

void NameEntryDialog::SetName(const QString& name)
{
    ui->editName->setText(name);
}

QString NameEntryDialog::Name() const
{
    // A pasted TAB or line break would split the lists' files and the tasks' rows.
    return CleanCellText(ui->editName->text());
}

void NameEntryDialog::accept()
{
    // Names are taken as typed: only an empty box is refused, blanks count as a name.
    if (ui->editName->text().isEmpty()) {
        prompts.Ask(BoxKind::Error, Buttons::Ok, MessageText(msg::NameMissing));
        ui->editName->setFocus();
        return;
    }
    QDialog::accept();
}

void NameEntryDialog::showHelp()
{
    Help::ShowTopic(QStringLiteral("ProjName"));
}

void NameEntryDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    ui->editName->setFocus();
    ui->editName->selectAll();
}
