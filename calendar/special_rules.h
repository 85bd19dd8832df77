#pragma once

#include <QString>
#include <QStringList>

class StringTable;

// One rule as the special days editor and the command line enter it.
struct SpecialRule {
    QString description;
    bool byWeek = false;  // "W": the week-th weekday of the month; else "M": month and day
    int month = 1;        // 1..12
    int day = 1;          // 1..31, "M" only
    int week = 1;         // 1..4, 5 = last; "W" only
    int weekday = 1;      // 1 (Sunday) .. 7; "W" only
};

// False, with the reason, for a month, day, week or weekday out of its range; a day of month
// must be one the month has in some year (29 February is, 30 February and 31 April are not).
bool ValidSpecialRule(const SpecialRule& rule, QString* problem);
// The most days month 1..12 has in any year.
int SpecialMonthLength(int month);

// The rule of a table row (fields that do not read as numbers give the defaults).
SpecialRule ReadSpecialRule(const StringTable& rules, int row);
// Inserts the rule, with its stored description, at the top, sorts the table by description and
// drops rows without a description (keeping one row).
void StoreSpecialRule(StringTable& rules, const SpecialRule& rule);
// Sorts by description in the locale's collation, without regard to case; equal descriptions
// keep their order.
void SortSpecialDays(StringTable& rules);
void DropEmptySpecialRows(StringTable& rules);
// The first row with exactly that description; -1 when none.
int FindSpecialRow(const StringTable& rules, const QString& description);
// The descriptions of the rows that have one, sorted as SortSpecialDays sorts.
QStringList SpecialDescriptions(const StringTable& rules);

// A description as the file keeps it (a TAB, CR or LF becomes a blank), so that what is compared
// in memory is what comes back after a save.
QString StoredDescription(const QString& description);
// The editor's Add: refused (false) when the description is empty or already in the list; the
// stored text is compared exactly, so one that differs only in case is a new rule.
bool AddSpecialRule(StringTable& rules, const SpecialRule& rule);
// Deletes the first rule with exactly that (stored) description; false when there is none.
bool DeleteSpecialRule(StringTable& rules, const QString& description);

// The command line's lines, one per rule: description, kind, month, day, week, weekday, each
// with its control characters escaped (EscapeCliCell), joined by TAB.
QStringList SpecialRuleLines(const StringTable& rules);
