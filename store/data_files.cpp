#include "store/data_files.h"

#include "platform/atomic_file.h"
#include "platform/paths.h"
#include "shell/language.h"
#include "shell/prompts.h"
#include "store/data_folder.h"
#include "store/day_number.h"
#include "store/name_list.h"
#include "store/task_fields.h"
#include "store/workspace.h"

#include <QDir>
#include <QFileInfo>
#include <QStringDecoder>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string_view>
#include <utility>
#include <vector>

namespace {
// Windows-1252 at 0x80..0x9F; the five unassigned bytes map to the C1 controls, as Windows does.
constexpr char16_t Cp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

QString DecodeWindows1252(const char* bytes, qsizetype size)
{
    QString text(size, Qt::Uninitialized);
    char16_t* out = reinterpret_cast<char16_t*>(text.data());
    for (qsizetype i = 0; i < size; ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        out[i] = b >= 0x80 && b < 0xA0 ? Cp1252High[b - 0x80] : char16_t(b);
    }
    return text;
}

// Whether the bytes are UTF-8, checked in pieces so that no copy of the whole file is made.
// A piece never ends inside a multi-byte sequence (at most three continuation bytes follow
// its lead byte; more are invalid anyway).
bool IsUtf8(const QByteArray& bytes)
{
    constexpr qsizetype Piece = 1 << 16;
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString buffer(Piece, Qt::Uninitialized);
    const char* p = bytes.constData();
    const qsizetype n = bytes.size();
    auto continuation = [p](qsizetype i) {
        return (static_cast<unsigned char>(p[i]) & 0xC0) == 0x80;
    };
    for (qsizetype from = 0; from < n;) {
        qsizetype to = std::min(n, from + Piece);
        for (int back = 0; back < 3 && to < n && to > from + 1 && continuation(to); ++back)
            --to;
        utf8.appendToBuffer(buffer.data(), QByteArrayView(p + from, to - from));
        if (utf8.hasError())
            return false;
        from = to;
    }
    return true;
}

bool IsFieldBreak(char16_t c)
{
    return c == u'\t' || c == u'\r' || c == u'\n';
}

// Splits at line ends (CR, LF, CR LF) and, when `splitTabs`, at TABs; `makeCell` turns a run of
// characters into a cell, `lineDone` gets each line. Works on text and on raw bytes alike.
template <typename Char, typename MakeCell, typename LineDone>
void ScanLines(const Char* p, qsizetype n, bool splitTabs, MakeCell makeCell, LineDone lineDone)
{
    QStringList row;
    qsizetype cellStart = 0;
    qsizetype lastWidth = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const auto c = p[i];
        if (c > Char('\r'))
            continue;
        if (c == Char('\t') && splitTabs) {
            if (row.isEmpty() && lastWidth > 1)
                row.reserve(lastWidth);
            row.append(makeCell(p + cellStart, i - cellStart, row.size()));
            cellStart = i + 1;
        } else if (c == Char('\r') || c == Char('\n')) {
            // An empty line is a row of no stored cells, which reads as empty.
            if (!row.isEmpty() || i > cellStart)
                row.append(makeCell(p + cellStart, i - cellStart, row.size()));
            lastWidth = row.size();
            lineDone(std::move(row));
            row = QStringList();
            if (c == Char('\r') && i + 1 < n && p[i + 1] == Char('\n'))
                ++i;
            cellStart = i + 1;
        }
    }
    if (cellStart < n || !row.isEmpty()) {
        row.append(makeCell(p + cellStart, n - cellStart, row.size()));
        lineDone(std::move(row));
    }
}

template <typename LineDone> void ScanText(QStringView text, bool splitTabs, LineDone lineDone)
{
    ScanLines(
        reinterpret_cast<const char16_t*>(text.data()), text.size(), splitTabs,
        [](const char16_t* p, qsizetype n, qsizetype) {
            return QString(reinterpret_cast<const QChar*>(p), n);
        },
        lineDone);
}

