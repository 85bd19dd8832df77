/*
 * Holds table rows as slots pointing to reference-counted blocks of joined UTF-8 text, so that
 * copying, moving and selecting rows handles pointers and not text. A block is not changed once a
 * slot has it: an edit takes the old block's cells as views, builds a new block from them and only
 * then releases the old one. Blocks made from decoded cells are allocated singly, while rows
 * appended in stored form come from a pool that the table leaves when it is emptied or given new
 * shared bytes. The pool then lives on until the last of its blocks goes, which may be in another
 * table.
 */
#include "store/string_table.h"

#include <QByteArray>
#include <QStringDecoder>
#include <QStringEncoder>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string_view>
#include <utility>

// The memory of many blocks, taken piece by piece and freed at once when the last of its
// blocks goes: a table read from a file costs a few allocations instead of one a row. While a
// table appends to it, the pool also holds a reference of its own (Bias), so that blocks made
// meanwhile are counted without an atomic operation each.
class StringTable::Pool {
public:
    // The first piece follows the caller's estimate, held between the two limits.
    explicit Pool(size_t firstPiece)
        : nextPiece(std::clamp<size_t>(firstPiece, MinPiece, MaxPiece))
    {
    }
    Pool(const Pool&) = delete;
    Pool& operator=(const Pool&) = delete;

    // A block of `cells` cells whose text lies elsewhere (`text`, kept by this pool), or with
    // room for `size` bytes of text after its ends (`text` null).
    Block* Make(uint32_t cells, uint32_t size, const char* text)
    {
        // Rounded up to a multiple of 8, so that the next block carved from the piece is aligned
        // too. With a header of 32 bytes, 3 cells and 10 bytes of text make 54, taken as 56.
        const size_t bytes =
            (sizeof(Block) + sizeof(uint32_t) * cells + (text ? 0 : size) + 7) & ~size_t(7);
        Block* b = new (Take(bytes)) Block;
        b->cells = cells;
        b->size = size;
        b->text = text ? text : b->OwnText();
        b->pool = this;
        ++made;
        return b;
    }
    bool Holds(const char* text, uint32_t size) const
    {
        // Compared as integers, because `text` may belong to quite another piece of memory, where
        // an order of pointers means nothing.
        const auto at = reinterpret_cast<uintptr_t>(text);
        const auto begin = reinterpret_cast<uintptr_t>(keptBegin);
        return keptBegin && at >= begin && at - begin + size <= keptSize;
    }
    void Keep(std::shared_ptr<const void> owner, const char* bytes, size_t size)
    {
        keeper = std::move(owner);
        keptBegin = bytes;
        keptSize = size;
    }
    // The table appends no more: the blocks made are counted and the pool's own reference
    // goes.
    void Leave() { Drop(Bias - made); }
    void BlockGone() { Drop(1); }

private:
    // Far above the number of blocks a table can make, so that releases during appending cannot
    // bring `live` to zero.
    static constexpr int64_t Bias = int64_t(1) << 48;
    static constexpr size_t MinPiece = 4096;
    static constexpr size_t MaxPiece = size_t(64) << 20;

    // Private, since only Drop may end a pool. The blocks need no destructor call here: Release
    // has run it for each of them.
    ~Pool()
    {
        for (void* piece : pieces)
            std::free(piece);
    }
    void Drop(int64_t n)
    {
        // fetch_sub returns the value before the subtraction, so equality with n means that this
        // call took the last references.
        if (live.fetch_sub(n, std::memory_order_acq_rel) == n)
            delete this;
    }
    void* Take(size_t bytes)
    {
        // What is left of the former piece stays unused; its blocks remain valid, as pieces are
        // never moved or enlarged.
        if (bytes > left) {
            // A block larger than a piece gets one of its own size.
            const size_t size = std::max(bytes, nextPiece);
            void* piece = std::malloc(size);
            if (!piece)
                throw std::bad_alloc();
            pieces.push_back(piece);
            at = static_cast<char*>(piece);
            left = size;
            // Doubling keeps the number of pieces small for a large table, and the limit bounds
            // the unused rest of the last one.
            nextPiece = std::min(nextPiece * 2, MaxPiece);
        }
        void* taken = at;
        at += bytes;
        left -= bytes;
        return taken;
    }

