// The plain C++ floor of the command-line companion: the same work as tasklane-cli on a dataset
// folder with nothing but the standard library and POSIX (and the vector types of GCC and Clang,
// sixteen bytes at a time), written the way the fastest plain program would be: each file mapped
// and read in at once, rows and cells as offsets into it (a line that is not UTF-8 is turned
// from Windows-1252 into UTF-8 on the side), keys made once per distinct text, a radix sort, one
// output buffer that is written out whenever it is full (fresh pages for a whole output cost
// more than the writes); writes take the dataset's lock and replace files as the program does
// (a synced temporary file renamed over the old one). bench/compare.py checks that every
// command gives the same bytes as tasklane-cli (standard output and the files written) and
// measures both.
//
//   tasklane_floor --dataset DIR list [--project NAME]... [--assignee NAME]... [--deadline CHOICE]
//                                     [--hide-completed] [--sort3 KIND[:desc][,...]]
//   tasklane_floor --dataset DIR add --name TEXT
//   tasklane_floor --dataset DIR check ROW
//   tasklane_floor --dataset DIR find TEXT
//   tasklane_floor --dataset DIR purge completed
//   tasklane_floor --dataset DIR alarms [--all]
//   tasklane_floor --dataset DIR export [--format ics] [--output FILE]
//   tasklane_floor --dataset DIR import FILE [--first-row N] --map "COLUMN=FIELD,..."
//   tasklane_floor --dataset DIR import FILE.ics
//
// It stands for tasklane-cli with the default settings (no settings file) in the C locale
// (LC_ALL=C.UTF-8), in a time zone without daylight-saving gaps, on a tasks file of the current
// format. Where tasklane-cli goes by Unicode rules, the floor takes the plain equivalent that
// gives the same bytes on Latin text, which is what the sample datasets hold:
// - sort keys are lower-cased one character at a time (the locale's lower case differs for
//   U+0130 and a final Greek sigma);
// - a project or assignee filter compares names lower-cased the same way (case folding differs
//   for a few letters such as U+00DF);
// - find takes ASCII texts only (compared without case, as the program does; U+0131 and U+017F
//   count as I and S);
// - import reads delimited TAB files whose due dates are as export writes them ("d MMM yyyy"),
//   and calendars as export writes them (dates and floating times, the program's own rules
//   and alarms, UTF-8 throughout);
// - export writes attachments that are addresses or full paths;
// - the time is TASKLANE_CLI_NOW when set (as "YYYY-MM-DDTHH:MM:SSZ"), as tasklane-cli takes it.
// Anything else it refuses with exit status 2 rather than guess.
#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <cwctype>
#include <deque>
#include <dirent.h>
#include <fcntl.h>
#include <immintrin.h>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace {
constexpr uint32_t TaskCells = 11;
constexpr uint32_t LogCells = 8;
constexpr uint32_t DiaryCells = 4;
constexpr int TasksFormat = 300;
constexpr int LogFormat = 250;
constexpr int NoDueDay = 100000;
constexpr double NoDueDate = 100000.0;
constexpr int AllDates = NoDueDay + 1;
constexpr int FirstDueDay = -657434;
constexpr int LastDueDay = 2958465;
constexpr double MsPerDay = 86400000.0;
constexpr int EpochToUnixDays = 25569;  // 1970-01-01 counted from 1899-12-30
constexpr unsigned char Esc = 0x1B;
const char* const MovedToLog = " task(s) moved to the task log.";
const char* const DataFiles[] = {"assignees.tln", "diary.tln",   "projects.tln",
                                 "special.tln",   "tasklog.tln", "tasks.tln"};

[[noreturn]] void Die(int status, const std::string& text)
{
    std::fprintf(stderr, "tasklane_floor: %s\n", text.c_str());
    std::exit(status);
}

// -- Bytes ----------------------------------------------------------------------------------

constexpr uint64_t Ones = 0x0101010101010101ull;
constexpr uint64_t Highs = 0x8080808080808080ull;

uint64_t Load8(const unsigned char* p)
{
    uint64_t w;
    std::memcpy(&w, p, 8);
    return w;
}

// Sixteen bytes at a time with the compiler's vector types (SSE2 on x86-64); a lane is 0xFF
// where a test holds, read back as two 64-bit words.
using Bytes16 = unsigned char __attribute__((vector_size(16)));

Bytes16 Load16(const unsigned char* p)
{
    Bytes16 v;
    std::memcpy(&v, p, 16);
    return v;
}

Bytes16 Splat(unsigned char c)
{
    return Bytes16{} + c;
}

struct Lanes {
    uint64_t lo = 0, hi = 0;

    template <typename V> static Lanes Of(V v)
    {
        static_assert(sizeof v == 16);
        Lanes l;
        std::memcpy(&l.lo, &v, 8);
        std::memcpy(&l.hi, reinterpret_cast<const char*>(&v) + 8, 8);
        return l;
    }
    bool Any() const { return (lo | hi) != 0; }
    size_t First() const
    {
        return lo ? size_t(std::countr_zero(lo)) / 8 : 8 + size_t(std::countr_zero(hi)) / 8;
    }
    // Each lane's low bit summed by a multiplication (no population count instruction needed).
    int Count() const { return int((((lo & Ones) + (hi & Ones)) * Ones) >> 56); }
    // Only the lanes before lane k.
    Lanes Before(size_t k) const
    {
        if (k >= 16)
            return *this;
        if (k >= 8)
            return {lo, k == 8 ? 0 : hi & (~0ull >> (8 * (16 - k)))};
        return {k == 0 ? 0 : lo & (~0ull >> (8 * (8 - k))), 0};
    }
    // The lanes in order, each cleared as it is taken.
    size_t Take()
    {
        const size_t lane = First();
        (lane < 8 ? lo : hi) &= ~(0xFFull << (8 * (lane % 8)));
        return lane;
    }
};

void WriteAll(int fd, const char* p, size_t n, const std::string& what);

// A buffer of uninitialised bytes, its pages mapped in one call: a first write to each of
// thousands of pages, one fault at a time, costs more than the text itself. A buffer that
// streams to a file hands its bytes on whenever it is full instead of growing, so that a
// large output costs no pages but the buffer's.
class Buffer {
public:
    Buffer() = default;
    explicit Buffer(size_t capacity) { Reserve(capacity); }
    Buffer(const Buffer&) = delete;
    Buffer& operator=(const Buffer&) = delete;
    ~Buffer()
    {
        if (bytes)
            ::munmap(bytes, capacity);
    }

    void Reserve(size_t n)
    {
        if (n <= capacity)
            return;
        constexpr size_t Page = 4096;
        const size_t size = (std::max(n, capacity * 2) + Page - 1) / Page * Page;
        void* at = bytes ? ::mremap(bytes, capacity, size, MREMAP_MAYMOVE)
                         : ::mmap(nullptr, size, PROT_READ | PROT_WRITE,
                                  MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
        if (at == MAP_FAILED)
            Die(2, "out of memory");
        bytes = static_cast<char*>(at);
        capacity = size;
    }
    void StreamTo(int fd, std::string what)
    {
        sink = fd;
        sinkName = std::move(what);
    }
    void Flush()
    {
        if (sink >= 0 && used > 0)
            WriteAll(sink, bytes, used, sinkName);
        used = 0;
    }
    // Room for n more bytes; Commit says where the writing ended.
    char* Room(size_t n)
    {
        if (sink >= 0 && used + n > capacity)
            Flush();
        Reserve(used + n);
        return bytes + used;
    }
    void Commit(char* end) { used = size_t(end - bytes); }
    void Append(const char* p, size_t n)
    {
        char* at = Room(n);
        std::memcpy(at, p, n);
        used += n;
    }
    void Append(std::string_view s) { Append(s.data(), s.size()); }
    void Append(char c) { *Room(1) = c, ++used; }
    void AppendNumber(long long v)
    {
        char* at = Room(24);
        Commit(std::to_chars(at, at + 24, v).ptr);
    }
    void AppendTabs(size_t n)
    {
        std::memset(Room(n), '\t', n);
        used += n;
    }
    const char* Data() const { return bytes; }
    size_t Size() const { return used; }
    void SetSize(size_t n) { used = n; }

private:
    char* bytes = nullptr;
    size_t used = 0;
    int sink = -1;
    std::string sinkName;
    size_t capacity = 0;
};

// The whole file, mapped and read in at once; nothing when it does not exist. Mappings stay
// until the process ends.
std::optional<std::string_view> MapFile(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT)
            return std::nullopt;
        Die(2, path + ": " + std::strerror(errno));
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
        Die(2, path + ": not a readable file");
    const auto size = size_t(st.st_size);
    if (size == 0) {
        ::close(fd);
        return std::string_view();
    }
    void* at = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
    ::close(fd);
    if (at == MAP_FAILED)
        Die(2, path + ": " + std::strerror(errno));
    return std::string_view(static_cast<const char*>(at), size);
}

void WriteAll(int fd, const char* p, size_t n, const std::string& what)
{
    while (n > 0) {
        const ssize_t put = ::write(fd, p, n);
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            Die(2, what + ": " + std::strerror(errno));
        p += put;
        n -= size_t(put);
    }
}

std::string FolderOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".")
           : slash == 0               ? std::string("/")
                                      : path.substr(0, slash);
}

// A file replaced as the program replaces one: a new file beside it, written while it is made
// through a buffer that is reused, synced and renamed over the old one, then the folder
// synced. The old file's permissions carry over.
class FileOut {
public:
    explicit FileOut(const std::string& path)
        : path(path)
        , out(size_t(1) << 20)
    {
        struct stat old {};
        const bool replacing = ::stat(path.c_str(), &old) == 0;
        if (replacing && ::access(path.c_str(), W_OK) != 0)
            Die(2, path + ": " + std::strerror(errno));
        static const char Alphabet[] =
            "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
        uint64_t seed = uint64_t(::getpid()) * 0x9E3779B97F4A7C15ull ^ uint64_t(std::time(nullptr));
        for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
            temp = path + ".tmp-";
            for (int i = 0; i < 6; ++i) {
                seed = seed * 6364136223846793005ull + 1442695040888963407ull;
                temp += Alphabet[(seed >> 33) % (sizeof Alphabet - 1)];
            }
            fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
            if (fd < 0 && errno != EEXIST)
                break;
        }
        if (fd < 0)
            Die(2, temp + ": " + std::strerror(errno));
        if (replacing)
            ::fchmod(fd, old.st_mode & 07777);
        out.StreamTo(fd, temp);
    }
    FileOut(const FileOut&) = delete;
    FileOut& operator=(const FileOut&) = delete;

    Buffer& Out() { return out; }
    void Commit()
    {
        out.Flush();
        if (::fsync(fd) != 0 || ::close(fd) != 0 || ::rename(temp.c_str(), path.c_str()) != 0) {
            ::unlink(temp.c_str());
            Die(2, path + ": " + std::strerror(errno));
        }
        const int dir = ::open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dir >= 0) {
            ::fsync(dir);
            ::close(dir);
        }
    }

private:
    std::string path;
    std::string temp;
    int fd = -1;
    Buffer out;
};

// The dataset's lock, taken as the program takes it, and the temporary files of an interrupted
// write removed; held until the process ends.
void TakeDatasetLock(const std::string& folder)
{
    if (::access(folder.c_str(), W_OK) != 0)
        Die(2, folder + ": " + std::strerror(errno));
    const std::string path = folder + "/tlanepro.dta";
    const int fd =
        ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
    struct stat st {};
    if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
        Die(2, path + ": not writable");
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    int rc = ::fcntl(fd, F_OFD_SETLK, &lock);
    if (rc != 0 && errno == EINVAL)
        rc = ::fcntl(fd, F_SETLK, &lock);
    if (rc != 0)
        Die(errno == EAGAIN || errno == EACCES ? 3 : 2, path + ": the dataset is in use");
    if (::ftruncate(fd, 0) != 0)
        Die(2, path + ": " + std::strerror(errno));
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view name = entry->d_name;
        for (const char* file : DataFiles) {
            const std::string prefix = std::string(file) + ".tmp-";
            if (name.size() == prefix.size() + 6 && name.substr(0, prefix.size()) == prefix &&
                std::all_of(name.begin() + long(prefix.size()), name.end(),
                            [](char c) { return std::isalnum(static_cast<unsigned char>(c)); }))
                ::unlink((folder + "/" + std::string(name)).c_str());
        }
    }
    ::closedir(dir);
}

// -- Text -----------------------------------------------------------------------------------

// Windows-1252 at 0x80..0x9F; the five unassigned bytes are the C1 controls, as on Windows.
constexpr char16_t Cp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

bool Continuation(unsigned char b)
{
    return (b & 0xC0) == 0x80;
}

// The length of the valid UTF-8 sequence at p, or 0: no overlong forms, surrogates or code
// points past U+10FFFF.
size_t Utf8Length(const unsigned char* p, size_t left)
{
    const unsigned char b = p[0];
    if (b < 0xC2)
        return 0;
    if (b < 0xE0)
        return left >= 2 && Continuation(p[1]) ? 2 : 0;
    if (b < 0xF0) {
        if (left < 3 || !Continuation(p[1]) || !Continuation(p[2]) || (b == 0xE0 && p[1] < 0xA0) ||
            (b == 0xED && p[1] > 0x9F))
            return 0;
        return 3;
    }
    if (b < 0xF5) {
        if (left < 4 || !Continuation(p[1]) || !Continuation(p[2]) || !Continuation(p[3]) ||
            (b == 0xF0 && p[1] < 0x90) || (b == 0xF4 && p[1] > 0x8F))
            return 0;
        return 4;
    }
    return 0;
}

char* PutUtf8(char* out, char32_t c)
{
    if (c < 0x80) {
        *out++ = char(c);
    } else if (c < 0x800) {
        *out++ = char(0xC0 | (c >> 6));
        *out++ = char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        *out++ = char(0xE0 | (c >> 12));
        *out++ = char(0x80 | ((c >> 6) & 0x3F));
        *out++ = char(0x80 | (c & 0x3F));
    } else {
        *out++ = char(0xF0 | (c >> 18));
        *out++ = char(0x80 | ((c >> 12) & 0x3F));
        *out++ = char(0x80 | ((c >> 6) & 0x3F));
        *out++ = char(0x80 | (c & 0x3F));
    }
    return out;
}

// The code point at text[i] of valid UTF-8; i moves past it.
char32_t NextCodePoint(std::string_view text, size_t& i)
{
    const auto b = static_cast<unsigned char>(text[i]);
    const size_t n = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
    char32_t c = n == 1 ? b : n == 2 ? (b & 0x1F) : n == 3 ? (b & 0x0F) : (b & 0x07);
    for (size_t k = 1; k < n; ++k)
        c = (c << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    i += n;
    return c;
}

bool IsAscii(std::string_view text)
{
    size_t i = 0;
    uint64_t high = 0;
    for (; i + 8 <= text.size(); i += 8)
        high |= Load8(reinterpret_cast<const unsigned char*>(text.data()) + i);
    for (; i < text.size(); ++i)
        high |= static_cast<unsigned char>(text[i]);
    return (high & Highs) == 0;
}

// The white space that reading a number or a code skips around it.
bool IsSpace(char32_t c)
{
    return c == ' ' || (c >= '\t' && c <= '\r') || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F ||
           c == 0x205F || c == 0x3000;
}

std::string_view Trimmed(std::string_view text)
{
    if (IsAscii(text)) {
        while (!text.empty() && IsSpace(char32_t(text.front())))
            text.remove_prefix(1);
        while (!text.empty() && IsSpace(char32_t(text.back())))
            text.remove_suffix(1);
        return text;
    }
    size_t start = 0;
    while (start < text.size()) {
        size_t next = start;
        if (!IsSpace(NextCodePoint(text, next)))
            break;
        start = next;
    }
    size_t end = start;
    for (size_t i = start; i < text.size();) {
        if (!IsSpace(NextCodePoint(text, i)))
            end = i;
    }
    return text.substr(start, end - start);
}

// A lower-case letter for a sort key or a name comparison. Latin letters directly, the rest by
// the C library.
char32_t Lower(char32_t c)
{
    if (c < 0x80)
        return c >= 'A' && c <= 'Z' ? c + 32 : c;
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7)
        return c + 32;
    if (c < 0x100)
        return c;
    if (c == 0x130)
        return 'i';
    if ((c >= 0x100 && c <= 0x137) || (c >= 0x14A && c <= 0x177))
        return c % 2 == 0 ? c + 1 : c;
    if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E))
        return c % 2 == 1 ? c + 1 : c;
    if (c == 0x178)
        return 0xFF;
    return char32_t(std::towlower(wint_t(c)));
}