// QString::fromUtf8 drops a leading byte order mark, which inside a file is a character.
QString DecodeUtf8Cell(const char* p, qsizetype n)
{
    if (n >= 3 && std::string_view(p, 3) == "\xEF\xBB\xBF") {
        QStringDecoder keep(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
        return keep.decode(QByteArrayView(p, n));
    }
    return QString::fromUtf8(p, n);
}

// Short cells repeat down a column (completion, priority, project, alarm and recurrence codes):
// a small cache per column, one slot per hash value, shares each text instead of making it
// again, which saves most of the allocations of a large file. A miss costs one comparison.
template <typename Decode> class CellMaker {
public:
    explicit CellMaker(Decode decode)
        : decode(decode)
        , slots(Columns * SlotsPerColumn)
    {
    }
    QString operator()(const char* p, qsizetype n, qsizetype column)
    {
        if (n == 0)
            return QString();
        if (n > MaxShared)
            return decode(p, n);
        const auto* u = reinterpret_cast<const unsigned char*>(p);
        const size_t hash =
            (size_t(n) * 31 + size_t(u[0]) * 7 + size_t(u[n - 1]) * 13 + u[n / 2]) % SlotsPerColumn;
        Slot& slot = slots[std::min<qsizetype>(column, Columns - 1) * SlotsPerColumn + hash];
        if (slot.length == n && std::memcmp(slot.bytes, p, size_t(n)) == 0)
            return slot.text;
        slot.text = decode(p, n);
        slot.length = int(n);
        std::memcpy(slot.bytes, p, size_t(n));
        return slot.text;
    }

private:
    static constexpr qsizetype MaxShared = 16;
    static constexpr qsizetype Columns = 16;
    static constexpr size_t SlotsPerColumn = 64;
    struct Slot {
        char bytes[MaxShared];
        int length = -1;
        QString text;
    };
    Decode decode;
    std::vector<Slot> slots;
};

// The same as scanning DecodeDataBytes(bytes), cell by cell.
template <typename LineDone>
void ScanBytes(const QByteArray& bytes, bool splitTabs, LineDone lineDone)
{
    const char* p = bytes.constData();
    qsizetype n = bytes.size();
    if (IsUtf8(bytes)) {
        if (bytes.startsWith("\xEF\xBB\xBF")) {  // the byte order mark is no text
            p += 3;
            n -= 3;
        }
        CellMaker utf8(DecodeUtf8Cell);
        ScanLines(p, n, splitTabs, std::ref(utf8), lineDone);
    } else {
        CellMaker windows(DecodeWindows1252);
        ScanLines(p, n, splitTabs, std::ref(windows), lineDone);
    }
}

// A cell must not break its line or row: TAB, CR and LF become blanks.
QString CleanCell(const QString& cell)
{
    QString clean = cell;
    for (QChar& c : clean) {
        if (IsFieldBreak(c.unicode()))
            c = u' ';
    }
    return clean;
}

void AppendRows(QString& out, const StringTable& table, int width)
{
    const int rows = table.RowCount();
    for (int r = 0; r < rows; ++r) {
        const QStringList& cells = table.Row(r);
        const int stored = int(std::min<qsizetype>(cells.size(), width));
        for (int c = 0; c < width; ++c) {
            if (c > 0)
                out.append(u'\t');
            if (c < stored)
                out.append(cells[c]);
        }
        out.append(QLatin1String("\r\n"));
    }
}

qsizetype CountFieldBreaks(const QString& text)
{
    const auto* p = reinterpret_cast<const char16_t*>(text.constData());
    return std::count_if(p, p + text.size(), [](char16_t c) { return IsFieldBreak(c); });
}

// The lines of a table, optionally after a format line, with every row `width` cells wide.
QByteArray FormatRows(const StringTable& table, int width, const char* formatNumber)
{
    if (width < 1)
        width = 1;
    QString out;
    out.reserve(qsizetype(table.RowCount()) * (width + 40));
    qsizetype lines = table.RowCount();
    if (formatNumber) {
        out.append(QLatin1String(formatNumber));
        out.append(QString(width - 1, u'\t'));
        out.append(QLatin1String("\r\n"));
        ++lines;
    }
    AppendRows(out, table, width);
    // A reader drops a byte order mark at the start of a file; a first cell that begins with
    // that character keeps it behind a mark of its own.
    if (out.startsWith(QChar(0xFEFF)))
        out.prepend(QChar(0xFEFF));
    // Cells never hold a separator; when one slipped in, the rows are written again cleaned.
    if (CountFieldBreaks(out) != lines * (width - 1 + 2)) {
        StringTable clean(width);
        QList<QStringList> rows;
        rows.reserve(table.RowCount());
        for (int r = 0; r < table.RowCount(); ++r) {
            QStringList cells = table.Row(r);
            for (QString& cell : cells)
                cell = CleanCell(cell);
            rows.append(std::move(cells));
        }
        clean.Assign(std::move(rows));
        return FormatRows(clean, width, formatNumber);
    }
    return out.toUtf8();
}

void SetError(QString* error, const QString& text)
{
    if (error)
        *error = text;
}

QString ProblemText(int message, const QString& path, const QString& reason = QString())
{
    QString text = MessageText(message) + QDir::toNativeSeparators(path);
    if (!reason.isEmpty())
        text += u'\n' + reason;
    return text;
}

bool FolderReady(Workspace& ws, QString* error)
{
    if (CheckDataFolder(ws) == FolderState::Ready)
        return true;
    SetError(error, ProblemText(905, ws.DataPath));
    return false;
}

// The contents of a data file; a missing one is created with `initial` when this program holds
// the dataset's lock (otherwise it is only read as `initial`).
bool ReadDataFile(Workspace& ws, const QString& path, const QByteArray& initial, bool mayCreate,
                  QByteArray& bytes, QString* error)
{
    if (!QFileInfo::exists(path)) {
        bytes = initial;
        if (mayCreate && HoldsDatasetLock(ws))
            WriteFileAtomically(path, initial);
        return true;
    }
    QString reason;
    if (QFileInfo(path).isDir() || !ReadWholeFile(path, bytes, &reason)) {
        SetError(error, ProblemText(906, path, reason));
        return false;
    }
    return true;
}

// Loads one data file of the dataset; an unreadable file is remembered so that it is never
// replaced by the empty stand-in table.
template <typename Apply>
bool LoadDataFile(Workspace& ws, const char* name, const QByteArray& initial, QString* error,
                  Apply apply)
{
    if (!FolderReady(ws, error))
        return false;
    const QString file = QString::fromLatin1(name);
    QByteArray bytes;
    if (!ReadDataFile(ws, DataFilePath(ws, name), initial, true, bytes, error)) {
        ws.UnreadableFiles.insert(file);
        apply(initial);
        return false;
    }
    ws.UnreadableFiles.remove(file);
    apply(bytes);
    return true;
}

bool SaveDataFile(Workspace& ws, const char* name, const QByteArray& bytes, QString* error)
{
    if (!FolderReady(ws, error))
        return false;
    const QString path = DataFilePath(ws, name);
    if (ws.UnreadableFiles.contains(QString::fromLatin1(name))) {
        SetError(error, ProblemText(907, path));
        return false;
    }
    return WriteFileAtomically(path, bytes, error);
}

void LimitWidth(QList<QStringList>& rows, int width)
{
    for (QStringList& cells : rows) {
        if (cells.size() > width)
            cells.resize(width);
    }
}

void AssignRows(StringTable& table, QList<QStringList> rows, int width)
{
    LimitWidth(rows, width);
    table.Assign(std::move(rows));
    table.SetDeclaredWidth(width);
}

QString CellOf(const QStringList& cells, int column)
{
    return column < cells.size() ? cells[column] : QString();
}

int ReadInteger(const QString& text)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok ? value : 0;
}

