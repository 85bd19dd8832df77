#pragma once

#include <QByteArray>
#include <QString>

// What went wrong with a request to the CalDAV server. The command line turns Unreachable into
// its own exit status (nothing was changed then) and every other kind into a server error.
enum class DavErrorKind {
    None,
    Unreachable,  // no connection, no answer in time, the connection broke
    Auth,         // the server refused the user name or password (401)
    Http,         // any other error status from the server
    Protocol,     // an answer the client cannot use: not XML, too large, a refused redirect
    Tls,          // the server's certificate could not be verified
};

struct DavError {
    DavErrorKind kind = DavErrorKind::None;
    int status = 0;       // the HTTP status when the server answered, else 0
    QString message;      // for people: what happened and the server's own words, no secrets
    QString fingerprint;  // Tls: the SHA-256 fingerprint of the certificate (AB:CD:...)

    bool IsError() const { return kind != DavErrorKind::None; }
};

// The server's own words from an error answer, short and printable: the elements of a DAV error
// body ("valid-sync-token"), else the first line of a text or HTML body, at most 200
// characters. `secret`, when the server echoes it, is masked.
QString ServerWords(const QByteArray& body, const QByteArray& contentType,
                    const QByteArray& secret = QByteArray());
// A text from the network, made safe to print: control characters and line breaks become
// blanks, runs of blanks one, and it is cut to `limit` characters.
QString PrintableText(const QString& text, int limit = 200);
// A SHA-256 fingerprint as colon-separated upper-case hex pairs; the same form from a text that
// has the 64 hex digits with or without separators, else an empty text.
QString FormatFingerprint(const QByteArray& digest);
QString NormalizeFingerprint(const QString& text);