// The cell's letters lower-cased, in UTF-8 (for comparing names without case).
std::string LowerUtf8(std::string_view text)
{
    std::string out(text.size() * 4, '\0');
    char* at = out.data();
    for (size_t i = 0; i < text.size();)
        at = PutUtf8(at, Lower(NextCodePoint(text, i)));
    out.resize(size_t(at - out.data()));
    return out;
}

// The sort key of a text: lower case in UTF-16 code units, compared by code unit.
std::u16string SortKey(std::string_view text)
{
    std::u16string key;
    key.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        const char32_t c = Lower(NextCodePoint(text, i));
        if (c >= 0x10000) {
            key.push_back(char16_t(0xD800 + ((c - 0x10000) >> 10)));
            key.push_back(char16_t(0xDC00 + ((c - 0x10000) & 0x3FF)));
        } else {
            key.push_back(char16_t(c));
        }
    }
    return key;
}

// Writes a cell (or, with `keepTabs`, a row of cells) with its control characters escaped:
// the notes' line ends (ESC) as \n, a backslash as \\, other C0 and C1 controls and DEL as \xHH.
// C1 controls are U+0080..U+009F, C2 80..C2 9F in UTF-8. `out` has EscapedRoom(n).
char* WriteEscaped(char* out, const char* text, size_t n, bool keepTabs)
{
    static const char Hex[] = "0123456789ABCDEF";
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    size_t i = 0;
    for (;;) {
        // Sixteen bytes are stored as they are; `out` moves past the plain ones among them.
        if (i + 16 <= n) {
            const Bytes16 v = Load16(p + i);
            std::memcpy(out, &v, 16);
            auto special =
                (v < Splat(0x20)) | (v == Splat('\\')) | (v == Splat(0x7F)) | (v == Splat(0xC2));
            if (keepTabs)
                special &= v != Splat('\t');
            const Lanes lanes = Lanes::Of(special);
            if (!lanes.Any()) {
                i += 16;
                out += 16;
                continue;
            }
            const size_t k = lanes.First();
            i += k;
            out += k;
        } else {
            if (i >= n)
                return out;
            const unsigned char c = p[i];
            if (!((c < 0x20 && !(keepTabs && c == '\t')) || c == '\\' || c == 0x7F || c == 0xC2)) {
                *out++ = char(c);
                ++i;
                continue;
            }
        }
        const unsigned char c = p[i];
        unsigned code = c;
        if (c == 0xC2) {
            if (i + 1 >= n || p[i + 1] >= 0xA0) {
                *out++ = char(c);
                ++i;
                continue;
            }
            code = p[i + 1];
        }
        *out++ = '\\';
        if (c == Esc) {
            *out++ = 'n';
        } else if (c == '\\') {
            *out++ = '\\';
        } else {
            *out++ = 'x';
            *out++ = Hex[code >> 4];
            *out++ = Hex[code & 0xF];
        }
        i += code != c ? 2 : 1;
    }
}

// Room for an escaped text of n bytes: four a byte and a last sixteen written whole.
size_t EscapedRoom(size_t n)
{
    return n * 4 + 16;
}

void AppendEscaped(Buffer& out, std::string_view cell)
{
    out.Commit(WriteEscaped(out.Room(EscapedRoom(cell.size())), cell.data(), cell.size(), false));
}

// -- Numbers and days -----------------------------------------------------------------------

// [+-]digits with no more than the int range, blanks around it skipped.
std::optional<int> ReadInteger(std::string_view cell)
{
    const std::string_view t = Trimmed(cell);
    size_t i = 0;
    bool negative = false;
    if (!t.empty() && (t[0] == '-' || t[0] == '+')) {
        negative = t[0] == '-';
        i = 1;
    }
    if (i >= t.size())
        return std::nullopt;
    long long v = 0;
    for (; i < t.size(); ++i) {
        if (t[i] < '0' || t[i] > '9')
            return std::nullopt;
        v = v * 10 + (t[i] - '0');
        if (v > (1ll << 31))
            return std::nullopt;
    }
    v = negative ? -v : v;
    if (v > std::numeric_limits<int>::max() || v < std::numeric_limits<int>::min())
        return std::nullopt;
    return int(v);
}

int ReadIntegerOr(std::string_view cell, int fallback)
{
    return ReadInteger(cell).value_or(fallback);
}

