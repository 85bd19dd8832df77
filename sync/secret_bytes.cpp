#include "sync/secret_bytes.h"

#include <cstring>

#include <sys/prctl.h>

void WipeBytes(void* data, qsizetype size)
{
    if (data && size > 0)
        ::explicit_bzero(data, size_t(size));
}

void WipeBytes(QByteArray& bytes)
{
    // Only a buffer of our own is wiped: a shared one belongs to another copy too.
    if (!bytes.isDetached())
        bytes = QByteArray();
    else
        WipeBytes(bytes.data(), bytes.size());
    bytes.clear();
}

SecretBytes::SecretBytes(const QByteArray& source)
    : bytes(source.constData(), source.size())  // a deep copy, never a shared buffer
{
}

SecretBytes::SecretBytes(const SecretBytes& other)
    : bytes(other.bytes.constData(), other.bytes.size())
{
}

SecretBytes& SecretBytes::operator=(const SecretBytes& other)
{
    if (this != &other) {
        Clear();
        bytes = QByteArray(other.bytes.constData(), other.bytes.size());
    }
    return *this;
}

SecretBytes::SecretBytes(SecretBytes&& other) noexcept
    : bytes(std::move(other.bytes))
{
    other.bytes = QByteArray();
}

SecretBytes& SecretBytes::operator=(SecretBytes&& other) noexcept
{
    if (this != &other) {
        Clear();
        bytes = std::move(other.bytes);
        other.bytes = QByteArray();
    }
    return *this;
}

SecretBytes::~SecretBytes()
{
    Clear();
}

void SecretBytes::Clear()
{
    WipeBytes(bytes);
}

void ProtectProcessMemory()
{
    ::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
}
