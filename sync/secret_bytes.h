#pragma once

#include <QByteArray>

// A password held in memory: one buffer of its own, overwritten with zeros when it goes, so a
// freed block or a later core dump of the program does not keep it.
class SecretBytes {
public:
    SecretBytes() = default;
    explicit SecretBytes(const QByteArray& bytes);
    SecretBytes(const SecretBytes& other);
    SecretBytes& operator=(const SecretBytes& other);
    SecretBytes(SecretBytes&& other) noexcept;
    SecretBytes& operator=(SecretBytes&& other) noexcept;
    ~SecretBytes();

    bool IsEmpty() const { return bytes.isEmpty(); }
    const QByteArray& Bytes() const { return bytes; }
    void Clear();

private:
    QByteArray bytes;
};

// Overwrites a buffer with zeros in a way the compiler keeps.
void WipeBytes(void* data, qsizetype size);
// The same for a byte array that only this code holds.
void WipeBytes(QByteArray& bytes);

// Keeps the process from leaving a core dump or being read by a debugger of the same user while
// it holds a password.
void ProtectProcessMemory();
