#include "exchange/icalendar.h"

#include "base/language.h"
#include "base/message_ids.h"
#include "exchange/export_grid.h"
#include "exchange/import_rows.h"
#include "store/day_number.h"
#include "store/notes.h"
#include "store/task_codes.h"
#include "store/task_fields.h"
#include "store/task_rows.h"
#include "store/text_codec.h"
#include "tasklist/view_builder.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QFileInfo>
#include <QHash>
#include <QTimeZone>
#include <QUrl>

#include <libical/ical.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace {
constexpr char PriorityProperty[] = "X-TASKLANE-PRIORITY";
constexpr std::array<const char*, 3> PriorityTexts = {"1 - High", "2 - Medium", "3 - Low"};
constexpr std::array<int, 3> PriorityValues = {1, 5, 9};

// The rule of each recurrence code 1..10 (0, once, has none).
constexpr std::array<const char*, RecurrenceCount> Rules = {nullptr,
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

constexpr int SecondsPerMinute = 60;
constexpr qint64 SecondsPerDay = 86400;
// Alarm units 0..3 (minutes, hours, days, weeks) in minutes.
constexpr std::array<int, 4> UnitMinutes = {1, 60, 24 * 60, 7 * 24 * 60};
// The largest lead a task holds: the task dialog's spin box and the alarm code's range stop at
// 99, so a larger amount would change when the task is next saved from the dialog.
constexpr int MaxLeadAmount = 99;
// A content line holds at most 75 octets before it is folded.
constexpr qsizetype FoldWidth = 75;
// Real calendars nest three levels (calendar, to-do, alarm); far more is no calendar.
constexpr int MaxNesting = 64;
constexpr const char* Utf8Bom = "\xEF\xBB\xBF";
constexpr char NotesEsc = '\x1b';

// ---- writing ----

// The calendar is made in standard strings: appending a few bytes at a time costs them a fraction
// of what it costs a QByteArray.

// Appends one content line, folded after at most 75 octets and never inside a UTF-8
// character, each continuation line starting with a blank.
void AppendFolded(std::string& out, std::string_view line)
{
    size_t width = FoldWidth;
    while (line.size() > width) {
        size_t cut = width;
        while (cut > 1 && (static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80)
            --cut;
        out.append(line.data(), cut);
        out += "\r\n ";
        line.remove_prefix(cut);
        width = FoldWidth - 1;
    }
    out += line;
    out += "\r\n";
}

// Escapes a TEXT value: backslash, semicolon, comma and line feed; leaves out the characters a
// TEXT value cannot hold (the controls but TAB, DEL and the C1 controls U+0080..U+009F).
void AppendText(std::string& out, std::string_view text)
{
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const size_t n = text.size();
    size_t run = 0;  // the start of the bytes taken as they are
    auto flush = [&](size_t end) {
        if (end > run)
            out.append(text.data() + run, end - run);
    };
    for (size_t i = 0; i < n; ++i) {
        const unsigned char c = p[i];
        const bool plain = c >= 0x20 && c != '\\' && c != ';' && c != ',' && c != 0x7F && c != 0xC2;
        if (plain || c == '\t')
            continue;
        flush(i);
        run = i + 1;
        if (c == '\\' || c == ';' || c == ',') {
            out += '\\';
            out += char(c);
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == 0xC2) {
            if (i + 1 < n && p[i + 1] >= 0x80 && p[i + 1] <= 0x9F)
                run = ++i + 1;  // a C1 control
            else
                out += char(c);
        }
    }
    flush(n);
}

void AppendNumber(std::string& out, qint64 value, int width)
{
    char digits[24];
    int n = 0;
    const bool negative = value < 0;
    quint64 v = negative ? quint64(-value) : quint64(value);
    do {
        digits[n++] = char('0' + v % 10);
        v /= 10;
    } while (v != 0);
    if (negative)
        out += '-';
    for (int i = n; i < width; ++i)
        out += '0';
    while (n > 0)
        out += digits[--n];
}

void AppendDate(std::string& out, const QDate& date)
{
    AppendNumber(out, date.year(), 4);
    AppendNumber(out, date.month(), 2);
    AppendNumber(out, date.day(), 2);
}

void AppendTime(std::string& out, const QTime& time)
{
    out += 'T';
    AppendNumber(out, time.hour(), 2);
    AppendNumber(out, time.minute(), 2);
    AppendNumber(out, time.second(), 2);
}

void AppendUtc(std::string& out, const QDateTime& moment)
{
    const QDateTime utc = moment.toUTC();
    AppendDate(out, utc.date());
    AppendTime(out, utc.time());
    out += 'Z';
}

// The same writers for the one-to-do texts, which are QByteArrays.
template <typename Write> void AppendTo(QByteArray& out, Write write)
{
    std::string text;
    write(text);
    out.append(text.data(), qsizetype(text.size()));
}
void AppendFolded(QByteArray& out, std::string_view line)
{
    AppendTo(out, [&](std::string& t) { AppendFolded(t, line); });
}
void AppendFolded(QByteArray& out, const QByteArray& line)
{
    AppendFolded(out, std::string_view(line.constData(), size_t(line.size())));
}
void AppendText(QByteArray& out, std::string_view text)
{
    AppendTo(out, [&](std::string& t) { AppendText(t, text); });
}
void AppendDate(QByteArray& out, const QDate& date)
{
    AppendTo(out, [&](std::string& t) { AppendDate(t, date); });
}
void AppendTime(QByteArray& out, const QTime& time)
{
    AppendTo(out, [&](std::string& t) { AppendTime(t, time); });
}
void AppendUtc(QByteArray& out, const QDateTime& moment)
{
    AppendTo(out, [&](std::string& t) { AppendUtc(t, moment); });
}

// The bytes of a cell with a task's controls taken out, as the UIDs have always been made.
void AppendUidText(std::string& out, QUtf8StringView cell)
{
    const char* p = cell.data();
    const auto n = size_t(cell.size());
    size_t run = 0;
    for (size_t i = 0; i < n; ++i) {
        if (static_cast<unsigned char>(p[i]) < 0x20 && p[i] != '\n' && p[i] != '\t') {
            out.append(p + run, i - run);
            run = i + 1;
        }
    }
    out.append(p + run, n - run);
}

using TaskCells = std::array<QUtf8StringView, 11>;

// The UIDs of the to-dos of one file, each given once: a task's own UID (its spare field),
// else a digest of its fields, so that an unchanged task keeps it; a repeat gets a number.
// A digest never takes the own UID of another task of the file, so that an import finds
// each task by its UID again.
class UidMaker {
public:
    // The own UIDs of the rows [0, rows) of `table` that `keep` takes (none for the log).
    template <typename Keep> UidMaker(const StringTable& table, int rows, Keep keep)
    {
        for (int r = 0; r < rows; ++r) {
            const QUtf8StringView spare = table.CellView(TaskField::Spare, r);
            if (!spare.isEmpty() && keep(r))
                owned.push_back(Key(spare));
        }
        std::sort(owned.begin(), owned.end());
    }

    // `cells` are the row's cells when given, else those of `table`; `digestOnly` when the
    // spare field holds no UID. `digest` tells whether the UID is a digest.
    QByteArray Next(const StringTable& table, int row, const TaskCells* cells, bool digestOnly,
                    bool* digest = nullptr)
    {
        auto cell = [&](int f) { return cells ? (*cells)[size_t(f)] : table.CellView(f, row); };
        const QUtf8StringView spare = cell(Col(TaskField::Spare));
        const bool own = !digestOnly && !spare.isEmpty();
        if (digest)
            *digest = !own;
        QByteArray base;
        if (own) {
            base = QByteArray(spare.data(), spare.size());
        } else {
            text.clear();
            for (int f = 0; f < TaskTableColumns; ++f) {
                if (f > 0)
                    text += '\t';
                AppendUidText(text, cell(f));
            }
            // The first 16 bytes of the digest in hexadecimal, made without arrays in between.
            sha1->reset();
            sha1->addData(QByteArrayView(text.data(), qsizetype(text.size())));
            const QByteArrayView digest = sha1->resultView();
            static const char Hex[] = "0123456789abcdef";
            base.resize(32);
            for (int i = 0; i < 16; ++i) {
                const auto b = static_cast<unsigned char>(digest[i]);
                base[qsizetype(2) * i] = Hex[b >> 4];
                base[qsizetype(2) * i + 1] = Hex[b & 15];
            }
        }
        int& repeats = (own ? ownRepeats : digestRepeats)[Key(QUtf8StringView(base))];
        for (;;) {
            const int repeat = repeats++;
            QByteArray uid = base;
            if (repeat > 0)
                uid += '-' + QByteArray::number(repeat + 1);
            if (!own)
                uid += "@tasklane";
            // Another task's own UID is not taken (a task's first one is its own).
            if ((own && repeat == 0) || !Owned(QUtf8StringView(uid)))
                return uid;
        }
    }

private:
    static size_t Key(QUtf8StringView text) { return qHashBits(text.data(), size_t(text.size())); }
    bool Owned(QUtf8StringView uid) const
    {
        return std::binary_search(owned.cbegin(), owned.cend(), Key(uid));
    }

    std::vector<size_t> owned;
    std::string text;  // the fields a digest is made of
    std::unique_ptr<QCryptographicHash> sha1 =
        std::make_unique<QCryptographicHash>(QCryptographicHash::Sha1);
    QHash<size_t, int> ownRepeats;
    QHash<size_t, int> digestRepeats;
};

// Whether an attachment text is already an address (a scheme of two letters or more).
bool IsUri(const QString& text)
{
    const qsizetype colon = text.indexOf(u':');
    if (colon < 2)
        return false;
    for (qsizetype i = 0; i < colon; ++i) {
        const QChar c = text[i];
        if (!(c.isLetterOrNumber() || c == u'+' || c == u'-' || c == u'.') || c.unicode() > 127)
            return false;
    }
    return text[0].isLetter();
}

QByteArray AttachmentUri(const QString& attachment)
{
    if (IsUri(attachment)) {
        QByteArray bytes = attachment.toUtf8();
        bytes.removeIf([](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; });
        return bytes;
    }
    return QUrl::fromLocalFile(attachment).toEncoded();
}

QString AttachmentFromUri(const QString& uri)
{
    const QUrl url(uri);
    if (url.isLocalFile())
        return url.toLocalFile();
    return uri;
}

std::string_view View(QUtf8StringView cell)
{
    return {cell.data(), size_t(cell.size())};
}

// One to-do's fields, as stored cells.
struct TodoSource {
    TaskCells cells;
    std::optional<double> logged;  // a log record: completed on that day
    bool digestOnly = false;       // the spare field is no UID (the log's record date)
};

class CalendarWriter {
public:
    // `room`: the bytes to reserve for the text, a chunk for a whole table.
    CalendarWriter(const QDateTime& now, const std::function<void(const QByteArray&)>& sink,
                   UidMaker uids, qsizetype room = ChunkSize + 4096)
        : sink(sink)
        , uids(std::move(uids))
    {
        AppendUtc(stamp, now);
        line.reserve(256);
        out.reserve(room);
        Line("BEGIN:VCALENDAR");
        Line("VERSION:2.0");
        Line("PRODID:-//Kestrel Bay//Tasklane PRO " TASKLANE_VERSION "//EN");
    }

    void Todo(const StringTable& table, int row, const TodoSource& source);

    // Each to-do also says when it was last changed (a copy kept on a server).
    void StampModified() { modified = true; }

    void Finish()
    {
        Line("END:VCALENDAR");
        Flush();
    }

    CalendarExportCount count;

private:
    static constexpr qsizetype ChunkSize = 1 << 20;

    void Line(const char* text) { AppendFolded(out, text); }
    void Start(const char* name)
    {
        line.clear();
        line += name;
    }
    void End()
    {
        AppendFolded(out, line);
        if (out.size() >= ChunkSize)
            Flush();
    }
    void TextLine(const char* name, std::string_view text)
    {
        Start(name);
        AppendText(line, text);
        End();
    }
    void Flush()
    {
        if (!out.empty())
            sink(QByteArray::fromRawData(out.data(), qsizetype(out.size())));
        out.clear();
    }
    void Alarm(QStringView alarm, std::string_view name);

    const std::function<void(const QByteArray&)>& sink;
    std::string stamp;
    std::string line;
    std::string out;
    UidMaker uids;
    bool modified = false;
};

// The alarm as the scheduler reads it: an unknown unit gives no lead, a negative amount none.
void CalendarWriter::Alarm(QStringView alarm, std::string_view name)
{
    const AlarmCode code = ReadAlarmCode(alarm);
    const int amount = std::max(0, code.amount);
    const bool known = code.unit >= 0 && code.unit <= int(AlarmUnit::Weeks);
    Line("BEGIN:VALARM");
    Line("ACTION:DISPLAY");
    Start("TRIGGER;RELATED=END:");
    if (!known || amount == 0) {
        line += "PT0S";
    } else {
        line += "-P";
        if (code.unit < int(AlarmUnit::Days))
            line += 'T';
        AppendNumber(line, amount, 1);
        line += "MHDW"[code.unit];
    }
    End();
    TextLine("DESCRIPTION:", name);
    Line("END:VALARM");
}

void CalendarWriter::Todo(const StringTable& table, int row, const TodoSource& source)
{
    const auto& c = source.cells;
    auto text = [&c](int f) { return View(c[size_t(f)]); };
    Line("BEGIN:VTODO");
    Start("UID:");
    AppendText(line, View(QUtf8StringView(uids.Next(table, row, &c, source.digestOnly))));
    End();
    Start("DTSTAMP:");
    line += stamp;
    End();
    if (modified) {
        Start("LAST-MODIFIED:");
        line += stamp;
        End();
    }
    TextLine("SUMMARY:", text(Col(TaskField::TaskName)));

    const double due = ParseDue(c[Col(TaskField::Due)]);
    const QDate dueDate = due == NoDueDate ? QDate() : DayToDate(due);
    const bool hasDue = dueDate.isValid();
    const int recurrence = ReadRecurrence(QString::fromUtf8(c[Col(TaskField::Recurrence)]));
    const bool recurs = recurrence > 0 && recurrence < RecurrenceCount;
    if (hasDue) {
        const QTime time = DayToTime(due);
        Start(time.msecsSinceStartOfDay() == 0 ? "DUE;VALUE=DATE:" : "DUE:");
        AppendDate(line, dueDate);
        if (time.msecsSinceStartOfDay() != 0)
            AppendTime(line, time);
        End();
    }
    // Only the exact text "100" is completed; the percentage of an open task stays below it.
    const bool completed = c[Col(TaskField::Completion)] == QUtf8StringView(CompletedText);
    int percent =
        std::clamp(ReadCellIntegerOr(QString::fromUtf8(c[Col(TaskField::Completion)]), 0), 0, 100);
    if (!completed && percent == 100)
        percent = 99;
    Start("PERCENT-COMPLETE:");
    AppendNumber(line, completed ? 100 : percent, 1);
    End();
    Line(completed      ? "STATUS:COMPLETED"
         : percent == 0 ? "STATUS:NEEDS-ACTION"
                        : "STATUS:IN-PROCESS");
    if (source.logged) {
        Start("COMPLETED:");
        AppendUtc(line, QDateTime(DayToDate(*source.logged), QTime(0, 0)));
        End();
    }

    const QString priority = QString::fromUtf8(c[Col(TaskField::Priority)]);
    const PriorityLevel level = ReadPriorityLevel(priority);
    const int index = level == PriorityLevel::High     ? 0
                      : level == PriorityLevel::Medium ? 1
                      : level == PriorityLevel::Low    ? 2
                                                       : -1;
    if (index >= 0) {
        Start("PRIORITY:");
        AppendNumber(line, PriorityValues[size_t(index)], 1);
        End();
    }
    // Any other text travels as it is, for a program that knows it.
    if (!priority.isEmpty() &&
        !(index >= 0 && priority == QLatin1String(PriorityTexts[size_t(index)]))) {
        Start(PriorityProperty);
        line += ':';
        AppendText(line, text(Col(TaskField::Priority)));
        End();
    }
    if (!c[Col(TaskField::Project)].isEmpty())
        TextLine("CATEGORIES:", text(Col(TaskField::Project)));
    if (!c[Col(TaskField::Assignee)].isEmpty())
        TextLine("CONTACT:", text(Col(TaskField::Assignee)));
    const std::string_view notes = text(Col(TaskField::Notes));
    const size_t lastEsc = notes.rfind(NotesEsc);
    if (lastEsc == std::string_view::npos) {
        if (!notes.empty())
            TextLine("DESCRIPTION:", notes);
    } else if (lastEsc > 0) {
        std::string lines(notes.substr(0, lastEsc));
        std::replace(lines.begin(), lines.end(), NotesEsc, '\n');
        TextLine("DESCRIPTION:", lines);
    }
    if (!c[Col(TaskField::Attachment)].isEmpty()) {
        Start("ATTACH:");
        const QByteArray uri = AttachmentUri(QString::fromUtf8(c[Col(TaskField::Attachment)]));
        line.append(uri.constData(), size_t(uri.size()));
        End();
    }
    // The due date anchors the rule (a start would have to lie before it); without a due date
    // nothing does.
    if (recurs) {
        if (hasDue) {
            Start("RRULE:");
            line += Rules[size_t(recurrence)];
            End();
        } else {
            ++count.rulesNotKept;
        }
    }
    // An alarm is a lead before the due time; without a due time it has nothing to lead.
    if (!c[Col(TaskField::Alarm)].isEmpty()) {
        if (hasDue)
            Alarm(QString::fromUtf8(c[Col(TaskField::Alarm)]), text(Col(TaskField::TaskName)));
        else
            ++count.alarmsNotKept;
    }
    Line("END:VTODO");
    if (out.size() >= ChunkSize)
        Flush();
}

// ---- reading ----

// A content line: its name (upper case), its parameters and its value, as bytes.
struct ContentLine {
    QByteArray name;
    QList<std::pair<QByteArray, QByteArray>> params;  // names upper case, values unquoted
    QByteArray value;

    QByteArray Param(const char* param) const
    {
        for (const auto& [key, v] : params) {
            if (key == param)
                return v;
        }
        return {};
    }
    bool HasParam(const char* param) const
    {
        return std::any_of(params.cbegin(), params.cend(),
                           [param](const auto& p) { return p.first == param; });
    }
};

// Copies bytes into an array, in its own memory when no other array shares it: a line is read
// into the same arrays as the one before it, unless that one was kept.
void AssignBytes(QByteArray& to, QByteArrayView from)
{
    if (!to.isDetached()) {
        to = from.toByteArray();
        return;
    }
    to.resize(from.size());
    if (!from.isEmpty())
        std::memcpy(to.data(), from.data(), size_t(from.size()));
}

// Splits one unfolded line; false when it has no name or no colon.
bool ParseContentLine(QByteArrayView text, ContentLine& out)
{
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n && text[i] != ';' && text[i] != ':')
        ++i;
    if (i == 0 || i == n)
        return false;
    const QByteArrayView name = text.first(i);
    if (std::all_of(name.begin(), name.end(), [](char c) { return c > ' ' && c < 0x7F; })) {
        // The usual name: plain ASCII, no blanks around it.
        AssignBytes(out.name, name);
        for (char& c : out.name) {
            if (c >= 'a' && c <= 'z')
                c = char(c - ('a' - 'A'));
        }
    } else {
        out.name = name.toByteArray().toUpper().trimmed();
    }
    out.params.clear();
    while (i < n && text[i] == ';') {
        ++i;
        const qsizetype nameStart = i;
        while (i < n && text[i] != '=' && text[i] != ';' && text[i] != ':')
            ++i;
        QByteArray key = text.sliced(nameStart, i - nameStart).toByteArray().toUpper();
        QByteArray value;
        if (i < n && text[i] == '=') {
            ++i;
            // Values separated by commas, each quoted or not; kept together.
            while (i < n) {
                if (text[i] == '"') {
                    const qsizetype close = text.indexOf('"', i + 1);
                    if (close < 0)
                        return false;
                    value += text.sliced(i + 1, close - i - 1);
                    i = close + 1;
                } else {
                    const qsizetype start = i;
                    while (i < n && text[i] != ',' && text[i] != ';' && text[i] != ':' &&
                           text[i] != '"')
                        ++i;
                    value += text.sliced(start, i - start);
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
        out.params.append({std::move(key), std::move(value)});
    }
    if (i >= n || text[i] != ':')
        return false;
    AssignBytes(out.value, text.sliced(i + 1));
    return true;
}

// The text of an escaped TEXT value; `split` cuts it at unescaped commas (a list).
QList<QByteArray> UnescapeText(const QByteArray& value, bool split)
{
    if (!value.contains('\\') && !(split && value.contains(',')))
        return {value};
    QList<QByteArray> parts;
    QByteArray part(value.size(), Qt::Uninitialized);
    char* out = part.data();
    const char* p = value.constData();
    const char* const end = p + value.size();
    for (; p < end; ++p) {
        if (*p == '\\') {
            if (p + 1 < end) {
                ++p;
                *out++ = (*p == 'n' || *p == 'N') ? '\n' : *p;
            }
        } else if (*p == ',' && split) {
            part.truncate(out - part.constData());
            parts.append(std::move(part));
            part = QByteArray(end - p, Qt::Uninitialized);
            out = part.data();
        } else {
            *out++ = *p;
        }
    }
    part.truncate(out - part.constData());
    parts.append(std::move(part));
    return parts;
}

// A text without the characters an export leaves out, TABs as blanks.
QByteArray TextCharacters(QByteArray text)
{
    const auto odd = [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u < 0x20 || u == 0x7F || u == 0xC2;
    };
    if (std::none_of(text.cbegin(), text.cend(), odd))
        return text;
    QByteArray out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const auto u = static_cast<unsigned char>(text[i]);
        if (u == '\t')
            out += ' ';
        else if (u == 0xC2 && i + 1 < text.size() &&
                 static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
                 static_cast<unsigned char>(text[i + 1]) <= 0x9F)
            ++i;
        else if (u >= 0x20 && u != 0x7F)
            out += char(u);
    }
    return out;
}

QString OneLine(QString text)
{
    for (QChar& c : text) {
        if (c == u'\t' || c == u'\r' || c == u'\n')
            c = u' ';
    }
    return text;
}

// A DATE or DATE-TIME value: its date, its time of day (none for a DATE) and whether it is UTC.
struct TimeValue {
    QDate date;
    bool timed = false;  // a DATE-TIME, not a DATE
    QTime time;
    bool utc = false;
    QByteArray tzid;
};

int Digits(QByteArrayView text, qsizetype at, int count)
{
    int v = 0;
    for (int i = 0; i < count; ++i) {
        const char c = text[at + i];
        if (c < '0' || c > '9')
            return -1;
        v = v * 10 + (c - '0');
    }
    return v;
}

std::optional<TimeValue> ParseTime(const ContentLine& line)
{
    const QByteArrayView v = QByteArrayView(line.value).trimmed();
    TimeValue t;
    if (v.size() < 8)
        return std::nullopt;
    const int year = Digits(v, 0, 4), month = Digits(v, 4, 2), day = Digits(v, 6, 2);
    if (year < 0 || month < 0 || day < 0)
        return std::nullopt;
    t.date = QDate(year, month, day);
    if (!t.date.isValid())
        return std::nullopt;
    if (v.size() == 8)
        return t;
    if (v.size() < 15 || v[8] != 'T')
        return std::nullopt;
    const int h = Digits(v, 9, 2), m = Digits(v, 11, 2), s = Digits(v, 13, 2);
    if (h < 0 || h > 23 || m < 0 || m > 59 || s < 0 || s > 60)
        return std::nullopt;
    t.timed = true;
    t.time = QTime(h, m, std::min(s, 59));
    if (v.size() == 16 && (v[15] == 'Z' || v[15] == 'z'))
        t.utc = true;
    else if (v.size() != 15)
        return std::nullopt;
    if (!t.utc)
        t.tzid = line.Param("TZID");
    return t;
}

// A DURATION value in seconds ("-P1DT2H", "PT15M", "P2W").
std::optional<qint64> ParseDuration(QByteArrayView v)
{
    v = v.trimmed();
    qsizetype i = 0;
    bool negative = false;
    if (i < v.size() && (v[i] == '+' || v[i] == '-'))
        negative = v[i++] == '-';
    if (i >= v.size() || (v[i] != 'P' && v[i] != 'p'))
        return std::nullopt;
    ++i;
    qint64 total = 0;
    bool inTime = false, any = false;
    while (i < v.size()) {
        if (v[i] == 'T' || v[i] == 't') {
            if (inTime)
                return std::nullopt;
            inTime = true;
            ++i;
            continue;
        }
        qint64 n = 0;
        const qsizetype start = i;
        while (i < v.size() && v[i] >= '0' && v[i] <= '9') {
            n = n * 10 + (v[i] - '0');
            if (n > 1'000'000'000)
                return std::nullopt;
            ++i;
        }
        if (i == start || i >= v.size())
            return std::nullopt;
        const char unit = char(v[i++] & ~0x20);
        qint64 size = 0;
        if (!inTime && unit == 'W')
            size = 7 * SecondsPerDay;
        else if (!inTime && unit == 'D')
            size = SecondsPerDay;
        else if (inTime && unit == 'H')
            size = 3600;
        else if (inTime && unit == 'M')
            size = SecondsPerMinute;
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

struct ZoneFree {
    void operator()(icaltimezone* z) const { icaltimezone_free(z, 1); }
};
struct ComponentFree {
    void operator()(icalcomponent* c) const { icalcomponent_free(c); }
};

// A VTIMEZONE of the file, read by the library; only yearly rules, as real zones have (the
// library would expand any rule from its start up to now).
class FileZone {
public:
    static std::unique_ptr<FileZone> Make(const QByteArray& text)
    {
        icalcomponent* c = icalparser_parse_string(text.constData());
        if (!c)
            return nullptr;
        std::unique_ptr<icalcomponent, ComponentFree> owned(c);
        if (icalcomponent_isa(c) != ICAL_VTIMEZONE_COMPONENT)
            return nullptr;
        for (icalcomponent* part = icalcomponent_get_first_component(c, ICAL_ANY_COMPONENT); part;
             part = icalcomponent_get_next_component(c, ICAL_ANY_COMPONENT)) {
            for (icalproperty* p = icalcomponent_get_first_property(part, ICAL_RRULE_PROPERTY); p;
                 p = icalcomponent_get_next_property(part, ICAL_RRULE_PROPERTY)) {
                const icalrecurrencetype r = icalproperty_get_rrule(p);
                if (r.freq != ICAL_YEARLY_RECURRENCE || r.interval > 1)
                    return nullptr;
            }
            icalproperty* start = icalcomponent_get_first_property(part, ICAL_DTSTART_PROPERTY);
            if (start && icalproperty_get_dtstart(start).year < 1600)
                return nullptr;
        }
        auto zone = std::make_unique<FileZone>();
        zone->zone.reset(icaltimezone_new());
        if (!icaltimezone_set_component(zone->zone.get(), owned.get()))
            return nullptr;
        (void)owned.release();  // the zone owns it now
        return zone;
    }

    // The moment of a local time of this zone.
    QDateTime At(const QDate& date, const QTime& time) const
    {
        return ZoneMoment(date, time, [this](const QDateTime& moment) {
            const QDate day = moment.date();
            const QTime clock = moment.time();
            icaltimetype t = icaltime_null_time();
            t.year = std::min(day.year(), 2500);  // the library's table ends; offsets stay
            t.month = day.month();
            t.day = day.day();
            t.hour = clock.hour();
            t.minute = clock.minute();
            t.second = clock.second();
            t.zone = icaltimezone_get_utc_timezone();
            int dst = 0;
            return icaltimezone_get_utc_offset_of_utc_time(zone.get(), &t, &dst);
        });
    }

private:
    std::unique_ptr<icaltimezone, ZoneFree> zone;
};

// One VALARM as read.
struct AlarmSource {
    bool relative = false;  // a trigger `offset` seconds from the start or the end
    qint64 offset = 0;
    bool fromStart = true;
    bool fixed = false;  // a trigger at a fixed moment
    TimeValue moment;
};

// The properties of one VTODO as read, before they become a task.
struct TodoLines {
    QByteArray uid;
    std::optional<ContentLine> summary, description, location, contact, priority, xPriority, status,
        percent, due, start, duration, attach, rrule;
    std::optional<QByteArray> category;
    QList<AlarmSource> alarms;
    bool recurrenceLost = false;
    bool occurrence = false;  // a changed occurrence (RECURRENCE-ID) of a to-do
    int valuesLost = 0;
    QDateTime modified, stamp;  // LAST-MODIFIED and DTSTAMP, UTC
};

// Whether a name is the given one: the sizes first, so that most tests end there.
template <size_t N> bool Is(const QByteArray& name, const char (&text)[N])
{
    return name.size() == qsizetype(N - 1) && std::memcmp(name.constData(), text, N - 1) == 0;
}

// Sets a property kept once; a repeat of it is counted.
void KeepFirst(std::optional<ContentLine>& slot, const ContentLine& line, int& lost)
{
    if (slot)
        ++lost;
    else
        slot = line;
}

// Properties that only describe the entry itself, not the task: neither kept nor counted.
bool IsBookkeeping(const QByteArray& name)
{
    static const std::array<const char*, 7> names = {
        "DTSTAMP", "CREATED", "LAST-MODIFIED", "SEQUENCE", "COMPLETED", "CLASS", "UID"};
    return std::any_of(names.cbegin(), names.cend(), [&name](const char* n) { return name == n; });
}

// Reads a calendar line by line and component by component: folded lines are joined as they
// come, so a line of any length costs its length.
class CalendarReader {
public:
    CalendarReader(QIODevice& in, const std::function<void(QStringList&&)>& todo)
        : in(in)
        , todo(todo)
    {
    }

    CalendarReadCount Run();
    // When the to-do last handed out says it was changed: LAST-MODIFIED, else DTSTAMP.
    const QDateTime& LastModified() const { return lastModified; }

private:
    bool NextLine();
    void Fill();
    void Handle(const ContentLine& line);
    void Begin(const QByteArray& name);
    void End(const QByteArray& name);
    void TodoProperty(const ContentLine& line);
    void AlarmProperty(const ContentLine& line);
    void FinishTodo();
    void ScanZones();
    std::optional<double> LocalDay(const TimeValue& t);
    QStringList ToTask(const TodoLines& t, bool& alarmLost);

    QIODevice& in;
    const std::function<void(QStringList&&)>& todo;
    CalendarReadCount count;
    QDateTime lastModified;

    QByteArray buffer;
    qsizetype pos = 0;
    bool atEnd = false;
    QByteArray raw;  // the current line, unfolded
    qint64 lineNumber = 0;

    QList<QByteArray> stack;  // the open components
    std::optional<TodoLines> current;
    bool inAlarm = false;
    int calendarDepth = 0;  // open components that are all calendars, from the top
    // A VTIMEZONE being read: its lines, for the library.
    int zoneDepth = -1;
    QByteArray zoneText;
    bool scanningZones = false;
    bool zonesScanned = false;
    std::map<QByteArray, std::unique_ptr<FileZone>> zones;
    QHash<QByteArray, QTimeZone> systemZones;
};

void CalendarReader::Fill()
{
    // A chunk at a time, or what there is when that is less (one to-do from a server).
    const qint64 available = in.isSequential() ? -1 : in.size() - in.pos();
    if (available == 0) {
        atEnd = true;
        return;
    }
    const qint64 chunk = available > 0 ? std::min<qint64>(1 << 20, available) : 1 << 20;
    if (pos > 0) {
        buffer.remove(0, pos);
        pos = 0;
    }
    const qsizetype had = buffer.size();
    buffer.resize(had + chunk);
    const qint64 got = in.read(buffer.data() + had, chunk);
    buffer.resize(had + std::max<qint64>(got, 0));
    if (got <= 0)
        atEnd = true;
}

// The next unfolded line into `line`; false at the end.
bool CalendarReader::NextLine()
{
    raw.clear();
    bool any = false;
    for (;;) {
        // One physical line.
        qsizetype end = -1;
        for (;;) {
            const char* start = buffer.constData() + pos;
            const qsizetype left = buffer.size() - pos;
            const void* nl = left > 0 ? std::memchr(start, '\n', size_t(left)) : nullptr;
            const void* cr = left > 0 ? std::memchr(start, '\r', size_t(left)) : nullptr;
            const char* first = static_cast<const char*>(nl);
            if (cr && (!first || static_cast<const char*>(cr) < first))
                first = static_cast<const char*>(cr);
            // A CR at the end of the buffer may be followed by a LF still to come.
            if (first &&
                !(*first == '\r' && first + 1 == buffer.constData() + buffer.size() && !atEnd)) {
                end = first - buffer.constData();
                break;
            }
            if (atEnd)
                break;
            // Keep what is taken of the line, then read on; a CR at the end stays in the
            // buffer, to be read with what follows it.
            const qsizetype taken = first ? first - start : left;
            raw += QByteArrayView(start, taken);
            pos += taken;
            any = any || taken > 0;
            Fill();
        }
        if (end < 0) {
            const qsizetype left = buffer.size() - pos;
            raw += QByteArrayView(buffer.constData() + pos, left);
            pos = buffer.size();
            if (left == 0 && !any)
                return false;
            ++lineNumber;
            return true;
        }
        raw += QByteArrayView(buffer.constData() + pos, end - pos);
        any = true;
        pos = end + 1;
        if (buffer[end] == '\r') {
            if (pos >= buffer.size() && !atEnd)
                Fill();
            if (pos < buffer.size() && buffer[pos] == '\n')
                ++pos;
        }
        ++lineNumber;
        // A line that begins with a blank or a TAB continues this one.
        if (pos >= buffer.size() && !atEnd)
            Fill();
        if (pos < buffer.size() && (buffer[pos] == ' ' || buffer[pos] == '\t')) {
            ++pos;
            continue;
        }
        return true;
    }
}

CalendarReadCount CalendarReader::Run()
{
    Fill();
    if (buffer.startsWith(Utf8Bom))
        pos = 3;
    ContentLine content;
    while (NextLine()) {
        if (raw.contains('\0'))
            raw.replace('\0', ' ');  // the library always read up to a NUL
        if (scanningZones && zoneDepth < 0 &&
            !(raw.size() >= 4 && (raw.startsWith("BEGIN") || raw.startsWith("begin") ||
                                  raw.startsWith("END") || raw.startsWith("end"))))
            continue;
        // Each line is UTF-8 when it is valid UTF-8, else Windows-1252 (calendars written on
        // Windows); a fold may have cut a UTF-8 character in two, so this comes after joining.
        if (!QByteArrayView(raw).isValidUtf8())
            raw = ReadTextLines(raw).value(0).toUtf8();
        if (!ParseContentLine(raw, content))
            continue;
        Handle(content);
        if (!count.problem.isEmpty())
            return count;
    }
    while (!stack.isEmpty())
        End(stack.back());
    return count;
}

void CalendarReader::Handle(const ContentLine& line)
{
    if (zoneDepth >= 0) {
        // An END that closes nothing of the zone would only make the library complain.
        bool closesNothing = false;
        if (Is(line.name, "END")) {
            const QByteArray name = line.value.trimmed().toUpper();
            closesNothing = stack.lastIndexOf(name) < zoneDepth;
        }
        if (!closesNothing) {
            zoneText += raw;
            zoneText += "\r\n";
        }
    }
    if (Is(line.name, "BEGIN")) {
        Begin(line.value.trimmed().toUpper());
        return;
    }
    if (Is(line.name, "END")) {
        End(line.value.trimmed().toUpper());
        return;
    }
    if (scanningZones)
        return;
    if (current && !inAlarm && stack.size() == calendarDepth + 1)
        TodoProperty(line);
    else if (current && inAlarm && stack.size() == calendarDepth + 2)
        AlarmProperty(line);
}

void CalendarReader::Begin(const QByteArray& name)
{
    if (stack.size() >= MaxNesting) {
        count.problem = MessageText(msg::CalendarNestedTooDeeply) + QString::number(lineNumber);
        return;
    }
    const int depth = int(stack.size());
    stack.append(name);
    if (Is(name, "VCALENDAR") && depth == calendarDepth) {
        ++calendarDepth;
        count.readable = true;
        return;
    }
    if (depth != calendarDepth || depth == 0) {
        if (current && !inAlarm && depth == calendarDepth + 1 && Is(name, "VALARM")) {
            inAlarm = true;
            current->alarms.append(AlarmSource());
        }
        return;
    }
    // Right inside a calendar.
    if (Is(name, "VTIMEZONE")) {
        if (zonesScanned && !scanningZones)
            return;  // read already, ahead of the to-dos
        zoneDepth = depth;
        zoneText = "BEGIN:VTIMEZONE\r\n";
        return;
    }
    if (scanningZones)
        return;
    if (Is(name, "VTODO"))
        current.emplace();
    else if (Is(name, "VEVENT") || Is(name, "VJOURNAL") || Is(name, "VFREEBUSY"))
        ++count.entriesNotKept;
}

void CalendarReader::End(const QByteArray& name)
{
    // An END closes the innermost component of its name and every one inside it; an END that
    // matches none is passed over.
    qsizetype at = stack.size() - 1;
    while (at >= 0 && stack[at] != name)
        --at;
    if (at < 0)
        return;
    while (stack.size() > at) {
        const QByteArray closing = stack.takeLast();
        const int depth = int(stack.size());
        if (depth == zoneDepth) {
            zoneDepth = -1;
            QByteArray tzid;
            for (const QByteArray& l : zoneText.split('\n')) {
                if (l.toUpper().startsWith("TZID")) {
                    ContentLine c;
                    if (ParseContentLine(l.trimmed(), c) && Is(c.name, "TZID"))
                        tzid = c.value.trimmed();
                    break;
                }
            }
            if (!tzid.isEmpty() && !zones.count(tzid)) {
                if (std::unique_ptr<FileZone> zone = FileZone::Make(zoneText))
                    zones.emplace(tzid, std::move(zone));
            }
            zoneText.clear();
        }
        if (Is(closing, "VALARM") && inAlarm && depth == calendarDepth + 1)
            inAlarm = false;
        if (Is(closing, "VTODO") && current && depth == calendarDepth)
            FinishTodo();
        if (Is(closing, "VCALENDAR") && depth == calendarDepth - 1)
            --calendarDepth;
    }
}

void CalendarReader::TodoProperty(const ContentLine& line)
{
    TodoLines& t = *current;
    const QByteArray& n = line.name;
    if (Is(n, "UID")) {
        // As an export writes it back, so that the next import finds the task by it.
        if (t.uid.isEmpty())
            t.uid = TextCharacters(UnescapeText(line.value, false).value(0)).trimmed();
    } else if (Is(n, "SUMMARY")) {
        KeepFirst(t.summary, line, t.valuesLost);
    } else if (Is(n, "DESCRIPTION")) {
        KeepFirst(t.description, line, t.valuesLost);
    } else if (Is(n, "LOCATION")) {
        KeepFirst(t.location, line, t.valuesLost);
    } else if (Is(n, "CONTACT")) {
        KeepFirst(t.contact, line, t.valuesLost);
    } else if (Is(n, "PRIORITY")) {
        KeepFirst(t.priority, line, t.valuesLost);
    } else if (Is(n, PriorityProperty)) {
        KeepFirst(t.xPriority, line, t.valuesLost);
    } else if (Is(n, "STATUS")) {
        KeepFirst(t.status, line, t.valuesLost);
    } else if (Is(n, "PERCENT-COMPLETE")) {
        KeepFirst(t.percent, line, t.valuesLost);
    } else if (Is(n, "DUE")) {
        KeepFirst(t.due, line, t.valuesLost);
    } else if (Is(n, "DTSTART")) {
        KeepFirst(t.start, line, t.valuesLost);
    } else if (Is(n, "DURATION")) {
        KeepFirst(t.duration, line, t.valuesLost);
    } else if (Is(n, "RRULE")) {
        if (t.rrule)
            t.recurrenceLost = true;  // two rules are none of the recurrences
        else
            t.rrule = line;
    } else if (Is(n, "RDATE") || Is(n, "EXDATE")) {
        t.recurrenceLost = true;
    } else if (Is(n, "RECURRENCE-ID")) {
        t.occurrence = true;
    } else if (Is(n, "LAST-MODIFIED") || Is(n, "DTSTAMP")) {
        const std::optional<TimeValue> v = ParseTime(line);
        if (v && v->timed && v->utc)
            (Is(n, "DTSTAMP") ? t.stamp : t.modified) =
                QDateTime(v->date, v->time, QTimeZone::utc());
    } else if (Is(n, "ATTACH")) {
        const bool binary = line.Param("VALUE").toUpper() == "BINARY" || line.HasParam("ENCODING");
        if (binary || t.attach)
            ++t.valuesLost;
        else
            t.attach = line;
    } else if (Is(n, "CATEGORIES")) {
        for (QByteArray& c : UnescapeText(line.value, true)) {
            c = c.trimmed();
            if (c.isEmpty())
                continue;
            if (!t.category)
                t.category = std::move(c);
            else
                ++t.valuesLost;
        }
    } else if (!IsBookkeeping(n)) {
        ++t.valuesLost;
    }
}

void CalendarReader::AlarmProperty(const ContentLine& line)
{
    if (line.name != "TRIGGER")
        return;
    AlarmSource& a = current->alarms.back();
    if (a.relative || a.fixed)
        return;
    if (line.Param("VALUE").toUpper() == "DATE-TIME") {
        if (const std::optional<TimeValue> moment = ParseTime(line)) {
            a.fixed = true;
            a.moment = *moment;
        }
    } else if (const std::optional<qint64> offset = ParseDuration(line.value)) {
        a.relative = true;
        a.offset = *offset;
        a.fromStart = line.Param("RELATED").toUpper() != "END";
    }
}

// Reads the zones of the whole file once, for a time that names a zone not read yet.
void CalendarReader::ScanZones()
{
    zonesScanned = true;
    if (in.isSequential())
        return;
    const qint64 at = in.pos();
    const std::function<void(QStringList &&)> ignore = [](QStringList&&) {};
    if (!in.seek(0))
        return;
    CalendarReader scan(in, ignore);
    scan.scanningZones = true;
    scan.zonesScanned = true;
    scan.Run();
    for (auto& [id, zone] : scan.zones) {
        if (!zones.count(id))
            zones.emplace(id, std::move(zone));
    }
    in.seek(at);
}

// A time as a local day number; nothing for a missing or invalid time.
std::optional<double> CalendarReader::LocalDay(const TimeValue& t)
{
    if (!t.timed)
        return DateToDay(t.date);
    if (t.utc == false && t.tzid.isEmpty())
        return DayNumber(t.date, t.time);  // floating: as it stands
    QDateTime local;
    if (t.utc) {
        local = QDateTime(t.date, t.time, QTimeZone::utc()).toLocalTime();
    } else if (!t.tzid.isEmpty()) {
        auto zone = zones.find(t.tzid);
        if (zone == zones.end() && !zonesScanned) {
            ScanZones();
            zone = zones.find(t.tzid);
        }
        if (zone != zones.end()) {
            local = zone->second->At(t.date, t.time).toLocalTime();
        } else {
            // A TZID without a VTIMEZONE: a zone name the system may know, else floating time.
            auto known = systemZones.find(t.tzid);
            if (known == systemZones.end()) {
                QTimeZone z(t.tzid);
                if (!z.isValid())
                    z = QTimeZone(QTimeZone::windowsIdToDefaultIanaId(t.tzid));
                known = systemZones.insert(t.tzid, z);
            }
            if (!known->isValid())
                return DayNumber(t.date, t.time);
            const QTimeZone& z = *known;
            local = ZoneMoment(t.date, t.time, [&z](const QDateTime& moment) {
                        return z.offsetFromUtc(moment);
                    }).toLocalTime();
        }
    }
    if (!local.isValid())
        return std::nullopt;
    return DayNumber(local.date(), local.time());
}

// The alarm code of a lead of `seconds` before the due time: the largest unit that keeps it
// exact within 0..99; empty (an alarm not kept) when there is none. A rounded or cut lead
// would ring at another time than the calendar says.
QString LeadCode(qint64 seconds)
{
    if (seconds < 0 || seconds % SecondsPerMinute != 0)
        return QString();
    const qint64 minutes = seconds / SecondsPerMinute;
    if (minutes == 0)
        return FormatAlarmCode(0, int(AlarmUnit::Minutes));
    for (int unit = int(UnitMinutes.size()) - 1; unit >= 0; --unit) {
        const int size = UnitMinutes[size_t(unit)];
        if (minutes % size == 0 && minutes / size <= MaxLeadAmount)
            return FormatAlarmCode(int(minutes / size), unit);
    }
    return QString();
}

qint64 DaySeconds(double day)
{
    return qint64(std::llround(ChronologicalDay(day) * double(SecondsPerDay)));
}

bool ListEmpty(const short* list)
{
    return list[0] == ICAL_RECURRENCE_ARRAY_MAX;
}

// The weekdays of a BYDAY list as a bit set (bit 1 Sunday .. bit 7 Saturday); -1 when the list
// names positions ("1MO") that no recurrence has.
int WeekdaySet(const short* byDay)
{
    int set = 0;
    for (int i = 0; i < ICAL_BY_DAY_SIZE && byDay[i] != ICAL_RECURRENCE_ARRAY_MAX; ++i) {
        if (icalrecurrencetype_day_position(byDay[i]) != 0)
            return -1;
        set |= 1 << int(icalrecurrencetype_day_day_of_week(byDay[i]));
    }
    return set;
}

constexpr int WorkDays = (1 << 2) | (1 << 3) | (1 << 4) | (1 << 5) | (1 << 6);
constexpr int WeekEndDays = (1 << 1) | (1 << 7);

// Whether a BY list is empty or names just the value the due date has anyway.
bool OnlyValue(const short* list, std::optional<int> value)
{
    if (ListEmpty(list))
        return true;
    return value && list[0] == *value && list[1] == ICAL_RECURRENCE_ARRAY_MAX;
}

// The recurrence code of a rule, or -1 when it is none of them.
int RecurrenceOfRule(const icalrecurrencetype& r, std::optional<QDate> due)
{
    if (r.count != 0 || !icaltime_is_null_time(r.until) || !ListEmpty(r.by_second) ||
        !ListEmpty(r.by_minute) || !ListEmpty(r.by_hour) || !ListEmpty(r.by_year_day) ||
        !ListEmpty(r.by_week_no) || !ListEmpty(r.by_set_pos))
        return -1;
    const int interval = r.interval <= 0 ? 1 : r.interval;
    const int days = WeekdaySet(r.by_day);
    std::optional<int> dueWeekday, dueDay, dueMonth;
    if (due) {
        dueWeekday = DayOfWeekSundayFirst(*due);
        dueDay = due->day();
        dueMonth = due->month();
    }
    const bool monthDayOk = OnlyValue(r.by_month_day, dueDay);
    const bool monthOk = ListEmpty(r.by_month);
    switch (r.freq) {
    case ICAL_DAILY_RECURRENCE:
        if (interval != 1 || !monthDayOk || !monthOk)
            return -1;
        return days == 0             ? int(Recurrence::Daily)
               : days == WorkDays    ? int(Recurrence::WeekDays)
               : days == WeekEndDays ? int(Recurrence::WeekEnds)
                                     : -1;
    case ICAL_WEEKLY_RECURRENCE:
        if (!ListEmpty(r.by_month_day) || !monthOk)
            return -1;
        if (days == WorkDays || days == WeekEndDays)
            return interval == 1
                       ? (days == WorkDays ? int(Recurrence::WeekDays) : int(Recurrence::WeekEnds))
                       : -1;
        if (days != 0 && !(days > 0 && (!dueWeekday || days == 1 << *dueWeekday)))
            return -1;
        return interval == 1   ? int(Recurrence::Weekly)
               : interval == 2 ? int(Recurrence::Fortnightly)
                               : -1;
    case ICAL_MONTHLY_RECURRENCE:
        if (days != 0 || !monthDayOk || !monthOk)
            return -1;
        switch (interval) {
        case 1:
            return int(Recurrence::Monthly);
        case 2:
            return int(Recurrence::BiMonthly);
        case 3:
            return int(Recurrence::Quarterly);
        case 6:
            return int(Recurrence::HalfYearly);
        default:
            return -1;
        }
    case ICAL_YEARLY_RECURRENCE:
        if (interval != 1 || days != 0 || !monthDayOk || !OnlyValue(r.by_month, dueMonth))
            return -1;
        return int(Recurrence::Yearly);
    default:
        return -1;
    }
}

QString PriorityOf(const TodoLines& t)
{
    if (t.xPriority)
        return OneLine(QString::fromUtf8(UnescapeText(t.xPriority->value, false).value(0)));
    const int value =
        t.priority ? ReadCellIntegerOr(QString::fromLatin1(t.priority->value.trimmed()), 0) : 0;
    if (value >= 1 && value <= 4)
        return QString::fromLatin1(PriorityTexts[0]);
    if (value == 5)
        return QString::fromLatin1(PriorityTexts[1]);
    if (value >= 6 && value <= 9)
        return QString::fromLatin1(PriorityTexts[2]);
    return QString();
}

QString CompletionOf(const TodoLines& t)
{
    if (t.status && t.status->value.trimmed().toUpper() == "COMPLETED")
        return QString::fromLatin1(CompletedText);
    const int percent =
        t.percent
            ? std::clamp(ReadCellIntegerOr(QString::fromLatin1(t.percent->value.trimmed()), 0), 0,
                         100)
            : 0;
    return QString::number(percent);
}

QString TextOf(const std::optional<ContentLine>& line)
{
    return line ? QString::fromUtf8(UnescapeText(line->value, false).value(0)) : QString();
}

QStringList CalendarReader::ToTask(const TodoLines& t, bool& alarmLost)
{
    QStringList task(TaskTableColumns);
    task[Col(TaskField::Completion)] = CompletionOf(t);
    task[Col(TaskField::TaskName)] = OneLine(TextOf(t.summary));

    bool hasStart = false, hasDue = false;
    double start = 0, due = 0;
    TimeValue startTime;
    if (t.start) {
        if (const std::optional<TimeValue> parsed = ParseTime(*t.start)) {
            startTime = *parsed;
            if (const std::optional<double> day = LocalDay(startTime)) {
                hasStart = true;
                start = *day;
            }
        }
    }
    if (t.due) {
        if (const std::optional<TimeValue> d = ParseTime(*t.due)) {
            if (const std::optional<double> day = LocalDay(*d)) {
                hasDue = true;
                due = *day;
            }
        }
    } else if (hasStart && t.duration) {
        // A start and a duration give the due moment.
        if (const std::optional<qint64> length = ParseDuration(t.duration->value)) {
            if (!startTime.timed && *length % SecondsPerDay == 0) {
                hasDue = true;
                due = DateToDay(startTime.date.addDays(*length / SecondsPerDay));
            } else {
                const QDateTime end =
                    QDateTime(DayToDate(start), DayToTime(start), QTimeZone::utc())
                        .addSecs(*length);
                if (end.isValid() && IsDueDateInRange(end.date())) {
                    hasDue = true;
                    due = DayNumber(end.date(), end.time());
                }
            }
        }
    }
    // Only the marker itself means "no due date"; every other day of the range is kept.
    if (hasDue && (due == NoDueDate || !IsDueDateInRange(DayToDate(due)))) {
        hasDue = false;
        ++count.valuesNotKept;
    }
    task[Col(TaskField::Due)] = hasDue ? FormatDayNumber(due) : QStringLiteral("100000");
    if (t.category)
        task[Col(TaskField::Project)] = OneLine(QString::fromUtf8(*t.category));
    task[Col(TaskField::Priority)] = PriorityOf(t);
    QString notes = TextOf(t.description);
    if (t.location) {
        const QString place = TextOf(t.location).trimmed();
        if (!place.isEmpty()) {
            if (!notes.isEmpty())
                notes += u'\n';
            notes += MessageText(msg::LocationInNotes) + place;
        }
    }
    task[Col(TaskField::Notes)] = EncodeNotesText(notes);
    if (t.attach)
        task[Col(TaskField::Attachment)] =
            OneLine(AttachmentFromUri(QString::fromUtf8(t.attach->value.trimmed())));
    task[Col(TaskField::Assignee)] = OneLine(TextOf(t.contact));

    int recurrence = int(Recurrence::Once);
    if (t.rrule) {
        std::optional<QDate> dueDate;
        if (hasDue)
            dueDate = DayToDate(due);
        const icalrecurrencetype rule =
            icalrecurrencetype_from_string(t.rrule->value.trimmed().constData());
        icalerror_clear_errno();
        // A calendar system other than the Gregorian one is none of the recurrences.
        const bool gregorian = !rule.rscale || qstricmp(rule.rscale, "GREGORIAN") == 0;
        recurrence =
            rule.freq == ICAL_NO_RECURRENCE || !gregorian ? -1 : RecurrenceOfRule(rule, dueDate);
        icalmemory_free_buffer(rule.rscale);  // the parser's copy of the RSCALE name
    }
    if (recurrence < 0 || (t.recurrenceLost)) {
        ++count.recurrencesNotKept;
        recurrence = int(Recurrence::Once);
    }
    task[Col(TaskField::Recurrence)] = FormatRecurrence(recurrence);

    // The first alarm that gives a lead before the due time is kept; every other is counted.
    alarmLost = false;
    for (const AlarmSource& a : t.alarms) {
        QString code;
        if (hasDue && task[Col(TaskField::Alarm)].isEmpty()) {
            if (a.fixed) {
                if (const std::optional<double> at = LocalDay(a.moment))
                    code = LeadCode(DaySeconds(due) - DaySeconds(*at));
            } else if (a.relative) {
                // Relative to the start, with a start and a due time: the distance between
                // them counts.
                code = a.fromStart && hasStart
                           ? LeadCode(DaySeconds(due) - DaySeconds(start) - a.offset)
                           : LeadCode(-a.offset);
            }
        }
        if (code.isEmpty())
            ++count.alarmsNotKept;
        else
            task[Col(TaskField::Alarm)] = code;
    }
    task[Col(TaskField::Spare)] = OneLine(QString::fromUtf8(t.uid));
    return task;
}

void CalendarReader::FinishTodo()
{
    TodoLines t = std::move(*current);
    current.reset();
    inAlarm = false;
    if (t.occurrence) {
        // A changed occurrence of a repeating to-do: the task is the to-do itself.
        ++count.entriesNotKept;
        return;
    }
    bool alarmLost = false;
    QStringList task = ToTask(t, alarmLost);
    count.valuesNotKept += t.valuesLost;
    lastModified = t.modified.isValid() ? t.modified : t.stamp;
    todo(std::move(task));
}
}  // namespace

void WriteTasksICalendar(const StringTable& tasks, const QDateTime& now,
                         const std::function<void(const QByteArray&)>& sink,
                         CalendarExportCount* notKept)
{
    const int count = ViewTaskCount(tasks) == 0 ? 0 : tasks.RowCount();
    CalendarWriter writer(now, sink, UidMaker(tasks, count, [](int) { return true; }));
    TodoSource source;
    for (int r = 0; r < count; ++r) {
        for (int f = 0; f < TaskTableColumns; ++f)
            source.cells[size_t(f)] = tasks.CellView(f, r);
        writer.Todo(tasks, r, source);
    }
    writer.Finish();
    if (notKept)
        *notKept = writer.count;
}

QByteArray TasksToICalendar(const StringTable& tasks, const QDateTime& now,
                            CalendarExportCount* notKept)
{
    // Room for the whole calendar at once: a to-do is its cells and some 300 octets of names,
    // and pages never written cost no memory.
    QByteArray bytes;
    bytes.reserve(2 * tasks.StoredTextSize() + 400 * qsizetype(tasks.RowCount()) + 4096);
    WriteTasksICalendar(
        tasks, now, [&bytes](const QByteArray& chunk) { bytes += chunk; }, notKept);
    return bytes;
}

QByteArray LogToICalendar(const StringTable& log, const QDateTime& now)
{
    QByteArray bytes;
    const std::function<void(const QByteArray&)> sink = [&bytes](const QByteArray& chunk) {
        bytes += chunk;
    };
    CalendarWriter writer(now, sink, UidMaker(log, 0, [](int) { return false; }));
    const QByteArray completed(CompletedText);
    for (int r = 1; r < log.RowCount(); ++r) {
        if (IsBlankLogRow(log, r))
            continue;
        TodoSource source;
        auto& c = source.cells;
        c[Col(TaskField::Completion)] = QUtf8StringView(completed);
        c[Col(TaskField::TaskName)] = log.CellView(LogField::TaskName, r);
        c[Col(TaskField::Due)] = log.CellView(LogField::Due, r);
        c[Col(TaskField::Project)] = log.CellView(LogField::Project, r);
        c[Col(TaskField::Priority)] = log.CellView(LogField::Priority, r);
        c[Col(TaskField::Notes)] = log.CellView(LogField::Notes, r);
        c[Col(TaskField::Attachment)] = log.CellView(LogField::Attachment, r);
        c[Col(TaskField::Assignee)] = log.CellView(LogField::Assignee, r);
        double day = 0;
        if (ParseDayNumber(log.Cell(LogField::Logged, r), day) && WholeDay(day) != NoDueDay)
            source.logged = day;
        c[Col(TaskField::Spare)] = log.CellView(LogField::Logged, r);  // part of the UID only
        source.digestOnly = true;
        writer.Todo(log, r, source);
    }
    writer.Finish();
    return bytes;
}

namespace {
CalendarReadCount ReadCalendar(QIODevice& in, const std::function<void(QStringList&&)>& todo)
{
    CalendarReader reader(in, todo);
    return reader.Run();
}
}  // namespace

ICalendarTasks ReadICalendar(const QByteArray& bytes)
{
    ICalendarTasks out;
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    const std::function<void(QStringList &&)> collect = [&out](QStringList&& task) {
        out.tasks.append(std::move(task));
    };
    static_cast<CalendarReadCount&>(out) = ReadCalendar(buffer, collect);
    return out;
}

bool IsICalendarFile(const QString& path, const QByteArray& head)
{
    if (QFileInfo(path).suffix().compare(QLatin1String("ics"), Qt::CaseInsensitive) == 0)
        return true;
    QByteArray start = head.left(64).trimmed();
    if (start.startsWith(Utf8Bom))
        start = start.mid(3).trimmed();
    return start.toUpper().startsWith("BEGIN:VCALENDAR");
}

namespace {
// UIDs and their rows: the texts side by side in one array, the table open addressing on their
// hashes, so that the UIDs of a large table cost no allocation each and a lookup follows no
// pointer until the hash matches.
class UidRows {
public:
    void Reserve(int count)
    {
        text.reserve(qsizetype(count) * 48);
        Grow(size_t(count) * 2);
    }
    // A UID given again takes the later row.
    void Insert(QByteArrayView uid, int row)
    {
        if ((used + 1) * 2 > slots.size())
            Grow(std::max<size_t>(slots.size() * 2, 1024));
        const size_t hash = qHashBits(uid.data(), size_t(uid.size()));
        Slot& slot = Place(uid, hash);
        if (slot.row < 0) {
            slot = {hash, quint32(text.size()), quint32(uid.size()), row};
            text.append(uid.data(), uid.size());
            ++used;
        } else {
            slot.row = row;
        }
    }
    int Find(QByteArrayView uid) const
    {
        if (slots.empty())
            return -1;
        return const_cast<UidRows*>(this)
            ->Place(uid, qHashBits(uid.data(), size_t(uid.size())))
            .row;
    }

private:
    struct Slot {
        size_t hash = 0;
        quint32 at = 0;
        quint32 size = 0;
        int row = -1;
    };
    // The slot of a UID, or the empty one where it would go.
    Slot& Place(QByteArrayView uid, size_t hash)
    {
        const size_t mask = slots.size() - 1;
        for (size_t i = hash & mask;; i = (i + 1) & mask) {
            Slot& s = slots[i];
            if (s.row < 0 || (s.hash == hash && s.size == quint32(uid.size()) &&
                              std::memcmp(text.constData() + s.at, uid.data(), s.size) == 0))
                return s;
        }
    }
    void Grow(size_t least)
    {
        size_t size = 1024;
        while (size < least)
            size *= 2;
        if (size <= slots.size())
            return;
        std::vector<Slot> old(size);
        old.swap(slots);
        for (const Slot& s : old) {
            if (s.row < 0)
                continue;
            const size_t mask = slots.size() - 1;
            size_t i = s.hash & mask;
            while (slots[i].row >= 0)
                i = (i + 1) & mask;
            slots[i] = s;
        }
    }

    std::vector<Slot> slots;
    QByteArray text;
    size_t used = 0;
};

// Puts the to-dos of a calendar into a task table: a UID the table knows updates that task,
// the others are appended and, at the end, moved to the top in reverse order.
class CalendarMerge {
public:
    explicit CalendarMerge(StringTable& table)
        : table(table)
        , oldRows(table.RowCount())
    {
        // Every task may be found by its UID: the tables are grown once.
        byUid.reserve(oldRows);
        for (int r = 0; r < oldRows; ++r) {
            const QUtf8StringView uid = table.CellView(TaskField::Spare, r);
            if (!uid.isEmpty())
                byUid.insert(QByteArray(uid.data(), uid.size()), r);
        }
    }

    void Add(QStringList&& task)
    {
        const QByteArray uid = task[Col(TaskField::Spare)].toUtf8();
        const int row = uid.isEmpty() ? -1 : Find(uid);
        if (row >= 0) {
            table.SetRow(row, task);
            ++updated;
            return;
        }
        const int at = table.RowCount();
        table.SetRowCount(at + 1);
        table.SetRow(at, task);
        if (!uid.isEmpty())
            byUid.insert(uid, at);
        ++added.rows;
        if (!IsBlankTaskFields(task))
            ++added.tasks;
    }

    void Finish()
    {
        if (added.rows == 0)
            return;
        auto reverse = [this](int from, int to) {  // the rows [from, to)
            for (--to; from < to; ++from, --to)
                table.SwapRows(from, to);
        };
        // The new rows to the front in reverse order, the old ones back in theirs.
        const int total = table.RowCount();
        reverse(0, total);
        reverse(added.rows, total);
        table.SetCurrentRow(0);
    }

    ImportCount added;
    int updated = 0;

private:
    int Find(const QByteArray& uid)
    {
        const auto it = byUid.constFind(uid);
        if (it != byUid.cend())
            return *it;
        // The UID an export gave a task that had none: the digest of its fields.
        if (!digestsMade && uid.endsWith("@tasklane")) {
            digestsMade = true;
            // The rows as an export of the table gives them their UIDs.
            auto task = [this](int r) { return !IsBlankTaskRow(table, r); };
            UidMaker uids(table, oldRows, task);
            byDigest.Reserve(oldRows);
            for (int r = 0; r < oldRows; ++r) {
                bool digest = false;
                if (IsBlankTaskRow(table, r))
                    continue;
                const QByteArray made = uids.Next(table, r, nullptr, false, &digest);
                if (digest)
                    byDigest.Insert(made, r);
            }
        }
        // Kept there: a to-do with the same UID again finds the same task.
        return byDigest.Find(uid);
    }

    StringTable& table;
    const int oldRows;
    QHash<QByteArray, int> byUid;
    UidRows byDigest;
    bool digestsMade = false;
};
}  // namespace

CalendarImport ImportICalendarTasks(StringTable& mainGrid, const ICalendarTasks& calendar)
{
    CalendarImport result;
    result.read = calendar;
    CalendarMerge merge(mainGrid);
    for (QStringList task : calendar.tasks)
        merge.Add(std::move(task));
    merge.Finish();
    result.added = merge.added;
    result.updated = merge.updated;
    return result;
}

CalendarImport ImportICalendarFile(StringTable& mainGrid, QIODevice& file)
{
    CalendarImport result;
    // Into a copy that shares the rows' text, so that a refused calendar changes nothing.
    StringTable work = mainGrid;
    CalendarMerge merge(work);
    const std::function<void(QStringList &&)> add = [&merge](QStringList&& task) {
        merge.Add(std::move(task));
    };
    result.read = ReadCalendar(file, add);
    if (!result.read.readable || !result.read.problem.isEmpty())
        return result;
    merge.Finish();
    result.added = merge.added;
    result.updated = merge.updated;
    mainGrid = std::move(work);
    return result;
}

QStringList CalendarImportSummary(const CalendarImport& import)
{
    auto line = [](int message, int n) -> QString {
        return MessageText(message) + QString::number(n);
    };
    return {line(msg::TasksAdded, import.added.tasks),
            line(msg::TasksUpdated, import.updated),
            line(msg::RulesNotKept, import.read.recurrencesNotKept),
            line(msg::AlarmsNotKept, import.read.alarmsNotKept),
            line(msg::ValuesNotKept, import.read.valuesNotKept),
            line(msg::EntriesNotKept, import.read.entriesNotKept)};
}

QByteArray TaskToICalendar(const QStringList& task, const QDateTime& now)
{
    StringTable table(TaskTableColumns);
    table.SetRow(0, task);
    QByteArray bytes;
    const std::function<void(const QByteArray&)> sink = [&bytes](const QByteArray& chunk) {
        bytes += chunk;
    };
    CalendarWriter writer(now, sink, UidMaker(table, 1, [](int) { return true; }),
                          2 * table.StoredTextSize() + 1024);
    writer.StampModified();
    TodoSource source;
    for (int f = 0; f < TaskTableColumns; ++f)
        source.cells[size_t(f)] = table.CellView(f, 0);
    writer.Todo(table, 0, source);
    writer.Finish();
    return bytes;
}

CalendarTodo ReadTodoICalendar(const QByteArray& bytes)
{
    CalendarTodo out;
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    const CalendarReader* reader = nullptr;
    const std::function<void(QStringList &&)> take = [&](QStringList&& task) {
        if (out.found || task[Col(TaskField::Spare)].isEmpty())
            return;
        out.found = true;
        out.task = std::move(task);
        out.modified = reader->LastModified();
    };
    CalendarReader read(buffer, take);
    reader = &read;
    read.Run();
    return out;
}

namespace {
// One content line of a calendar text as it stands: where it starts and where it ends (after
// the line end of its last fold), and the line unfolded.
struct SourceLine {
    qsizetype start = 0;
    qsizetype end = 0;
    bool parsed = false;
    ContentLine content;
};

QList<SourceLine> SplitLines(const QByteArray& text)
{
    QList<SourceLine> lines;
    const qsizetype n = text.size();
    qsizetype pos = text.startsWith(Utf8Bom) ? 3 : 0;
    QByteArray unfolded;
    while (pos < n) {
        SourceLine line;
        line.start = pos;
        unfolded.clear();
        for (;;) {
            qsizetype end = pos;
            while (end < n && text[end] != '\r' && text[end] != '\n')
                ++end;
            unfolded += QByteArrayView(text).sliced(pos, end - pos);
            if (end < n && text[end] == '\r')
                ++end;
            if (end < n && text[end] == '\n')
                ++end;
            pos = end;
            if (pos < n && (text[pos] == ' ' || text[pos] == '\t')) {
                ++pos;
                continue;
            }
            break;
        }
        line.end = pos;
        line.parsed = ParseContentLine(unfolded, line.content);
        lines.append(std::move(line));
    }
    return lines;
}

QByteArray ComponentName(const ContentLine& line)
{
    return line.value.trimmed().toUpper();
}

// The to-do of a UID in a resource (not a changed occurrence of it): its BEGIN and END lines,
// its own property lines and the components inside it.
struct TodoLayout {
    int begin = -1;
    int end = -1;
    QList<int> properties;
    QList<std::pair<int, int>> alarms;  // BEGIN and END lines of each VALARM
    int firstPart = -1;                 // the BEGIN line of the first component inside
};

std::optional<TodoLayout> FindTodo(const QList<SourceLine>& lines, const QByteArray& uid)
{
    QList<QByteArray> stack;
    std::optional<TodoLayout> todo;
    bool matches = false, occurrence = false;
    int partStart = -1;
    QByteArray partName;
    for (int i = 0; i < int(lines.size()); ++i) {
        const SourceLine& l = lines[i];
        if (!l.parsed)
            continue;
        const QByteArray& name = l.content.name;
        if (name == "BEGIN") {
            const QByteArray what = ComponentName(l.content);
            if (stack.size() == 1 && stack[0] == "VCALENDAR" && what == "VTODO") {
                todo.emplace();
                todo->begin = i;
                matches = occurrence = false;
            } else if (todo && stack.size() == 2) {
                partStart = i;
                partName = what;
                if (todo->firstPart < 0)
                    todo->firstPart = i;
            }
            stack.append(what);
            continue;
        }
        if (name == "END") {
            const qsizetype at = stack.lastIndexOf(ComponentName(l.content));
            if (at < 0)
                continue;
            if (todo && at == 2 && partStart >= 0) {
                if (partName == "VALARM")
                    todo->alarms.append({partStart, i});
                partStart = -1;
            }
            if (todo && at <= 1) {
                if (at == 1 && matches && !occurrence) {
                    todo->end = i;
                    return todo;
                }
                todo.reset();
                partStart = -1;
            }
            stack.resize(at);
            continue;
        }
        if (todo && stack.size() == 2) {
            todo->properties.append(i);
            if (name == "UID")
                matches =
                    TextCharacters(UnescapeText(l.content.value, false).value(0)).trimmed() == uid;
            else if (name == "RECURRENCE-ID")
                occurrence = true;
        }
    }
    return std::nullopt;
}

// What a to-do of the task writer holds, line by line.
struct WrittenTodo {
    QByteArray text;
    QList<SourceLine> lines;
    std::optional<TodoLayout> layout;

    QByteArray Raw(int i) const { return text.mid(lines[i].start, lines[i].end - lines[i].start); }
    // Every line of that name, as written.
    QByteArray Lines(const char* name) const
    {
        QByteArray out;
        if (layout) {
            for (int i : layout->properties) {
                if (lines[i].content.name == name)
                    out += Raw(i);
            }
        }
        return out;
    }
    QByteArray Alarm() const
    {
        if (!layout || layout->alarms.isEmpty())
            return {};
        const auto [from, to] = layout->alarms.constFirst();
        return text.mid(lines[from].start, lines[to].end - lines[from].start);
    }
};

WrittenTodo Written(const QStringList& task, const QDateTime& now)
{
    WrittenTodo w;
    w.text = TaskToICalendar(task, now);
    w.lines = SplitLines(w.text);
    w.layout = FindTodo(w.lines, task[Col(TaskField::Spare)].toUtf8());
    return w;
}

QByteArray FoldedLine(const QByteArray& line)
{
    QByteArray out;
    AppendFolded(out, line);
    return out;
}

// A TZID parameter value, quoted when it holds a separator.
QByteArray ParamValue(const QByteArray& value)
{
    if (value.contains(':') || value.contains(';') || value.contains(','))
        return '"' + value + '"';
    return value;
}

// The DUE line of a due moment, in the form the server's copy had it: UTC stays UTC and a
// named zone the system knows stays in that zone, so a phone shows the zone it was set in.
// Otherwise (and for a whole day) the writer's own line.
QByteArray DueLine(const QStringList& task, const std::optional<ContentLine>& old,
                   const WrittenTodo& ours)
{
    QByteArray written = ours.Lines("DUE");
    const double due = ParseDue(QStringView(task[Col(TaskField::Due)]));
    if (written.isEmpty() || !old || due == NoDueDate || DayToTime(due).msecsSinceStartOfDay() == 0)
        return written;
    const std::optional<TimeValue> was = ParseTime(*old);
    if (!was || !was->timed)
        return written;
    const QDateTime local = LocalMoment(DayToDate(due), DayToTime(due));
    QByteArray line;
    if (was->utc) {
        line = "DUE:";
        AppendUtc(line, local);
        return FoldedLine(line);
    }
    const QTimeZone zone(was->tzid);
    if (was->tzid.isEmpty() || !zone.isValid())
        return written;
    const QDateTime there = local.toTimeZone(zone);
    line = "DUE;TZID=" + ParamValue(was->tzid) + ':';
    AppendDate(line, there.date());
    AppendTime(line, there.time());
    return FoldedLine(line);
}

class TodoUpdate {
public:
    TodoUpdate(const QByteArray& server, const QList<SourceLine>& lines, const TodoLayout& layout)
        : server(server)
        , lines(lines)
        , layout(layout)
        , replaced(size_t(lines.size()))
        , inserted(size_t(lines.size()) + 1)
        , propertyEnd(layout.firstPart >= 0 ? layout.firstPart : layout.end)
    {
    }

    QList<int> Named(const char* name) const
    {
        QList<int> found;
        for (int i : layout.properties) {
            if (lines[i].content.name == name)
                found.append(i);
        }
        return found;
    }
    std::optional<ContentLine> First(const char* name) const
    {
        const QList<int> found = Named(name);
        return found.isEmpty() ? std::nullopt : std::optional(lines[found[0]].content);
    }

    // Every line of these names goes; `text` takes the place of the first one, or is added.
    void Set(std::initializer_list<const char*> names, const QByteArray& text)
    {
        int first = -1;
        for (int i : layout.properties) {
            const QByteArray& n = lines[i].content.name;
            if (std::none_of(names.begin(), names.end(), [&n](const char* x) { return n == x; }))
                continue;
            if (first < 0)
                first = i;
            replaced[size_t(i)] = QByteArray();
        }
        if (first >= 0)
            replaced[size_t(first)] = text;
        else
            inserted[size_t(propertyEnd)] += text;
    }
    // One of several lines of a name: the first of `which` becomes `text` and the others stay;
    // an empty `text` takes them all away (a later one would take the first one's place).
    void SetFirstOf(const QList<int>& which, const QByteArray& text)
    {
        if (text.isEmpty()) {
            for (int i : which)
                replaced[size_t(i)] = QByteArray();
        } else if (!which.isEmpty()) {
            replaced[size_t(which[0])] = text;
        } else {
            inserted[size_t(propertyEnd)] += text;
        }
    }
    void RemoveSpan(int from, int to, const QByteArray& instead = QByteArray())
    {
        for (int i = from; i <= to; ++i)
            replaced[size_t(i)] = QByteArray();
        replaced[size_t(from)] = instead;
    }
    void InsertBefore(int line, const QByteArray& text) { inserted[size_t(line)] += text; }
    const ContentLine& Content(int line) const { return lines[line].content; }
    const TodoLayout& Layout() const { return layout; }

    // The resource without the other alarms of the to-do: whether this one alone gives the
    // task its alarm.
    bool AlarmGivesLead(int alarm) const
    {
        QByteArray text;
        for (int i = 0; i < int(lines.size()); ++i) {
            bool skip = false;
            for (int a = 0; a < int(layout.alarms.size()); ++a) {
                const auto [from, to] = layout.alarms[a];
                skip = skip || (a != alarm && i >= from && i <= to);
            }
            if (!skip)
                text += Raw(i);
        }
        return !ReadTodoICalendar(text).task.value(Col(TaskField::Alarm)).isEmpty();
    }

    QByteArray Result() const
    {
        QByteArray out;
        out.reserve(server.size() + 1024);
        out += server.left(lines.isEmpty() ? server.size() : lines[0].start);
        for (int i = 0; i < int(lines.size()); ++i) {
            out += inserted[size_t(i)];
            if (replaced[size_t(i)])
                out += *replaced[size_t(i)];
            else
                out += Raw(i);
        }
        return out;
    }

private:
    QByteArray Raw(int i) const
    {
        return server.mid(lines[i].start, lines[i].end - lines[i].start);
    }

    const QByteArray& server;
    const QList<SourceLine>& lines;
    const TodoLayout& layout;
    std::vector<std::optional<QByteArray>> replaced;
    std::vector<QByteArray> inserted;
    int propertyEnd;
};

bool IsBinaryAttach(const ContentLine& line)
{
    return line.Param("VALUE").toUpper() == "BINARY" || line.HasParam("ENCODING");
}

QByteArray TextLine(const char* name, const QString& text)
{
    QByteArray line(name);
    const QByteArray bytes = text.toUtf8();
    AppendText(line, std::string_view(bytes.constData(), size_t(bytes.size())));
    return FoldedLine(line);
}

void UpdateCategories(TodoUpdate& u, const QString& project)
{
    // The first category is the project; the others stay behind it. Without a project they all
    // go, or the next one would read as the project.
    const QList<int> found = u.Named("CATEGORIES");
    if (project.isEmpty()) {
        u.SetFirstOf(found, QByteArray());
        return;
    }
    QList<QByteArray> rest;
    bool first = true;
    for (int i : found) {
        for (QByteArray& c : UnescapeText(u.Content(i).value, true)) {
            c = c.trimmed();
            if (c.isEmpty())
                continue;
            if (!first)
                rest.append(c);
            first = false;
        }
    }
    QByteArray line = "CATEGORIES:";
    const QByteArray name = project.toUtf8();
    AppendText(line, std::string_view(name.constData(), size_t(name.size())));
    for (const QByteArray& c : rest) {
        line += ',';
        AppendText(line, std::string_view(c.constData(), size_t(c.size())));
    }
    u.Set({"CATEGORIES"}, FoldedLine(line));
}

void UpdateNotes(TodoUpdate& u, const QStringList& task, const QDateTime& now)
{
    // A place the to-do has is the last line of the notes: a change of that line is a change of
    // the place, and without it the place is gone.
    QString notes = DecodeNotesText(task[Col(TaskField::Notes)]);
    if (u.First("LOCATION")) {
        const QString prefix = MessageText(msg::LocationInNotes);
        const qsizetype lineStart = notes.lastIndexOf(u'\n') + 1;
        QString place;
        if (notes.mid(lineStart).startsWith(prefix)) {
            place = notes.mid(lineStart + prefix.size()).trimmed();
            notes.truncate(lineStart > 0 ? lineStart - 1 : 0);
        }
        u.Set({"LOCATION"}, place.isEmpty() ? QByteArray() : TextLine("LOCATION:", place));
    }
    QStringList described = task;
    described[Col(TaskField::Notes)] = EncodeNotesText(notes);
    u.Set({"DESCRIPTION"}, Written(described, now).Lines("DESCRIPTION"));
}

void UpdateAlarm(TodoUpdate& u, const WrittenTodo& ours)
{
    // The alarm the task shows is the first one that gives a lead: the new one takes its place,
    // so the others keep theirs; a task without an alarm keeps none that would give one.
    const QByteArray alarm = ours.Alarm();
    const TodoLayout& layout = u.Layout();
    for (int a = 0; a < int(layout.alarms.size()); ++a) {
        if (!u.AlarmGivesLead(a))
            continue;
        const auto [from, to] = layout.alarms[a];
        u.RemoveSpan(from, to, alarm);
        if (!alarm.isEmpty())
            return;
    }
    if (!alarm.isEmpty())
        u.InsertBefore(layout.firstPart >= 0 ? layout.firstPart : layout.end, alarm);
}

void UpdateField(TodoUpdate& u, int field, const QStringList& task, const WrittenTodo& ours,
                 const QByteArray& stamp, const QDateTime& now)
{
    switch (field) {
    case Col(TaskField::Completion): {
        QByteArray text = ours.Lines("PERCENT-COMPLETE") + ours.Lines("STATUS");
        if (task[Col(TaskField::Completion)] == QLatin1String(CompletedText))
            text += FoldedLine("COMPLETED:" + stamp);
        u.Set({"STATUS", "PERCENT-COMPLETE", "COMPLETED"}, text);
        break;
    }
    case Col(TaskField::TaskName):
        u.Set({"SUMMARY"}, ours.Lines("SUMMARY"));
        break;
    case Col(TaskField::Due): {
        u.Set({"DUE", "DURATION"}, DueLine(task, u.First("DUE"), ours));
        // A start after the new due date would make the to-do invalid.
        const double due = ParseDue(QStringView(task[Col(TaskField::Due)]));
        if (const std::optional<ContentLine> start = u.First("DTSTART");
            start && due != NoDueDate) {
            const std::optional<TimeValue> t = ParseTime(*start);
            if (t && t->date > DayToDate(due))
                u.Set({"DTSTART"}, QByteArray());
        }
        break;
    }
    case Col(TaskField::Project):
        UpdateCategories(u, task[Col(TaskField::Project)]);
        break;
    case Col(TaskField::Priority):
        u.Set({"PRIORITY", PriorityProperty},
              ours.Lines("PRIORITY") + ours.Lines(PriorityProperty));
        break;
    case Col(TaskField::Notes):
        UpdateNotes(u, task, now);
        break;
    case Col(TaskField::Attachment): {
        QList<int> uris;
        for (int i : u.Named("ATTACH")) {
            if (!IsBinaryAttach(u.Content(i)))
                uris.append(i);
        }
        u.SetFirstOf(uris, ours.Lines("ATTACH"));
        break;
    }
    case Col(TaskField::Assignee):
        u.SetFirstOf(u.Named("CONTACT"), ours.Lines("CONTACT"));
        break;
    case Col(TaskField::Alarm):
        UpdateAlarm(u, ours);
        break;
    case Col(TaskField::Recurrence):
        u.Set({"RRULE", "RDATE", "EXDATE"}, ours.Lines("RRULE"));
        break;
    default:
        break;
    }
}

QStringList Fields(QStringList task)
{
    task.resize(TaskTableColumns);
    return task;
}
}  // namespace

QByteArray UpdateTodoICalendar(const QByteArray& server, const QStringList& changed,
                               const QDateTime& now)
{
    const QStringList task = Fields(changed);
    const QByteArray uid = task[Col(TaskField::Spare)].toUtf8();
    const QList<SourceLine> lines = SplitLines(server);
    const std::optional<TodoLayout> layout = FindTodo(lines, uid);
    const CalendarTodo before = ReadTodoICalendar(server);
    if (!layout || !before.found ||
        before.task[Col(TaskField::Spare)] != task[Col(TaskField::Spare)])
        return {};
    const WrittenTodo ours = Written(task, now);
    const CalendarTodo wanted = ReadTodoICalendar(ours.text);
    if (!ours.layout || !wanted.found)
        return {};
    QByteArray stamp;
    AppendUtc(stamp, now);

    // The fields that read differently. The alarm and the rule read against the due date:
    // with a new one they are replaced only when they still read differently after it (a
    // weekly rule on a new weekday, a lead from the start), which a second round takes in.
    std::array<bool, TaskTableColumns> fields{};
    for (int f = 0; f < Col(TaskField::Spare); ++f)
        fields[size_t(f)] = before.task[f] != wanted.task[f];
    if (fields[Col(TaskField::Due)])
        fields[Col(TaskField::Alarm)] = fields[Col(TaskField::Recurrence)] = false;
    for (int round = 0; round < 3; ++round) {
        TodoUpdate u(server, lines, *layout);
        for (int f = 0; f < Col(TaskField::Spare); ++f) {
            if (fields[size_t(f)])
                UpdateField(u, f, task, ours, stamp, now);
        }
        u.Set({"DTSTAMP"}, FoldedLine("DTSTAMP:" + stamp));
        u.Set({"LAST-MODIFIED"}, FoldedLine("LAST-MODIFIED:" + stamp));
        if (const std::optional<ContentLine> sequence = u.First("SEQUENCE"))
            u.Set({"SEQUENCE"},
                  FoldedLine("SEQUENCE:" +
                             QByteArray::number(sequence->value.trimmed().toLongLong() + 1)));
        QByteArray result = u.Result();
        const CalendarTodo after = ReadTodoICalendar(result);
        if (!after.found)
            return {};
        bool more = false;
        for (int f = 0; f < Col(TaskField::Spare); ++f) {
            if (after.task[f] != wanted.task[f]) {
                more = more || !fields[size_t(f)];
                fields[size_t(f)] = true;
            }
        }
        if (after.task == wanted.task)
            return result;
        if (!more)
            return {};
    }
    return {};
}
