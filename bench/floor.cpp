// The plain C++ floor of the command-line companion: the same work on a tasks file with
// nothing but the standard library (one read, cells as views into it, keys made once, one
// output buffer), so that bench/compare.py can show how far the real program is from it.
// It does only what the comparison needs and produces byte-identical output:
//   floor list DIR [--project NAME] [--deadline week]   (the default three-level order)
//   floor add DIR NAME                                   (a task as "add --name NAME" adds it)
#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <cwctype>
#include <fcntl.h>
#include <locale.h>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {
constexpr int Fields = 11;
using Row = std::array<std::string_view, Fields>;

std::string ReadFile(const std::string& path)
{
    std::string data;
    const int fd = ::open(path.c_str(), O_RDONLY);
    if (fd < 0)
        return data;
    struct stat st {};
    ::fstat(fd, &st);
    data.resize(size_t(st.st_size));
    size_t at = 0;
    while (at < data.size()) {
        const ssize_t got = ::read(fd, data.data() + at, data.size() - at);
        if (got <= 0)
            break;
        at += size_t(got);
    }
    ::close(fd);
    data.resize(at);
    return data;
}

// Lines split at CR LF and cells at TAB; the format line and blank rows are dropped.
std::vector<Row> SplitTasks(std::string_view text)
{
    std::vector<Row> rows;
    rows.reserve(text.size() / 100 + 1);
    bool first = true;
    while (!text.empty()) {
        size_t end = 0;
        while (end < text.size() && text[end] != '\r' && text[end] != '\n')
            ++end;
        if (end == text.size())
            end = std::string_view::npos;
        std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end);
        if (!text.empty() && text[0] == '\r')
            text.remove_prefix(1);
        if (!text.empty() && text[0] == '\n')
            text.remove_prefix(1);
        if (std::exchange(first, false))
            continue;
        Row row{};
        for (int c = 0; c < Fields && !line.empty(); ++c) {
            const size_t tab = line.find('\t');
            row[size_t(c)] = line.substr(0, tab);
            line.remove_prefix(tab == std::string_view::npos ? line.size() : tab + 1);
        }
        if (!row[1].empty() || !row[2].empty() || !row[3].empty() || !row[4].empty())
            rows.push_back(row);
    }
    return rows;
}

int WholeDay(std::string_view cell)
{
    double v = 0;
    const auto [end, ec] = std::from_chars(cell.data(), cell.data() + cell.size(), v);
    if (cell.empty() || ec != std::errc() || end != cell.data() + cell.size())
        v = 100000;
    const auto ms = static_cast<long long>(std::round(v * 86400000.0));
    long long days = ms / 86400000;
    if (ms % 86400000 < 0)
        --days;
    return int(days);
}

// Lower case in UTF-16 code units; an empty text sorts after every other.
std::u16string TextKey(std::string_view s)
{
    std::u16string key;
    if (s.empty())
        return std::u16string(1, char16_t(251));
    key.reserve(s.size());
    for (size_t i = 0; i < s.size();) {
        const auto b = static_cast<unsigned char>(s[i]);
        char32_t c = b;
        size_t n = 1;
        if (b >= 0xF0) {
            c = b & 0x07;
            n = 4;
        } else if (b >= 0xE0) {
            c = b & 0x0F;
            n = 3;
        } else if (b >= 0xC0) {
            c = b & 0x1F;
            n = 2;
        }
        for (size_t k = 1; k < n && i + k < s.size(); ++k)
            c = (c << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
        i += n;
        c = c < 0x80 ? char32_t(c >= 'A' && c <= 'Z' ? c + 32 : c) : char32_t(std::towlower(c));
        if (c >= 0x10000) {
            key.push_back(char16_t(0xD800 + ((c - 0x10000) >> 10)));
            key.push_back(char16_t(0xDC00 + ((c - 0x10000) & 0x3FF)));
        } else {
            key.push_back(char16_t(c));
        }
    }
    return key;
}

void AppendEscaped(std::string& out, std::string_view cell)
{
    static const char Hex[] = "0123456789ABCDEF";
    size_t plain = 0;
    for (size_t i = 0; i < cell.size(); ++i) {
        const auto c = static_cast<unsigned char>(cell[i]);
        unsigned code = c;
        if (c == 0xC2 && i + 1 < cell.size() && static_cast<unsigned char>(cell[i + 1]) < 0xA0)
            code = static_cast<unsigned char>(cell[i + 1]);
        else if (!(c < 0x20 || c == 0x7F || c == '\\'))
            continue;
        out.append(cell.data() + plain, i - plain);
        if (c == 0x1B) {
            out += "\\n";
        } else if (c == '\\') {
            out += "\\\\";
        } else {
            out += "\\x";
            out += Hex[code >> 4];
            out += Hex[code & 15];
        }
        i += code != c ? 1 : 0;
        plain = i + 1;
    }
    out.append(cell.data() + plain, cell.size() - plain);
}

bool SameIgnoringAsciiCase(std::string_view a, std::string_view b)
{
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c + 32) : c; };
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [&](char x, char y) { return lower(x) == lower(y); });
}

