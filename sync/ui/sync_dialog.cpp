/*
 * Gathers the settings of a sync account, tries them against the server on a job's thread and
 * closes only when the server has agreed. Test and OK take the same path: the entries are read and
 * checked into a copy, the form is made busy, a job signs in with that copy, and its outcome comes
 * back to a handler that makes the form idle again before anything else. The two share the flag of
 * the running job, which closing the dialog raises, and the trusted fingerprint, which a confirmed
 * certificate replaces before the attempt is started over. The account handed to the caller is
 * filled in only at the very end, after a newly typed password was stored.
 */
#include "sync/ui/sync_dialog.h"

#include "base/language.h"
#include "base/message_ids.h"
#include "base/prompts.h"
#include "base/ui/form_translation.h"
#include "settings/keys.h"
#include "settings/ui/form_placement.h"
#include "sync/credentials.h"
#include "ui_sync_dialog.h"

#include <QEvent>
#include <QPointer>

namespace {
// What the item "New calendar" carries instead of an address.
constexpr int NewCalendarItem = -1;
}  // namespace

// Null comes back only when the password command fails; the jobs then leave their outcome at its
// defaults apart from `problem`, which the handlers show.
std::unique_ptr<CalDavClient> SyncDialog::SignIn(const Entered& entered,
                                                 const std::atomic<bool>& stop, QString& problem)
{
    // The password command runs on the job's thread (it may wait for a passphrase); else the
    // password read or typed on the window's.
    SecretBytes password;
    // An empty command is the mark of a password held in `entered`; ReadEntries never lets an
    // empty command through when the command is the chosen source.
    if (entered.command.isEmpty())
        password = entered.password;
    else if (!RunPasswordCommand(entered.command, password, problem))
        return nullptr;
    DavOptions options;
    options.trustedFingerprint = entered.fingerprint;
    // The client gets the address of the job's flag, not its value, so that raising the flag later
    // can reach a request under way. The flag must outlive the client, which both jobs ensure by
    // destroying the client before they return.
    options.stop = &stop;
    auto client = std::make_unique<CalDavClient>(options);
    client->SetCredentials(entered.user, password);
    password.Clear();
    return client;
}

SyncDialog::SyncDialog(const SyncAccount* account, const QString& datasetFolder, DavJobs& jobs,
                       SecretStore& secrets, SettingsStore& store, Prompts& prompts,
                       QWidget* parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::SyncDialog>())
    , jobs(jobs)
    , secrets(secrets)
    , prompts(prompts)
    , folder(datasetFolder)
{
    ui->setupUi(this);
    TranslateForm(this, [this] { ui->retranslateUi(this); });
    new FormPlacement(this, store, QString::fromLatin1(keys::forms::SyncForm));
    // An account without a calendar address counts as none: the form starts empty and there is
    // nothing to forget.
    hadAccount = account && account->collection.size() > 0;
    if (hadAccount) {
        old = *account;
        ui->editServer->setText(account->server);
        ui->editUser->setText(account->user);
        // The account has no field for where its password lives: an empty command means the secret
        // store.
        hadStoredPassword = account->passwordCommand.isEmpty();
        ui->rbPasswordCommand->setChecked(!hadStoredPassword);
        ui->editPasswordCommand->setText(account->passwordCommand);
        fingerprint = account->trustedFingerprint;
        // An interval of 0 means no periodic sync; the spin box then keeps the form's own value
        // instead of being set to 0.
        ui->cbInterval->setChecked(account->intervalMinutes > 0);
        if (account->intervalMinutes > 0)
            ui->spinInterval->setValue(account->intervalMinutes);
        ui->cbStartExit->setChecked(account->syncAtStartAndExit);
        // Nothing is asked of the server on opening, so the list is seeded with the account's
        // calendar, built from the saved address and name. `old` must be filled by now, as
        // ShowCalendars looks the calendar up in it.
        DavCollection current;
        current.url = QUrl(account->collection);
        current.displayName = account->calendarName;
        ShowCalendars({current});
    } else {
        ShowCalendars({});
    }
    ui->btnForget->setEnabled(hadAccount);
    // Connected only after the fields are filled, so setting the saved values does not run the
    // handlers.
    connect(ui->rbStorePassword, &QRadioButton::toggled, this, &SyncDialog::FollowChoices);
    connect(ui->cbInterval, &QCheckBox::toggled, this, &SyncDialog::FollowChoices);
    connect(ui->cbCalendar, &QComboBox::currentIndexChanged, this, &SyncDialog::FollowChoices);
    // The calendars listed belong to the server and user they were listed for.
    for (QLineEdit* edit : {ui->editServer, ui->editUser}) {
        // textEdited comes from the user's typing only, not from setText. A count of 1 is the item
        // "New calendar" alone, so there is nothing to drop and later keystrokes do not rebuild
        // the list.
        connect(edit, &QLineEdit::textEdited, this, [this] {
            if (ui->cbCalendar->count() > 1)
                ShowCalendars({});
        });
    }
    connect(ui->btnTest, &QPushButton::clicked, this, &SyncDialog::testConnection);
    connect(ui->btnForget, &QPushButton::clicked, this, &SyncDialog::forgetAccount);
    connect(ui->btnOK, &QPushButton::clicked, this, &SyncDialog::accept);
    connect(ui->btnCancel, &QPushButton::clicked, this, &SyncDialog::reject);
    FollowChoices();
}

