#pragma once

#include "base/prompts.h"
#include "store/string_table.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QStringList>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

// The messages of the converters need the shipped files, found beside the program.
inline void StartFuzzApplication(int* argc, char*** argv)
{
    static QCoreApplication app(*argc, *argv);
}

inline QByteArray InputBytes(const uint8_t* data, size_t size)
{
    return QByteArray(reinterpret_cast<const char*>(data), qsizetype(size));
}

inline void Require(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "broken: %s\n", what);
        std::abort();
    }
}

// Rows read back hold the bytes of the rows written, up to the empty cells that pad them to
// the width.
inline bool SameCells(const StringTable& a, const StringTable& b, int width)
{
    if (a.RowCount() != b.RowCount())
        return false;
    for (int r = 0; r < a.RowCount(); ++r) {
        for (int c = 0; c < width; ++c) {
            if (a.CellView(c, r) != b.CellView(c, r))
                return false;
        }
    }
    return true;
}

// Windows-1252, written out plainly for the reference readings.
inline char16_t Cp1252ToUnicode(unsigned char b)
{
    static const char16_t High[32] = {
        0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
    return b >= 0x80 && b < 0xA0 ? High[b - 0x80] : char16_t(b);
}

class SilentPrompts final : public Prompts {
public:
    int shown = 0;
    bool Confirm(const ConfirmKey&, const QString&) override { return true; }
    Answer Ask(BoxKind, Buttons, const QString&) override
    {
        ++shown;
        return Answer::Ok;
    }
};