// A day number: a plain decimal with an optional exponent, full stop as decimal separator.
bool ParseDayNumber(std::string_view cell, double& value)
{
    static constexpr double Powers[] = {1,   1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                        1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    // Most cells are digits with a full stop and no more than 15 digits: the digits and the
    // power of ten are exact, so one division rounds right.
    if (!cell.empty() && cell.size() <= 16) {
        int64_t digits = 0;
        int count = 0;
        int decimals = -1;
        bool plain = true;
        for (char c : cell) {
            if (c >= '0' && c <= '9') {
                digits = digits * 10 + (c - '0');
                ++count;
                decimals += decimals >= 0 ? 1 : 0;
            } else if (c == '.' && decimals < 0) {
                decimals = 0;
            } else {
                plain = false;
                break;
            }
        }
        if (plain && count > 0 && count <= 15) {
            value = double(digits) / Powers[decimals < 0 ? 0 : decimals];
            return true;
        }
    }
    std::string_view t = Trimmed(cell);
    if (t.empty() || t.size() > 64)
        return false;
    bool digit = false;
    for (char c : t) {
        if (c >= '0' && c <= '9')
            digit = true;
        else if (!(c == '.' || c == '-' || c == '+' || c == 'e' || c == 'E'))
            return false;
    }
    if (!digit)
        return false;
    // The same with a sign or blanks around it.
    {
        size_t i = t[0] == '-' || t[0] == '+' ? 1 : 0;
        int64_t digits = 0;
        int count = 0;
        int decimals = -1;
        bool plain = true;
        for (; i < t.size() && plain; ++i) {
            if (t[i] == '.' && decimals < 0) {
                decimals = 0;
            } else if (t[i] < '0' || t[i] > '9' || ++count > 15) {
                plain = false;
            } else {
                digits = digits * 10 + (t[i] - '0');
                decimals += decimals >= 0 ? 1 : 0;
            }
        }
        if (plain && count > 0) {
            const double v = double(digits) / Powers[decimals < 0 ? 0 : decimals];
            value = t[0] == '-' ? -v : v;
            return true;
        }
    }
    if (t[0] == '+') {
        t.remove_prefix(1);
        if (!t.empty() && t[0] == '-')
            return false;
    }
    double v = 0;
    const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
    if (ec != std::errc() || end != t.data() + t.size() || !std::isfinite(v))
        return false;
    value = v;
    return true;
}

// Whole day and milliseconds of a day number; false outside the due-date range.
bool SplitDayNumber(double day, int64_t& whole, int64_t& ms)
{
    if (!std::isfinite(day))
        return false;
    const double w = std::trunc(day);
    if (w < FirstDueDay - 1 || w > LastDueDay + 1)
        return false;
    int64_t d = int64_t(w);
    int64_t m = std::llround(std::fabs(day - w) * MsPerDay);
    // A time that rounds up to midnight is the start of the next day, also before the epoch.
    if (m >= int64_t(MsPerDay)) {
        m -= int64_t(MsPerDay);
        ++d;
    }
    if (d < FirstDueDay || d > LastDueDay)
        return false;
    whole = d;
    ms = m;
    return true;
}

double ParseDue(std::string_view cell)
{
    double v;
    return ParseDayNumber(cell, v) ? v : NoDueDate;
}

// The same with the range check of a decoded cell: a day beyond the range is no due date.
double ParseDueInRange(std::string_view cell)
{
    double v;
    if (!ParseDayNumber(cell, v))
        return NoDueDate;
    if (v >= FirstDueDay - 0.99 && v <= LastDueDay + 0.99)
        return v;
    int64_t d, ms;
    return SplitDayNumber(v, d, ms) ? v : NoDueDate;
}

int WholeDay(double day)
{
    int64_t d, ms;
    return SplitDayNumber(day, d, ms) ? int(d) : NoDueDay;
}

int MsOfDay(double day)
{
    int64_t d, ms;
    return SplitDayNumber(day, d, ms) ? int(ms) : 0;
}

struct Date {
    int year, month, day;
};

// Proleptic Gregorian calendar, days counted from 1899-12-30.
Date DateOfDay(int64_t dayNumber)
{
    int64_t z = dayNumber - EpochToUnixDays + 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    const int d = int(doy - (153 * mp + 2) / 5 + 1);
    const int m = int(mp < 10 ? mp + 3 : mp - 9);
    return {int(yoe + era * 400 + (m <= 2)), m, d};
}

int64_t DayOfDate(int y, int m, int d)
{
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    const int64_t doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468 + EpochToUnixDays;
}

bool IsValidDate(int y, int m, int d)
{
    static constexpr int Days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (y == 0 || m < 1 || m > 12 || d < 1)
        return false;
    // Years before 1 are counted without a year 0.
    const int g = y < 0 ? y + 1 : y;
    const bool leap = (g % 4 == 0 && g % 100 != 0) || g % 400 == 0;
    return d <= Days[m - 1] + (m == 2 && leap ? 1 : 0);
}

// Seconds since 1970 of the moment TASKLANE_CLI_NOW names, as tasklane-cli takes it for now (the
// floor reads the form "YYYY-MM-DDTHH:MM:SSZ" only), else of the system's clock.
int64_t NowSeconds()
{
    const char* fixed = std::getenv("TASKLANE_CLI_NOW");
    if (!fixed || !*fixed)
        return int64_t(std::time(nullptr));
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
    char zone = 0;
    if (std::strlen(fixed) != 20 ||
        std::sscanf(fixed, "%4d-%2d-%2dT%2d:%2d:%2d%c", &y, &mo, &d, &h, &mi, &s, &zone) != 7 ||
        zone != 'Z' || !IsValidDate(y, mo, d) || h > 23 || mi > 59 || s > 59)
        Die(2, "TASKLANE_CLI_NOW: the floor reads YYYY-MM-DDTHH:MM:SSZ only");
    return (DayOfDate(y, mo, d) - EpochToUnixDays) * 86400 + h * 3600 + mi * 60 + s;
}

int64_t Today()
{
    const std::time_t now = std::time_t(NowSeconds());
    std::tm local{};
    localtime_r(&now, &local);
    return DayOfDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
}

// Sunday 1 .. Saturday 7; day 0 was a Saturday.
int WeekdaySundayFirst(int64_t day)
{
    return int(((day % 7 + 7) % 7 + 6) % 7) + 1;
}

const char* const MonthNames[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                  "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// The C locale's short date, "d MMM yyyy".
std::string ShortDate(int64_t day)
{
    const Date d = DateOfDay(day);
    char text[32];
    return std::string(text, size_t(std::snprintf(text, sizeof text, "%d %s %04d", d.day,
                                                  MonthNames[d.month - 1], d.year)));
}

// -- Tables ---------------------------------------------------------------------------------

// A row: its cells joined by TAB (valid UTF-8), in the file or in converted text, with the
// offsets of its first ten TABs (all a task row has) when it is
// shorter than 64 KiB; further cells are found by their TABs.
constexpr size_t KnownTabs = 10;
struct Row {
    const char* text = nullptr;
    uint32_t size = 0;
    uint32_t cells = 0;
    uint16_t tabAt[KnownTabs] = {};
    bool known = false;
};

// A row of text made here: its TABs looked up.
Row MakeRow(const char* text, size_t size, uint32_t cells)
{
    Row row{text, uint32_t(size), cells, {}, size < 65535};
    const char* p = text;
    const char* end = text + size;
    for (size_t t = 0; t < KnownTabs && row.known; ++t) {
        const char* tab = static_cast<const char*>(std::memchr(p, '\t', size_t(end - p)));
        if (!tab)
            break;
        row.tabAt[t] = uint16_t(tab - text);
        p = tab + 1;
    }
    return row;
}

// Splits the first n cells of a row into `cells`; cells the row lacks are empty.
void SplitCells(const Row& row, std::string_view* cells, size_t n)
{
    const size_t have = std::min<size_t>(n, row.cells);
    size_t c = 0;
    const char* p = row.text;
    if (row.known) {
        for (; c < have && c < KnownTabs; ++c) {
            const size_t start = c == 0 ? 0 : row.tabAt[c - 1] + 1u;
            const size_t end = c + 1 < row.cells ? row.tabAt[c] : row.size;
            cells[c] = std::string_view(row.text + start, end - start);
        }
        if (c < have)
            p = row.text + row.tabAt[KnownTabs - 1] + 1;
    }
    const char* end = row.text + row.size;
    for (; c < have; ++c) {
        const char* tab = static_cast<const char*>(std::memchr(p, '\t', size_t(end - p)));
        const char* stop = tab ? tab : end;
        cells[c] = std::string_view(p, size_t(stop - p));
        p = tab ? tab + 1 : end;
    }
    for (; c < n; ++c)
        cells[c] = {};
}

template <size_t N> std::array<std::string_view, N> Cells(const Row& row)
{
    std::array<std::string_view, N> cells;
    SplitCells(row, cells.data(), N);
    return cells;
}

bool RowIsEmpty(const Row& row)
{
    return row.cells == 0 || row.size == row.cells - 1;
}

// Converted lines live here: blocks that never move.
class Arena {
public:
    char* Take(size_t n)
    {
        if (n > left) {
            const size_t size = std::max<size_t>(n, 1 << 20);
            blocks.emplace_back(new char[size]);
            at = blocks.back().get();
            left = size;
        }
        return at;
    }
    void Used(size_t n)
    {
        at += n;
        left -= n;
    }

private:
    std::vector<std::unique_ptr<char[]>> blocks;
    char* at = nullptr;
    size_t left = 0;
};

// A table file as the program reads it: a row per line, cells split at every TAB; CR, LF or
// CR LF end a line and a final line break adds no row; each line is UTF-8 when it is valid
// UTF-8, else Windows-1252 turned into UTF-8; a byte order mark before a UTF-8 first line is
// no text; an empty file is one empty row. Rows keep at most `maxCells` cells; with
// `dropEmptyLines`, empty lines after the first make no row.
class Table {
public:
    std::vector<Row> rows;

    void Read(std::string_view file, bool dropEmptyLines, uint32_t maxCells)
    {
        const auto* p = reinterpret_cast<const unsigned char*>(file.data());
        const size_t n = file.size();
        rows.clear();
        rows.reserve(n / 96 + 1);
        size_t i = StartsWithUtf8Bom(p, n) ? 3 : 0;
        Line line{i};
        while (i < n) {
            // Sixteen bytes at a time up to one below 14 other than TAB (LF and CR are) or one
            // above 127; the TABs on the way are counted.
            if (i + 16 <= n) {
                const Bytes16 v = Load16(p + i);
                const Lanes stop =
                    Lanes::Of(((v < Splat(14)) & (v != Splat('\t'))) | (v >= Splat(0x80)));
                Lanes tabs = Lanes::Of(v == Splat('\t'));
                const size_t k = stop.Any() ? stop.First() : 16;
                if (tabs.Any()) {
                    tabs = tabs.Before(k);
                    const uint32_t count = uint32_t(tabs.Count());
                    if (line.tabs >= KnownTabs && line.tabs + count < maxCells)
                        line.tabs += count;
                    else
                        while (tabs.Any())
                            line.AddTab(i + tabs.Take(), maxCells);
                }
                i += k;
                if (k == 16)
                    continue;
            } else if (p[i] == '\t') {
                line.AddTab(i++, maxCells);
                continue;
            } else if (p[i] >= 14 && p[i] < 0x80) {
                ++i;
                continue;
            }
            const unsigned char c = p[i];
            if (c >= 0x80) {
                const size_t len = Utf8Length(p + i, n - i);
                line.utf8 = line.utf8 && len > 0;
                i += len ? len : 1;
            } else if (c == '\r' || c == '\n') {
                AddLine(p, line, i, dropEmptyLines, maxCells);
                i += c == '\r' && i + 1 < n && p[i + 1] == '\n' ? 2 : 1;
                line = Line{i};
            } else {
                ++i;
            }
        }
        if (line.start < n)
            AddLine(p, line, n, dropEmptyLines, maxCells);
        if (rows.empty())
            rows.push_back(Row{});
    }

private:
    struct Line {
        size_t start;
        uint32_t tabs = 0;
        size_t cut = 0;  // where the last kept cell ends
        bool utf8 = true;
        uint16_t tabAt[KnownTabs] = {};

        void AddTab(size_t at, uint32_t maxCells)
        {
            if (tabs < KnownTabs)
                tabAt[tabs] = uint16_t(at - start);
            if (++tabs == maxCells)
                cut = at;
        }
    };

    static bool StartsWithUtf8Bom(const unsigned char* p, size_t n)
    {
        if (n < 3 || std::memcmp(p, "\xEF\xBB\xBF", 3) != 0)
            return false;
        for (size_t i = 0; i < n && p[i] != '\r' && p[i] != '\n';) {
            if (p[i] < 0x80) {
                ++i;
                continue;
            }
            const size_t len = Utf8Length(p + i, n - i);
            if (len == 0)
                return false;
            i += len;
        }
        return true;
    }

    void AddLine(const unsigned char* p, const Line& line, size_t end, bool dropEmptyLines,
                 uint32_t maxCells)
    {
        uint32_t cells = end > line.start || line.tabs > 0 ? line.tabs + 1 : 0;
        if (cells == 0 && dropEmptyLines && !rows.empty())
            return;
        if (cells > maxCells) {
            cells = maxCells;
            end = line.cut;
        }
        const auto* text = reinterpret_cast<const char*>(p + line.start);
        const size_t size = end - line.start;
        if (line.utf8) {
            Row row{text, uint32_t(size), cells, {}, size < 65535};
            std::copy(line.tabAt, line.tabAt + KnownTabs, row.tabAt);
            rows.push_back(row);
            return;
        }
        // Windows-1252 keeps TAB where it is, so the cells convert with the line.
        char* out = converted.Take(size * 3);
        char* at = out;
        for (size_t k = 0; k < size; ++k) {
            const auto b = static_cast<unsigned char>(text[k]);
            at = PutUtf8(at, b >= 0x80 && b < 0xA0 ? Cp1252High[b - 0x80] : char16_t(b));
        }
        converted.Used(size_t(at - out));
        rows.push_back(MakeRow(out, size_t(at - out), cells));
    }

    Arena converted;
};

// Appends a row to a data file: its cells cut or padded with empty ones to `width`, CR LF.
// (Cells read from a file hold no TAB, CR or LF; those set here hold none either.)
void AppendStoredRow(Buffer& out, const Row& row, uint32_t width)
{
    out.Append(row.text, row.size);
    out.AppendTabs(width - 1 - (row.cells > 0 ? row.cells - 1 : 0));
    out.Append("\r\n", 2);
}

void AppendFormatLine(Buffer& out, int format, uint32_t width)
{
    out.AppendNumber(format);
    out.AppendTabs(width - 1);
    out.Append("\r\n", 2);
}

// -- The task table -------------------------------------------------------------------------

bool IsBlankTask(const Row& row)
{
    const auto c = Cells<5>(row);
    return c[1].empty() && c[2].empty() && c[3].empty() && c[4].empty();
}

// Drops blank rows (no name, due date, project or priority) from `from` on; the last row stays
// when every one is blank.
void RemoveBlankRows(std::vector<Row>& rows, size_t from = 0)
{
    size_t kept = 0;
    for (size_t r = from; r < rows.size(); ++r) {
        if (!IsBlankTask(rows[r]))
            rows[kept++] = rows[r];
    }
    if (kept == 0 && rows.size() > from) {
        rows[0] = rows.back();
        kept = 1;
    }
    rows.resize(kept);
}

struct Dataset {
    std::string folder;
    std::string_view tasksFile;
    Table tasks;  // the task table without its format line and blank rows
};

// The tasks file of the current format, read as the program reads it, blank rows gone.
void LoadTasks(Dataset& ds)
{
    const std::string path = ds.folder + "/tasks.tln";
    const std::optional<std::string_view> file = MapFile(path);
    if (!file)
        Die(2, path + ": missing (the floor reads existing tasks files only)");
    ds.tasksFile = *file;
    ds.tasks.Read(ds.tasksFile, true, TaskCells);
    std::vector<Row>& rows = ds.tasks.rows;
    const std::optional<int> format = ReadInteger(Cells<1>(rows[0])[0]);
    if (!format || *format < 250) {
        if (std::any_of(rows.begin(), rows.end(), [](const Row& r) { return !RowIsEmpty(r); }))
            Die(2, path + ": an old format, which the floor does not convert");
        RemoveBlankRows(rows);
        return;
    }
    if (*format == 250)
        Die(2, path + ": an old format, which the floor does not convert");
    if (rows.size() == 1) {
        rows[0] = Row{};  // the format line was the only line
        return;
    }
    RemoveBlankRows(rows, 1);
}

bool NoTasks(const std::vector<Row>& rows)
{
    return rows.size() == 1 && IsBlankTask(rows[0]);
}

// Writes the task table, `first` (a new task) in front of `rows`, blank rows dropped.
void SaveTasks(Dataset& ds, std::vector<Row>& rows, const Row* first = nullptr)
{
    RemoveBlankRows(rows);
    if (first && rows.size() == 1 && IsBlankTask(rows[0]))
        rows.clear();  // only the last row of an all-blank table stays, and that is `first`
    FileOut file(ds.folder + "/tasks.tln");
    Buffer& out = file.Out();
    AppendFormatLine(out, TasksFormat, TaskCells);
    if (first)
        AppendStoredRow(out, *first, TaskCells);
    for (const Row& r : rows)
        AppendStoredRow(out, r, TaskCells);
    file.Commit();
}

// The distinct texts of a column, each numbered as it first comes: open addressing over a
// short hash, as most columns hold few texts.
class DistinctTexts {
public:
    std::vector<std::string_view> texts;

    uint32_t Number(std::string_view text)
    {
        if (slots.size() < (texts.size() + 1) * 2)
            Grow();
        for (size_t at = Hash(text) & (slots.size() - 1);; at = (at + 1) & (slots.size() - 1)) {
            const uint32_t slot = slots[at];
            if (slot == 0) {
                texts.push_back(text);
                slots[at] = uint32_t(texts.size());
                return slot + uint32_t(texts.size()) - 1;
            }
            if (texts[slot - 1] == text)
                return slot - 1;
        }
    }

private:
    static size_t Hash(std::string_view t)
    {
        uint64_t h = t.size() * 0x9E3779B97F4A7C15ull;
        for (unsigned char c : t)
            h = (h ^ c) * 0x100000001B3ull;
        return size_t(h ^ (h >> 29));
    }
    void Grow()
    {
        slots.assign(std::max<size_t>(64, slots.size() * 2), 0);
        for (size_t i = 0; i < texts.size(); ++i) {
            size_t at = Hash(texts[i]) & (slots.size() - 1);
            while (slots[at] != 0)
                at = (at + 1) & (slots.size() - 1);
            slots[at] = uint32_t(i + 1);
        }
    }
    std::vector<uint32_t> slots;
};

// -- The view: filter and three-level sort --------------------------------------------------

enum Kind { Completed, Name, Due, Project, Priority, Assignee, TimeOfDay, KindCount };
const char* const KindNames[KindCount] = {"completed", "name",     "due", "project",
                                          "priority",  "assignee", "time"};
constexpr int KindField[KindCount] = {0, 1, 2, 3, 4, 7, 2};

struct ViewOptions {
    std::vector<std::string> projects, assignees;  // lower case
    bool hasProjects = false, hasAssignees = false;
    int deadline = 0;
    bool hideCompleted = false;
    int keys[3] = {Project, Priority, Due};
    bool ascending[3] = {true, true, true};
};

bool InNames(const std::vector<std::string>& names, std::string_view cell)
{
    std::string lowered;
    if (IsAscii(cell)) {
        lowered.assign(cell);
        for (char& c : lowered)
            c = c >= 'A' && c <= 'Z' ? char(c + 32) : c;
    } else {
        lowered = LowerUtf8(cell);
    }
    return std::find(names.begin(), names.end(), lowered) != names.end();
}

// The deadline choice's limit: 0 recurring only, AllDates everything, NoDueDay none.
double DeadlineLimit(int choice, int64_t today)
{
    const int weekday = WeekdaySundayFirst(today);
    switch (choice) {
    case 1:
        return NoDueDate;
    case 2:
        return double(today);
    case 3:
        return double(today + 1);
    case 4:
        return double(today + 7 - weekday);  // the coming Saturday, today on a Saturday
    case 5:
        return double(today + 14 - weekday);
    case 6: {
        const Date d = DateOfDay(today);
        return double(DayOfDate(d.month == 12 ? d.year + 1 : d.year, d.month % 12 + 1, 1) - 1);
    }
    case 7:
        return 0;
    default:
        return AllDates;
    }
}

// The rows that pass the filter, last task first, then in the three-level order: each level's
// key an integer (a text's rank among the level's distinct texts), the row number deciding
// last; packed into one integer and radix-sorted.
std::vector<uint32_t> BuildView(const std::vector<Row>& rows, const ViewOptions& o)
{
    const double limit = DeadlineLimit(o.deadline, Today());
    const bool filtered = o.hideCompleted || o.hasProjects || o.hasAssignees || limit < AllDates;
    std::vector<uint32_t> view;
    view.reserve(rows.size());
    for (size_t k = rows.size(); k-- > 0;) {
        if (filtered) {
            const auto c = Cells<10>(rows[k]);
            if (o.hideCompleted && c[0] == "100")
                continue;
            if (o.hasProjects && !InNames(o.projects, c[3]))
                continue;
            if (o.hasAssignees && !InNames(o.assignees, c[7]))
                continue;
            if (limit == 0) {
                if (ReadIntegerOr(c[9], 0) == 0)
                    continue;
            } else if (limit < AllDates) {
                const int day = WholeDay(ParseDue(c[2]));
                if (limit == NoDueDate ? day < NoDueDay : day > limit)
                    continue;
            }
        }
        view.push_back(uint32_t(k));
    }
    const size_t n = view.size();
    if (n < 2)
        return view;
    // The keys of every level in one pass over the rows: numbers as integers that order as
    // they do, texts as the number of their distinct text, ranked below.
    struct Level {
        int kind;
        size_t field;
        bool text;
        std::vector<uint64_t> keys;
        DistinctTexts distinct;
    };
    std::vector<Level> levels;
    size_t cellsNeeded = 0;
    for (int level = 0; level < 3 && o.keys[level] >= 0; ++level) {
        const int kind = o.keys[level];
        const size_t field = size_t(KindField[kind]);
        const bool text = kind == Name || kind == Project || kind == Priority || kind == Assignee;
        levels.push_back(Level{kind, field, text, std::vector<uint64_t>(n), {}});
        cellsNeeded = std::max(cellsNeeded, field + 1);
    }
    for (size_t i = 0; i < n; ++i) {
        std::array<std::string_view, 8> c;
        SplitCells(rows[view[i]], c.data(), cellsNeeded);
        for (Level& l : levels) {
            const std::string_view cell = c[l.field];
            if (l.text) {
                l.keys[i] = l.distinct.Number(cell);
                continue;
            }
            int64_t v = 0;
            if (l.kind == Completed) {
                v = ReadIntegerOr(cell, 0);
            } else if (l.kind == Due) {
                v = WholeDay(ParseDue(cell));
            } else {
                const int ms = MsOfDay(ParseDue(cell));
                v = ms == 0 ? int64_t(MsPerDay) : ms;
            }
            l.keys[i] = uint64_t(v) ^ (uint64_t(1) << 63);
        }
    }
    for (Level& l : levels) {
        if (!l.text)
            continue;
        std::vector<std::u16string> sortKeys;
        const std::vector<std::string_view>& distinct = l.distinct.texts;
        sortKeys.reserve(distinct.size());
        for (std::string_view d : distinct) {
            if (IsAscii(d)) {
                std::u16string key(d.begin(), d.end());
                for (char16_t& ch : key)
                    ch = ch >= 'A' && ch <= 'Z' ? char16_t(ch + 32) : ch;
                sortKeys.push_back(std::move(key));
            } else {
                sortKeys.push_back(SortKey(d));
            }
        }
        // By code unit, the empty key after every other; equal keys share a rank.
        auto less = [&](uint32_t a, uint32_t b) {
            const std::u16string& x = sortKeys[a];
            const std::u16string& y = sortKeys[b];
            if (x.empty() || y.empty())
                return !x.empty() && y.empty();
            return x < y;
        };
        std::vector<uint32_t> order(distinct.size());
        for (uint32_t i = 0; i < order.size(); ++i)
            order[i] = i;
        std::sort(order.begin(), order.end(), less);
        std::vector<uint64_t> rank(distinct.size());
        uint64_t next = 0;
        for (size_t i = 0; i < order.size(); ++i) {
            if (i > 0 && sortKeys[order[i - 1]] != sortKeys[order[i]])
                ++next;
            rank[order[i]] = next;
        }
        for (uint64_t& k : l.keys)
            k = rank[k];
    }
    // Each level from its least key, inverted when descending, then the position.
    const int positionBits = int(std::bit_width(n - 1));
    int total = positionBits;
    std::vector<uint64_t> least(levels.size()), greatest(levels.size());
    std::vector<int> bits(levels.size());
    for (size_t l = 0; l < levels.size(); ++l) {
        const auto [lo, hi] = std::minmax_element(levels[l].keys.begin(), levels[l].keys.end());
        least[l] = *lo;
        greatest[l] = *hi;
        bits[l] = int(std::bit_width(*hi - *lo));
        total += bits[l];
    }
    std::vector<uint32_t> sorted(n);
    if (total <= 64) {
        std::vector<uint64_t> packed(n, 0), spare(n);
        for (size_t l = 0; l < levels.size(); ++l) {
            for (size_t i = 0; i < n; ++i) {
                const uint64_t k =
                    o.ascending[l] ? levels[l].keys[i] - least[l] : greatest[l] - levels[l].keys[i];
                packed[i] = (packed[i] << bits[l]) | k;
            }
        }
        for (size_t i = 0; i < n; ++i)
            packed[i] = (packed[i] << positionBits) | i;
        // Stable passes from the least digit; the position's own bits are in order already.
        constexpr int DigitBits = 11;
        std::vector<uint32_t> counts(size_t(1) << DigitBits);
        for (int shift = positionBits; shift < total; shift += DigitBits) {
            std::fill(counts.begin(), counts.end(), 0);
            for (uint64_t k : packed)
                ++counts[(k >> shift) & (counts.size() - 1)];
            uint32_t sum = 0;
            for (uint32_t& c : counts)
                sum += std::exchange(c, sum);
            for (uint64_t k : packed)
                spare[counts[(k >> shift) & (counts.size() - 1)]++] = k;
            packed.swap(spare);
        }
        const uint64_t mask = (uint64_t(1) << positionBits) - 1;
        for (size_t i = 0; i < n; ++i)
            sorted[i] = view[packed[i] & mask];
        return sorted;
    }
    std::vector<uint32_t> order(n);
    for (uint32_t i = 0; i < n; ++i)
        order[i] = i;
    std::sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
        for (size_t l = 0; l < levels.size(); ++l) {
            const std::vector<uint64_t>& k = levels[l].keys;
            if (k[a] != k[b])
                return (k[a] < k[b]) == o.ascending[l];
        }
        return a < b;
    });
    for (size_t i = 0; i < n; ++i)
        sorted[i] = view[order[i]];
    return sorted;
}

