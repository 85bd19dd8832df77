#include "tasklist/search.h"

#include "shell/language.h"
#include "shell/message_ids.h"
#include "store/cli_text.h"
#include "store/day_number.h"
#include "store/notes.h"
#include "store/task_fields.h"
#include "store/workspace.h"

#include <QLocale>

#include <string>

namespace {
const char* const SourceLabels[] = {"Active tasks", "Task Log", "Diary"};

// The row test's text comparison: a contiguous piece of the subject, the subject being two
// cells read as one text without joining them. Without case, every character counts in its upper
// case by the locale's rules (the dotted and dotless i of Turkish and Azerbaijani included), one
// character for one, so no upper-case copies are made.
class SubjectMatcher {
public:
    SubjectMatcher(const QString& text, bool caseSensitive)
        : caseSensitive(caseSensitive)
        , turkic(IsTurkic(QLocale()))
    {
        needle.reserve(text.size());
        for (QChar c : text)
            needle.push_back(caseSensitive ? c.unicode() : Upper(c.unicode()));
    }

    bool Matches(QStringView first, QStringView second) const
    {
        return caseSensitive ? Find(first, second, [](char16_t c) { return c; })
                             : Find(first, second, [this](char16_t c) { return Upper(c); });
    }

private:
    static bool IsTurkic(const QLocale& locale)
    {
        return locale.language() == QLocale::Turkish || locale.language() == QLocale::Azerbaijani;
    }

    char16_t Upper(char16_t c) const
    {
        if (c < 0x80)
            return c >= u'a' && c <= u'z' && !(turkic && c == u'i') ? char16_t(c - 32) : c;
        if (turkic && c == 0x131)
            return u'I';
        return QChar::toUpper(c);
    }

    template <typename Map> bool Find(QStringView first, QStringView second, Map map) const
    {
        const qsizetype m = needle.size();
        const qsizetype split = first.size();
        const qsizetype n = split + second.size();
        auto at = [&](qsizetype i) {
            return map(i < split ? first[i].unicode() : second[i - split].unicode());
        };
        auto restMatches = [&](qsizetype i) {
            for (qsizetype k = 1; k < m; ++k) {
                if (at(i + k) != needle[k])
                    return false;
            }
            return true;
        };
        // Each cell is scanned for the first character on its own; only a candidate reads
        // across the join.
        const char16_t lead = needle[0];
        for (qsizetype i = 0; i < split && i + m <= n; ++i) {
            if (map(first[i].unicode()) == lead && restMatches(i))
                return true;
        }
        for (qsizetype i = split; i + m <= n; ++i) {
            if (map(second[i - split].unicode()) == lead && restMatches(i))
                return true;
        }
        return false;
    }

    bool caseSensitive;
    bool turkic;
    std::u16string needle;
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
        if (window.limited && !window.Keeps(WholeDay(ParseDue(table.Cell(dueField, r)))))
            continue;
        const QString& name = table.Cell(nameField, r);
        const QString& notes = table.Cell(notesField, r);
        if (matcher.Matches(name, notes))
            hits.append({source, r, name, notes});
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
        const QString& text = diary.Cell(DiaryField::DiaryText, r);
        if (matcher.Matches(text, QStringView()))
            hits.append({SearchSource::Diary, r,
                         date.isValid() ? locale.toString(date, QLocale::ShortFormat) : QString(),
                         text});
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
        SearchNamedRows(ws.MirrorGrid, TaskField::TaskName, TaskField::Due, TaskField::Notes,
                        SearchSource::Tasks, matcher, window, hits);
    if (criteria.log)
        SearchNamedRows(ws.BackGrid, LogField::TaskName, LogField::Due, LogField::Notes,
                        SearchSource::TaskLog, matcher, window, hits);
    if (criteria.diary)
        SearchDiary(ws.gridDiary, matcher, window, hits);
    return hits;
}

QDate DiaryRowDate(const StringTable& diary, int row)
{
    bool y = false, m = false, d = false;
    const int year = diary.Cell(DiaryField::DiaryYear, row).toInt(&y);
    const int month = diary.Cell(DiaryField::DiaryMonth, row).toInt(&m);
    const int day = diary.Cell(DiaryField::DiaryDay, row).toInt(&d);
    return y && m && d ? QDate(year, month, day) : QDate();
}

QString HitTextForDisplay(const QString& cell)
{
    if (!cell.contains(NotesLineEnd))
        return cell;
    return DecodeNotes(cell).join(QStringLiteral(" \u23CE "));
}

QString FormatSearchHits(const QList<SearchHit>& hits)
{
    QString out;
    for (const SearchHit& hit : hits) {
        out += SearchSourceLabel(hit.source) + u'\t' + EscapeCliCell(hit.column1) + u'\t' +
               EscapeCliCell(hit.column2) + u'\n';
    }
    return out;
}