int FormatNumber(const QList<QStringList>& rows)
{
    return rows.isEmpty() ? 0 : ReadInteger(CellOf(rows.first(), 0));
}

bool HasContent(const QStringList& cells)
{
    return std::any_of(cells.cbegin(), cells.cend(), [](const QString& c) { return !c.isEmpty(); });
}

// Old files keep dates as year, month and day cells; an invalid date means no due date.
QString DateCellsToDayText(const QStringList& cells, int yearColumn)
{
    const int y = ReadInteger(CellOf(cells, yearColumn));
    const int m = ReadInteger(CellOf(cells, yearColumn + 1));
    const int d = ReadInteger(CellOf(cells, yearColumn + 2));
    const QDate date(y, m, d);
    if (y < 1 || y > 9999 || !date.isValid() || date == QDate(2100, 1, 1))
        return QString::number(NoDueDay);
    return FormatDayNumber(DateToDay(date));
}

void SetCellOf(QStringList& cells, int column, const QString& text)
{
    if (cells.size() <= column)
        cells.resize(column + 1);
    cells[column] = text;
}

void RemoveCells(QStringList& cells, int column, int count)
{
    for (int i = 0; i < count && column < cells.size(); ++i)
        cells.removeAt(column);
}

QString CompletionOfOldRow(const QStringList& cells)
{
    return CellOf(cells, TaskField::Completion) == QLatin1String("Y") ? QStringLiteral("100")
                                                                      : QStringLiteral("0");
}

