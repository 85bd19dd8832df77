/*
 * Makes and checks the stored form of the start-up password. HashPassword() joins the marker, the
 * count, a fresh salt and the digest into one string; VerifyPassword() takes it apart, derives a
 * digest from the entry with the same salt and count, and compares the two. Values without the
 * marker are compared through LegacyTransform() instead.
 */
#include "shell/password.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QPasswordDigestor>
#include <QRandomGenerator>
#include <QStringList>

#include <algorithm>

namespace {
const QLatin1String Marker("$pbkdf2-sha256$");
constexpr int SaltBytes = 16;
// HashPassword() must stay within these bounds: a SaltBytes outside them would make newly written
// values count as damaged.
constexpr int MinSaltBytes = 16;
constexpr int MaxSaltBytes = 64;
// A different length here would make the digests already stored count as damaged.
constexpr int DigestBytes = 32;

QByteArray Derive(const QString& password, const QByteArray& salt, int iterations)
{
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, password.toUtf8(), salt,
                                              iterations, DigestBytes);
}

bool SameBytes(const QByteArray& a, const QByteArray& b)
{
    // Every byte is looked at whatever the first difference, so the time tells nothing.
    if (a.size() != b.size())
        return false;
    // Collects the differing bits of all byte pairs; it stays 0 only if every pair is equal.
    unsigned char diff = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

bool SameText(const QString& a, const QString& b)
{
    return SameBytes(a.toUtf8(), b.toUtf8());
}
}  // namespace

// The random salt makes two calls with the same password give different strings, so results can't
// be compared with each other, only checked by VerifyPassword(). An iteration count outside 1 to
// MaxPasswordIterations would give a value that is later reported as damaged.
QString HashPassword(const QString& password, int iterations)
{
    QByteArray salt(SaltBytes, Qt::Uninitialized);
    QRandomGenerator::system()->generate(salt.begin(), salt.end());
    const QByteArray digest = Derive(password, salt, iterations);
    return Marker + QString::number(iterations) + u'$' + QString::fromLatin1(salt.toBase64()) +
           u'$' + QString::fromLatin1(digest.toBase64());
}

PasswordMatch VerifyPassword(const QString& entered, const QString& stored)
{
    if (stored.isEmpty())
        return entered.isEmpty() ? PasswordMatch::Yes : PasswordMatch::No;
    if (!stored.startsWith(Marker))
        return SameText(LegacyTransform(entered), stored) ? PasswordMatch::YesLegacy
                                                          : PasswordMatch::No;
    // A value outside what this program writes is damaged: an absurd count would keep the
    // prompt busy for hours, a cut digest would refuse every password as a wrong one.
    const QStringList parts = stored.mid(Marker.size()).split(u'$');
    if (parts.size() != 3)
        return PasswordMatch::Damaged;
    const QString& count = parts[0];
    // toInt() would also take a sign or surrounding spaces, hence the digit test. Nine digits give
    // at most 999999999, which fits an int; the real limit is checked below.
    bool ok =
        !count.isEmpty() && count.size() <= 9 &&
        std::all_of(count.cbegin(), count.cend(), [](QChar c) { return c >= u'0' && c <= u'9'; });
    const int iterations = ok ? count.toInt(&ok) : 0;
    // Without the abort option, invalid characters would be skipped and a damaged salt could still
    // decode.
    const auto salt = QByteArray::fromBase64Encoding(parts[1].toLatin1(),
                                                     QByteArray::AbortOnBase64DecodingErrors);
    const auto digest = QByteArray::fromBase64Encoding(parts[2].toLatin1(),
                                                       QByteArray::AbortOnBase64DecodingErrors);
    if (!ok || iterations < 1 || iterations > MaxPasswordIterations || !salt ||
        salt.decoded.size() < MinSaltBytes || salt.decoded.size() > MaxSaltBytes || !digest ||
        digest.decoded.size() != DigestBytes)
        return PasswordMatch::Damaged;
    return SameBytes(Derive(entered, salt.decoded, iterations), digest.decoded) ? PasswordMatch::Yes
                                                                                : PasswordMatch::No;
}

// "abc" becomes "bac" by swapping pairs, the odd last character staying in place; adding 1, 2 and
// 3 then gives "ccf". The swap must come first, because the amount added depends on the final
// position.
QString LegacyTransform(const QString& text)
{
    QString result = text;
    for (qsizetype i = 0; i + 1 < result.size(); i += 2)
        std::swap(result[i], result[i + 1]);
    for (qsizetype i = 0; i < result.size(); ++i)
        result[i] = QChar(char16_t((result[i].unicode() + i + 1) % 256));
    return result;
}
