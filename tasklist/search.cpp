#include "tasklist/search.h"

#include "base/date_texts.h"
#include "base/language.h"
#include "base/message_ids.h"
#include "store/cli_text.h"
#include "store/day_number.h"
#include "store/notes.h"
#include "store/output_buffer.h"
#include "store/task_fields.h"
#include "store/task_rows.h"
#include "store/workspace.h"

#include <QLocale>
#include <QStringDecoder>
#include <QStringEncoder>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {
const char* const SourceLabels[] = {"Active tasks", "Task Log", "Diary"};

#if defined(__SSE2__)
__m128i Load16(const char* p)
{
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

// Sixteen bytes with the ASCII lower-case letters in upper case.
__m128i AsciiUpper(__m128i v)
{
    const __m128i fromA = _mm_sub_epi8(v, _mm_set1_epi8('a'));
    const __m128i lower = _mm_cmpeq_epi8(_mm_min_epu8(fromA, _mm_set1_epi8(25)), fromA);
    return _mm_sub_epi8(v, _mm_and_si128(lower, _mm_set1_epi8(0x20)));
}

unsigned Mask(__m128i v)
{
    return unsigned(_mm_movemask_epi8(v));
}
#endif

// The row test's text comparison: a contiguous piece of the subject, the subject being two
// cells read as one text without joining them. Without case, every character counts in its upper
// case by the locale's rules (the dotted and dotless i of Turkish and Azerbaijani included), one
// character for one. Stored cells are searched as their UTF-8 bytes where that gives the same
// answer (with case, and ASCII text outside Turkic locales) and decoded into reused buffers
// otherwise, so no row costs an allocation.
class SubjectMatcher {
public:
    SubjectMatcher(const QString& text, bool caseSensitive)
        : caseSensitive(caseSensitive)
        , turkic(IsTurkic(QLocale()))
        , decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless)
    {
        for (QChar c : text)
            needle.push_back(caseSensitive ? c.unicode() : Upper(c.unicode()));
        asciiNeedle =
            std::all_of(needle.cbegin(), needle.cend(), [](char16_t c) { return c < 0x80; });
        if (caseSensitive) {
            const QByteArray utf8 = text.toUtf8();
            needleBytes.assign(utf8.constData(), size_t(utf8.size()));
        } else if (asciiNeedle) {
            needleBytes.assign(needle.cbegin(), needle.cend());
            needsDotlessAndLongS = needleBytes.find_first_of("IS") != std::string::npos;
        }
    }

    bool Matches(QUtf8StringView first, QUtf8StringView second) const
    {
        const std::string_view a(first.data(), size_t(first.size()));
        const std::string_view b(second.data(), size_t(second.size()));
        // A valid UTF-8 needle found in valid UTF-8 text starts at a character of it.
        if (caseSensitive) {
            return (!needleBytes.empty() &&
                    (a.find(needleBytes) != a.npos || b.find(needleBytes) != b.npos)) ||
                   Spans(a, b, needleBytes, [](char c) { return c; });
        }
        if (!turkic && asciiNeedle && !(needsDotlessAndLongS && (HasIOrS(a) || HasIOrS(b)))) {
            // An ASCII needle matches ASCII characters only: every byte of another character
            // is 0x80 or more. Just ı and ſ have ASCII upper cases (I, S).
            auto upper = [](char c) { return c >= 'a' && c <= 'z' ? char(c - 32) : c; };
            return WithinAscii(a) || WithinAscii(b) || Spans(a, b, needleBytes, upper);
        }
        if (!turkic && !asciiNeedle && IsAscii(a) && IsAscii(b))
            return false;  // ASCII text has ASCII upper cases only
        return Find(Decoded(a, first16), Decoded(b, second16), needle,
                    [this](char16_t c) { return Upper(c); });
    }

private:
    static bool IsTurkic(const QLocale& locale)
    {
        return locale.language() == QLocale::Turkish || locale.language() == QLocale::Azerbaijani;
    }
    // Whether the text holds ı (C4 B1) or ſ (C5 BF).
    static bool HasIOrS(std::string_view text)
    {
        size_t i = 0;
#if defined(__SSE2__)
        // Sixteen pairs of bytes at a time; the rest one by one.
        for (; i + 17 <= text.size(); i += 16) {
            const __m128i lead = Load16(text.data() + i);
            const __m128i follow = Load16(text.data() + i + 1);
            const __m128i dotless = _mm_and_si128(_mm_cmpeq_epi8(lead, _mm_set1_epi8('\xC4')),
                                                  _mm_cmpeq_epi8(follow, _mm_set1_epi8('\xB1')));
            const __m128i longS = _mm_and_si128(_mm_cmpeq_epi8(lead, _mm_set1_epi8('\xC5')),
                                                _mm_cmpeq_epi8(follow, _mm_set1_epi8('\xBF')));
            if (Mask(_mm_or_si128(dotless, longS)))
                return true;
        }
#endif
        text.remove_prefix(i);
        for (const auto& [lead, follow] : {std::pair{'\xC4', '\xB1'}, std::pair{'\xC5', '\xBF'}}) {
            for (size_t i = text.find(lead); i != text.npos; i = text.find(lead, i + 1)) {
                if (i + 1 < text.size() && text[i + 1] == follow)
                    return true;
            }
        }
        return false;
    }
    static bool IsAscii(std::string_view text)
    {
        return std::all_of(text.cbegin(), text.cend(),
                           [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    }

    char16_t Upper(char16_t c) const
    {
        if (turkic && c == u'i')
            return 0x130;  // İ
        if (c < 0x80)
            return c >= u'a' && c <= u'z' ? char16_t(c - 32) : c;
        if (turkic && c == 0x131)
            return u'I';
        return QChar::toUpper(c);
    }

    std::u16string_view Decoded(std::string_view bytes, std::u16string& buffer) const
    {
        buffer.resize(size_t(decoder.requiredSpace(qsizetype(bytes.size()))));
        auto* out = reinterpret_cast<QChar*>(buffer.data());
        const QChar* end =
            decoder.appendToBuffer(out, QByteArrayView(bytes.data(), qsizetype(bytes.size())));
        return std::u16string_view(buffer.data(), size_t(end - out));
    }

    // The pattern inside one cell.
    template <typename Unit, typename Map>
    static bool Within(std::basic_string_view<Unit> text, const std::basic_string<Unit>& pattern,
                       Map map)
    {
        const size_t m = pattern.size();
        if (m == 0 || m > text.size())
            return false;
        const Unit lead = pattern[0];
        for (size_t i = 0; i + m <= text.size(); ++i) {
            if (map(text[i]) != lead)
                continue;
            size_t k = 1;
            while (k < m && map(text[i + k]) == pattern[k])
                ++k;
            if (k == m)
                return true;
        }
        return false;
    }

    // The ASCII needle inside one cell without case: sixteen places at a time are tested for
    // its first and last letter in upper case, and only those that have both compared whole.
    bool WithinAscii(std::string_view text) const
    {
        const size_t m = needleBytes.size();
        if (m == 0 || m > text.size())
            return false;
#if defined(__SSE2__)
        if (m >= 2) {
            const char* p = text.data();
            const __m128i first = _mm_set1_epi8(needleBytes[0]);
            const __m128i last = _mm_set1_epi8(needleBytes[m - 1]);
            size_t i = 0;
            for (; i + m - 1 + 16 <= text.size(); i += 16) {
                const __m128i heads = _mm_cmpeq_epi8(AsciiUpper(Load16(p + i)), first);
                const __m128i tails = _mm_cmpeq_epi8(AsciiUpper(Load16(p + i + m - 1)), last);
                for (unsigned mask = Mask(_mm_and_si128(heads, tails)); mask; mask &= mask - 1) {
                    if (SameUpper(p + i + size_t(__builtin_ctz(mask)), m))
                        return true;
                }
            }
            for (; i + m <= text.size(); ++i) {
                if (SameUpper(p + i, m))
                    return true;
            }
            return false;
        }
#endif
        const char hi = needleBytes[0];
        const char lo = hi >= 'A' && hi <= 'Z' ? char(hi + 32) : hi;
        const size_t last = text.size() - m;
        size_t nextHi = text.find(hi);
        size_t nextLo = lo == hi ? text.npos : text.find(lo);
        while (true) {
            const size_t i = std::min(nextHi, nextLo);
            if (i == text.npos || i > last)
                return false;
            size_t k = 1;
            while (k < m) {
                const char c = text[i + k];
                if ((c >= 'a' && c <= 'z' ? char(c - 32) : c) != needleBytes[k])
                    break;
                ++k;
            }
            if (k == m)
                return true;
            if (i == nextHi)
                nextHi = text.find(hi, i + 1);
            else
                nextLo = text.find(lo, i + 1);
        }
    }

    // Whether the m bytes at p are the needle when their ASCII letters are in upper case.
    bool SameUpper(const char* p, size_t m) const
    {
        for (size_t k = 0; k < m; ++k) {
            const char c = p[k];
            if ((c >= 'a' && c <= 'z' ? char(c - 32) : c) != needleBytes[k])
                return false;
        }
        return true;
    }

    // The pattern beginning at the end of the first cell and ending in the second.
    template <typename Unit, typename Map>
    static bool Spans(std::basic_string_view<Unit> first, std::basic_string_view<Unit> second,
                      const std::basic_string<Unit>& pattern, Map map)
    {
        const size_t m = pattern.size();
        for (size_t head = 1; head < m && head <= first.size(); ++head) {
            if (m - head > second.size())
                continue;
            bool same = true;
            for (size_t k = 0; same && k < m; ++k)
                same =
                    map(k < head ? first[first.size() - head + k] : second[k - head]) == pattern[k];
            if (same)
                return true;
        }
        return false;
    }

    template <typename Unit, typename Map>
    static bool Find(std::basic_string_view<Unit> first, std::basic_string_view<Unit> second,
                     const std::basic_string<Unit>& pattern, Map map)
    {
        return Within(first, pattern, map) || Within(second, pattern, map) ||
               Spans(first, second, pattern, map);
    }

    bool caseSensitive;
    bool turkic;
    bool asciiNeedle = false;
    bool needsDotlessAndLongS = false;  // the needle holds I or S
    std::u16string needle;              // in upper case without `caseSensitive`
    std::string needleBytes;            // UTF-8 with case, the ASCII upper case without
    mutable QStringDecoder decoder;
    mutable std::u16string first16;
    mutable std::u16string second16;
};

// The day numbers a limited search keeps, both ends included.
struct DayWindow {
    bool limited;
    int from;
    int to;
    bool Keeps(int day) const { return !limited || (day >= from && day <= to); }
};

// Task and log rows: name and notes, dated by the due day.
void SearchNamedRows(const StringTable& table, int nameField, int dueField, int notesField,
                     SearchSource source, const SubjectMatcher& matcher, const DayWindow& window,
                     QList<SearchHit>& hits)
{
    for (int r = 0; r < table.RowCount(); ++r) {
        // A sorted view visits its rows all over memory: they are asked for ahead.
        table.Prefetch(r + 16, false);
        table.Prefetch(r + 8, true);
        // The blank row of an empty view is no task, whatever its notes hold: the list does not
        // show it, so it holds no hit either.
        if (source == SearchSource::Tasks && IsBlankTaskRow(table, r))
            continue;
        if (window.limited && !window.Keeps(WholeDay(ParseDue(table.CellView(dueField, r)))))
            continue;
        if (matcher.Matches(table.CellView(nameField, r), table.CellView(notesField, r)))
            hits.append({source, r, table.Cell(nameField, r), table.Cell(notesField, r)});
    }
}

void SearchDiary(const StringTable& diary, const SubjectMatcher& matcher, const DayWindow& window,
                 QList<SearchHit>& hits)
{
    const QLocale locale;
    for (int r = 0; r < diary.RowCount(); ++r) {
        const QDate date = DiaryRowDate(diary, r);
        // A row without a readable date cannot lie in a range.
        if (window.limited && (!date.isValid() || !window.Keeps(WholeDay(DateToDay(date)))))
            continue;
        if (matcher.Matches(diary.CellView(DiaryField::DiaryText, r), QUtf8StringView()))
            hits.append({SearchSource::Diary, r,
                         date.isValid() ? ShortDateText(date, locale) : QString(),
                         diary.Cell(DiaryField::DiaryText, r)});
    }
}
}  // namespace

QString SearchSourceLabel(SearchSource source)
{
    return QString::fromLatin1(SourceLabels[int(source)]);
}

std::optional<SearchSource> SearchSourceFromLabel(const QString& label)
{
    for (int i = 0; i < 3; ++i) {
        if (label == QLatin1String(SourceLabels[i]))
            return SearchSource(i);
    }
    return std::nullopt;
}

QString SearchProblem(const SearchCriteria& criteria)
{
    if (criteria.text.isEmpty())
        return MessageText(msg::NothingToFind) + u'\n' + MessageText(msg::TypeTextToFind);
    if (criteria.to < criteria.from)
        return MessageText(msg::EndBeforeStart);
    return QString();
}

SearchRange SearchRangeFor(const SearchCriteria& criteria, const QDate& today)
{
    SearchRange range{true, QDate(1900, 1, 1), today};
    switch (criteria.dates) {
    case SearchDates::All:
        range.limited = false;
        break;
    case SearchDates::Range:
        range.from = criteria.from;
        range.to = criteria.to;
        break;
    case SearchDates::LastDays:
        range.from = today.addDays(-qint64(criteria.days));
        break;
    case SearchDates::LastWeeks:
        range.from = today.addDays(-7 * qint64(criteria.weeks));
        break;
    }
    return range;
}

QList<SearchHit> RunSearch(const Workspace& ws, const SearchCriteria& criteria, const QDate& today)
{
    QList<SearchHit> hits;
    if (criteria.text.isEmpty())
        return hits;
    const SearchRange range = SearchRangeFor(criteria, today);
    const DayWindow window{range.limited, WholeDay(DateToDay(range.from)),
                           WholeDay(DateToDay(range.to))};
    const SubjectMatcher matcher(criteria.text, criteria.caseSensitive);
    if (criteria.tasks)
        SearchNamedRows(ws.view, Col(TaskField::TaskName), Col(TaskField::Due),
                        Col(TaskField::Notes), SearchSource::Tasks, matcher, window, hits);
    if (criteria.log)
        SearchNamedRows(ws.taskLog, LogField::TaskName, LogField::Due, LogField::Notes,
                        SearchSource::TaskLog, matcher, window, hits);
    if (criteria.diary)
        SearchDiary(ws.diary, matcher, window, hits);
    return hits;
}

QDate DiaryRowDate(const StringTable& diary, int row)
{
    int parts[3] = {};
    for (int f = DiaryField::DiaryYear; f <= DiaryField::DiaryDay; ++f) {
        const QUtf8StringView cell = diary.CellView(f, row);
        const char* end = cell.data() + cell.size();
        const auto [at, error] = std::from_chars(cell.data(), end, parts[f]);
        if (cell.isEmpty() || error != std::errc() || at != end)
            return QDate();
    }
    return QDate(parts[0], parts[1], parts[2]);
}

QString HitTextForDisplay(const QString& cell)
{
    if (!cell.contains(NotesLineEnd))
        return cell;
    return DecodeNotes(cell).join(QStringLiteral(" \u23CE "));
}

QString FormatSearchHits(const QList<SearchHit>& hits)
{
    return QString::fromUtf8(FormatSearchHitsUtf8(hits));
}

QByteArray FormatSearchHitsUtf8(const QList<SearchHit>& hits)
{
    OutputBuffer out(qsizetype(hits.size()) * 160);
    QStringEncoder utf8(QStringEncoder::Utf8);
    QByteArray scratch;
    // Each column in UTF-8 into one reused buffer, then escaped into the output.
    auto column = [&](const QString& text) {
        scratch.resize(utf8.requiredSpace(text.size()));
        const qsizetype n = utf8.appendToBuffer(scratch.data(), text) - scratch.data();
        char* at = out.Room(CliEscapedRoom(n) + 1);
        *at++ = '\t';
        out.Commit(WriteCliEscaped(at, scratch.constData(), n));
    };
    for (const SearchHit& hit : hits) {
        const char* label = SourceLabels[int(hit.source)];
        out.Append(label, qsizetype(std::strlen(label)));
        column(hit.column1);
        column(hit.column2);
        out.Append("\n", 1);
    }
    return out.Take();
}