void ConvertOldestTasks(QList<QStringList>& rows)
{
    for (QStringList& cells : rows) {
        if (!HasContent(cells))
            continue;  // an empty line is no task
        SetCellOf(cells, TaskField::Completion, CompletionOfOldRow(cells));
        SetCellOf(cells, TaskField::Due, DateCellsToDayText(cells, 2));
        RemoveCells(cells, 3, 2);
    }
}

void ConvertOldTaskLog(QList<QStringList>& rows)
{
    for (QStringList& cells : rows) {
        if (!HasContent(cells))
            continue;
        SetCellOf(cells, LogField::Due, DateCellsToDayText(cells, 1));
        SetCellOf(cells, 6, DateCellsToDayText(cells, 6));
        RemoveCells(cells, 7, 2);
        RemoveCells(cells, 2, 2);
    }
}

bool AnyContent(const QList<QStringList>& rows)
{
    return std::any_of(rows.cbegin(), rows.cend(), HasContent);
}

QString TwoLines(int first, int second)
{
    return MessageText(first) + u'\n' + MessageText(second);
}

QByteArray NameListBytes(const QStringList& names)
{
    QString out;
    for (const QString& name : names) {
        out.append(CleanCell(name));
        out.append(QLatin1String("\r\n"));
    }
    return out.toUtf8();
}

QStringList NameLines(const QByteArray& bytes)
{
    QStringList lines;
    ScanBytes(bytes, false, [&lines](QStringList&& row) {
        lines.append(row.isEmpty() ? QString() : std::move(row.first()));
    });
    lines.removeAll(QString());  // an empty line names nothing
    return lines;
}

const QByteArray NewTasksFile = QByteArrayLiteral("250\r\n\t\t\t\t\t\t\t\t\r\n");
const QByteArray NewTaskLogFile = QByteArrayLiteral("250\r\n");
const QByteArray NewDiaryFile = QByteArrayLiteral("1\t1\t1\t\t\r\n");
}  // namespace

QString DecodeDataBytes(const QByteArray& bytes)
{
    // Stateless: a sequence cut off at the end of the file is an error too.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    return DecodeWindows1252(bytes.constData(), bytes.size());
}

QList<QStringList> ParseTableText(QStringView text)
{
    QList<QStringList> rows;
    ScanText(text, true, [&rows](QStringList&& row) { rows.append(std::move(row)); });
    if (rows.isEmpty())
        rows.append(QStringList());
    return rows;
}

QList<QStringList> ParseTableBytes(const QByteArray& bytes)
{
    QList<QStringList> rows;
    rows.reserve(bytes.size() / 64 + 1);
    ScanBytes(bytes, true, [&rows](QStringList&& row) { rows.append(std::move(row)); });
    if (rows.isEmpty())
        rows.append(QStringList());
    return rows;
}

QStringList ParseTextLines(QStringView text)
{
    QStringList lines;
    ScanText(text, false, [&lines](QStringList&& row) {
        lines.append(row.isEmpty() ? QString() : std::move(row.first()));
    });
    return lines;
}

QByteArray FormatTableBytes(const StringTable& table, int width)
{
    return FormatRows(table, width, nullptr);
}

