#pragma once

#include <QDate>
#include <QList>
#include <QString>

#include <optional>

class StringTable;
class Workspace;

// Where a hit of the find dialog comes from, in the order the places are searched.
enum class SearchSource { Tasks, TaskLog, Diary };
// The fixed labels of column 0 ("Active tasks", "Task Log", "Diary"), the same in every
// language, and the place a label names.
QString SearchSourceLabel(SearchSource source);
std::optional<SearchSource> SearchSourceFromLabel(const QString& label);

enum class SearchDates { All, Range, LastDays, LastWeeks };

// What the find dialog's criteria say.
struct SearchCriteria {
    QString text;
    bool caseSensitive = false;
    bool tasks = true;  // the task list as shown (the view table)
    bool log = true;
    bool diary = true;
    SearchDates dates = SearchDates::All;
    QDate from;  // the From and To boxes
    QDate to;
    int days = 1;
    int weeks = 1;
};

// The message of a search that may not run: an empty text (msg::NothingToFind, msg::TypeTextToFind)
// or To before From (msg::EndBeforeStart, checked whatever date choice is made). Empty when the
// search may run.
QString SearchProblem(const SearchCriteria& criteria);

// The days a search covers, both ends included. From 1 January 1900 to today unless From/To
// is chosen; "Last N days" starts N days before today, "Last N weeks" 7 N days before.
struct SearchRange {
    bool limited = false;
    QDate from;
    QDate to;
};
SearchRange SearchRangeFor(const SearchCriteria& criteria, const QDate& today);

struct SearchHit {
    SearchSource source;
    int row;          // the row of the view table, the task log or the diary
    QString column1;  // task name, or the diary entry's date in the short date format
    QString column2;  // the notes or diary cell as stored
};

// Searches the view table, the task log and the diary, in that order,
// each from its first row. A task or log row's subject is its name directly followed by its
// notes, so a text running from the name into the notes is found. Without `caseSensitive` both
// sides are compared character by character in the locale's upper case. Rows dated outside a
// limited range are left out: a task's or log row's due day (no due date is day 100000), a diary
// entry's day.
QList<SearchHit> RunSearch(const Workspace& ws, const SearchCriteria& criteria, const QDate& today);

// The day of a diary row; invalid when its date fields are not a date.
QDate DiaryRowDate(const StringTable& diary, int row);

// A stored notes or diary cell in one line of the results table, line ends shown as " ⏎ ".
QString HitTextForDisplay(const QString& cell);
// The hits as the command line prints them: label, column 1, column 2, TAB-separated, one hit a
// line, control characters escaped.
QString FormatSearchHits(const QList<SearchHit>& hits);
// The same in UTF-8.
QByteArray FormatSearchHitsUtf8(const QList<SearchHit>& hits);