void WriteOut(const Buffer& out)
{
    WriteAll(STDOUT_FILENO, out.Data(), out.Size(), "standard output");
}

// -- Commands -------------------------------------------------------------------------------

int List(Dataset& ds, const ViewOptions& options)
{
    LoadTasks(ds);
    const std::vector<Row>& rows = ds.tasks.rows;
    if (NoTasks(rows))
        return 0;
    const std::vector<uint32_t> view = BuildView(rows, options);
    Buffer out(size_t(1) << 20);
    out.StreamTo(STDOUT_FILENO, "standard output");
    for (size_t i = 0; i < view.size(); ++i) {
        // The rows come in the view's order, scattered over the file: fetched ahead.
        if (i + 16 < view.size())
            __builtin_prefetch(&rows[view[i + 16]]);
        if (i + 8 < view.size())
            __builtin_prefetch(rows[view[i + 8]].text);
        const Row& row = rows[view[i]];
        // 10 TABs and the line end may follow the escaped text.
        char* at = out.Room(EscapedRoom(row.size) + TaskCells + 1);
        at = WriteEscaped(at, row.text, row.size, true);
        const uint32_t tabs = TaskCells - 1 - (row.cells > 0 ? row.cells - 1 : 0);
        std::memset(at, '\t', tabs);
        at += tabs;
        *at++ = '\n';
        out.Commit(at);
    }
    out.Flush();
    return 0;
}

int Add(Dataset& ds, std::string name)
{
    if (name.empty())
        Die(2, "the task needs a name");
    for (char& c : name)
        c = c == '\t' || c == '\r' || c == '\n' ? ' ' : c;
    TakeDatasetLock(ds.folder);
    LoadTasks(ds);
    // The task dialog's defaults: no due date, priority "3 - Low", no project or assignee, once.
    const std::string text = "0\t" + name + "\t100000\t\t3 - Low\t\t\t\t\t0";
    const Row added = MakeRow(text.data(), text.size(), 10);
    SaveTasks(ds, ds.tasks.rows, &added);
    return 0;
}

int Check(Dataset& ds, const std::string& rowText)
{
    const std::optional<int> row = ReadInteger(rowText);
    if (!row || *row < 0 || rowText.find(' ') != std::string::npos)
        Die(1, "check needs one ROW number");
    TakeDatasetLock(ds.folder);
    LoadTasks(ds);
    std::vector<Row>& rows = ds.tasks.rows;
    if (size_t(*row) >= rows.size() || IsBlankTask(rows[size_t(*row)]))
        Die(2, "there is no task in row " + rowText);
    Row& task = rows[size_t(*row)];
    const std::string_view completion = Cells<1>(task)[0];
    std::string text = "100";
    text.append(task.text + completion.size(), task.size - completion.size());
    task = MakeRow(text.data(), text.size(), std::max<uint32_t>(task.cells, 1));
    SaveTasks(ds, rows);
    std::fputs("checked\n", stdout);
    return 0;
}

// The task log with its empty entries (no name, due date, project, priority or log date) gone.
std::vector<Row> LoadLog(Dataset& ds, Table& table, size_t* fileSize = nullptr)
{
    const std::string path = ds.folder + "/tasklog.tln";
    const std::string_view file = MapFile(path).value_or("250\r\n");
    if (fileSize)
        *fileSize = file.size();
    table.Read(file, false, LogCells);
    std::vector<Row>& rows = table.rows;
    const std::optional<int> format = ReadInteger(Cells<1>(rows[0])[0]);
    size_t from = 0;
    if (format.value_or(0) < LogFormat) {
        if (std::any_of(rows.begin(), rows.end(), [](const Row& r) { return !RowIsEmpty(r); }))
            Die(2, path + ": an old format, which the floor does not convert");
    } else {
        from = 1;
    }
    std::vector<Row> kept;
    kept.reserve(rows.size());
    for (size_t r = from; r < rows.size(); ++r) {
        const auto c = Cells<5>(rows[r]);
        if (!(c[0].empty() && c[1].empty() && c[2].empty() && c[3].empty() && c[4].empty()))
            kept.push_back(rows[r]);
    }
    return kept;
}

int Purge(Dataset& ds)
{
    TakeDatasetLock(ds.folder);
    LoadTasks(ds);
    Table logTable;
    const std::vector<Row> log = LoadLog(ds, logTable);
    const std::string logged = std::to_string(Today());
    std::vector<Row>& rows = ds.tasks.rows;
    FileOut file(ds.folder + "/tasklog.tln");
    Buffer& out = file.Out();
    AppendFormatLine(out, LogFormat, LogCells);
    out.AppendTabs(LogCells - 1);  // the viewer's empty first row
    out.Append("\r\n", 2);
    for (const Row& r : log)
        AppendStoredRow(out, r, LogCells);
    // Completed tasks go to the log: name, due, project, priority, the day, notes, attachment,
    // assignee.
    size_t kept = 0;
    long long moved = 0;
    for (const Row& r : rows) {
        const auto c = Cells<8>(r);
        if (c[0] != "100" || IsBlankTask(r)) {
            rows[kept++] = r;
            continue;
        }
        const std::string_view record[LogCells] = {c[1],   c[2], c[3], c[4],
                                                   logged, c[5], c[6], c[7]};
        for (uint32_t f = 0; f < LogCells; ++f) {
            if (f > 0)
                out.Append('\t');
            out.Append(record[f]);
        }
        out.Append("\r\n", 2);
        ++moved;
    }
    if (moved > 0)
        rows.resize(kept);
    file.Commit();
    SaveTasks(ds, rows);
    Buffer text;
    text.AppendNumber(moved);
    text.Append(std::string_view(MovedToLog));
    text.Append('\n');
    WriteOut(text);
    return 0;
}

int Alarms(Dataset& ds, bool all)
{
    LoadTasks(ds);
    const std::vector<Row>& rows = ds.tasks.rows;
    struct Alarm {
        double moment;
        uint32_t row;
    };
    // Only what rings before tomorrow unless all.
    const double before = all ? std::numeric_limits<double>::infinity() : double(Today() + 1);
    std::vector<Alarm> alarms;
    for (uint32_t r = 0; r < rows.size(); ++r) {
        const auto c = Cells<9>(rows[r]);
        if (c[8].empty() || ReadIntegerOr(c[0], 0) == 100)
            continue;
        const double due = ParseDueInRange(c[2]);
        if (due == NoDueDate)
            continue;
        // The lead: "AAA=U", an amount of minutes, hours, days or weeks.
        std::u16string field;
        for (size_t i = 0; i < c[8].size();) {
            const char32_t ch = NextCodePoint(c[8], i);
            if (ch >= 0x10000) {
                field.push_back(char16_t(0xD800 + ((ch - 0x10000) >> 10)));
                field.push_back(char16_t(0xDC00 + ((ch - 0x10000) & 0x3FF)));
            } else {
                field.push_back(char16_t(ch));
            }
        }
        auto part = [&field](size_t from, size_t count) {
            std::string bytes;
            for (size_t i = from; i < std::min(field.size(), from + count); ++i) {
                char buf[4];
                bytes.append(buf, size_t(PutUtf8(buf, field[i]) - buf));
            }
            return ReadIntegerOr(bytes, 0);
        };
        int amount = part(0, 3);
        const int unit = field.size() > 4 ? part(4, 2) : 0;
        amount = amount < 0 ? 0 : amount;
        const double lead = unit == 0   ? amount / (24.0 * 60.0)
                            : unit == 1 ? amount / 24.0
                            : unit == 2 ? double(amount)
                            : unit == 3 ? 7 * double(amount)
                                        : 0;
        const double moment = std::round((due - lead) * MsPerDay) / MsPerDay;
        if (moment < before)
            alarms.push_back({moment, r});
    }
    std::stable_sort(alarms.begin(), alarms.end(),
                     [](const Alarm& a, const Alarm& b) { return a.moment < b.moment; });
    Buffer out(alarms.size() * 64 + 64);
    for (const Alarm& a : alarms) {
        int64_t day, ms;
        if (SplitDayNumber(a.moment, day, ms)) {
            const Date d = DateOfDay(day);
            const int64_t s = ms / 1000;
            char* at = out.Room(32);
            at += std::snprintf(at, 32, "%04d-%02d-%02d %02d:%02d:%02d", d.year, d.month, d.day,
                                int(s / 3600), int(s / 60 % 60), int(s % 60));
            out.Commit(at);
        }
        out.Append('\t');
        out.AppendNumber(a.row);
        out.Append('\t');
        AppendEscaped(out, Cells<2>(rows[a.row])[1]);
        out.Append('\n');
    }
    WriteOut(out);
    return 0;
}

// Whether an ASCII text, in upper case, is inside the subject: two cells read as one text.
class Finder {
public:
    explicit Finder(std::string upperNeedle)
        : needle(std::move(upperNeedle))
        , withIOrS(needle.find_first_of("IS") != std::string::npos)
    {
    }

    bool Matches(std::string_view first, std::string_view second) const
    {
        // Dotless i and long s are the two letters beyond ASCII whose upper case is ASCII.
        if (withIOrS && (HasIOrS(first) || HasIOrS(second)))
            return Search(Mapped(first), Mapped(second));
        return Search(first, second);
    }

private:
    static char Upper(char c) { return c >= 'a' && c <= 'z' ? char(c - 32) : c; }

    static bool HasIOrS(std::string_view text)
    {
        return text.find("\xC4\xB1") != text.npos || text.find("\xC5\xBF") != text.npos;
    }

    static std::string Mapped(std::string_view text)
    {
        std::string out;
        for (size_t i = 0; i < text.size(); ++i) {
            if (i + 1 < text.size() && text.compare(i, 2, "\xC4\xB1") == 0) {
                out += 'I';
                ++i;
            } else if (i + 1 < text.size() && text.compare(i, 2, "\xC5\xBF") == 0) {
                out += 'S';
                ++i;
            } else {
                out += text[i];
            }
        }
        return out;
    }

    bool Search(std::string_view a, std::string_view b) const
    {
        return Within(a) || Within(b) || Spans(a, b);
    }

    // Candidates for the first letter sixteen bytes at a time, in either case, then the rest.
    bool Within(std::string_view text) const
    {
        const size_t m = needle.size();
        if (m > text.size())
            return false;
        const auto* p = reinterpret_cast<const unsigned char*>(text.data());
        const size_t last = text.size() - m;
        const auto lead = static_cast<unsigned char>(needle[0]);
        const bool letter = lead >= 'A' && lead <= 'Z';
        const unsigned char fold = letter ? 0x20 : 0;
        const unsigned char want = lead | fold;
        auto rest = [&](size_t i) {
            size_t k = 1;
            while (k < m && Upper(text[i + k]) == needle[k])
                ++k;
            return k == m;
        };
        size_t i = 0;
        for (; i + 16 <= last + 1; i += 16) {
            Lanes hits = Lanes::Of((Load16(p + i) | Splat(fold)) == Splat(want));
            while (hits.Any()) {
                if (rest(i + hits.Take()))
                    return true;
            }
        }
        for (; i <= last; ++i) {
            if ((p[i] | fold) == want && rest(i))
                return true;
        }
        return false;
    }

    bool Spans(std::string_view first, std::string_view second) const
    {
        const size_t m = needle.size();
        for (size_t head = 1; head < m && head <= first.size(); ++head) {
            if (m - head > second.size())
                continue;
            bool same = true;
            for (size_t k = 0; same && k < m; ++k)
                same = Upper(k < head ? first[first.size() - head + k] : second[k - head]) ==
                       needle[k];
            if (same)
                return true;
        }
        return false;
    }

    std::string needle;
    bool withIOrS;
};

void AppendHit(Buffer& out, std::string_view label, std::string_view first, std::string_view second)
{
    out.Append(label);
    out.Append('\t');
    AppendEscaped(out, first);
    out.Append('\t');
    AppendEscaped(out, second);
    out.Append('\n');
}

int Find(Dataset& ds, const std::string& text)
{
    if (text.empty())
        Die(1, "find needs one TEXT");
    if (!IsAscii(text))
        Die(2, "the floor finds ASCII texts only");
    std::string upper = text;
    for (char& c : upper)
        c = c >= 'a' && c <= 'z' ? char(c - 32) : c;
    const Finder finder(upper);
    LoadTasks(ds);
    Buffer out(4096);
    // The task list as shown, then the task log, then the diary.
    const std::vector<Row>& rows = ds.tasks.rows;
    const std::vector<uint32_t> view = BuildView(rows, ViewOptions{});
    for (size_t i = 0; i < view.size(); ++i) {
        // The rows come in the view's order, scattered over the file: fetched ahead.
        if (i + 16 < view.size())
            __builtin_prefetch(&rows[view[i + 16]]);
        if (i + 8 < view.size())
            __builtin_prefetch(rows[view[i + 8]].text);
        const auto c = Cells<6>(rows[view[i]]);
        if (finder.Matches(c[1], c[5]))
            AppendHit(out, "Active tasks", c[1], c[5]);
    }
    Table logTable;
    for (const Row& r : LoadLog(ds, logTable)) {
        const auto c = Cells<6>(r);
        if (finder.Matches(c[0], c[5]))
            AppendHit(out, "Task Log", c[0], c[5]);
    }
    Table diary;
    diary.Read(MapFile(ds.folder + "/diary.tln").value_or("1\t1\t1\t\r\n"), false, DiaryCells);
    for (size_t r = 0; r < diary.rows.size(); ++r) {
        auto c = Cells<4>(diary.rows[r]);
        if (!finder.Matches(c[3], {}))
            continue;
        // A first row without its date cells reads as 1 January of the year 1.
        int parts[3] = {};
        bool valid = true;
        for (int f = 0; f < 3; ++f) {
            const std::string_view cell = r == 0 && c[size_t(f)].empty() ? "1" : c[size_t(f)];
            const auto [at, error] =
                std::from_chars(cell.data(), cell.data() + cell.size(), parts[f]);
            valid =
                valid && !cell.empty() && error == std::errc() && at == cell.data() + cell.size();
        }
        valid = valid && IsValidDate(parts[0], parts[1], parts[2]);
        if (valid && parts[0] < 1)
            Die(2, "a diary date before the year 1, which the floor does not write");
        out.Append(std::string_view("Diary\t"));
        if (valid)
            out.Append(ShortDate(DayOfDate(parts[0], parts[1], parts[2])));
        out.Append('\t');
        AppendEscaped(out, c[3]);
        out.Append('\n');
    }
    WriteOut(out);
    return 0;
}