bool ReadTableFile(const QString& path, StringTable& table, QString* error)
{
    QByteArray bytes;
    QString reason;
    if (QFileInfo(path).isDir() || !ReadWholeFile(path, bytes, &reason)) {
        SetError(error, ProblemText(906, path, reason));
        return false;
    }
    table.Assign(ParseTableBytes(bytes));
    return true;
}

bool WriteTableFile(const QString& path, const StringTable& table, int width, QString* error)
{
    return WriteFileAtomically(path, FormatTableBytes(table, width), error);
}

QStringList DatasetFiles()
{
    return {QString::fromLatin1(DataFile::Assignees), QString::fromLatin1(DataFile::Diary),
            QString::fromLatin1(DataFile::Projects),  QString::fromLatin1(DataFile::Special),
            QString::fromLatin1(DataFile::TaskLog),   QString::fromLatin1(DataFile::Tasks)};
}

QString DataFilePath(const Workspace& ws, const char* fileName)
{
    return JoinPath(ws.DataPath, QString::fromLatin1(fileName));
}

void ReadTasksBytes(const QByteArray& bytes, StringTable& table, Prompts& prompts)
{
    QList<QStringList> rows = ParseTableBytes(bytes);
    const int format = FormatNumber(rows);
    if (format < 250) {
        // The oldest format has no format line: every row is a task.
        if (AnyContent(rows)) {
            prompts.Tell(BoxKind::Warning, TwoLines(206, 207));
            ConvertOldestTasks(rows);
        }
    } else {
        if (format == 250) {
            for (qsizetype r = 1; r < rows.size(); ++r)
                SetCellOf(rows[r], TaskField::Completion, CompletionOfOldRow(rows[r]));
        }
        rows.removeFirst();
    }
    AssignRows(table, std::move(rows), TaskTableColumns);
}

bool ReadTaskLogBytes(const QByteArray& bytes, StringTable& table, Prompts& prompts)
{
    QList<QStringList> rows = ParseTableBytes(bytes);
    bool converted = false;
    if (FormatNumber(rows) < 250) {
        if (AnyContent(rows)) {
            prompts.Tell(BoxKind::Warning, TwoLines(203, 204));
            ConvertOldTaskLog(rows);
            converted = true;
        }
    } else {
        rows.removeFirst();
    }
    AssignRows(table, std::move(rows), LogTableColumns);
    return converted;
}

QByteArray FormatTasksBytes(const StringTable& table)
{
    return FormatRows(table, TaskTableColumns, "300");
}

QByteArray FormatTaskLogBytes(const StringTable& table)
{
    return FormatRows(table, LogTableColumns, "250");
}

bool LoadTasks(Workspace& ws, Prompts& prompts, const QString& fileName, QString* error)
{
    if (fileName.isEmpty()) {
        return LoadDataFile(ws, DataFile::Tasks, NewTasksFile, error,
                            [&](const QByteArray& b) { ReadTasksBytes(b, ws.MainGrid, prompts); });
    }
    // Another file (a backup being restored): a failure leaves the tasks as they are.
    if (!FolderReady(ws, error))
        return false;
    QByteArray bytes;
    if (!ReadDataFile(ws, fileName, NewTasksFile, false, bytes, error))
        return false;
    ReadTasksBytes(bytes, ws.MainGrid, prompts);
    return true;
}

bool SaveTasks(Workspace& ws, QString* error)
{
    return SaveDataFile(ws, DataFile::Tasks, FormatTasksBytes(ws.MainGrid), error);
}

bool LoadTaskLog(Workspace& ws, Prompts& prompts, QString* error)
{
    bool converted = false;
    const bool read =
        LoadDataFile(ws, DataFile::TaskLog, NewTaskLogFile, error, [&](const QByteArray& b) {
            converted = ReadTaskLogBytes(b, ws.BackGrid, prompts);
        });
    // A converted log is written at once, before the placeholder row goes in front.
    if (read && converted && HoldsDatasetLock(ws))
        SaveDataFile(ws, DataFile::TaskLog, FormatTaskLogBytes(ws.BackGrid), nullptr);
    ws.BackGrid.InsertRow(0);
    return read;
}

