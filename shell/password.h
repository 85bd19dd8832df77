#pragma once

#include <QString>

// The stored form of the start-up password ("Other" / "Item0"): a salted PBKDF2-HMAC-SHA-256
// digest with its iteration count, so the count can be raised later, written as
//   $pbkdf2-sha256$<iterations>$<salt, base64>$<digest, base64>
// Older values hold the password under a reversible transform, without the marker; they are
// still accepted, and rewritten in the hashed form at the first successful entry.
inline constexpr int PasswordIterations = 600000;
// A stored count above this is taken for damage, not for a stronger setting.
inline constexpr int MaxPasswordIterations = 10000000;

QString HashPassword(const QString& password, int iterations = PasswordIterations);

enum class PasswordMatch { No, Yes, YesLegacy, Damaged };
// Whether `entered` is the password stored as `stored`. An empty `stored` means no password:
// only an empty entry matches. The digests are compared in constant time. A hashed value whose
// count, salt or digest is out of bounds is Damaged: no entry can match it.
PasswordMatch VerifyPassword(const QString& entered, const QString& stored);
inline bool IsPassword(const QString& entered, const QString& stored)
{
    const PasswordMatch match = VerifyPassword(entered, stored);
    return match == PasswordMatch::Yes || match == PasswordMatch::YesLegacy;
}

// The older program's reversible form: the characters of each pair exchanged, then each
// character at 1-based position i raised by i, modulo 256.
QString LegacyTransform(const QString& text);