const char* const ExportHeader = "Done?\tTask name\tDue date\tProject\tPriority\tNotes\t"
                                 "Attachments\tAssignee\tTime\r\n";

int Export(Dataset& ds, const std::string& output)
{
    LoadTasks(ds);
    const std::vector<Row>& rows = ds.tasks.rows;
    const std::vector<uint32_t> view =
        NoTasks(rows) ? std::vector<uint32_t>() : BuildView(rows, ViewOptions{});
    std::optional<FileOut> file;
    if (!output.empty())
        file.emplace(output);
    Buffer stdoutBuffer(file ? 0 : size_t(1) << 20);
    Buffer& out = file ? file->Out() : stdoutBuffer;
    if (!file)
        out.StreamTo(STDOUT_FILENO, "standard output");
    out.Append(std::string_view(ExportHeader));
    {
        // A large view has far fewer days than tasks: each day's text is made once.
        std::unordered_map<int, std::string> dates;
        for (size_t i = 0; i < view.size(); ++i) {
            if (i + 16 < view.size())
                __builtin_prefetch(&rows[view[i + 16]]);
            if (i + 8 < view.size())
                __builtin_prefetch(rows[view[i + 8]].text);
            const auto c = Cells<8>(rows[view[i]]);
            double due = 0;
            const bool read = ParseDayNumber(c[2], due);
            const int day = read ? WholeDay(due) : NoDueDay;
            out.Append(c[0]);
            out.Append('\t');
            out.Append(c[1]);
            out.Append('\t');
            if (day != NoDueDay) {
                auto it = dates.find(day);
                if (it == dates.end())
                    it = dates.emplace(day, ShortDate(day)).first;
                out.Append(it->second);
            }
            for (size_t f : {3, 4, 5, 6, 7}) {
                out.Append('\t');
                out.Append(c[f]);
            }
            out.Append('\t');
            const int ms = day != NoDueDay ? MsOfDay(due) : 0;
            if (ms != 0) {
                char* at = out.Room(8);
                at[0] = char('0' + ms / 3600000 / 10);
                at[1] = char('0' + ms / 3600000 % 10);
                at[2] = ':';
                at[3] = char('0' + ms / 60000 % 60 / 10);
                at[4] = char('0' + ms / 60000 % 60 % 10);
                out.Commit(at + 5);
            }
            out.Append("\r\n", 2);
        }
    }
    if (file)
        file->Commit();
    else
        out.Flush();
    return 0;
}

// "d MMM yyyy" as export writes it; none when the text is not such a date.
std::optional<int64_t> ReadShortDate(std::string_view cell)
{
    const std::string_view t = Trimmed(cell);
    int day = 0, year = 0;
    const char* p = t.data();
    const char* end = t.data() + t.size();
    auto [afterDay, e1] = std::from_chars(p, end, day);
    if (e1 != std::errc() || afterDay - p > 2 || afterDay == end || *afterDay != ' ' ||
        end - afterDay < 5)
        return std::nullopt;
    const std::string_view month(afterDay + 1, 3);
    int m = 0;
    while (m < 12 && month != MonthNames[m])
        ++m;
    if (m == 12 || afterDay[4] != ' ')
        return std::nullopt;
    const char* y = afterDay + 5;
    auto [afterYear, e2] = std::from_chars(y, end, year);
    if (e2 != std::errc() || afterYear != end || end - y != 4 || !IsValidDate(year, m + 1, day))
        return std::nullopt;
    return DayOfDate(year, m + 1, day);
}

int Import(Dataset& ds, const std::string& path, int firstRow, const std::string& map)
{
    // The fields of a task an import fills, by name, and where each goes in a row.
    const char* const Fields[] = {"done?",    "task name", "due date",      "project",
                                  "assignee", "priority",  "attached file", "notes"};
    constexpr size_t FieldCell[] = {0, 1, 2, 3, 7, 4, 6, 5};
    auto lower = [](std::string_view s) {
        std::string out(s);
        for (char& c : out)
            c = c >= 'A' && c <= 'Z' ? char(c + 32) : c;
        return out;
    };
    auto trim = [](std::string_view s) { return Trimmed(s); };

    const std::optional<std::string_view> file = MapFile(path);
    if (!file)
        Die(2, path + ": missing");
    Table table;
    table.Read(*file, false, std::numeric_limits<uint32_t>::max());
    std::vector<Row>& lines = table.rows;
    if (lines.size() == 1 && RowIsEmpty(lines[0]) && lines[0].cells <= 1)
        lines.clear();

    // COLUMN=FIELD pairs; a column by its number or its heading in line 1.
    std::array<long, 8> column;
    column.fill(-1);
    uint32_t width = 0;
    for (const Row& r : lines)
        width = std::max(width, r.cells);
    std::vector<std::string_view> headings;
    if (!lines.empty()) {
        const char* p = lines[0].text;
        const char* end = p + lines[0].size;
        for (uint32_t c = 0; c < lines[0].cells; ++c) {
            const char* tab = static_cast<const char*>(std::memchr(p, '\t', size_t(end - p)));
            headings.emplace_back(p, size_t((tab ? tab : end) - p));
            p = tab ? tab + 1 : end;
        }
    }
    bool anyPair = false;
    for (size_t start = 0; start <= map.size();) {
        size_t comma = map.find(',', start);
        if (comma == std::string::npos)
            comma = map.size();
        const std::string_view pair(map.data() + start, comma - start);
        start = comma + 1;
        if (pair.empty())
            continue;
        const size_t eq = pair.rfind('=');
        if (eq == std::string_view::npos)
            Die(2, "a pair needs COLUMN=FIELD");
        if (!IsAscii(pair))
            Die(2, "the floor takes ASCII column names only");
        const std::string_view name = trim(pair.substr(0, eq));
        const std::string field = lower(trim(pair.substr(eq + 1)));
        size_t f = 0;
        while (f < 8 && field != Fields[f])
            ++f;
        if (f == 8)
            Die(2, "unknown field " + field);
        long c = -1;
        if (const std::optional<int> number = ReadInteger(name)) {
            c = *number >= 0 && uint32_t(*number) < width ? *number : -1;
        } else {
            for (bool exact : {true, false}) {
                for (size_t h = 0; h < headings.size() && c < 0; ++h) {
                    const std::string_view heading = trim(headings[h]);
                    if (exact ? heading == name : lower(heading) == lower(name))
                        c = long(h);
                }
            }
        }
        if (c < 0)
            Die(2, "the file has no column " + std::string(name));
        column[f] = c;
        anyPair = true;
    }
    if (!anyPair)
        Die(2, "no pair given");

    TakeDatasetLock(ds.folder);
    LoadTasks(ds);
    // The file's rows from the last on go to the top of the table, so the last comes first.
    // Each becomes a row of text in one buffer: its cells up to the last one that is not empty.
    const size_t first = size_t(std::max(0, firstRow - 1));
    Buffer made(file->size() + lines.size() * 16 + 64);
    struct Made {
        size_t at, size;
        uint32_t cells;
    };
    std::vector<Made> spans;
    spans.reserve(lines.size());
    DistinctTexts dueCells;  // a file has far fewer dates than rows
    std::vector<std::string> dueTexts;
    std::vector<std::string_view> cells;
    long long count = 0;
    for (size_t r = lines.size(); r-- > first;) {
        cells.resize(lines[r].cells);
        SplitCells(lines[r], cells.data(), cells.size());
        std::array<std::string_view, TaskCells> task{};
        char percent[16];
        for (size_t f = 0; f < 8; ++f) {
            if (column[f] < 0)
                continue;
            const std::string_view cell =
                size_t(column[f]) < cells.size() ? cells[size_t(column[f])] : std::string_view();
            std::string_view& to = task[FieldCell[f]];
            if (f == 0) {
                double v = 0;
                if (!ParseDayNumber(cell, v)) {
                    to = "0";
                    continue;
                }
                v = v < 1 ? v * 100 : v;
                const double rounded = std::nearbyint(v);
                const int value =
                    std::fabs(rounded) > double(std::numeric_limits<int>::max()) ? 0 : int(rounded);
                to = std::string_view(
                    percent, size_t(std::to_chars(percent, percent + 16, value).ptr - percent));
            } else if (f == 2) {
                const uint32_t number = dueCells.Number(cell);
                if (number == dueTexts.size()) {
                    std::string due = "100000";
                    if (!Trimmed(cell).empty()) {
                        const std::optional<int64_t> day = ReadShortDate(cell);
                        if (!day)
                            Die(2, "a due date the floor does not read: " + std::string(cell));
                        if (WholeDay(double(*day)) < NoDueDay)
                            due = std::to_string(*day);
                    }
                    dueTexts.push_back(std::move(due));
                }
                to = dueTexts[number];
            } else {
                to = cell;
            }
        }
        uint32_t stored = 0;
        for (uint32_t c = 0; c < TaskCells; ++c) {
            if (!task[c].empty())
                stored = c + 1;
        }
        const size_t at = made.Size();
        for (uint32_t c = 0; c < stored; ++c) {
            if (c > 0)
                made.Append('\t');
            made.Append(task[c]);
        }
        spans.push_back({at, made.Size() - at, stored});
        if (!(task[1].empty() && task[2].empty() && task[3].empty() && task[4].empty()))
            ++count;
    }
    std::vector<Row> all;
    all.reserve(spans.size() + ds.tasks.rows.size());
    for (const Made& m : spans)
        all.push_back(MakeRow(made.Data() + m.at, m.size, m.cells));
    all.insert(all.end(), ds.tasks.rows.begin(), ds.tasks.rows.end());
    SaveTasks(ds, all);
    Buffer text;
    text.AppendNumber(count);
    text.Append('\n');
    WriteOut(text);
    return 0;
}

// -- iCalendar ------------------------------------------------------------------------------

// SHA-1 (FIPS 180-4), for the UIDs an export makes of a task's fields: through the processor's
// SHA instructions where it has them.
uint32_t Rotl(uint32_t x, int n)
{
    return (x << n) | (x >> (32 - n));
}

void Sha1Block(uint32_t h[5], const unsigned char* block)
{
    uint32_t w[80];
    for (int i = 0; i < 16; ++i)
        w[i] = uint32_t(block[4 * i]) << 24 | uint32_t(block[4 * i + 1]) << 16 |
               uint32_t(block[4 * i + 2]) << 8 | uint32_t(block[4 * i + 3]);
    for (int i = 16; i < 80; ++i)
        w[i] = Rotl(w[i - 3] ^ w[i - 8] ^ w[i - 14] ^ w[i - 16], 1);
    uint32_t a = h[0], b = h[1], c = h[2], d = h[3], e = h[4];
    for (int i = 0; i < 80; ++i) {
        uint32_t f, k;
        if (i < 20) {
            f = (b & c) | (~b & d);
            k = 0x5A827999;
        } else if (i < 40) {
            f = b ^ c ^ d;
            k = 0x6ED9EBA1;
        } else if (i < 60) {
            f = (b & c) | (b & d) | (c & d);
            k = 0x8F1BBCDC;
        } else {
            f = b ^ c ^ d;
            k = 0xCA62C1D6;
        }
        const uint32_t t = Rotl(a, 5) + f + e + k + w[i];
        e = d;
        d = c;
        c = Rotl(b, 30);
        b = a;
        a = t;
    }
    h[0] += a;
    h[1] += b;
    h[2] += c;
    h[3] += d;
    h[4] += e;
}

#if defined(__x86_64__)
// 64-byte blocks through the processor's SHA instructions, where it has them.
__attribute__((target("sha,sse4.1"))) void Sha1BlocksNi(uint32_t state[5],
                                                        const unsigned char* data, size_t blocks)
{
    const __m128i order = _mm_set_epi64x(0x0001020304050607ll, 0x08090a0b0c0d0e0fll);
    __m128i abcd =
        _mm_shuffle_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(state)), 0x1B);
    __m128i e0 = _mm_set_epi32(int(state[4]), 0, 0, 0);
    for (; blocks > 0; --blocks, data += 64) {
        const __m128i abcdSaved = abcd;
        const __m128i eSaved = e0;
        __m128i w[4];
        for (int i = 0; i < 4; ++i)
            w[i] = _mm_shuffle_epi8(
                _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + 16 * i)), order);
        __m128i e = _mm_add_epi32(e0, w[0]);
        __m128i before = abcd;
        abcd = _mm_sha1rnds4_epu32(abcd, e, 0);
        for (int i = 1; i < 20; ++i) {
            // The message words of group i (beyond the first four, made of the four before).
            if (i >= 4)
                w[i % 4] = _mm_sha1msg2_epu32(
                    _mm_xor_si128(_mm_sha1msg1_epu32(w[i % 4], w[(i + 1) % 4]), w[(i + 2) % 4]),
                    w[(i + 3) % 4]);
            e = _mm_sha1nexte_epu32(before, w[i % 4]);
            before = abcd;
            switch (i / 5) {
            case 0:
                abcd = _mm_sha1rnds4_epu32(abcd, e, 0);
                break;
            case 1:
                abcd = _mm_sha1rnds4_epu32(abcd, e, 1);
                break;
            case 2:
                abcd = _mm_sha1rnds4_epu32(abcd, e, 2);
                break;
            default:
                abcd = _mm_sha1rnds4_epu32(abcd, e, 3);
                break;
            }
        }
        e0 = _mm_sha1nexte_epu32(before, eSaved);
        abcd = _mm_add_epi32(abcd, abcdSaved);
    }
    _mm_storeu_si128(reinterpret_cast<__m128i*>(state), _mm_shuffle_epi32(abcd, 0x1B));
    state[4] = uint32_t(_mm_extract_epi32(e0, 3));
}
#endif

void Sha1Blocks(uint32_t h[5], const unsigned char* data, size_t blocks)
{
#if defined(__x86_64__)
    static const bool instructions =
        __builtin_cpu_supports("sha") && __builtin_cpu_supports("sse4.1");
    if (instructions) {
        Sha1BlocksNi(h, data, blocks);
        return;
    }
#endif
    for (size_t b = 0; b < blocks; ++b)
        Sha1Block(h, data + 64 * b);
}

std::array<unsigned char, 20> Sha1(std::string_view text)
{
    uint32_t h[5] = {0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476, 0xC3D2E1F0};
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const size_t whole = text.size() / 64;
    Sha1Blocks(h, p, whole);
    // The rest, the 0x80 and the length in bits fill one or two more blocks.
    unsigned char tail[128] = {};
    const size_t rest = text.size() - whole * 64;
    std::memcpy(tail, p + whole * 64, rest);
    tail[rest] = 0x80;
    const size_t blocks = rest < 56 ? 1 : 2;
    const uint64_t bits = uint64_t(text.size()) * 8;
    for (int i = 0; i < 8; ++i)
        tail[blocks * 64 - 1 - size_t(i)] = static_cast<unsigned char>(bits >> (8 * i));
    Sha1Blocks(h, tail, blocks);
    std::array<unsigned char, 20> digest{};
    for (int i = 0; i < 20; ++i)
        digest[size_t(i)] = static_cast<unsigned char>(h[i / 4] >> (24 - 8 * (i % 4)));
    return digest;
}

using TaskRow = std::array<std::string_view, TaskCells>;