bool SaveTaskLog(Workspace& ws, QString* error)
{
    return SaveDataFile(ws, DataFile::TaskLog, FormatTaskLogBytes(ws.BackGrid), error);
}

bool LoadDiary(Workspace& ws, QString* error)
{
    return LoadDataFile(ws, DataFile::Diary, NewDiaryFile, error, [&](const QByteArray& b) {
        AssignRows(ws.gridDiary, ParseTableBytes(b), DiaryTableColumns);
        // A row whose date fields are not numbers would stop the date search.
        for (int c = DiaryField::DiaryYear; c <= DiaryField::DiaryDay; ++c) {
            if (ws.gridDiary.Cell(c, 0).isEmpty())
                ws.gridDiary.SetCell(c, 0, QStringLiteral("1"));
        }
    });
}

bool SaveDiary(Workspace& ws, QString* error)
{
    return SaveDataFile(ws, DataFile::Diary, FormatTableBytes(ws.gridDiary, DiaryTableColumns),
                        error);
}

bool LoadSpecialDays(Workspace& ws, QString* error)
{
    return LoadDataFile(ws, DataFile::Special, QByteArray(), error, [&](const QByteArray& b) {
        AssignRows(ws.gridSpecial, ParseTableBytes(b), SpecialTableColumns);
    });
}

bool SaveSpecialDays(Workspace& ws, QString* error)
{
    return SaveDataFile(ws, DataFile::Special,
                        FormatTableBytes(ws.gridSpecial, SpecialTableColumns), error);
}

bool LoadProjects(Workspace& ws, QString* error)
{
    return LoadDataFile(ws, DataFile::Projects, QByteArray(), error,
                        [&](const QByteArray& b) { ws.Projects.Assign(NameLines(b)); });
}

bool SaveProjects(Workspace& ws, QString* error)
{
    return SaveDataFile(ws, DataFile::Projects, NameListBytes(ws.Projects.Names()), error);
}

bool LoadAssignees(Workspace& ws, QString* error)
{
    return LoadDataFile(ws, DataFile::Assignees, QByteArray(), error,
                        [&](const QByteArray& b) { ws.Assignees.Assign(NameLines(b)); });
}

bool SaveAssignees(Workspace& ws, QString* error)
{
    return SaveDataFile(ws, DataFile::Assignees, NameListBytes(ws.Assignees.Names()), error);
}

bool ReadNameListFile(const QString& path, NameList& list, QString* error)
{
    list.Clear();
    if (!QFileInfo::exists(path))
        return true;
    QByteArray bytes;
    QString reason;
    if (QFileInfo(path).isDir() || !ReadWholeFile(path, bytes, &reason)) {
        SetError(error, ProblemText(906, path, reason));
        return false;
    }
    list.Assign(NameLines(bytes));
    return true;
}

bool WriteNameListFile(const QString& path, const QStringList& names, QString* error)
{
    return WriteFileAtomically(path, NameListBytes(names), error);
}

void DropEmptyDiaryRows(StringTable& diary)
{
    for (int r = diary.RowCount() - 1; r >= 0 && diary.RowCount() > 1; --r) {
        if (diary.Cell(DiaryField::DiaryText, r).isEmpty())
            diary.DeleteRow(r);
    }
}

bool OpenDatasetLock(Workspace& ws, DatasetLock::Error* why, QString* reason)
{
    if (CheckDataFolder(ws) != FolderState::Ready)
        return false;
    if (ws.Lock.Covers(ws.DataPath))
        return true;
    DatasetLock fresh;
    if (!fresh.Open(ws.DataPath)) {
        if (why)
            *why = fresh.LastError();
        if (reason)
            *reason = fresh.ErrorReason();
        return false;
    }
    ws.Lock.Swap(fresh);  // the previous lock is released as `fresh` goes
    RemoveLeftoverTemporaries(ws.DataPath, DatasetFiles());
    return true;
}

bool HoldsDatasetLock(const Workspace& ws)
{
    return ws.Lock.Covers(ws.DataPath);
}
