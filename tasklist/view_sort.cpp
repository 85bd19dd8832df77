#include "tasklist/view_sort.h"

#include "store/day_number.h"
#include "store/string_table.h"
#include "store/task_codes.h"
#include "store/task_fields.h"
#include "tasklist/column_layout.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <bit>
#include <optional>
#include <vector>

namespace {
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
        std::vector<char16_t> key;
        AppendTo(key, text);
        return QString(reinterpret_cast<const QChar*>(key.data()), qsizetype(key.size()));
    }

    // The same for a stored cell: plain ASCII is lowered as it is read.
    void AppendTo(std::vector<char16_t>& buffer, QUtf8StringView cell) const
    {
        const auto* p = reinterpret_cast<const unsigned char*>(cell.data());
        const bool ascii =
            std::all_of(p, p + cell.size(), [](unsigned char c) { return c < 0x80; });
        if (cell.isEmpty() || !ascii || !plainAscii) {
            AppendTo(buffer, DecodeStoredText(cell));
            return;
        }
        for (qsizetype i = 0; i < cell.size(); ++i) {
            const char16_t u = p[i];
            buffer.push_back(u >= 'A' && u <= 'Z' ? char16_t(u + ('a' - 'A')) : u);
        }
    }

    // Appends the key of a text to a buffer that holds the keys of all rows. An empty text has
    // an empty key, which sorts after every other (CompareTextSortKeys).
    void AppendTo(std::vector<char16_t>& buffer, const QString& text) const
    {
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

int IntegerOfCell(QUtf8StringView cell)
{
    char16_t wide[32];
    if (cell.size() > qsizetype(std::size(wide)))
        return ReadCellIntegerOr(DecodeStoredText(cell), 0);
    for (qsizetype i = 0; i < cell.size(); ++i) {
        const auto c = static_cast<unsigned char>(cell.data()[i]);
        if (c >= 0x80)
            return ReadCellIntegerOr(DecodeStoredText(cell), 0);
        wide[i] = c;
    }
    return ReadCellIntegerOr(QStringView(wide, cell.size()), 0);
}

// The key of a number kind from the cell of its field.
quint64 NumberKey(QUtf8StringView cell, ColumnKind kind, bool wholeDays)
{
    switch (kind) {
    case ColumnKind::Completed:
        return IntegerOrder(IntegerOfCell(cell));
    case ColumnKind::DueDate: {
        const double due = ParseDue(cell);
        return wholeDays ? IntegerOrder(WholeDay(due)) : DoubleOrder(ChronologicalDay(due));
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

bool IsTextKind(ColumnKind kind)
{
    return kind == ColumnKind::TaskName || kind == ColumnKind::Project ||
           kind == ColumnKind::Priority || kind == ColumnKind::Assign;
}

// The text keys of every row, lower-cased once and laid side by side in one buffer. A row's
// key is compared through its head: the first sixteen characters packed into integers, so
// most comparisons never reach the text.
class TextKeys {
public:
    static constexpr int Words = 4;
    static constexpr qsizetype HeadLength = qsizetype(Words) * 4;
    struct Head {
        quint64 words[Words];
        int row;
    };

    explicit TextKeys(int rows)
    {
        buffer.reserve(4096);  // repeated texts share their key, so most rows add none
        starts.reserve(size_t(rows));
        lengths.reserve(size_t(rows));
    }

    // Rows are added in order, from the first.
    void Add(QUtf8StringView cell, const TextKeyMaker& maker)
    {
        // Projects, priorities and assignees repeat: a text met a moment ago takes the key
        // made then.
        const auto* u = reinterpret_cast<const unsigned char*>(cell.data());
        const qsizetype n = cell.size();
        const size_t hash =
            n == 0 ? 0 : size_t(n) * 31 + size_t(u[0]) * 7 + size_t(u[n - 1]) * 13 + u[n / 2];
        Recent& recent = recentCells[hash % RecentSlots];
        if (recent.row >= 0 && recent.size == n &&
            std::equal(cell.data(), cell.data() + n, recent.data)) {
            starts.push_back(starts[recent.row]);
            lengths.push_back(lengths[recent.row]);
            return;
        }
        recent = Recent{cell.data(), n, int(starts.size())};
        const size_t start = buffer.size();
        maker.AppendTo(buffer, cell);
        starts.push_back(quint32(start));
        lengths.push_back(quint32(buffer.size() - start));
    }
    int Rows() const { return int(starts.size()); }
    QStringView Text(int row) const
    {
        return QStringView(buffer.data() + starts[row], qsizetype(lengths[row]));
    }

    Head HeadOf(int row) const
    {
        // An empty key gets the greatest head there is; Compare settles the rare tie.
        constexpr quint64 Greatest = ~quint64(0);
        if (lengths[row] == 0)
            return Head{{Greatest, Greatest, Greatest, Greatest}, row};
        Head head{{0, 0, 0, 0}, row};
        const QStringView key = Text(row);
        for (qsizetype c = 0; c < HeadLength; ++c) {
            quint64& word = head.words[c / 4];
            word = (word << 16) | (c < key.size() ? key[c].unicode() : 0);
        }
        return head;
    }

    // Ordinal: by character code, the shorter text first when one begins the other.
    int Compare(const Head& a, const Head& b) const
    {
        for (int w = 0; w < Words; ++w) {
            if (a.words[w] != b.words[w])
                return a.words[w] < b.words[w] ? -1 : 1;
        }
        return CompareTextSortKeys(Text(a.row), Text(b.row), HeadLength);
    }

    // The rank of every row's key among the distinct keys; equal keys share a rank.
    std::vector<quint64> Ranks() const
    {
        const int rows = Rows();
        // Task names are mostly distinct: rank every row at once. Projects, priorities and
        // assignees repeat: rank only their distinct keys. A sample of the rows tells which.
        const int sample = std::min(rows, 512);
        QSet<QStringView> seen;
        for (int r = 0; r < sample; ++r)
            seen.insert(Text(r));
        if (seen.size() * 2 > sample) {
            std::vector<int> all(rows);
            for (int r = 0; r < rows; ++r)
                all[r] = r;
            return RanksOf(all);
        }
        QHash<QStringView, quint32> index;  // each distinct key by the first row that has it
        std::vector<int> distinct;
        std::vector<quint32> rowDistinct(rows);
        // Rows that share a key's place in the buffer share its distinct key (an empty key
        // starts where the next one does: the length tells them apart).
        struct SameStart {
            quint32 start = ~0u;
            quint32 length = 0;
            quint32 id = 0;
        };
        SameStart recentStarts[RecentSlots];
        for (int r = 0; r < rows; ++r) {
            SameStart& same = recentStarts[starts[r] % RecentSlots];
            if (same.start == starts[r] && same.length == lengths[r]) {
                rowDistinct[r] = same.id;
                continue;
            }
            const QStringView key = Text(r);
            auto it = index.constFind(key);
            if (it == index.cend()) {
                it = index.insert(key, quint32(distinct.size()));
                distinct.push_back(r);
            }
            rowDistinct[r] = *it;
            same = SameStart{starts[r], lengths[r], *it};
        }
        const std::vector<quint64> rank = RanksOf(distinct);
        std::vector<quint64> keys(rows);
        for (int r = 0; r < rows; ++r)
            keys[r] = rank[rowDistinct[r]];
        return keys;
    }

private:
    // Sorts the given rows by their keys and numbers them in that order.
    std::vector<quint64> RanksOf(const std::vector<int>& subjects) const
    {
        std::vector<Head> heads(subjects.size());
        for (size_t i = 0; i < subjects.size(); ++i)
            heads[i] = HeadOf(subjects[i]);
        std::sort(heads.begin(), heads.end(),
                  [this](const Head& a, const Head& b) { return Compare(a, b) < 0; });
        std::vector<quint64> rankOfRow(static_cast<size_t>(Rows()));
        quint64 next = 0;
        for (size_t i = 0; i < heads.size(); ++i) {
            if (i > 0 && Compare(heads[i - 1], heads[i]) != 0)
                ++next;
            rankOfRow[heads[i].row] = next;
        }
        std::vector<quint64> rank(subjects.size());
        for (size_t i = 0; i < subjects.size(); ++i)
            rank[i] = rankOfRow[subjects[i]];
        return rank;
    }

    struct Recent {
        const char* data = nullptr;
        qsizetype size = 0;
        int row = -1;
    };
    static constexpr size_t RecentSlots = 64;

    std::vector<char16_t> buffer;
    std::vector<quint32> starts;
    std::vector<quint32> lengths;
    Recent recentCells[RecentSlots];
};

// The keys of one sort level for every row, read once per sort. Numbers become integers that
// order as the numbers do; texts are kept as TextKeys.
class LevelKeys {
public:
    LevelKeys(ColumnKind kind, bool wholeDays, int rows)
        : kind(kind)
        , wholeDays(wholeDays)
    {
        if (IsTextKind(kind))
            text.emplace(rows);
        else
            numbers.reserve(rows);
    }

    int Field() const
    {
        const std::optional<TaskField> field = ColumnField(kind);
        return field ? Col(*field) : -1;
    }
    const TextKeys* Text() const { return text ? &*text : nullptr; }

    // Rows are added in order, from the first.
    void Add(QUtf8StringView cell, const TextKeyMaker& maker)
    {
        if (text)
            text->Add(cell, maker);
        else
            numbers.push_back(NumberKey(cell, kind, wholeDays));
    }

    // Integers that order exactly as the keys do.
    std::vector<quint64> OrderKeys() const { return text ? text->Ranks() : numbers; }

private:
    ColumnKind kind;
    bool wholeDays;
    std::optional<TextKeys> text;
    std::vector<quint64> numbers;
};

// Reads the keys of every level in one pass over the rows.
std::vector<LevelKeys> GatherKeys(const StringTable& view, const std::vector<ColumnKind>& kinds,
                                  bool wholeDays)
{
    const TextKeyMaker maker{QLocale()};
    const int rows = view.RowCount();
    std::vector<LevelKeys> levels;
    levels.reserve(kinds.size());
    for (ColumnKind kind : kinds)
        levels.emplace_back(kind, wholeDays, rows);
    for (int r = 0; r < rows; ++r) {
        for (LevelKeys& level : levels)
            level.Add(view.CellView(level.Field(), r), maker);
    }
    return levels;
}

void ApplyOrder(StringTable& view, const std::vector<int>& order)
{
    view.SelectRows(order);
}

// Sorts entries by their rows' keys in the given direction (`compare` orders two entries as
// their keys do: <0, 0, >0). Rows with equal keys keep their order: an action on one task must
// not shuffle others that merely share its key.
template <typename Entry, typename Compare>
void SortEntries(std::vector<Entry>& rows, const Compare& compare, bool ascending)
{
    std::sort(rows.begin(), rows.end(), [&compare, ascending](const Entry& a, const Entry& b) {
        const int order = ascending ? compare(a, b) : compare(b, a);
        return order != 0 ? order < 0 : a.row < b.row;
    });
}

// The order of the rows when every level's keys, measured from the level's least key, and the
// row number fit side by side in one 64-bit integer; then the rows sort by that integer alone,
// a radix pass per eleven bits of the keys. The usual keys (projects, priorities, whole days,
// completion) span far fewer values than their 64 bits allow.
std::optional<std::vector<int>> PackedOrder(const std::vector<std::vector<quint64>>& levelKeys,
                                            const bool ascending[3], int n)
{
    const int rowBits = static_cast<int>(std::bit_width(unsigned(n - 1)));
    int totalBits = rowBits;
    std::vector<quint64> least(levelKeys.size());
    std::vector<quint64> greatest(levelKeys.size());
    std::vector<int> bits(levelKeys.size());
    for (size_t level = 0; level < levelKeys.size(); ++level) {
        const auto [lo, hi] = std::minmax_element(levelKeys[level].begin(), levelKeys[level].end());
        least[level] = *lo;
        greatest[level] = *hi;
        bits[level] = static_cast<int>(std::bit_width(*hi - *lo));
        totalBits += bits[level];
    }
    if (totalBits > 64)
        return std::nullopt;
    std::vector<quint64> packed(static_cast<size_t>(n), 0);
    for (size_t level = 0; level < levelKeys.size(); ++level) {
        const std::vector<quint64>& keys = levelKeys[level];
        for (int r = 0; r < n; ++r) {
            const quint64 k = ascending[level] ? keys[r] - least[level] : greatest[level] - keys[r];
            packed[r] = (packed[r] << bits[level]) | k;
        }
    }
    for (int r = 0; r < n; ++r)
        packed[r] = (packed[r] << rowBits) | quint64(r);
    constexpr int DigitBits = 11;
    constexpr size_t Digits = size_t(1) << DigitBits;
    std::vector<quint64> spare(static_cast<size_t>(n));
    std::vector<quint32> counts(Digits);
    // The rows start in row order and every pass is stable, so the row number's own bits need
    // no pass: it is packed only to be read back.
    for (int shift = rowBits; shift < totalBits; shift += DigitBits) {
        std::fill(counts.begin(), counts.end(), 0);
        for (quint64 k : packed)
            ++counts[(k >> shift) & (Digits - 1)];
        quint32 sum = 0;
        for (quint32& c : counts) {
            const quint32 here = c;
            c = sum;
            sum += here;
        }
        for (quint64 k : packed)
            spare[counts[(k >> shift) & (Digits - 1)]++] = k;
        packed.swap(spare);
    }
    const quint64 rowMask = (quint64(1) << rowBits) - 1;
    std::vector<int> order(static_cast<size_t>(n));
    for (int r = 0; r < n; ++r)
        order[r] = int(packed[r] & rowMask);
    return order;
}

template <typename Entry> std::vector<int> RowsOf(const std::vector<Entry>& entries)
{
    std::vector<int> order(entries.size());
    for (size_t i = 0; i < entries.size(); ++i)
        order[i] = entries[i].row;
    return order;
}
}  // namespace

QString TextSortKey(const QString& text, const QLocale& locale)
{
    return TextKeyMaker(locale).Make(text);
}

int CompareTextSortKeys(QStringView a, QStringView b, qsizetype equalHead)
{
    if (a.isEmpty() || b.isEmpty())
        return a.isEmpty() == b.isEmpty() ? 0 : (a.isEmpty() ? 1 : -1);
    const qsizetype common = std::min(a.size(), b.size());
    for (qsizetype c = std::min(equalHead, common); c < common; ++c) {
        if (a[c] != b[c])
            return a[c].unicode() < b[c].unicode() ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

void SortSingleColumn(StringTable& view, ColumnKind kind, bool ascending)
{
    if (!IsColumnKind(kind) || view.RowCount() < 2)
        return;
    const int n = view.RowCount();
    const std::vector<LevelKeys> levels = GatherKeys(view, {kind}, false);
    if (const TextKeys* text = levels.front().Text()) {
        std::vector<TextKeys::Head> rows(n);
        for (int r = 0; r < n; ++r)
            rows[r] = text->HeadOf(r);
        const auto compare = [text](const TextKeys::Head& a, const TextKeys::Head& b) {
            return text->Compare(a, b);
        };
        SortEntries(rows, compare, ascending);
        ApplyOrder(view, RowsOf(rows));
        return;
    }
    struct KeyedRow {
        quint64 key;
        int row;
    };
    const std::vector<quint64> keys = levels.front().OrderKeys();
    std::vector<KeyedRow> rows(n);
    for (int r = 0; r < n; ++r)
        rows[r] = KeyedRow{keys[r], r};
    const auto compare = [](const KeyedRow& a, const KeyedRow& b) {
        return a.key < b.key ? -1 : (a.key > b.key ? 1 : 0);
    };
    SortEntries(rows, compare, ascending);
    ApplyOrder(view, RowsOf(rows));
}

void SortThreeLevel(StringTable& view, const ColumnKind keys[3], const bool ascending[3])
{
    if (!IsColumnKind(keys[0]) || view.RowCount() < 2)
        return;
    const int n = view.RowCount();
    std::vector<ColumnKind> kinds;
    for (int level = 0; level < 3 && IsColumnKind(keys[level]); ++level)
        kinds.push_back(keys[level]);
    const std::vector<LevelKeys> levels = GatherKeys(view, kinds, true);
    std::vector<std::vector<quint64>> levelKeys;
    levelKeys.reserve(levels.size());
    for (const LevelKeys& level : levels)
        levelKeys.push_back(level.OrderKeys());
    // Rows equal on every key keep their order: the row number decides last, which makes the
    // order total, so an unstable sort gives exactly the stable result without its buffer.
    if (std::optional<std::vector<int>> order = PackedOrder(levelKeys, ascending, n)) {
        ApplyOrder(view, *order);
        return;
    }
    // A later key only decides when every key before it is set and equal. Each row carries its
    // keys, inverted for a descending level, so one ascending comparison serves every level.
    struct Row {
        quint64 key[3];
        int row;
    };
    std::vector<Row> rows(n);
    for (int r = 0; r < n; ++r)
        rows[r] = Row{{0, 0, 0}, r};
    for (size_t level = 0; level < levelKeys.size(); ++level) {
        for (int r = 0; r < n; ++r)
            rows[r].key[level] = ascending[level] ? levelKeys[level][r] : ~levelKeys[level][r];
    }
    std::sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) {
        if (a.key[0] != b.key[0])
            return a.key[0] < b.key[0];
        if (a.key[1] != b.key[1])
            return a.key[1] < b.key[1];
        if (a.key[2] != b.key[2])
            return a.key[2] < b.key[2];
        return a.row < b.row;
    });
    ApplyOrder(view, RowsOf(rows));
}

ViewRowOrder::ViewRowOrder(bool threeLevel, ColumnKind column, bool columnAscending,
                           const ColumnKind keys[3], const bool ascending[3])
    : wholeDays(threeLevel)
{
    if (!threeLevel) {
        if (IsColumnKind(column))
            levels[levelCount++] = Level{column, columnAscending};
        return;
    }
    for (int level = 0; level < 3 && IsColumnKind(keys[level]); ++level)
        levels[levelCount++] = Level{keys[level], ascending[level]};
}

int ViewRowOrder::Compare(const StringTable& ta, int a, int originA, const StringTable& tb, int b,
                          int originB) const
{
    const TextKeyMaker maker(locale);
    for (int i = 0; i < levelCount; ++i) {
        const Level& level = levels[i];
        // As the full sort reads it: a kind without a field compares empty cells.
        const std::optional<TaskField> kindField = ColumnField(level.kind);
        const int field = kindField ? Col(*kindField) : -1;
        const QUtf8StringView cellA = ta.CellView(field, a);
        const QUtf8StringView cellB = tb.CellView(field, b);
        int order = 0;
        if (IsTextKind(level.kind)) {
            std::vector<char16_t> keyA;
            std::vector<char16_t> keyB;
            maker.AppendTo(keyA, cellA);
            maker.AppendTo(keyB, cellB);
            order = CompareTextSortKeys(QStringView(keyA.data(), qsizetype(keyA.size())),
                                        QStringView(keyB.data(), qsizetype(keyB.size())));
        } else {
            const quint64 keyA = NumberKey(cellA, level.kind, wholeDays);
            const quint64 keyB = NumberKey(cellB, level.kind, wholeDays);
            order = keyA < keyB ? -1 : (keyA > keyB ? 1 : 0);
        }
        if (order != 0)
            return level.ascending ? order : -order;
    }
    return originA == originB ? 0 : (originA > originB ? -1 : 1);
}
