#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <algorithm>
#include <functional>
#include <utility>

// One output buffer written through a pointer: appending to a QByteArray piece by piece costs
// more than the text itself. With a sink, the bytes go out whenever a chunk is full, so that a
// large output never stands whole in memory (fresh pages cost more than writing them out).
class OutputBuffer {
public:
    using Sink = std::function<void(QByteArrayView)>;

    // `expected` sizes the buffer of an output kept whole; `sink` (when given) takes the
    // chunks instead and must outlive the buffer.
    explicit OutputBuffer(qsizetype expected, const Sink* sink = nullptr)
        : sink(sink)
    {
        bytes.resize(std::max<qsizetype>(sink ? ChunkSize : expected, 64));
    }
    // Room for at least n more bytes; Commit tells how many were written.
    char* Room(qsizetype n)
    {
        if (used + n > bytes.size()) {
            if (sink && used > 0) {
                (*sink)(QByteArrayView(bytes.constData(), used));
                used = 0;
            }
            if (used + n > bytes.size())
                bytes.resize(std::max(bytes.size() * 2, used + n));
        }
        return bytes.data() + used;
    }
    void Commit(char* end) { used = end - bytes.data(); }
    void Append(const char* p, qsizetype n)
    {
        char* at = Room(n);
        std::copy(p, p + n, at);
        Commit(at + n);
    }
    // What was written (nothing with a sink: the rest goes to it).
    QByteArray Take()
    {
        if (sink) {
            if (used > 0)
                (*sink)(QByteArrayView(bytes.constData(), used));
            used = 0;
            return QByteArray();
        }
        bytes.truncate(used);
        return std::move(bytes);
    }

private:
    static constexpr qsizetype ChunkSize = qsizetype(1) << 18;
    const Sink* sink;
    QByteArray bytes;
    qsizetype used = 0;
};
