#include "tasklist/view_sort.h"

#include "store/day_number.h"
#include "store/string_table.h"
#include "store/task_codes.h"
#include "store/task_fields.h"
#include "tasklist/column_layout.h"

#include <QHash>

#include <algorithm>
#include <bit>
#include <vector>

namespace {
constexpr QChar EmptyTextKey = QChar(251);
constexpr int MsPerDay = 86400000;

// Lower-cases texts for sort keys. Most texts are plain ASCII; those are lowered by a table
// when the locale lowers ASCII letters the plain way (not so in Turkish, for one).
class TextKeyMaker {
public:
    explicit TextKeyMaker(const QLocale& locale)
        : locale(locale)
    {
        const QString upper = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ");
        plainAscii = locale.toLower(upper) == upper.toLower();
    }

    QString Make(const QString& text) const
    {
        if (text.isEmpty())
            return QString(EmptyTextKey);
        bool ascii = true;
        bool upper = false;
        for (QChar c : text) {
            const char16_t u = c.unicode();
            if (u >= 0x80) {
                ascii = false;
                break;
            }
            upper = upper || (u >= 'A' && u <= 'Z');
        }
        if (ascii && !upper)
            return text;  // shares the cell's data
        if (!ascii || !plainAscii)
            return locale.toLower(text);
        QString lowered = text;
        for (QChar& c : lowered) {
            const char16_t u = c.unicode();
            if (u >= 'A' && u <= 'Z')
                c = QChar(u + ('a' - 'A'));
        }
        return lowered;
    }

    // Appends the key of a text to a buffer that holds the keys of all rows.
    void AppendTo(std::vector<char16_t>& buffer, const QString& text) const
    {
        if (text.isEmpty()) {
            buffer.push_back(EmptyTextKey.unicode());
            return;
        }
        const size_t start = buffer.size();
        for (QChar c : text) {
            const char16_t u = c.unicode();
            if (u >= 0x80 || !plainAscii) {
                buffer.resize(start);
                const QString lowered = locale.toLower(text);
                buffer.insert(buffer.end(), lowered.utf16(), lowered.utf16() + lowered.size());
                return;
            }
            buffer.push_back(u >= 'A' && u <= 'Z' ? char16_t(u + ('a' - 'A')) : u);
        }
    }

private:
    QLocale locale;
    bool plainAscii = true;
};

quint64 IntegerOrder(qint64 value)
{
    return quint64(value) ^ (quint64(1) << 63);
}

quint64 DoubleOrder(double value)
{
    if (value == 0)
        value = 0;  // -0 equals 0
    const quint64 bits = std::bit_cast<quint64>(value);
    return (bits & (quint64(1) << 63)) ? ~bits : bits | (quint64(1) << 63);
}

// The key of a number kind from the cell of its field.
quint64 NumberKey(const QString& cell, int kind, bool wholeDays)
{
    switch (kind) {
    case ColumnKind::Completed:
        return IntegerOrder(ReadCellIntegerOr(cell, 0));
    case ColumnKind::DueDate: {
        const double due = ParseDue(cell);
        return wholeDays ? IntegerOrder(WholeDay(due)) : DoubleOrder(due);
    }
    case ColumnKind::Time: {
        // No time of day (or no readable date) sorts after every real time.
        const QTime time = DayToTime(ParseDue(cell));
        const int ms = time.msecsSinceStartOfDay();
        return quint64(ms == 0 ? MsPerDay : ms);
    }
    default:
        return 0;
    }
}

bool IsTextKind(int kind)
{
    return kind == ColumnKind::TaskName || kind == ColumnKind::Project ||
           kind == ColumnKind::Priority || kind == ColumnKind::Assign;
}

// The keys of one sort level for every row, read once per sort and turned into integers that
// order exactly as the keys do: numbers by an order-keeping bit pattern, texts by their rank
// among the distinct keys. The lower-cased texts are laid side by side in one buffer, so
// finding the distinct ones and ranking them never goes back to the cells.
class LevelKeys {
public:
    LevelKeys(int kind, bool wholeDays, int rows)
        : kind(kind)
        , wholeDays(wholeDays)
        , text(IsTextKind(kind))
        , keys(rows)
    {
        if (text) {
            buffer.reserve(size_t(rows) * 16);
            starts.reserve(rows + 1);
        }
    }

