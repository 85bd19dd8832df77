#pragma once

#include "shell/prompts.h"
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

// Rows read back equal the rows written, up to the empty cells that pad them to the width.
inline bool SameRows(const StringTable& a, const StringTable& b, int width)
{
    if (a.RowCount() != b.RowCount())
        return false;
    for (int r = 0; r < a.RowCount(); ++r) {
        for (int c = 0; c < width; ++c) {
            if (a.Cell(c, r) != b.Cell(c, r))
                return false;
        }
    }
    return true;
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