    std::atomic<int64_t> live{Bias};
    int64_t made = 0;
    std::vector<void*> pieces;
    char* at = nullptr;
    size_t left = 0;
    size_t nextPiece;
    std::shared_ptr<const void> keeper;
    const char* keptBegin = nullptr;
    size_t keptSize = 0;
};

// The block comes with one reference, which belongs to the caller. Its ends and text are not
// filled in yet.
StringTable::Block* StringTable::Block::Make(uint32_t cells, uint32_t size)
{
    void* memory = std::malloc(sizeof(Block) + sizeof(uint32_t) * cells + size);
    if (!memory)
        throw std::bad_alloc();
    Block* b = new (memory) Block;
    b->cells = cells;
    b->size = size;
    b->text = b->OwnText();
    return b;
}

void StringTable::Block::Release(Block* b)
{
    if (b && b->ref.fetch_sub(1, std::memory_order_acq_rel) == 1) {
        // Read before the destructor runs. A pooled block lies inside memory of its pool, so it is
        // not freed itself, and BlockGone may free that memory together with the pool.
        Pool* pool = b->pool;
        b->~Block();
        if (pool)
            pool->BlockGone();
        else
            std::free(b);
    }
}

namespace {
using Block = StringTable::Block;

// A block of the given cells.
template <typename Pieces> Block* BlockOfPieces(const Pieces& pieces)
{
    // No cells means no block, so every block has at least one cell and `cells - 1` cannot wrap
    // around. The pieces may be views into the block about to be replaced, which must live until
    // this returns. The cells "a", "" and "bc" give 5 bytes of text with the ends 1, 2 and 5.
    const auto count = uint32_t(pieces.size());
    if (count == 0)
        return nullptr;
    size_t size = count - 1;
    for (std::string_view p : pieces)
        size += p.size();
    Block* b = Block::Make(count, uint32_t(size));
    char* out = b->OwnText();
    uint32_t at = 0;
    for (uint32_t i = 0; i < count; ++i) {
        const std::string_view p = pieces[i];
        if (i > 0)
            out[at++] = '\t';
        // An empty view may have a null pointer, which memcpy must not be given.
        if (!p.empty())
            std::memcpy(out + at, p.data(), p.size());
        at += uint32_t(p.size());
        b->Ends()[i] = at;
        if (!b->dirty && p.find_first_of("\t\r\n") != std::string_view::npos)
            b->dirty = 1;
    }
    return b;
}

// The views point into the block's text and are good only while the block is held.
std::vector<std::string_view> PiecesOf(const Block* b)
{
    std::vector<std::string_view> pieces;
    if (!b)
        return pieces;
    pieces.reserve(b->cells);
    for (uint32_t i = 0; i < b->cells; ++i)
        pieces.push_back(b->CellText(i));
    return pieces;
}

bool IsBreak(char c)
{
    return c == '\t' || c == '\r' || c == '\n';
}

Block* BlockOfCells(const QStringList& cells)
{
    const auto count = uint32_t(cells.size());
    if (count == 0)
        return nullptr;
    // Each cell is encoded straight into the block, sized for the encoding: one to three bytes
    // a UTF-16 unit, four a pair of surrogates. A lone surrogate goes the way of toUtf8(), which
    // writes it otherwise than an encoder does.
    size_t room = count - 1;
    bool lone = false;
    for (const QString& c : cells) {
        const char16_t* u = reinterpret_cast<const char16_t*>(c.constData());
        const qsizetype n = c.size();
        for (qsizetype i = 0; i < n; ++i) {
            if (u[i] < 0x80) {
                room += 1;
            } else if (u[i] < 0x800) {
                room += 2;
            } else if (QChar::isHighSurrogate(u[i]) && i + 1 < n &&
                       QChar::isLowSurrogate(u[i + 1])) {
                room += 4;
                ++i;
            } else {
                // One such unit in any cell sends the whole row the other way.
                lone = lone || QChar::isSurrogate(u[i]);
                room += 3;
            }
        }
    }
    if (lone) {
        std::vector<QByteArray> utf8;
        std::vector<std::string_view> pieces;
        for (const QString& c : cells)
            utf8.push_back(c.toUtf8());
        for (const QByteArray& piece : utf8)
            pieces.emplace_back(piece.constData(), size_t(piece.size()));
        return BlockOfPieces(pieces);
    }
    Block* b = Block::Make(count, uint32_t(room));
    char* const text = b->OwnText();
    char* out = text;
    for (uint32_t i = 0; i < count; ++i) {
        if (i > 0)
            *out++ = '\t';
        char* const start = out;
        // A new encoder for each cell, so that nothing carries over from the cell before.
        QStringEncoder utf8(QStringEncoder::Utf8, QStringEncoder::Flag::Stateless);
        out = utf8.appendToBuffer(out, cells[qsizetype(i)]);
        b->Ends()[i] = uint32_t(out - text);
        if (!b->dirty && std::any_of(start, out, IsBreak))
            b->dirty = 1;
    }
    // The size is the length really written: RowIsEmpty and SameRows depend on it being exact.
    b->size = uint32_t(out - text);
    return b;
}

}  // namespace

