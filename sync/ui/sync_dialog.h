#pragma once

#include "sync/caldav_client.h"
#include "sync/caldav_discovery.h"
#include "sync/sync_state.h"
#include "sync/ui/dav_jobs.h"

#include <QDialog>

#include <atomic>
#include <memory>

namespace Ui {
class SyncDialog;
}
class Prompts;
class SecretStore;
class SettingsStore;

// The sync account of one dataset: the server, the user, where the password comes from (the
// secret store or a command that prints it), the calendar (one the server has, found by Test
// connection, or a new one) and when to sync. OK sets the account up on the server, off the
// window's thread, and closes once the server agreed; the caller keeps the account. A
// certificate that cannot be verified is trusted only when the user confirms its fingerprint.
class SyncDialog : public QDialog {
    Q_OBJECT
public:
    // The result besides Accepted and Rejected: the user chose to forget the account.
    static constexpr int Forgotten = 2;

    // `account` null: none is set up yet.
    SyncDialog(const SyncAccount* account, const QString& datasetFolder, DavJobs& jobs,
               SecretStore& secrets, SettingsStore& store, Prompts& prompts,
               QWidget* parent = nullptr);
    ~SyncDialog() override;

    // After Accepted: the account as set up.
    const SyncAccount& Account() const { return result; }

    void accept() override;
    void reject() override;
    void testConnection();
    void forgetAccount();

private:
    struct Entered {
        QUrl server;
        QString user;
        SecretBytes password;  // typed, or the one in the secret store; empty with a command
        bool typed = false;    // typed now: it goes to the secret store once the server took it
        QString command;
        QString fingerprint;
    };
    struct Found {
        DavDiscovery discovery;
        QString problem;  // no password to be had, say
    };
    struct SetUp {
        CalendarSetup setup;
        QString problem;
    };
    // A client with the entries' server options and credentials, on a job's thread; none,
    // with the reason in `problem`, when the password command gave no password.
    static std::unique_ptr<CalDavClient> SignIn(const Entered& entered,
                                                const std::atomic<bool>& stop, QString& problem);

    bool ReadEntries(Entered& entered, bool setUp);
    void Tell(const QString& text);
    void SetBusy(bool busy);
    void FollowChoices();
    void ShowCalendars(const QList<DavCollection>& calendars);
    bool NewCalendarChosen() const;
    // A certificate that could not be verified: true when the user trusts it (then kept).
    bool TrustCertificate(const DavError& error);
    void TestDone(const Found& found);
    void SetUpDone(const SetUp& setUp, const Entered& entered);
    void changeEvent(QEvent* event) override;

    std::unique_ptr<Ui::SyncDialog> ui;
    DavJobs& jobs;
    SecretStore& secrets;
    Prompts& prompts;
    QString folder;
    SyncAccount old;
    bool hadAccount = false;
    bool hadStoredPassword = false;
    QString fingerprint;  // trusted for this server, given or confirmed
    SyncAccount result;
    DavJobs::StopFlag running;  // the job the dialog waits for
};