SyncDialog::~SyncDialog()
{
    // The job is asked to stop but not waited for; its completion finds the QPointer null and does
    // nothing.
    if (running)
        running->store(true);
}

void SyncDialog::changeEvent(QEvent* event)
{
    // The texts the code sets follow the language as the form's own do.
    if (event->type() == QEvent::LanguageChange && ui->cbCalendar->count() > 0) {
        // ShowCalendars adds "New calendar" last, so only that item can need a new text; the
        // others carry names from the server.
        const int last = ui->cbCalendar->count() - 1;
        if (ui->cbCalendar->itemData(last).toInt() == NewCalendarItem)
            ui->cbCalendar->setItemText(last, MessageText(msg::SyncNewCalendar));
        FollowChoices();
    }
    QDialog::changeEvent(event);
}

// Derives what is enabled from the current choices alone, so it can be called at any time and in
// any order: after a toggle, a new list, a finished job or a change of language.
void SyncDialog::FollowChoices()
{
    const bool stored = ui->rbStorePassword->isChecked();
    ui->editPassword->setEnabled(stored);
    ui->editPasswordCommand->setEnabled(!stored);
    // With a password in the store, an empty field means that it is kept, and the placeholder says
    // so. It is withdrawn when the command is chosen.
    ui->editPassword->setPlaceholderText(
        hadStoredPassword && stored ? MessageText(msg::SyncPasswordKept) : QString());
    ui->editNewCalendar->setEnabled(NewCalendarChosen());
    ui->lblNewCalendar->setEnabled(NewCalendarChosen());
    ui->spinInterval->setEnabled(ui->cbInterval->isChecked());
}

void SyncDialog::ShowCalendars(const QList<DavCollection>& calendars)
{
    // Read before clear(), which drops the current item and its address.
    const QString chosen = ui->cbCalendar->currentData().toString();
    ui->cbCalendar->clear();
    for (const DavCollection& c : calendars) {
        if (!c.HoldsTodos())
            continue;
        // A calendar without a name is listed by its path, so that its line is not blank.
        const QString name = c.displayName.isEmpty() ? c.url.path() : c.displayName;
        ui->cbCalendar->addItem(name, c.url.toString(QUrl::FullyEncoded));
    }
    ui->cbCalendar->addItem(MessageText(msg::SyncNewCalendar), NewCalendarItem);
    // The calendar chosen before stays chosen; else the account's, else the first one.
    int index = chosen.isEmpty() ? -1 : ui->cbCalendar->findData(chosen);
    if (index < 0 && hadAccount)
        index = ui->cbCalendar->findData(old.collection);
    // With neither calendar found the index is -1 and becomes 0: the first calendar, or "New
    // calendar" when the list has no other item.
    ui->cbCalendar->setCurrentIndex(std::max(index, 0));
    // setCurrentIndex emits nothing when the index is already current, so the fields are brought
    // up to date here in any case.
    FollowChoices();
}

bool SyncDialog::NewCalendarChosen() const
{
    // Calendars carry a string and "New calendar" an int, so the type is checked before the
    // number. An empty combo box gives an invalid value and counts as not chosen.
    const QVariant data = ui->cbCalendar->currentData();
    return data.typeId() == QMetaType::Int && data.toInt() == NewCalendarItem;
}

void SyncDialog::Tell(const QString& text)
{
    ui->lblStatus->setText(text);
}

void SyncDialog::SetBusy(bool busy)
{
    // The casts give the braced list one element type; pointers to different widget classes would
    // not let the loop deduce it. Cancel is left out on purpose of the list, so a slow job can
    // still be abandoned.
    for (QWidget* w :
         {static_cast<QWidget*>(ui->editServer), static_cast<QWidget*>(ui->editUser),
          static_cast<QWidget*>(ui->rbStorePassword), static_cast<QWidget*>(ui->rbPasswordCommand),
          static_cast<QWidget*>(ui->cbCalendar), static_cast<QWidget*>(ui->btnTest),
          static_cast<QWidget*>(ui->btnOK)})
        w->setEnabled(!busy);
    ui->btnForget->setEnabled(!busy && hadAccount);
    if (busy) {
        ui->editPassword->setEnabled(false);
        ui->editPasswordCommand->setEnabled(false);
        ui->editNewCalendar->setEnabled(false);
    } else {
        // Only one of the two password fields may come back, so the choice is left to
        // FollowChoices instead of enabling both.
        FollowChoices();
        // The job is over, so its flag is let go; the handlers rely on this happening before they
        // start another attempt.
        running.reset();
    }
}