QString DecodeStoredText(QUtf8StringView text)
{
    // QString::fromUtf8 drops a leading byte order mark, which inside a cell is a character.
    if (text.size() >= 3 && std::memcmp(text.data(), "\xEF\xBB\xBF", 3) == 0) {
        QStringDecoder keep(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
        return keep.decode(QByteArrayView(text.data(), text.size()));
    }
    return QString::fromUtf8(text.data(), text.size());
}

StringTable::StringTable(int declaredWidth)
    : width(declaredWidth < 0 ? 0 : declaredWidth)
{
    rows.resize(1);
}

StringTable::StringTable(const StringTable& other)
    : rows(other.rows)
    , width(other.width)
    , current(other.current)
{
    // The copied slots hold the same pointers, so each needs a reference of its own. The pool and
    // the shared empty line are not taken over; the copy makes its own when it appends stored
    // rows.
    for (Slot& s : rows)
        Block::Retain(s.block);
}

StringTable::StringTable(StringTable&& other) noexcept
    : rows(std::move(other.rows))
    , width(other.width)
    , current(other.current)
    , emptyLine(std::exchange(other.emptyLine, nullptr))
    , pool(std::exchange(other.pool, nullptr))
{
    // The source stays a usable table with one empty row.
    other.rows.resize(1);
    other.current = 0;
}

StringTable& StringTable::operator=(const StringTable& other)
{
    if (this != &other) {
        // The copy is complete before anything of this table is released, so a failed allocation
        // leaves the table as it was.
        StringTable copy(other);
        *this = std::move(copy);
    }
    return *this;
}

StringTable& StringTable::operator=(StringTable&& other) noexcept
{
    if (this != &other) {
        ReleaseAll();
        rows = std::move(other.rows);
        width = other.width;
        current = other.current;
        emptyLine = std::exchange(other.emptyLine, nullptr);
        pool = std::exchange(other.pool, nullptr);
        other.rows.resize(1);
        other.current = 0;
    }
    return *this;
}

StringTable::~StringTable()
{
    ReleaseAll();
}

// Leaves no row at all, so a caller other than the destructor or ClearRows must add one again.
// Everything decoded or copied from elsewhere stays valid, but views into this table's rows do
// not.
void StringTable::ReleaseAll()
{
    for (Slot& s : rows)
        Block::Release(s.block);
    rows.clear();
    Block::Release(std::exchange(emptyLine, nullptr));
    LeavePool();
}

StringTable::Pool* StringTable::AppendPool()
{
    if (!pool)
        pool = new Pool(rows.capacity() * 64);
    return pool;
}

void StringTable::LeavePool()
{
    // The member is cleared first, because Leave may delete the pool.
    if (pool)
        std::exchange(pool, nullptr)->Leave();
}

void StringTable::ShareStoredBytes(std::shared_ptr<const void> keeper, const char* bytes,
                                   size_t size)
{
    // The ends of a row take about half as many bytes as its text.
    LeavePool();
    pool = new Pool(size / 2 + 1024);
    pool->Keep(std::move(keeper), bytes, size);
}

// Takes over the caller's reference to `block`. The new block is built before this call releases
// the old one, which is what lets it be made from views into the old.
void StringTable::SetBlock(Slot& slot, Block* block)
{
    Block::Release(std::exchange(slot.block, block));
}

void StringTable::SetRowCount(int count)
{
    const size_t n = size_t(count < 1 ? 1 : count);
    // Slots do not release their blocks themselves, so it is done before resize drops them.
    for (size_t i = n; i < rows.size(); ++i)
        Block::Release(rows[i].block);
    rows.resize(n);
    if (current >= int(rows.size()))
        current = int(rows.size()) - 1;
}

QString StringTable::Cell(int column, int row) const
{
    return DecodeStoredText(CellView(column, row));
}

bool StringTable::RowIsEmpty(int row) const
{
    if (!ValidRow(row))
        return true;
    const Block* b = rows[size_t(row)].block;
    // Three empty cells have the size 2. A cell with a blank in it counts as filled.
    return !b || b->size == b->cells - 1;  // nothing but the TABs between the cells
}

void StringTable::SetCell(int column, int row, const QString& text)
{
    if (column < 0 || row < 0)
        return;
    if (row >= int(rows.size()))
        rows.resize(size_t(row) + 1);
    Slot& slot = rows[size_t(row)];
    std::vector<std::string_view> pieces = PiecesOf(slot.block);
    if (size_t(column) >= pieces.size()) {
        // An empty text beyond the stored cells already reads as empty, so the row is not
        // lengthened, though a missing row has been added by now.
        if (text.isEmpty())
            return;
        // The cells in between become empty: writing "x" to column 3 of a row holding just "a"
        // stores four cells.
        pieces.resize(size_t(column) + 1);
    }
    // Must outlive the call of BlockOfPieces, as the piece only points into it.
    const QByteArray utf8 = text.toUtf8();
    pieces[size_t(column)] = std::string_view(utf8.constData(), size_t(utf8.size()));
    SetBlock(slot, BlockOfPieces(pieces));
}

QStringList StringTable::Row(int row) const
{
    QStringList cells;
    if (!ValidRow(row))
        return cells;
    const Block* b = rows[size_t(row)].block;
    const int n = b ? int(b->cells) : 0;
    cells.reserve(n);
    for (int c = 0; c < n; ++c)
        cells.append(Cell(c, row));
    return cells;
}

void StringTable::SetRow(int row, const QStringList& cells)
{
    if (row < 0)
        return;
    if (row >= int(rows.size()))
        rows.resize(size_t(row) + 1);
    // An empty list leaves the row without a block. The origin stays as it was.
    SetBlock(rows[size_t(row)], BlockOfCells(cells));
}

void StringTable::InsertRow(int index)
{
    // An index equal to the row count appends, and the new row becomes the current one.
    index = std::clamp(index, 0, int(rows.size()));
    rows.insert(rows.begin() + index, Slot{});
    current = index;
}

void StringTable::DeleteRow(int index)
{
    if (!ValidRow(index))
        return;
    // The last row is emptied instead of removed, which keeps the table at one row or more.
    if (rows.size() == 1) {
        SetBlock(rows[0], nullptr);
        rows[0].origin = -1;
        return;
    }
    Block::Release(rows[size_t(index)].block);
    rows.erase(rows.begin() + index);
    if (current >= int(rows.size()))
        current = int(rows.size()) - 1;
}

void StringTable::MoveRow(int from, int to)
{
    if (!ValidRow(from) || !ValidRow(to) || from == to)
        return;
    auto first = rows.begin();
    // With rows A B C D, moving 1 to 3 gives A C D B and moving 3 to 1 gives A D B C. In both
    // cases the row ends up at index `to`, and origins move along with their rows.
    if (from < to)
        std::rotate(first + from, first + from + 1, first + to + 1);
    else
        std::rotate(first + to, first + from, first + from + 1);
}

void StringTable::SwapRows(int a, int b)
{
    if (ValidRow(a) && ValidRow(b) && a != b)
        std::swap(rows[size_t(a)], rows[size_t(b)]);
}

void StringTable::Clear()
{
    for (Slot& s : rows) {
        SetBlock(s, nullptr);
        s.origin = -1;
    }
}

void StringTable::DeleteColumn(int column)
{
    if (column < 0)
        return;
    for (Slot& s : rows) {
        // Rows too short to have the column keep their block, still shared with other tables. A
        // row whose only cell is removed ends up without a block.
        if (!s.block || uint32_t(column) >= s.block->cells)
            continue;
        std::vector<std::string_view> pieces = PiecesOf(s.block);
        pieces.erase(pieces.begin() + column);
        SetBlock(s, BlockOfPieces(pieces));
    }
}

void StringTable::LimitCells(int columns)
{
    const auto limit = uint32_t(std::max(columns, 0));
    for (Slot& s : rows) {
        if (!s.block || s.block->cells <= limit)
            continue;
        std::vector<std::string_view> pieces = PiecesOf(s.block);
        // Only ever shortens, as rows within the limit were skipped above.
        pieces.resize(limit);
        SetBlock(s, BlockOfPieces(pieces));
    }
}

void StringTable::SetCurrentRow(int row)
{
    if (ValidRow(row))
        current = row;
}

int StringTable::Origin(int row) const
{
    return ValidRow(row) ? rows[size_t(row)].origin : -1;
}

void StringTable::Assign(const QList<QStringList>& newRows)
{
    ReleaseAll();
    rows.reserve(size_t(std::max<qsizetype>(newRows.size(), 1)));
    for (const QStringList& cells : newRows)
        rows.push_back(Slot{BlockOfCells(cells), -1});
    if (rows.empty())
        rows.resize(1);
    // Starts again at the first row, whereas ReplaceRows keeps the current row's number as far as
    // the new rows allow.
    current = 0;
}

void StringTable::ReplaceRows(const QList<StringTableRow>& newRows)
{
    ReleaseAll();
    rows.reserve(size_t(std::max<qsizetype>(newRows.size(), 1)));
    for (const StringTableRow& r : newRows)
        rows.push_back(Slot{BlockOfCells(r.cells), r.origin});
    if (rows.empty())
        rows.resize(1);
    if (current >= int(rows.size()))
        current = int(rows.size()) - 1;
}

void StringTable::ClearRows()
{
    ReleaseAll();
    current = 0;
}

void StringTable::AppendRow(const QStringList& cells, int origin)
{
    rows.push_back(Slot{BlockOfCells(cells), origin});
}

void StringTable::AppendSharedRow(const StringTable& source, int row, int origin)
{
    // A row outside the source is appended as a row without cells, so the row count still grows by
    // one.
    Block* b = source.ValidRow(row) ? source.rows[size_t(row)].block : nullptr;
    Block::Retain(b);
    rows.push_back(Slot{b, origin});
}

void StringTable::AppendStoredRow(const char* text, uint32_t size, const uint32_t* ends,
                                  uint32_t cells, uint32_t maxCells)
{
    if (cells > maxCells) {
        cells = maxCells;
        // Ends before the TAB that follows the last kept cell: "a\tb\tc" with the ends 1, 3 and 5,
        // cut to two cells, has the size 3.
        size = cells ? ends[cells - 1] : 0;
    }
    if (cells == 0) {
        rows.push_back(Slot{});
        return;
    }
    const bool empty = size == cells - 1;
    // The block can only be shared at the same number of cells, since CellCount and the ends
    // depend on it.
    if (empty && emptyLine && emptyLine->cells == cells) {
        Block::Retain(emptyLine);
        rows.push_back(Slot{emptyLine, -1});
        return;
    }
    Pool* from = AppendPool();
    // Text inside the kept bytes is only pointed to, and the block then consists of header and
    // ends. Other text is copied, so its buffer may be reused after the call.
    const bool shared = from->Holds(text, size);
    Block* b = from->Make(cells, size, shared ? text : nullptr);
    std::memcpy(b->Ends(), ends, sizeof(uint32_t) * cells);
    if (!shared && size > 0)
        std::memcpy(b->OwnText(), text, size);
    rows.push_back(Slot{b, -1});
    if (empty) {
        // One reference is the row's, this one is the table's own, so the shared block survives
        // the removal of that row.
        Block::Retain(b);
        Block::Release(std::exchange(emptyLine, b));
    }
}

void StringTable::SelectRows(std::span<const int> order)
{
    std::vector<Slot> kept;
    kept.reserve(std::max<size_t>(order.size(), 1));
    for (int from : order) {
        if (!ValidRow(from))
            continue;
        // The reference moves with the slot, and the empty slot left behind keeps the loop below
        // from releasing it. An index given twice would therefore yield a row without cells the
        // second time.
        kept.push_back(std::exchange(rows[size_t(from)], Slot{}));
    }
    for (Slot& s : rows)
        Block::Release(s.block);
    rows = std::move(kept);
    if (rows.empty())
        rows.resize(1);
    if (current >= int(rows.size()))
        current = int(rows.size()) - 1;
}

void StringTable::AppendRowText(QByteArray& out, int row, int columns) const
{
    const Block* b = ValidRow(row) ? rows[size_t(row)].block : nullptr;
    const uint32_t keep = b ? std::min(b->cells, uint32_t(std::max(columns, 0))) : 0;
    if (keep > 0 && !b->dirty) {
        // One copy takes all kept cells, as the end of the last one also covers the TABs between
        // them.
        out.append(b->Text(), qsizetype(b->Ends()[keep - 1]));
    } else {
        // Cells never hold a separator once in a file: written as a blank it cannot break the
        // row apart.
        for (uint32_t c = 0; c < keep; ++c) {
            if (c > 0)
                out.append('\t');
            // Marks where this cell starts, so that the TABs written between cells are not
            // replaced.
            const qsizetype at = out.size();
            const std::string_view text = b->CellText(c);
            out.append(text.data(), qsizetype(text.size()));
            std::replace_if(out.begin() + at, out.end(), IsBreak, ' ');
        }
    }
    // The TABs for the missing cells: 2 of 4 cells need 3 - 1 = 2 more, a row without cells needs
    // all 3.
    const int tabs = std::max(columns - 1, 0) - std::max(int(keep) - 1, 0);
    if (tabs > 0)
        out.append(tabs, '\t');
    out.append("\r\n", 2);
}

qsizetype StringTable::StoredTextSize() const
{
    qsizetype size = 0;
    // Counts the TABs between cells but no line ends, and a shared block once for each row that
    // uses it.
    for (const Slot& s : rows)
        size += s.block ? qsizetype(s.block->size) : 0;
    return size;
}

bool StringTable::SameRows(const StringTable& other) const
{
    if (rows.size() != other.rows.size())
        return false;
    for (size_t r = 0; r < rows.size(); ++r) {
        const Block* a = rows[r].block;
        const Block* b = other.rows[r].block;
        // Rows sharing a block are equal without reading their text, which makes comparing a table
        // with its copy cheap.
        if (a == b)
            continue;
        // The ends must match as well as the text: the cells "a\tb" and "c" join to the same bytes
        // as "a" and "b\tc", but end at 3 and 5 instead of 1 and 5. A row without cells differs
        // from one of empty cells.
        if (!a || !b || a->cells != b->cells || a->size != b->size ||
            std::memcmp(a->Ends(), b->Ends(), sizeof(uint32_t) * a->cells) != 0 ||
            std::memcmp(a->Text(), b->Text(), a->size) != 0)
            return false;
    }
    return true;
}