// The UIDs of the to-dos of one file, as tasklane-cli gives them: a task's own UID (its spare
// field), else the digest of its fields; a repeat gets a number, and a digest never takes
// another task's own UID. Digests are counted by their first 64 bits, in a table of their own.
class Uids {
public:
    void Own(std::string_view spare)
    {
        if (!spare.empty())
            owned.emplace(spare);
    }
    // The UID of a task, appended to `out`; `digest` tells whether it is one.
    void Next(const TaskRow& c, std::string& out, bool* digest = nullptr)
    {
        const bool own = !c[10].empty();
        if (digest)
            *digest = !own;
        if (own) {
            const std::string base(c[10]);
            int& repeats = ownRepeats[base];
            for (;;) {
                const int repeat = repeats++;
                std::string uid = base;
                if (repeat > 0)
                    uid += "-" + std::to_string(repeat + 1);
                if (repeat == 0 || !owned.count(uid)) {
                    out += uid;
                    return;
                }
            }
        }
        text.clear();
        for (size_t f = 0; f < TaskCells; ++f) {
            if (f > 0)
                text += '\t';
            const std::string_view cell = c[f];
            size_t from = 0;
            for (size_t i = 0; i < cell.size(); ++i) {
                const auto u = static_cast<unsigned char>(cell[i]);
                if (u < 0x20 && u != '\n' && u != '\t') {
                    text.append(cell.data() + from, i - from);
                    from = i + 1;
                }
            }
            text.append(cell.data() + from, cell.size() - from);
        }
        const std::array<unsigned char, 20> d = Sha1(text);
        char base[32];
        static const char Hex[] = "0123456789abcdef";
        for (int i = 0; i < 16; ++i) {
            base[2 * i] = Hex[d[size_t(i)] >> 4];
            base[2 * i + 1] = Hex[d[size_t(i)] & 15];
        }
        uint64_t key;
        std::memcpy(&key, d.data(), 8);
        int& repeats = DigestRepeats(key);
        for (;;) {
            const int repeat = repeats++;
            uid.assign(base, 32);
            if (repeat > 0) {
                uid += '-';
                uid += std::to_string(repeat + 1);
            }
            uid += "@tasklane";
            if (owned.empty() || !owned.count(uid)) {
                out += uid;
                return;
            }
        }
    }

private:
    // The repeats of a digest, by open addressing (key 0 stands for itself in slot 0).
    int& DigestRepeats(uint64_t key)
    {
        if ((used + 1) * 2 > slots.size()) {
            std::vector<std::pair<uint64_t, int>> old(std::max<size_t>(1024, slots.size() * 2),
                                                      {0, Empty});
            old.swap(slots);
            used = 0;
            for (const auto& [k, n] : old) {
                if (n != Empty)
                    DigestRepeats(k) = n;
            }
        }
        const size_t mask = slots.size() - 1;
        for (size_t at = size_t(key * 0x9E3779B97F4A7C15ull >> 20) & mask;; at = (at + 1) & mask) {
            if (slots[at].second == Empty) {
                slots[at] = {key, 0};
                ++used;
                return slots[at].second;
            }
            if (slots[at].first == key)
                return slots[at].second;
        }
    }
    static constexpr int Empty = -1;

    std::unordered_set<std::string> owned;
    std::unordered_map<std::string, int> ownRepeats;
    std::vector<std::pair<uint64_t, int>> slots;
    size_t used = 0;
    std::string text;
    std::string uid;
};

