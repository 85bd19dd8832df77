#pragma once

#include "sync/secret_bytes.h"
#include "sync/sync_state.h"

#include <QString>

// The password of a sync account comes either from a command the user configured (the way mail
// and sync tools ask `pass` or `secret-tool`) or from the desktop's secret store.

struct PasswordCommandLimits {
    int timeoutMs = 120000;     // long enough for a passphrase prompt of the command
    qint64 outputLimit = 4096;  // bytes of standard output read at most
};

// Runs the command line through /bin/sh -c, as mail tools do: it is the user's own command.
// Its first line of standard output is the password (without the line end); its standard
// error goes to ours, where its own prompts and complaints belong. False with the reason in
// `error` when it fails, times out, prints too much or prints nothing.
bool RunPasswordCommand(const QString& command, SecretBytes& password, QString& error,
                        const PasswordCommandLimits& limits = PasswordCommandLimits());

// Reads one line from standard input as a password, up to 4 KiB.
bool ReadPasswordLine(int fd, SecretBytes& password);

// The desktop's secret store (the Secret Service through QtKeychain). Each call waits for the
// store; none stores the password anywhere else when the store is missing.
class SecretStore {
public:
    virtual ~SecretStore() = default;
    enum class Result { Ok, NotFound, Unavailable, Failed };
    virtual Result Read(const QString& key, SecretBytes& secret, QString& error) = 0;
    virtual Result Write(const QString& key, const SecretBytes& secret, QString& error) = 0;
    virtual Result Remove(const QString& key, QString& error) = 0;
};

class KeychainStore final : public SecretStore {
public:
    explicit KeychainStore(int timeoutMs = 30000)
        : timeoutMs(timeoutMs)
    {
    }
    Result Read(const QString& key, SecretBytes& secret, QString& error) override;
    Result Write(const QString& key, const SecretBytes& secret, QString& error) override;
    Result Remove(const QString& key, QString& error) override;

private:
    int timeoutMs;
};

// The name the program's entries have in the secret store.
inline constexpr const char* SecretStoreService = "Tasklane PRO";

// The key of a dataset's password in the secret store.
QString SyncSecretKey(const QString& datasetFolder);

// The password of the dataset's account, from its command or from the store; false with the
// reason when there is none to be had.
bool FetchAccountPassword(const SyncAccount& account, const QString& datasetFolder,
                          SecretStore& store, SecretBytes& password, QString& error,
                          const PasswordCommandLimits& limits = PasswordCommandLimits());