    int Field() const { return ColumnField(kind); }

    // Rows are added in order, from the first.
    void Add(int row, const QString& cell, const TextKeyMaker& maker)
    {
        if (!text) {
            keys[row] = NumberKey(cell, kind, wholeDays);
            return;
        }
        starts.push_back(quint32(buffer.size()));
        maker.AppendTo(buffer, cell);
    }

    std::vector<quint64> Finish()
    {
        if (text)
            RankTexts();
        return std::move(keys);
    }

private:
    QStringView TextOf(size_t row) const
    {
        const quint32 end = row + 1 < starts.size() ? starts[row + 1] : quint32(buffer.size());
        return QStringView(buffer.data() + starts[row], qsizetype(end - starts[row]));
    }

    void RankTexts()
    {
        const size_t rows = starts.size();
        // The distinct keys, each by the first row that has it.
        QHash<QStringView, quint32> distinctIndex;
        distinctIndex.reserve(qsizetype(rows));
        std::vector<size_t> distinct;
        std::vector<quint32> rowDistinct(rows);
        for (size_t r = 0; r < rows; ++r) {
            const QStringView key = TextOf(r);
            auto it = distinctIndex.constFind(key);
            if (it == distinctIndex.cend()) {
                it = distinctIndex.insert(key, quint32(distinct.size()));
                distinct.push_back(r);
            }
            rowDistinct[r] = *it;
        }
        // Ranked by the first four characters packed into an integer, the texts only on a tie.
        std::vector<quint64> prefix(distinct.size());
        for (size_t i = 0; i < distinct.size(); ++i) {
            const QStringView key = TextOf(distinct[i]);
            quint64 packed = 0;
            for (qsizetype c = 0; c < 4; ++c)
                packed = (packed << 16) | (c < key.size() ? key[c].unicode() : 0);
            prefix[i] = packed;
        }
        std::vector<quint32> byKey(distinct.size());
        for (quint32 i = 0; i < byKey.size(); ++i)
            byKey[i] = i;
        std::sort(byKey.begin(), byKey.end(), [&](quint32 a, quint32 b) {
            if (prefix[a] != prefix[b])
                return prefix[a] < prefix[b];
            return TextOf(distinct[a]).compare(TextOf(distinct[b]), Qt::CaseSensitive) < 0;
        });
        std::vector<quint64> rank(distinct.size());
        for (quint32 i = 0; i < byKey.size(); ++i)
            rank[byKey[i]] = i;
        for (size_t r = 0; r < rows; ++r)
            keys[r] = rank[rowDistinct[r]];
    }

