/*
 * Holds the two help texts and the option list of `sync` as inline definitions, so that several
 * source files can include them without a clash at link time. MakeSyncCommand hands all three to
 * MakeForwardedCommand.
 */
#pragma once

// What `sync` takes on the command line, in the sync helper program and in tasklane-cli, which
// runs it there (cli_forward.h).

#include "app/cli/cli_command.h"

// Keep this text and the description to Latin-1 characters: MakeSyncCommand converts both with
// QString::fromLatin1.
inline constexpr const char* SyncSynopsis =
    "sync | sync setup --url URL --user NAME (--password-command CMD | --password-stdin) "
    "[--calendar NAME] [--trust-fingerprint SHA256] | sync status | sync forget";

inline constexpr const char* SyncDescription =
    "sync: one two-way sync of the dataset's tasks with its calendar; prints \"sync: sent N, "
    "received N, deleted here N, deleted there N, conflicts N\". setup: find the CalDAV calendar "
    "for the dataset's to-dos from URL (the server's root, the user's principal or the calendar "
    "itself) and keep the account; --calendar picks the calendar of that name, or creates it; "
    "the password comes from CMD (run through /bin/sh at each sync) or once from standard input "
    "into the desktop's secret store; prints the calendar's URL. status: the account and the "
    "last sync. forget: remove the account and the sync state; the tasks stay. A server that "
    "cannot be reached exits with 4";

inline QList<QCommandLineOption> SyncOptions()
{
    // password-stdin is the only flag: it takes no value, as the password itself is read from
    // standard input.
    return {CliValued("url", "URL"),
            CliValued("user", "NAME"),
            CliValued("password-command", "CMD"),
            CliFlag("password-stdin"),
            CliValued("calendar", "NAME"),
            CliValued("trust-fingerprint", "SHA256")};
}
