#include "shell/password.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QPasswordDigestor>
#include <QRandomGenerator>
#include <QStringList>

namespace {
const QLatin1String Marker("$pbkdf2-sha256$");
constexpr int SaltBytes = 16;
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
    const QStringList parts = stored.mid(Marker.size()).split(u'$');
    bool ok = false;
    const int iterations = parts.size() == 3 ? parts[0].toInt(&ok) : 0;
    if (!ok || iterations < 1)
        return PasswordMatch::No;
    const QByteArray salt = QByteArray::fromBase64(parts[1].toLatin1());
    const QByteArray digest = QByteArray::fromBase64(parts[2].toLatin1());
    if (salt.isEmpty() || digest.size() != DigestBytes)
        return PasswordMatch::No;
    return SameBytes(Derive(entered, salt, iterations), digest) ? PasswordMatch::Yes
                                                                : PasswordMatch::No;
}

QString LegacyTransform(const QString& text)
{
    QString result = text;
    for (qsizetype i = 0; i + 1 < result.size(); i += 2)
        std::swap(result[i], result[i + 1]);
    for (qsizetype i = 0; i < result.size(); ++i)
        result[i] = QChar(char16_t((result[i].unicode() + i + 1) % 256));
    return result;
}