    int kind;
    bool wholeDays;
    bool text;
    std::vector<quint64> keys;
    std::vector<char16_t> buffer;
    std::vector<quint32> starts;
};

// Reads the keys of every level in one pass over the rows. The rows' cells live in separate
// blocks of memory; fetching those of the rows a little ahead keeps the pass from waiting.
std::vector<std::vector<quint64>> GatherKeys(const StringTable& view, const std::vector<int>& kinds,
                                             bool wholeDays)
{
    const TextKeyMaker maker{QLocale()};
    const int rows = view.RowCount();
    std::vector<LevelKeys> levels;
    for (int kind : kinds)
        levels.emplace_back(kind, wholeDays, rows);
    constexpr int Ahead = 8;
    for (int r = 0; r < rows; ++r) {
        if (r + 2 * Ahead < rows)
            __builtin_prefetch(view.Row(r + 2 * Ahead).constData());
        if (r + Ahead < rows) {
            const QStringList& next = view.Row(r + Ahead);
            for (const LevelKeys& level : levels) {
                if (level.Field() < next.size())
                    __builtin_prefetch(next[level.Field()].constData());
            }
        }
        for (LevelKeys& level : levels)
            level.Add(r, view.Cell(level.Field(), r), maker);
    }
    std::vector<std::vector<quint64>> keys;
    for (LevelKeys& level : levels)
        keys.push_back(level.Finish());
    return keys;
}

bool IsKind(int kind)
{
    return kind >= 0 && kind < ColumnKind::Count;
}

void ApplyOrder(StringTable& view, const std::vector<int>& order)
{
    view.PermuteRows(QList<int>(order.begin(), order.end()));
}

// Partitions around the key of the middle row, then sorts both parts. The smaller part is
// sorted first by recursion and the larger one by the loop, so the depth stays logarithmic;
// the parts are disjoint, so the result is the same as sorting them in written order.
struct KeyedRow {
    quint64 key;
    int row;
};
void QuickSort(std::vector<KeyedRow>& rows, bool ascending, int left, int right)
{
    while (left < right) {
        int i = left;
        int j = right;
        const quint64 pivot = rows[(left + right) / 2].key;
        do {
            if (ascending) {
                while (rows[i].key < pivot)
                    ++i;
                while (rows[j].key > pivot)
                    --j;
            } else {
                while (rows[i].key > pivot)
                    ++i;
                while (rows[j].key < pivot)
                    --j;
            }
            if (i <= j) {
                std::swap(rows[i], rows[j]);
                ++i;
                --j;
            }
        } while (i <= j);
        if (j - left < right - i) {
            if (left < j)
                QuickSort(rows, ascending, left, j);
            left = i;
        } else {
            if (i < right)
                QuickSort(rows, ascending, i, right);
            right = j;
        }
    }
}
}  // namespace

QString TextSortKey(const QString& text, const QLocale& locale)
{
    return TextKeyMaker(locale).Make(text);
}

void SortSingleColumn(StringTable& view, int kind, bool ascending)
{
    if (!IsKind(kind) || view.RowCount() < 2)
        return;
    const std::vector<quint64> keys = GatherKeys(view, {kind}, false).front();
    const int n = view.RowCount();
    std::vector<KeyedRow> rows(n);
    for (int r = 0; r < n; ++r)
        rows[r] = KeyedRow{keys[r], r};
    QuickSort(rows, ascending, 0, n - 1);
    std::vector<int> order(n);
    for (int r = 0; r < n; ++r)
        order[r] = rows[r].row;
    ApplyOrder(view, order);
}

void SortThreeLevel(StringTable& view, const int keys[3], const bool ascending[3])
{
    if (!IsKind(keys[0]) || view.RowCount() < 2)
        return;
    // A later key only decides when every key before it is set and equal. Each row carries its
    // keys, inverted for a descending level, so one ascending comparison serves every level.
    struct Row {
        quint64 key[3];
        int row;
    };
    const int n = view.RowCount();
    std::vector<Row> rows(n);
    for (int r = 0; r < n; ++r)
        rows[r] = Row{{0, 0, 0}, r};
    std::vector<int> kinds;
    for (int level = 0; level < 3 && IsKind(keys[level]); ++level)
        kinds.push_back(keys[level]);
    const std::vector<std::vector<quint64>> levelKeys = GatherKeys(view, kinds, true);
    for (size_t level = 0; level < levelKeys.size(); ++level) {
        for (int r = 0; r < n; ++r)
            rows[r].key[level] = ascending[level] ? levelKeys[level][r] : ~levelKeys[level][r];
    }
    std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) {
        if (a.key[0] != b.key[0])
            return a.key[0] < b.key[0];
        if (a.key[1] != b.key[1])
            return a.key[1] < b.key[1];
        return a.key[2] < b.key[2];
    });
    std::vector<int> order(n);
    for (int r = 0; r < n; ++r)
        order[r] = rows[r].row;
    ApplyOrder(view, order);
}
