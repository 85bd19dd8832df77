// The common table format: per-line decoding, splitting and writing back.
#include "fuzz/fuzz_support.h"
#include "store/data_files.h"

#include <QStringDecoder>

#include <algorithm>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    StartFuzzApplication(argc, argv);
    return 0;
}

namespace {
// The rows as the plainest reading of the format gives them: lines at CR, LF or CR LF, each
// line UTF-8 when it is valid UTF-8 and Windows-1252 otherwise, cells at every TAB.
QList<QStringList> ReferenceRows(const QByteArray& bytes)
{
    QList<QByteArray> lines;
    QByteArray line;
    bool pending = false;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (c == '\r' || c == '\n') {
            lines.append(line);
            line.clear();
            pending = false;
            if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')
                ++i;
        } else {
            line.append(c);
            pending = true;
        }
    }
    if (pending)
        lines.append(line);
    QList<QStringList> rows;
    for (qsizetype l = 0; l < lines.size(); ++l) {
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless |
                                                      QStringDecoder::Flag::ConvertInitialBom);
        QString text = utf8.decode(lines[l]);
        if (utf8.hasError()) {
            text = QString(lines[l].size(), Qt::Uninitialized);
            for (qsizetype i = 0; i < lines[l].size(); ++i)
                text[i] = Cp1252ToUnicode(static_cast<unsigned char>(lines[l][i]));
        } else if (l == 0 && text.startsWith(QChar(0xFEFF))) {
            text.remove(0, 1);  // the byte order mark of a UTF-8 file
        }
        rows.append(text.isEmpty() ? QStringList() : text.split(u'\t'));
    }
    if (rows.isEmpty())
        rows.append(QStringList());
    return rows;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = InputBytes(data, size);
    StringTable table;
    ReadTableBytes(bytes, table);
    const QList<QStringList> reference = ReferenceRows(bytes);
    Require(table.RowCount() == reference.size(), "one row per line");
    int width = 1;
    for (int r = 0; r < table.RowCount(); ++r) {
        Require(table.Row(r) == reference[r], "cells as the plain reading gives them");
        width = std::max(width, table.CellCount(r));
    }
    // Saved and read again, every cell comes back byte for byte.
    StringTable back;
    ReadTableBytes(FormatTableBytes(table, width), back);
    Require(SameCells(table, back, width), "a written table reads back byte for byte");
    const QStringList lines = ReadTextLines(bytes);
    Require(lines.size() <= table.RowCount(), "lines and rows end at the same breaks");
    return 0;
}