// Appends one content line, folded after at most 75 octets and never inside a UTF-8
// character, each continuation line starting with a blank.
void AppendFolded(Buffer& out, std::string_view line)
{
    size_t width = 75;
    while (line.size() > width) {
        size_t cut = width;
        while (cut > 1 && (static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80)
            --cut;
        out.Append(line.data(), cut);
        out.Append("\r\n ", 3);
        line.remove_prefix(cut);
        width = 74;
    }
    out.Append(line);
    out.Append("\r\n", 2);
}

// A TEXT value: backslash, semicolon and comma escaped, a line feed as \n; the controls but TAB,
// DEL and the C1 controls left out.
void AppendText(std::string& out, std::string_view text)
{
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    for (size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = p[i];
        if ((c >= 0x20 && c != '\\' && c != ';' && c != ',' && c != 0x7F && c != 0xC2) ||
            c == '\t') {
            out += char(c);
        } else if (c == '\\' || c == ';' || c == ',') {
            out += '\\';
            out += char(c);
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == 0xC2) {
            if (i + 1 < text.size() && p[i + 1] >= 0x80 && p[i + 1] <= 0x9F)
                ++i;
            else
                out += char(c);
        }
    }
}

// "YYYYMMDD" and "THHMMSS" of a day number's date and time.
void AppendDate(std::string& out, int64_t day)
{
    const Date d = DateOfDay(day);
    char text[16];
    out.append(text,
               size_t(std::snprintf(text, sizeof text, "%04d%02d%02d", d.year, d.month, d.day)));
}

void AppendClock(std::string& out, int64_t ms)
{
    char text[16];
    const int64_t s = ms / 1000;
    out.append(text, size_t(std::snprintf(text, sizeof text, "T%02d%02d%02d", int(s / 3600),
                                          int(s / 60 % 60), int(s % 60))));
}

// An attachment as a URI: an address as it is (controls left out), a full path as a file URL
// percent-encoded as QUrl encodes one. Other texts the floor refuses.
std::string AttachmentUri(std::string_view text)
{
    const size_t colon = text.find(':');
    bool uri = colon != std::string_view::npos && colon >= 2 &&
               std::isalpha(static_cast<unsigned char>(text[0]));
    for (size_t i = 0; uri && i < colon; ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        uri = c < 0x80 && (std::isalnum(c) || c == '+' || c == '-' || c == '.');
    }
    std::string out;
    if (uri) {
        for (char c : text) {
            if (!(static_cast<unsigned char>(c) < 0x20 || c == 0x7F))
                out += c;
        }
        return out;
    }
    if (text.size() < 2 || text[0] != '/' || text[1] == '/')
        Die(2, "an attachment the floor does not write: " + std::string(text));
    static const char Hex[] = "0123456789ABCDEF";
    out = "file://";
    for (char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (c > 0x20 && c < 0x7F && !std::strchr("%#?{}|\\^`\"<>", c)) {
            out += ch;
        } else {
            out += '%';
            out += Hex[c >> 4];
            out += Hex[c & 15];
        }
    }
    return out;
}

const char* const Rules[] = {nullptr,
                             "FREQ=DAILY",
                             "FREQ=WEEKLY;BYDAY=MO,TU,WE,TH,FR",
                             "FREQ=WEEKLY;BYDAY=SA,SU",
                             "FREQ=WEEKLY",
                             "FREQ=WEEKLY;INTERVAL=2",
                             "FREQ=MONTHLY",
                             "FREQ=MONTHLY;INTERVAL=3",
                             "FREQ=MONTHLY;INTERVAL=6",
                             "FREQ=YEARLY",
                             "FREQ=MONTHLY;INTERVAL=2"};
const char* const PriorityTexts[] = {"1 - High", "2 - Medium", "3 - Low"};

// The priority level of a text by its first three characters: 0 high, 1 medium, 2 low, -1 none.
int PriorityIndex(std::string_view priority)
{
    for (int level = 0; level < 3; ++level) {
        const char digit = char('1' + level);
        if (priority == std::string_view(&digit, 1) ||
            (priority.size() >= 3 && priority[0] == digit && priority.substr(1, 2) == " -"))
            return level;
    }
    return -1;
}

// "YYYYMMDDTHHMMSSZ" of the moment the commands take for now.
std::string StampNow()
{
    const std::time_t now = std::time_t(NowSeconds());
    std::tm utc{};
    gmtime_r(&now, &utc);
    char text[80];
    std::snprintf(text, sizeof text, "%04d%02d%02dT%02d%02d%02dZ", utc.tm_year + 1900,
                  utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec);
    return text;
}

int ExportCalendar(Dataset& ds, const std::string& output)
{
    LoadTasks(ds);
    const std::vector<Row>& rows = ds.tasks.rows;
    const std::vector<uint32_t> view =
        NoTasks(rows) ? std::vector<uint32_t>() : BuildView(rows, ViewOptions{});
    const std::string stamp = StampNow();
    Uids uids;
    for (uint32_t r : view)
        uids.Own(Cells<TaskCells>(rows[r])[10]);
    std::optional<FileOut> file;
    if (!output.empty())
        file.emplace(output);
    Buffer stdoutBuffer(file ? 0 : size_t(1) << 20);
    Buffer& out = file ? file->Out() : stdoutBuffer;
    if (!file)
        out.StreamTo(STDOUT_FILENO, "standard output");
    AppendFolded(out, "BEGIN:VCALENDAR");
    AppendFolded(out, "VERSION:2.0");
    AppendFolded(out, "PRODID:-//Kestrel Bay//Tasklane PRO " TASKLANE_VERSION "//EN");
    std::string line, uid;
    auto textLine = [&](const char* name, std::string_view text) {
        line = name;
        AppendText(line, text);
        AppendFolded(out, line);
    };
    for (size_t i = 0; i < view.size(); ++i) {
        if (i + 16 < view.size())
            __builtin_prefetch(&rows[view[i + 16]]);
        if (i + 8 < view.size())
            __builtin_prefetch(rows[view[i + 8]].text);
        const TaskRow c = Cells<TaskCells>(rows[view[i]]);
        AppendFolded(out, "BEGIN:VTODO");
        line = "UID:";
        uid.clear();
        uids.Next(c, uid);
        AppendText(line, uid);
        AppendFolded(out, line);
        AppendFolded(out, "DTSTAMP:" + stamp);
        textLine("SUMMARY:", c[1]);
        const double due = ParseDueInRange(c[2]);
        int64_t day = 0, ms = 0;
        const bool hasDue = due != NoDueDate && SplitDayNumber(due, day, ms);
        const int recurrence = ReadIntegerOr(c[9], 0);
        if (hasDue) {
            line = ms == 0 ? "DUE;VALUE=DATE:" : "DUE:";
            AppendDate(line, day);
            if (ms != 0)
                AppendClock(line, ms);
            AppendFolded(out, line);
        }
        const bool completed = c[0] == "100";
        int percent = std::clamp(ReadIntegerOr(c[0], 0), 0, 100);
        if (!completed && percent == 100)
            percent = 99;
        AppendFolded(out, "PERCENT-COMPLETE:" + std::to_string(completed ? 100 : percent));
        AppendFolded(out, completed      ? "STATUS:COMPLETED"
                          : percent == 0 ? "STATUS:NEEDS-ACTION"
                                         : "STATUS:IN-PROCESS");
        const int level = PriorityIndex(c[4]);
        if (level >= 0)
            AppendFolded(out, "PRIORITY:" + std::to_string(level * 4 + 1));
        if (!c[4].empty() && !(level >= 0 && c[4] == PriorityTexts[level]))
            textLine("X-TASKLANE-PRIORITY:", c[4]);
        if (!c[3].empty())
            textLine("CATEGORIES:", c[3]);
        if (!c[7].empty())
            textLine("CONTACT:", c[7]);
        const size_t lastEsc = c[5].rfind(char(Esc));
        if (lastEsc == std::string_view::npos) {
            if (!c[5].empty())
                textLine("DESCRIPTION:", c[5]);
        } else if (lastEsc > 0) {
            std::string lines(c[5].substr(0, lastEsc));
            std::replace(lines.begin(), lines.end(), char(Esc), '\n');
            textLine("DESCRIPTION:", lines);
        }
        if (!c[6].empty())
            AppendFolded(out, "ATTACH:" + AttachmentUri(c[6]));
        if (recurrence > 0 && recurrence <= 10 && hasDue)
            AppendFolded(out, std::string("RRULE:") + Rules[recurrence]);
        if (!c[8].empty() && hasDue) {
            // The lead as the scheduler reads it: characters 1 to 3 the amount, 5 to 6 the unit.
            const int amount = std::max(0, ReadIntegerOr(c[8].substr(0, 3), 0));
            const int unit = c[8].size() > 4 ? ReadIntegerOr(c[8].substr(4, 2), 0) : 0;
            if (!IsAscii(c[8]))
                Die(2, "an alarm code the floor does not read");
            AppendFolded(out, "BEGIN:VALARM");
            AppendFolded(out, "ACTION:DISPLAY");
            line = "TRIGGER;RELATED=END:";
            if (unit < 0 || unit > 3 || amount == 0) {
                line += "PT0S";
            } else {
                line += "-P";
                if (unit < 2)
                    line += 'T';
                line += std::to_string(amount);
                line += "MHDW"[unit];
            }
            AppendFolded(out, line);
            textLine("DESCRIPTION:", c[1]);
            AppendFolded(out, "END:VALARM");
        }
        AppendFolded(out, "END:VTODO");
    }
    AppendFolded(out, "END:VCALENDAR");
    if (file)
        file->Commit();
    else
        out.Flush();
    return 0;
}

// A day number as tasklane-cli writes one: 15 significant digits, no exponent.
std::string FormatDayNumber(double value)
{
    if (!std::isfinite(value))
        return "100000";
    if (value == 0)
        return "0";
    char sci[40];
    const auto res =
        std::to_chars(sci, sci + sizeof sci - 1, value, std::chars_format::scientific, 14);
    *res.ptr = 0;
    const char* p = sci;
    std::string out;
    if (*p == '-') {
        out += '-';
        ++p;
    }
    char digits[16];
    int nd = 0;
    for (; *p && *p != 'e'; ++p) {
        if (*p >= '0' && *p <= '9')
            digits[nd++] = *p;
    }
    const int exponent = *p == 'e' ? std::atoi(p + 1) : 0;
    while (nd > 1 && digits[nd - 1] == '0')
        --nd;
    if (exponent < 0) {
        out += "0.";
        out.append(size_t(-exponent - 1), '0');
        out.append(digits, size_t(nd));
        return out;
    }
    for (int i = 0; i <= exponent; ++i)
        out += i < nd ? digits[i] : '0';
    if (nd > exponent + 1) {
        out += '.';
        out.append(digits + exponent + 1, size_t(nd - exponent - 1));
    }
    return out;
}

// A TEXT value unescaped and appended to `out`; a line feed stays one.
void AppendUnescaped(std::string& out, std::string_view value)
{
    for (size_t i = 0; i < value.size(); ++i) {
        const size_t escape = value.find('\\', i);
        if (escape == std::string_view::npos) {
            out.append(value.data() + i, value.size() - i);
            return;
        }
        out.append(value.data() + i, escape - i);
        i = escape;
        if (i + 1 < value.size()) {
            const char next = value[++i];
            out += next == 'n' || next == 'N' ? '\n' : next;
        }
    }
}

// The same, each TAB, CR and LF as a blank (a cell holds one line).
void AppendOneLine(std::string& out, std::string_view value)
{
    const size_t at = out.size();
    AppendUnescaped(out, value);
    for (size_t i = at; i < out.size(); ++i) {
        if (out[i] == '\t' || out[i] == '\r' || out[i] == '\n')
            out[i] = ' ';
    }
}

std::string_view TrimBytes(std::string_view text)
{
    auto blank = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    return text;
}

std::string Upper(std::string_view text)
{
    std::string out(text);
    for (char& c : out)
        c = c >= 'a' && c <= 'z' ? char(c - 32) : c;
    return out;
}

// Notes from plain text appended to `out`: every line break ends a line with ESC, a final one
// adds no empty line, TABs become blanks.
void AppendNotes(std::string& out, std::string_view text)
{
    if (text.empty())
        return;
    bool lastWasBreak = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const bool paragraph = c == '\xE2' && text.substr(i, 3) == "\xE2\x80\xA9";
        if (c == '\r' || c == '\n' || paragraph) {
            if ((c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') || paragraph)
                i += paragraph ? 2 : 1;
            out += char(Esc);
            lastWasBreak = true;
            continue;
        }
        out += c == '\t' ? ' ' : c;
        lastWasBreak = false;
    }
    if (!lastWasBreak)
        out += char(Esc);
}

// The alarm code of a lead of `seconds` before the due time: the largest unit that keeps it
// exact within 0..99; empty when there is none.
std::string LeadCode(int64_t seconds)
{
    if (seconds < 0 || seconds % 60 != 0)
        return std::string();
    const int64_t minutes = seconds / 60;
    auto code = [](int64_t amount, int unit) {
        std::string text = std::to_string(amount);
        return std::string(text.size() < 3 ? 3 - text.size() : 0, ' ') + text + "=" +
               std::to_string(unit);
    };
    if (minutes == 0)
        return code(0, 0);
    static constexpr int UnitMinutes[] = {1, 60, 24 * 60, 7 * 24 * 60};
    for (int unit = 3; unit >= 0; --unit) {
        if (minutes % UnitMinutes[unit] == 0 && minutes / UnitMinutes[unit] <= 99)
            return code(minutes / UnitMinutes[unit], unit);
    }
    return std::string();
}

// A DURATION value in seconds, as far as an export writes one ("-PT15M", "-P2D", "PT0S").
std::optional<int64_t> ReadDuration(std::string_view v)
{
    v = TrimBytes(v);
    size_t i = 0;
    bool negative = false;
    if (i < v.size() && (v[i] == '+' || v[i] == '-'))
        negative = v[i++] == '-';
    if (i >= v.size() || (v[i] != 'P' && v[i] != 'p'))
        return std::nullopt;
    ++i;
    int64_t total = 0;
    bool inTime = false, any = false;
    while (i < v.size()) {
        if (v[i] == 'T' || v[i] == 't') {
            if (inTime)
                return std::nullopt;
            inTime = true;
            ++i;
            continue;
        }
        int64_t n = 0;
        const size_t start = i;
        while (i < v.size() && v[i] >= '0' && v[i] <= '9') {
            n = n * 10 + (v[i] - '0');
            if (n > 1000000000)
                return std::nullopt;
            ++i;
        }
        if (i == start || i >= v.size())
            return std::nullopt;
        const char unit = char(v[i++] & ~0x20);
        int64_t size = 0;
        if (!inTime && unit == 'W')
            size = 7 * 86400;
        else if (!inTime && unit == 'D')
            size = 86400;
        else if (inTime && unit == 'H')
            size = 3600;
        else if (inTime && unit == 'M')
            size = 60;
        else if (inTime && unit == 'S')
            size = 1;
        else
            return std::nullopt;
        total += n * size;
        any = true;
    }
    if (!any)
        return std::nullopt;
    return negative ? -total : total;
}

// One content line: its name in upper case, its parameters (names in upper case, values
// unquoted) and its value.
struct ContentLine {
    std::string name;
    std::vector<std::pair<std::string, std::string>> params;
    std::string_view value;

    std::string Param(const char* name) const
    {
        for (const auto& [key, v] : params) {
            if (key == name)
                return v;
        }
        return std::string();
    }
};

bool ParseContentLine(std::string_view text, ContentLine& out)
{
    const size_t n = text.size();
    size_t i = 0;
    while (i < n && text[i] != ';' && text[i] != ':')
        ++i;
    if (i == 0 || i == n)
        return false;
    out.name = Upper(TrimBytes(text.substr(0, i)));
    out.params.clear();
    while (i < n && text[i] == ';') {
        const size_t nameStart = ++i;
        while (i < n && text[i] != '=' && text[i] != ';' && text[i] != ':')
            ++i;
        std::string key = Upper(text.substr(nameStart, i - nameStart));
        std::string value;
        if (i < n && text[i] == '=') {
            ++i;
            while (i < n) {
                if (text[i] == '"') {
                    const size_t close = text.find('"', i + 1);
                    if (close == std::string_view::npos)
                        return false;
                    value += text.substr(i + 1, close - i - 1);
                    i = close + 1;
                } else {
                    const size_t start = i;
                    while (i < n && text[i] != ',' && text[i] != ';' && text[i] != ':' &&
                           text[i] != '"')
                        ++i;
                    value += text.substr(start, i - start);
                }
                if (i < n && text[i] == ',') {
                    value += ',';
                    ++i;
                    continue;
                }
                if (i < n && text[i] == '"')
                    continue;
                break;
            }
        }
        out.params.emplace_back(std::move(key), std::move(value));
    }
    if (i >= n || text[i] != ':')
        return false;
    out.value = text.substr(i + 1);
    return true;
}

// The to-do being read: the first of each property it keeps, as views into the file or into
// the lines unfolded for it.
struct Todo {
    std::string_view uid, summary, description, contact, priority, xPriority, status, percent, due,
        attach, rrule, category;
    bool hasUid = false, hasSummary = false, hasDescription = false, hasContact = false,
         hasPriority = false, hasXPriority = false, hasStatus = false, hasPercent = false,
         hasDue = false, hasAttach = false, hasRrule = false, hasCategory = false;
    // Each alarm's trigger in seconds from the due time, none when it has no readable one.
    std::vector<std::optional<int64_t>> alarms;
    bool inAlarm = false;
    std::deque<std::string> unfolded;  // the folded lines of this to-do, joined
    std::string categories;            // the first category, unescaped
};

int Digit2(std::string_view v, size_t at)
{
    const unsigned a = unsigned(v[at]) - '0', b = unsigned(v[at + 1]) - '0';
    return a <= 9 && b <= 9 ? int(a * 10 + b) : -1;
}

// Appends the task cells of a to-do, joined by TAB, as tasklane-cli's import makes them; `uid`
// gets the spare field.
void AppendTask(const Todo& t, std::string& out, std::string& uid)
{
    const size_t start = out.size();
    if (t.hasStatus && Upper(TrimBytes(t.status)) == "COMPLETED") {
        out += "100";
    } else {
        const std::string_view percent = t.hasPercent ? TrimBytes(t.percent) : std::string_view();
        if (!IsAscii(percent))
            Die(2, "a percentage the floor does not read");
        out += std::to_string(std::clamp(ReadIntegerOr(percent, 0), 0, 100));
    }
    out += '\t';
    if (t.hasSummary)
        AppendOneLine(out, t.summary);
    out += '\t';
    bool hasDue = false;
    if (t.hasDue) {
        // A date or a floating date and time, as an export writes them.
        const std::string_view v = TrimBytes(t.due);
        int y = -1, mo = -1, d = -1, h = 0, mi = 0, sec = 0;
        if (v.size() >= 8) {
            const int century = Digit2(v, 0), year = Digit2(v, 2);
            y = century < 0 || year < 0 ? -1 : century * 100 + year;
            mo = Digit2(v, 4);
            d = Digit2(v, 6);
        }
        bool read = y >= 0 && mo >= 0 && d >= 0 && IsValidDate(y, mo, d);
        if (read && v.size() != 8) {
            if (v.size() != 15 || v[8] != 'T')
                Die(2, "a due time the floor does not read: " + std::string(v));
            h = Digit2(v, 9);
            mi = Digit2(v, 11);
            sec = Digit2(v, 13);
            read = h >= 0 && h <= 23 && mi >= 0 && mi <= 59 && sec >= 0 && sec <= 60;
            sec = std::min(sec, 59);
        }
        if (read) {
            const int64_t whole = DayOfDate(y, mo, d);
            const double fraction = double((h * 3600 + mi * 60 + sec) * 1000) / MsPerDay;
            const double due = whole >= 0 ? double(whole) + fraction : double(whole) - fraction;
            int64_t dd, ms;
            hasDue = due != NoDueDate && SplitDayNumber(due, dd, ms);
            if (hasDue)
                out += FormatDayNumber(due);
        }
    }
    if (!hasDue)
        out += "100000";
    out += '\t';
    if (t.hasCategory)
        AppendOneLine(out, t.categories);
    out += '\t';
    if (t.hasXPriority) {
        AppendOneLine(out, t.xPriority);
    } else {
        const std::string_view p = t.hasPriority ? TrimBytes(t.priority) : std::string_view();
        if (!IsAscii(p))
            Die(2, "a priority the floor does not read");
        const int value = ReadIntegerOr(p, 0);
        out += value >= 1 && value <= 4   ? PriorityTexts[0]
               : value == 5               ? PriorityTexts[1]
               : value >= 6 && value <= 9 ? PriorityTexts[2]
                                          : "";
    }
    out += '\t';
    if (t.hasDescription) {
        std::string text;
        AppendUnescaped(text, t.description);
        AppendNotes(out, text);
    }
    out += '\t';
    if (t.hasAttach) {
        const std::string_view uri = TrimBytes(t.attach);
        if (uri.size() >= 5 && Upper(uri.substr(0, 5)) == "FILE:") {
            if (uri.substr(0, 8) != "file:///")
                Die(2, "a file address the floor does not read");
            const auto hex = [](char c) {
                return c >= '0' && c <= '9'   ? c - '0'
                       : c >= 'A' && c <= 'F' ? c - 'A' + 10
                       : c >= 'a' && c <= 'f' ? c - 'a' + 10
                                              : -1;
            };
            const size_t at = out.size();
            out += '/';
            for (size_t i = 8; i < uri.size(); ++i) {
                if (uri[i] == '%' && i + 2 < uri.size() && hex(uri[i + 1]) >= 0 &&
                    hex(uri[i + 2]) >= 0) {
                    out += char(hex(uri[i + 1]) * 16 + hex(uri[i + 2]));
                    i += 2;
                } else {
                    out += uri[i];
                }
            }
            for (size_t i = at; i < out.size(); ++i) {
                if (out[i] == '\t' || out[i] == '\r' || out[i] == '\n')
                    out[i] = ' ';
            }
            const auto* q = reinterpret_cast<const unsigned char*>(out.data() + at);
            for (size_t i = 0; i < out.size() - at;) {
                const size_t len = q[i] < 0x80 ? 1 : Utf8Length(q + i, out.size() - at - i);
                if (len == 0)
                    Die(2, "a file address the floor does not read");
                i += len;
            }
        } else {
            const size_t at = out.size();
            out += uri;
            for (size_t i = at; i < out.size(); ++i) {
                if (out[i] == '\t' || out[i] == '\r' || out[i] == '\n')
                    out[i] = ' ';
            }
        }
    }
    out += '\t';
    if (t.hasContact)
        AppendOneLine(out, t.contact);
    out += '\t';
    // The first alarm that gives a lead before the due time.
    std::string alarm;
    for (const std::optional<int64_t>& offset : t.alarms) {
        if (hasDue && alarm.empty() && offset)
            alarm = LeadCode(-*offset);
    }
    out += alarm;
    out += '\t';
    int recurrence = 0;
    if (t.hasRrule) {
        const std::string_view rule = TrimBytes(t.rrule);
        recurrence = -1;
        for (int r = 1; r <= 10; ++r) {
            if (rule == Rules[r])
                recurrence = r;
        }
        if (recurrence < 0)
            Die(2, "a rule the floor does not read: " + std::string(rule));
    }
    out += std::to_string(recurrence);
    out += '\t';
    // The UID unescaped, the controls an export leaves out gone, TABs as blanks, trimmed.
    std::string text;
    if (t.hasUid)
        AppendUnescaped(text, t.uid);
    uid.clear();
    for (size_t i = 0; i < text.size(); ++i) {
        const auto u = static_cast<unsigned char>(text[i]);
        if (u == '\t')
            uid += ' ';
        else if (u == 0xC2 && i + 1 < text.size() &&
                 static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
                 static_cast<unsigned char>(text[i + 1]) <= 0x9F)
            ++i;
        else if (u >= 0x20 && u != 0x7F)
            uid += char(u);
    }
    uid = std::string(TrimBytes(uid));
    for (char& c : uid) {
        if (c == '\r' || c == '\n')
            c = ' ';
    }
    out += uid;
    (void)start;
}

// The digests an export gives the tasks of a table, found by the 128 bits of their text and
// their repeat.
class DigestRows {
public:
    void Add(std::string_view uid, size_t row)
    {
        if (const std::optional<Key> key = KeyOf(uid))
            Slot(*key) = {*key, row};
    }
    // The row of a digest UID (a to-do with it again updates the same row).
    std::optional<size_t> Find(std::string_view uid)
    {
        const std::optional<Key> key = KeyOf(uid);
        if (!key || slots.empty())
            return std::nullopt;
        const Entry& e = Slot(*key, false);
        if (e.row == SIZE_MAX)
            return std::nullopt;
        return e.row;
    }

private:
    struct Key {
        uint64_t hi = 0, lo = 0;
        uint32_t repeat = 0;
        bool operator==(const Key&) const = default;
    };
    struct Entry {
        Key key;
        size_t row = SIZE_MAX;
    };
    // "<32 hex digits>[-N]@tasklane", as Uids makes them.
    static std::optional<Key> KeyOf(std::string_view uid)
    {
        const std::string_view tail = "@tasklane";
        if (uid.size() < 32 + tail.size() || uid.substr(uid.size() - tail.size()) != tail)
            return std::nullopt;
        Key key;
        for (size_t i = 0; i < 32; ++i) {
            const char c = uid[i];
            const int v = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
            if (v < 0)
                return std::nullopt;
            (i < 16 ? key.hi : key.lo) = (i < 16 ? key.hi : key.lo) << 4 | uint64_t(v);
        }
        const std::string_view rest = uid.substr(32, uid.size() - 32 - tail.size());
        if (!rest.empty()) {
            uint32_t n = 0;
            if (rest.size() < 2 || rest[0] != '-' || rest[1] == '0' ||
                std::from_chars(rest.data() + 1, rest.data() + rest.size(), n).ptr !=
                    rest.data() + rest.size() ||
                n < 2)
                return std::nullopt;
            key.repeat = n;
        }
        return key;
    }
    Entry& Slot(const Key& key, bool grow = true)
    {
        if (grow && (used + 1) * 2 > slots.size()) {
            std::vector<Entry> old(std::max<size_t>(1024, slots.size() * 2));
            old.swap(slots);
            used = 0;
            for (const Entry& e : old) {
                if (e.row != SIZE_MAX)
                    Slot(e.key) = e;
            }
        }
        const size_t mask = slots.size() - 1;
        for (size_t at = size_t((key.hi ^ key.repeat) * 0x9E3779B97F4A7C15ull >> 20) & mask;;
             at = (at + 1) & mask) {
            Entry& e = slots[at];
            if (e.row == SIZE_MAX) {
                if (grow) {
                    e.key = key;
                    ++used;
                }
                return e;
            }
            if (e.key == key)
                return e;
        }
    }

    std::vector<Entry> slots;
    size_t used = 0;
};

// The first CR or LF from `from` on, sixteen bytes at a time; the size when there is none.
size_t LineEnd(std::string_view text, size_t from)
{
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    size_t i = from;
    for (; i + 16 <= text.size(); i += 16) {
        const Bytes16 v = Load16(p + i);
        const Lanes ends = Lanes::Of((v == Splat('\r')) | (v == Splat('\n')));
        if (ends.Any())
            return i + ends.First();
    }
    for (; i < text.size(); ++i) {
        if (p[i] == '\r' || p[i] == '\n')
            return i;
    }
    return text.size();
}

int ImportCalendar(Dataset& ds, const std::string& path)
{
    const std::optional<std::string_view> file = MapFile(path);
    if (!file)
        Die(2, path + ": missing");
    TakeDatasetLock(ds.folder);
    LoadTasks(ds);
    std::vector<Row>& rows = ds.tasks.rows;
    if (NoTasks(rows))
        rows.clear();
    for (const Row& r : rows) {
        if (IsBlankTask(r) && !Cells<TaskCells>(r)[10].empty())
            Die(2, "a blank row with a UID, which the floor does not import");
    }
    const size_t oldRows = rows.size();
    std::unordered_map<std::string, size_t> byUid;
    for (size_t r = 0; r < oldRows; ++r) {
        const std::string_view uid = Cells<TaskCells>(rows[r])[10];
        if (!uid.empty())
            byUid[std::string(uid)] = r;
    }
    DigestRows digests;
    bool digestsMade = false;
    Arena made;  // the text of the rows the calendar writes
    std::string task, uid;
    long long added = 0, updated = 0;

    auto merge = [&](const Todo& t) {
        task.clear();
        AppendTask(t, task, uid);
        char* at = made.Take(task.size());
        std::memcpy(at, task.data(), task.size());
        made.Used(task.size());
        const Row row = MakeRow(at, task.size(), TaskCells);
        std::optional<size_t> found;
        if (!uid.empty()) {
            if (auto it = byUid.find(uid); it != byUid.end()) {
                found = it->second;
            } else {
                const std::string_view tail = "@tasklane";
                if (!digestsMade && uid.size() >= tail.size() &&
                    std::string_view(uid).substr(uid.size() - tail.size()) == tail) {
                    digestsMade = true;
                    // The UIDs an export of the table gives its tasks, in the table's order.
                    Uids uids;
                    for (size_t r = 0; r < oldRows; ++r) {
                        if (!IsBlankTask(rows[r]))
                            uids.Own(Cells<TaskCells>(rows[r])[10]);
                    }
                    std::string next;
                    for (size_t r = 0; r < oldRows; ++r) {
                        if (IsBlankTask(rows[r]))
                            continue;
                        bool digest = false;
                        next.clear();
                        uids.Next(Cells<TaskCells>(rows[r]), next, &digest);
                        if (digest)
                            digests.Add(next, r);
                    }
                }
                found = digests.Find(uid);
            }
        }
        if (found) {
            rows[*found] = row;
            ++updated;
            return;
        }
        rows.push_back(row);
        if (!uid.empty())
            byUid[uid] = rows.size() - 1;
        const TaskRow c = Cells<TaskCells>(row);
        if (!(c[1].empty() && c[2].empty() && c[3].empty() && c[4].empty()))
            ++added;
    };

    // Lines ended by CR, LF or CR LF; a line that begins with a blank or a TAB continues the one
    // before it. An unfolded line is a view into the file, a folded one is joined for its to-do.
    const std::string_view text = *file;
    size_t pos = text.substr(0, 3) == "\xEF\xBB\xBF" ? 3 : 0;
    std::string joined;
    std::vector<std::string> stack;
    std::optional<Todo> current;
    bool readable = false;
    ContentLine line;
    while (pos < text.size()) {
        size_t end = LineEnd(text, pos);
        std::string_view raw = text.substr(pos, end - pos);
        auto next = [&](size_t e) {
            return e < text.size()
                       ? e + (text[e] == '\r' && e + 1 < text.size() && text[e + 1] == '\n' ? 2 : 1)
                       : e;
        };
        pos = next(end);
        if (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t')) {
            joined.assign(raw);
            while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t')) {
                end = LineEnd(text, pos + 1);
                joined.append(text.data() + pos + 1, end - pos - 1);
                pos = next(end);
            }
            if (current)
                raw = current->unfolded.emplace_back(std::move(joined));
            else
                raw = joined;
        }
        if (raw.find('\0') != std::string_view::npos)
            Die(2, "a NUL, which the floor does not import");
        const auto* p = reinterpret_cast<const unsigned char*>(raw.data());
        for (size_t i = 0; i < raw.size();) {
            if (p[i] < 0x80) {
                ++i;
                continue;
            }
            const size_t len = Utf8Length(p + i, raw.size() - i);
            if (len == 0)
                Die(2, "a line in Windows-1252, which the floor does not import");
            i += len;
        }
        if (!ParseContentLine(raw, line))
            continue;
        if (line.name == "BEGIN" || line.name == "END") {
            const std::string name = Upper(TrimBytes(line.value));
            if (line.name == "BEGIN") {
                if (name == "VCALENDAR" && stack.empty()) {
                    readable = true;
                } else if (name == "VTODO" && stack.size() == 1 && stack[0] == "VCALENDAR") {
                    current.emplace();
                } else if (name == "VALARM" && current && stack.size() == 2) {
                    current->inAlarm = true;
                    current->alarms.emplace_back();
                } else {
                    Die(2, "a component the floor does not import: " + name);
                }
                stack.push_back(name);
                continue;
            }
            if (stack.empty() || stack.back() != name)
                Die(2, "components that the floor does not take apart");
            stack.pop_back();
            if (name == "VALARM") {
                current->inAlarm = false;
            } else if (name == "VTODO") {
                merge(*current);
                current.reset();
            }
            continue;
        }
        if (!current)
            continue;
        Todo& t = *current;
        const std::string& n = line.name;
        auto keep = [&](std::string_view& slot, bool& has) {
            if (!has) {
                slot = line.value;
                has = true;
            }
        };
        if (t.inAlarm) {
            // The first trigger that reads counts.
            if (n != "TRIGGER" || t.alarms.back())
                continue;
            if (Upper(line.Param("VALUE")) == "DATE-TIME")
                Die(2, "an alarm at a moment, which the floor does not import");
            t.alarms.back() = ReadDuration(line.value);
            continue;
        }
        if (n == "UID") {
            keep(t.uid, t.hasUid);
        } else if (n == "SUMMARY") {
            keep(t.summary, t.hasSummary);
        } else if (n == "DESCRIPTION") {
            keep(t.description, t.hasDescription);
        } else if (n == "CONTACT") {
            keep(t.contact, t.hasContact);
        } else if (n == "PRIORITY") {
            keep(t.priority, t.hasPriority);
        } else if (n == "X-TASKLANE-PRIORITY") {
            keep(t.xPriority, t.hasXPriority);
        } else if (n == "STATUS") {
            keep(t.status, t.hasStatus);
        } else if (n == "PERCENT-COMPLETE") {
            keep(t.percent, t.hasPercent);
        } else if (n == "DUE") {
            if (!line.Param("TZID").empty())
                Die(2, "a time in a zone, which the floor does not import");
            keep(t.due, t.hasDue);
        } else if (n == "RRULE") {
            if (t.hasRrule)
                Die(2, "two rules, which the floor does not import");
            keep(t.rrule, t.hasRrule);
        } else if (n == "ATTACH") {
            if (!line.Param("ENCODING").empty() || Upper(line.Param("VALUE")) == "BINARY")
                Die(2, "an attached file in the calendar, which the floor does not import");
            keep(t.attach, t.hasAttach);
        } else if (n == "CATEGORIES") {
            // The first category that is not empty; commas escaped stay.
            std::string c;
            for (size_t i = 0; i <= line.value.size() && !t.hasCategory; ++i) {
                if (i == line.value.size() || line.value[i] == ',') {
                    const std::string_view name = TrimBytes(c);
                    if (!name.empty()) {
                        t.categories.assign(name);
                        t.hasCategory = true;
                    }
                    c.clear();
                } else if (line.value[i] == '\\') {
                    if (i + 1 < line.value.size()) {
                        const char e = line.value[++i];
                        c += e == 'n' || e == 'N' ? '\n' : e;
                    }
                } else {
                    c += line.value[i];
                }
            }
        } else if (n == "LOCATION" || n == "DTSTART" || n == "DURATION" || n == "RDATE" ||
                   n == "EXDATE" || n == "RECURRENCE-ID") {
            Die(2, n + ", which the floor does not import");
        }
    }
    if (!readable || !stack.empty())
        Die(2, path + ": no calendar the floor reads");
    // The new rows to the front, the last first; the old ones after them in their order.
    std::reverse(rows.begin() + long(oldRows), rows.end());
    std::rotate(rows.begin(), rows.begin() + long(oldRows), rows.end());
    if (rows.empty())
        rows.push_back(Row{});
    SaveTasks(ds, rows);
    Buffer count;
    count.AppendNumber(added + updated);
    count.Append('\n');
    WriteOut(count);
    return 0;
}

[[noreturn]] void Usage(const std::string& problem)
{
    Die(1, problem + "\nusage: tasklane_floor --dataset DIR list [--project NAME]... [--assignee "
                     "NAME]... [--deadline CHOICE] [--hide-completed] [--sort3 KEYS] | add --name "
                     "TEXT | check ROW | find TEXT | purge completed | alarms [--all] | export "
                     "[--format ics] [--output FILE] | import FILE [--first-row N] --map PAIRS "
                     "| import FILE.ics");
}

// Options as tasklane-cli takes them: --opt VALUE or --opt=VALUE, words that are no option.
struct Arguments {
    std::vector<std::pair<std::string, std::string>> options;
    std::vector<std::string> words;

    const std::string* Value(const std::string& name) const
    {
        const std::string* found = nullptr;
        for (const auto& [n, v] : options) {
            if (n == name)
                found = &v;
        }
        return found;
    }
    std::vector<std::string> Values(const std::string& name) const
    {
        std::vector<std::string> all;
        for (const auto& [n, v] : options) {
            if (n == name)
                all.push_back(v);
        }
        return all;
    }
};

Arguments ReadArguments(int argc, char** argv, int from, std::initializer_list<const char*> valued,
                        std::initializer_list<const char*> flags)
{
    Arguments a;
    for (int i = from; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg.size() < 3 || arg.compare(0, 2, "--") != 0) {
            a.words.push_back(arg);
            continue;
        }
        const size_t eq = arg.find('=');
        const std::string name =
            arg.substr(2, eq == std::string::npos ? std::string::npos : eq - 2);
        if (std::any_of(valued.begin(), valued.end(), [&](const char* v) { return name == v; })) {
            if (eq != std::string::npos)
                a.options.emplace_back(name, arg.substr(eq + 1));
            else if (i + 1 < argc)
                a.options.emplace_back(name, argv[++i]);
            else
                Usage(arg + " needs a value");
        } else if (std::any_of(flags.begin(), flags.end(),
                               [&](const char* f) { return name == f; }) &&
                   eq == std::string::npos) {
            a.options.emplace_back(name, std::string());
        } else {
            Usage("unknown option " + arg);
        }
    }
    return a;
}

