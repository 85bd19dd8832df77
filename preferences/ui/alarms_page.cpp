/*
 * Edits the alarm settings in a form of its own. The two check boxes are loaded, saved and reset
 * through the shared checks table, while the sound file is handled as plain text. Playing and
 * choosing a sound go through the context the page was given.
 */
#include "preferences/ui/alarms_page.h"

#include "base/language.h"
#include "base/message_ids.h"
#include "platform/paths.h"
#include "settings/keys.h"
#include "settings/settings_store.h"
#include "ui_alarms_page.h"

#include <QFileDialog>
#include <QFileInfo>

AlarmsPage::AlarmsPage(NameEditContext& context, QWidget* parent)
    : QWidget(parent)
    , ui(std::make_unique<Ui::AlarmsPage>())
    , context(context)
{
    ui->setupUi(this);
    // The table points at controls that exist only after setupUi.
    checks = {{ui->chkAlarms, keys::AlarmsEnabled, true},
              {ui->cbContinueSound, keys::AlarmsRepeat, false}};
    connect(ui->chkAlarms, &QCheckBox::toggled, this, &AlarmsPage::FollowAlarms);
    connect(ui->btnPlay, &QPushButton::clicked, this, &AlarmsPage::playSound);
    connect(ui->btnBrowseSound, &QToolButton::clicked, this, &AlarmsPage::chooseSound);
}

AlarmsPage::~AlarmsPage() = default;

void AlarmsPage::Retranslate()
{
    ui->retranslateUi(this);
}

void AlarmsPage::LoadOptions(const SettingsStore& store)
{
    LoadChecks(checks, store);
    ui->feSound->setText(store.Read(keys::AlarmsSoundFile));
    // Called directly because toggled is not emitted when the loaded state equals the one the box
    // already had.
    FollowAlarms();
}

void AlarmsPage::SaveOptions(SettingsStore& store)
{
    SaveChecks(checks, store);
    store.Write(keys::AlarmsSoundFile, ui->feSound->text());
}

void AlarmsPage::SetDefaults()
{
    DefaultChecks(checks);
}

void AlarmsPage::FollowAlarms()
{
    ui->btnPlay->setEnabled(ui->chkAlarms->isChecked());
}

void AlarmsPage::playSound()
{
    const QString file = ui->feSound->text();
    // An empty field or a context without a play function makes the button do nothing.
    if (!file.isEmpty() && context.playSound)
        context.playSound(file);
}

void AlarmsPage::chooseSound()
{
    const QString current = ui->feSound->text();
    // Browsing starts beside the current file: "/srv/sounds/bell.wav" opens "/srv/sounds".
    const QString folder =
        current.isEmpty() ? ShippedFilesFolder() : QFileInfo(current).absolutePath();
    QFileDialog dialog(this, MessageText(msg::ChooseAlarmSound), folder);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilters(QStringList{MessageText(msg::WaveFiles) + QStringLiteral(" (*.wav)"),
                                      MessageText(msg::AllSoundFiles) + QStringLiteral(" (*)")});
    // Cancelling keeps the old text, and a chosen file reaches the settings only through
    // SaveOptions.
    if (ExecModal(context.runDialog, dialog) == QDialog::Accepted &&
        !dialog.selectedFiles().isEmpty())
        ui->feSound->setText(dialog.selectedFiles().first());
}