// Stops at the first entry that will not do, tells the user and puts the focus there, so a caller
// only has to return on false. `setUp` is false for a test, which needs no calendar name.
bool SyncDialog::ReadEntries(Entered& entered, bool setUp)
{
    // StrictMode refuses a malformed address instead of repairing it into one the user did not
    // type.
    const QUrl url(ui->editServer->text().trimmed(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    // A password in the address would end up in the account file.
    if (!url.isValid() || url.host().isEmpty() || !url.password().isEmpty() ||
        (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
        prompts.Tell(BoxKind::Warning, MessageText(msg::SyncNeedsAddress));
        ui->editServer->setFocus();
        return false;
    }
    entered.server = url;
    entered.server.setUserInfo(QString());
    entered.user = ui->editUser->text().trimmed();
    if (entered.user.isEmpty()) {
        prompts.Tell(BoxKind::Warning, MessageText(msg::SyncNeedsUser));
        ui->editUser->setFocus();
        return false;
    }
    if (ui->rbStorePassword->isChecked()) {
        QByteArray typed = ui->editPassword->text().toUtf8();
        entered.password = SecretBytes(typed);
        WipeBytes(typed);
        // Decides whether SetUpDone writes to the secret store; a password read back from there
        // leaves it false.
        entered.typed = !entered.password.IsEmpty();
        // The stored password serves as long as the user stays the same. The secret store is
        // asked on this thread: its library keeps state that belongs to the thread that uses it.
        const bool keep = hadStoredPassword && !entered.typed && old.user == entered.user;
        // With a password stored for "ann", an empty field is accepted while the user is still
        // "ann"; changing it to "bob" makes typing a password necessary.
        if (!entered.typed && !keep) {
            prompts.Tell(BoxKind::Warning, MessageText(msg::SyncNeedsPassword));
            ui->editPassword->setFocus();
            return false;
        }
        QString why;
        if (!entered.typed &&
            secrets.Read(SyncSecretKey(folder), entered.password, why) != SecretStore::Result::Ok) {
            Tell(why.isEmpty() ? MessageText(msg::SyncPasswordNotStored) : why);
            ui->editPassword->setFocus();
            return false;
        }
    } else {
        // The password stays empty and `typed` false on this path, so a command's output never
        // reaches the secret store through this dialog.
        entered.command = ui->editPasswordCommand->text().trimmed();
        if (entered.command.isEmpty()) {
            prompts.Tell(BoxKind::Warning, MessageText(msg::SyncNeedsPassword));
            ui->editPasswordCommand->setFocus();
            return false;
        }
    }
    // Before the server's calendars are listed, no name means the only one there is.
    if (setUp && NewCalendarChosen() && ui->cbCalendar->count() > 1 &&
        ui->editNewCalendar->text().trimmed().isEmpty()) {
        prompts.Tell(BoxKind::Warning, MessageText(msg::SyncNeedsCalendarName));
        ui->editNewCalendar->setFocus();
        return false;
    }
    entered.fingerprint = fingerprint;
    return true;
}

bool SyncDialog::TrustCertificate(const DavError& error)
{
    // Other failures, and a certificate error without a fingerprint, leave nothing to confirm, so
    // no question is asked.
    if (error.kind != DavErrorKind::Tls || error.fingerprint.isEmpty())
        return false;
    const QString question = MessageText(msg::SyncTrustCertificate).arg(error.message);
    if (prompts.Ask(BoxKind::Confirmation, Buttons::YesNo, question) != Answer::Yes)
        return false;
    // Kept in the dialog only: the next ReadEntries copies it into the entries, and it reaches the
    // account when OK succeeds. Cancel discards it.
    fingerprint = error.fingerprint;
    return true;
}

void SyncDialog::testConnection()
{
    Entered entered;
    if (!ReadEntries(entered, false))
        return;
    SetBusy(true);
    Tell(MessageText(msg::SyncConnecting));
    // The first function runs off the window's thread and works on its own copy of the entries, so
    // it touches no widget. The second one does, and checks first that the dialog still exists.
    running = jobs.Run<Found>(
        [entered](const std::atomic<bool>& stop) {
            Found found;
            const std::unique_ptr<CalDavClient> client = SignIn(entered, stop, found.problem);
            if (client)
                found.discovery = DiscoverCalendars(*client, entered.server);
            return found;
        },
        [self = QPointer<SyncDialog>(this)](const Found& found) {
            if (self)
                self->TestDone(found);
        });
}

void SyncDialog::TestDone(const Found& found)
{
    // Comes first because a retry below makes the form busy again and sets a new flag, which a
    // later reset would lose.
    SetBusy(false);
    const DavError& error = found.discovery.error;
    if (!found.problem.isEmpty()) {
        Tell(found.problem);
        return;
    }
    if (error.IsError()) {
        // Shown before the question about the certificate, so the reason is still there if the
        // user answers no.
        Tell(error.message);
        if (TrustCertificate(error))
            testConnection();
        return;
    }
    ShowCalendars(found.discovery.calendars);
    QStringList names;
    for (const DavCollection& c : found.discovery.calendars) {
        // The same filter as in ShowCalendars, so the message names the calendars that the list
        // offers.
        if (c.HoldsTodos())
            names.append(u'"' + c.displayName + u'"');
    }
    Tell(names.isEmpty()
             ? MessageText(msg::SyncNoCalendarYet)
             : MessageText(msg::SyncConnectionWorks).arg(names.join(QStringLiteral(", "))));
}

// OK only starts the work. The dialog stays open until SetUpDone calls the base class's accept,
// and any failure leaves it open for another try.
void SyncDialog::accept()
{
    Entered entered;
    if (!ReadEntries(entered, true))
        return;
    // A calendar from the list is set up from its own address; a new one, or none chosen yet,
    // is looked for (or made) by name from the address given.
    QUrl start = entered.server;
    // Stays empty for a listed calendar, and also for a new one left unnamed while "New calendar"
    // is the only item, which ReadEntries lets through.
    QString name;
    const bool newCalendar = NewCalendarChosen();
    if (newCalendar)
        name = ui->editNewCalendar->text().trimmed();
    else if (const QString url = ui->cbCalendar->currentData().toString(); !url.isEmpty())
        start = QUrl(url);
    SetBusy(true);
    Tell(MessageText(msg::SyncSettingUp));
    // The completion gets the entries too: the account must be built from what the server
    // accepted, not from what the fields hold by then.
    running = jobs.Run<SetUp>(
        [entered, start, name](const std::atomic<bool>& stop) {
            SetUp done;
            const std::unique_ptr<CalDavClient> client = SignIn(entered, stop, done.problem);
            if (client)
                done.setup = FindOrCreateCalendar(*client, start, name);
            return done;
        },
        [self = QPointer<SyncDialog>(this), entered](const SetUp& setUp) {
            if (self)
                self->SetUpDone(setUp, entered);
        });
}

void SyncDialog::SetUpDone(const SetUp& setUp, const Entered& entered)
{
    SetBusy(false);
    const DavError& error = setUp.setup.error;
    if (error.IsError()) {
        Tell(error.message);
        // Runs the whole of OK again, so the entries are read afresh and now carry the confirmed
        // fingerprint.
        if (TrustCertificate(error))
            accept();
        return;
    }
    const QString problem = !setUp.problem.isEmpty() ? setUp.problem : setUp.setup.problem;
    if (!problem.isEmpty()) {
        Tell(problem);
        return;
    }
    // Kept only once the server took it: a mistyped password is not kept.
    QString why;
    // A failed write keeps the dialog open, though the calendar is already set up on the server;
    // the message points to the password command as the other way.
    if (entered.typed &&
        secrets.Write(SyncSecretKey(folder), entered.password, why) != SecretStore::Result::Ok) {
        Tell(why + QLatin1Char(' ') + MessageText(msg::SyncUseCommand));
        return;
    }
    const DavCollection& c = setUp.setup.collection;
    result.server = entered.server.toString(QUrl::FullyEncoded);
    result.user = entered.user;
    // Encoded as ShowCalendars encodes its items, since the account's calendar is found again by
    // comparing these strings.
    result.collection = c.url.toString(QUrl::FullyEncoded);
    result.calendarName = c.displayName;
    result.passwordCommand = entered.command;
    result.trustedFingerprint = entered.fingerprint;
    // Switched off is stored as 0 whatever the spin box shows, which the constructor reads back as
    // unchecked.
    result.intervalMinutes = ui->cbInterval->isChecked() ? ui->spinInterval->value() : 0;
    result.syncAtStartAndExit = ui->cbStartExit->isChecked();
    ui->editPassword->clear();
    // The base class's version: the dialog's own accept would start another set-up.
    QDialog::accept();
}

void SyncDialog::reject()
{
    if (running)
        running->store(true);
    QDialog::reject();
}

void SyncDialog::forgetAccount()
{
    if (prompts.Ask(BoxKind::Confirmation, Buttons::YesNo, MessageText(msg::SyncForgetQuestion)) !=
        Answer::Yes)
        return;
    // done() goes through neither accept nor reject, so the flag has to be raised here. Nothing is
    // deleted by the dialog; the caller acts on the result Forgotten.
    if (running)
        running->store(true);
    done(Forgotten);
}