// The rank of each row's text among the distinct texts of one column, in key order.
std::vector<int> TextRanks(const std::vector<Row>& rows, const std::vector<int>& picked, int field)
{
    std::unordered_map<std::string_view, int> index;
    std::vector<std::string_view> distinct;
    std::vector<int> ofRow(picked.size());
    for (size_t i = 0; i < picked.size(); ++i) {
        const std::string_view text = rows[size_t(picked[i])][size_t(field)];
        auto [it, added] = index.emplace(text, int(distinct.size()));
        if (added)
            distinct.push_back(text);
        ofRow[i] = it->second;
    }
    std::vector<std::u16string> keys;
    keys.reserve(distinct.size());
    for (std::string_view d : distinct)
        keys.push_back(TextKey(d));
    std::vector<int> order(distinct.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = int(i);
    std::sort(order.begin(), order.end(),
              [&](int a, int b) { return keys[size_t(a)] < keys[size_t(b)]; });
    std::vector<int> rank(distinct.size());
    for (size_t i = 0; i < order.size(); ++i)
        rank[size_t(order[i])] = int(i);
    for (int& r : ofRow)
        r = rank[size_t(r)];
    return ofRow;
}

int List(const std::string& folder, const std::string& project, bool week)
{
    const std::string text = ReadFile(folder + "/tasks.tln");
    const std::vector<Row> rows = SplitTasks(text);
    int limit = 0;
    if (week) {
        const std::time_t now = std::time(nullptr);
        std::tm local{};
        localtime_r(&now, &local);
        // Days since 30 December 1899 of today, and the coming Saturday.
        std::tm midnight = local;
        midnight.tm_hour = 12;
        const long long days = (timegm(&midnight) / 86400) + 25569;
        limit = int(days + 7 - (local.tm_wday + 1));
    }
    // The view: passing rows in reverse table order, then sorted stably.
    std::vector<int> picked;
    std::vector<int> due;
    picked.reserve(rows.size());
    due.reserve(rows.size());
    for (int r = int(rows.size()) - 1; r >= 0; --r) {
        const Row& row = rows[size_t(r)];
        if (!project.empty() && !SameIgnoringAsciiCase(row[3], project))
            continue;
        const int day = WholeDay(row[2]);
        if (week && day > limit)
            continue;
        picked.push_back(r);
        due.push_back(day);
    }
    const std::vector<int> projects = TextRanks(rows, picked, 3);
    const std::vector<int> priorities = TextRanks(rows, picked, 4);
    struct Keyed {
        int project, priority, due, at;
    };
    std::vector<Keyed> keyed(picked.size());
    for (size_t i = 0; i < picked.size(); ++i)
        keyed[i] = Keyed{projects[i], priorities[i], due[i], int(i)};
    std::sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
        if (a.project != b.project)
            return a.project < b.project;
        if (a.priority != b.priority)
            return a.priority < b.priority;
        if (a.due != b.due)
            return a.due < b.due;
        return a.at < b.at;
    });
    std::string out;
    out.reserve(text.size() + keyed.size() * 4);
    for (const Keyed& k : keyed) {
        const Row& row = rows[size_t(picked[size_t(k.at)])];
        for (int f = 0; f < Fields; ++f) {
            if (f > 0)
                out += '\t';
            AppendEscaped(out, row[size_t(f)]);
        }
        out += '\n';
    }
    std::fwrite(out.data(), 1, out.size(), stdout);
    return 0;
}

int Add(const std::string& folder, const std::string& name)
{
    const std::string path = folder + "/tasks.tln";
    const std::string text = ReadFile(path);
    const std::vector<Row> rows = SplitTasks(text);
    std::string out;
    out.reserve(text.size() + 256);
    out += "300\t\t\t\t\t\t\t\t\t\t\r\n0\t" + name + "\t100000\t\t3 - Low\t\t\t\t\t0\t\r\n";
    for (const Row& row : rows) {
        for (int f = 0; f < Fields; ++f) {
            if (f > 0)
                out += '\t';
            out += row[size_t(f)];
        }
        out += "\r\n";
    }
    const std::string temp = path + ".floor";
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0 || ::write(fd, out.data(), out.size()) != ssize_t(out.size()) || ::fsync(fd) != 0)
        return 2;
    ::close(fd);
    if (std::rename(temp.c_str(), path.c_str()) != 0)
        return 2;
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    ::fsync(dir);
    ::close(dir);
    return 0;
}
}  // namespace

int main(int argc, char** argv)
{
    setlocale(LC_ALL, "C.UTF-8");
    if (argc >= 4 && std::strcmp(argv[1], "add") == 0)
        return Add(argv[2], argv[3]);
    if (argc >= 3 && std::strcmp(argv[1], "list") == 0) {
        std::string project;
        bool week = false;
        for (int i = 3; i + 1 < argc; i += 2) {
            if (std::strcmp(argv[i], "--project") == 0)
                project = argv[i + 1];
            else if (std::strcmp(argv[i], "--deadline") == 0)
                week = std::strcmp(argv[i + 1], "week") == 0;
        }
        return List(argv[2], project, week);
    }
    std::fprintf(stderr, "usage: floor list DIR [--project NAME] [--deadline week] | "
                         "floor add DIR NAME\n");
    return 1;
}