ViewOptions ReadViewOptions(const Arguments& a)
{
    ViewOptions o;
    auto lowered = [](const std::vector<std::string>& names) {
        std::vector<std::string> out;
        for (const std::string& n : names)
            out.push_back(LowerUtf8(n));
        return out;
    };
    o.hasProjects = a.Value("project") != nullptr;
    o.projects = lowered(a.Values("project"));
    o.hasAssignees = a.Value("assignee") != nullptr;
    o.assignees = lowered(a.Values("assignee"));
    o.hideCompleted = a.Value("hide-completed") != nullptr;
    if (const std::string* choice = a.Value("deadline")) {
        static const char* const Choices[] = {"all",  "none",     "today", "tomorrow",
                                              "week", "nextweek", "month", "recurring"};
        o.deadline = -1;
        for (int c = 0; c < 8; ++c) {
            if (*choice == Choices[c])
                o.deadline = c;
        }
        if (o.deadline < 0)
            Usage("unknown deadline " + *choice);
    }
    if (const std::string* keys = a.Value("sort3")) {
        int level = 0;
        std::fill(o.keys, o.keys + 3, -1);
        std::fill(o.ascending, o.ascending + 3, true);
        for (size_t start = 0; start <= keys->size(); ++level) {
            size_t comma = keys->find(',', start);
            if (comma == std::string::npos)
                comma = keys->size();
            std::string key = keys->substr(start, comma - start);
            start = comma + 1;
            if (level == 3)
                Usage("at most three sort keys");
            if (const size_t colon = key.find(':'); colon != std::string::npos) {
                const std::string direction = key.substr(colon + 1);
                if (direction != "asc" && direction != "desc")
                    Usage("unknown sort key " + key);
                o.ascending[level] = direction == "asc";
                key.resize(colon);
            }
            int kind = 0;
            while (kind < KindCount && key != KindNames[kind])
                ++kind;
            if (kind == KindCount || std::find(o.keys, o.keys + level, kind) != o.keys + level)
                Usage("unknown or repeated sort key " + key);
            o.keys[level] = kind;
        }
    }
    return o;
}
}  // namespace

int main(int argc, char** argv)
{
    // For the letters beyond Latin, which the C library lower-cases.
    std::setlocale(LC_CTYPE, "C.UTF-8");
    Dataset ds;
    int at = 1;
    for (; at < argc; ++at) {
        const std::string arg = argv[at];
        if (arg == "--dataset" && at + 1 < argc)
            ds.folder = argv[++at];
        else if (arg.rfind("--dataset=", 0) == 0)
            ds.folder = arg.substr(10);
        else
            break;
    }
    if (ds.folder.empty() || at >= argc)
        Usage("a --dataset DIR and a command are needed");
    const std::string command = argv[at++];
    if (command == "list") {
        const Arguments a = ReadArguments(
            argc, argv, at, {"project", "assignee", "deadline", "sort3"}, {"hide-completed"});
        if (!a.words.empty())
            Usage("unexpected " + a.words[0]);
        return List(ds, ReadViewOptions(a));
    }
    if (command == "add") {
        const Arguments a = ReadArguments(argc, argv, at, {"name"}, {});
        if (!a.words.empty() || !a.Value("name"))
            Usage("add needs --name");
        return Add(ds, *a.Value("name"));
    }
    if (command == "check") {
        const Arguments a = ReadArguments(argc, argv, at, {}, {});
        if (a.words.size() != 1)
            Usage("check needs one ROW");
        return Check(ds, a.words[0]);
    }
    if (command == "find") {
        const Arguments a = ReadArguments(argc, argv, at, {}, {});
        if (a.words.size() != 1)
            Usage("find needs one TEXT");
        return Find(ds, a.words[0]);
    }
    if (command == "purge") {
        const Arguments a = ReadArguments(argc, argv, at, {}, {});
        if (a.words.size() != 1 || a.words[0] != "completed")
            Usage("the floor purges completed tasks only");
        return Purge(ds);
    }
    if (command == "alarms") {
        const Arguments a = ReadArguments(argc, argv, at, {}, {"all"});
        if (!a.words.empty())
            Usage("unexpected " + a.words[0]);
        return Alarms(ds, a.Value("all") != nullptr);
    }
    if (command == "export") {
        const Arguments a = ReadArguments(argc, argv, at, {"output", "format"}, {});
        if (!a.words.empty())
            Usage("unexpected " + a.words[0]);
        const std::string output = a.Value("output") ? *a.Value("output") : std::string();
        if (const std::string* format = a.Value("format"); format && *format == "ics")
            return ExportCalendar(ds, output);
        else if (format && *format != "delimited")
            Usage("the floor exports delimited text and calendars only");
        return Export(ds, output);
    }
    if (command == "import") {
        const Arguments a = ReadArguments(argc, argv, at, {"first-row", "map", "separator"}, {});
        const std::string suffix = ".ics";
        if (a.words.size() == 1 && a.words[0].size() > suffix.size() &&
            Upper(a.words[0].substr(a.words[0].size() - suffix.size())) == ".ICS") {
            if (a.Value("map"))
                Usage("a calendar needs no --map");
            return ImportCalendar(ds, a.words[0]);
        }
        if (a.words.size() != 1 || !a.Value("map"))
            Usage("import needs a FILE and --map");
        if (const std::string* s = a.Value("separator"); s && *s != "tab")
            Usage("the floor imports TAB files only");
        int firstRow = 1;
        if (const std::string* f = a.Value("first-row")) {
            const std::optional<int> n = ReadInteger(*f);
            if (!n || *n < 1)
                Usage("--first-row needs a number from 1");
            firstRow = *n;
        }
        return Import(ds, a.words[0], firstRow, *a.Value("map"));
    }
    Usage("unknown command " + command);
}
