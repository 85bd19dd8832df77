/*
 * Turns special-day rules between table rows, SpecialRule values and command line text, and keeps
 * the rule table sorted by description. AddSpecialRule and DeleteSpecialRule look a rule up by its
 * stored description; adding then goes through StoreSpecialRule, which inserts, sorts and drops
 * empty rows in that order. Nothing is kept between calls: the caller's StringTable holds all the
 * state. Adding does not look at number ranges, which ValidSpecialRule checks as a separate step.
 */
#include "calendar/special_rules.h"

#include <QDate>

#include "store/cli_text.h"
#include "store/string_table.h"
#include "store/task_fields.h"
#include "store/task_rows.h"

#include <QCollator>

#include <algorithm>
#include <numeric>

namespace {
// Shared by SortSpecialDays and SpecialDescriptions, so that the table and the list shown from it
// come out in the same order.
QCollator DescriptionCollator()
{
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    return collator;
}

// An empty cell does not read as a number either: a "W" row, stored with an empty day, gets the
// fallback for its day.
int NumberOr(const StringTable& rules, int column, int row, int fallback)
{
    bool ok = false;
    const int value = rules.Cell(column, row).toInt(&ok);
    return ok ? value : fallback;
}
}  // namespace

// Stops at the first field out of range, so `problem` names one field; it may be null and is left
// alone for a valid rule.
bool ValidSpecialRule(const SpecialRule& rule, QString* problem)
{
    // Returns true when the value is outside, the opposite sense of the function around it.
    auto outside = [&](const char* what, int value, int last) {
        if (value >= 1 && value <= last)
            return false;
        if (problem)
            *problem = QStringLiteral("%1 must be 1 to %2").arg(QLatin1String(what)).arg(last);
        return true;
    };
    // The month comes first because the day's limit is taken from it below.
    if (outside("the month", rule.month, 12))
        return false;
    if (rule.byWeek)
        return !outside("the week", rule.week, 5) && !outside("the weekday", rule.weekday, 7);
    const int last = SpecialMonthLength(rule.month);
    if (!outside("the day", rule.day, last))
        return true;
    // The month is named where it sets the limit: day 30 in month 2 gives "the day must be 1 to 29
    // in month 2", while day 32 in month 1 gives just "the day must be 1 to 31".
    if (problem && last < 31)
        *problem += QStringLiteral(" in month %1").arg(rule.month);
    return false;
}

// A month outside 1..12 gives 31, so no invalid QDate is asked for its length.
int SpecialMonthLength(int month)
{
    // A leap year: 29 February is a day some years have.
    return month >= 1 && month <= 12 ? QDate(2000, month, 1).daysInMonth() : 31;
}

// The defaults of a fresh SpecialRule serve as fallbacks. Any kind other than "W" reads as a rule
// by day of month, the empty placeholder row included.
SpecialRule ReadSpecialRule(const StringTable& rules, int row)
{
    SpecialRule rule;
    rule.description = rules.Cell(SpecialField::Description, row);
    rule.byWeek = rules.Cell(SpecialField::Kind, row) == QLatin1String("W");
    rule.month = NumberOr(rules, SpecialField::SpecialMonth, row, rule.month);
    rule.day = NumberOr(rules, SpecialField::MonthDay, row, rule.day);
    rule.week = NumberOr(rules, SpecialField::WeekOfMonth, row, rule.week);
    rule.weekday = NumberOr(rules, SpecialField::WeekDay, row, rule.weekday);
    return rule;
}

void StoreSpecialRule(StringTable& rules, const SpecialRule& rule)
{
    // The sort is stable, so a new row put at the top ends up before older rows whose descriptions
    // compare equal.
    rules.InsertRow(0);
    rules.SetCell(SpecialField::Description, 0, StoredDescription(rule.description));
    rules.SetCell(SpecialField::Kind, 0, rule.byWeek ? QStringLiteral("W") : QStringLiteral("M"));
    rules.SetCell(SpecialField::SpecialMonth, 0, QString::number(rule.month));
    // The fields of the other kind are stored empty, so a row carries no leftover numbers.
    rules.SetCell(SpecialField::MonthDay, 0, rule.byWeek ? QString() : QString::number(rule.day));
    rules.SetCell(SpecialField::WeekOfMonth, 0,
                  rule.byWeek ? QString::number(rule.week) : QString());
    rules.SetCell(SpecialField::WeekDay, 0,
                  rule.byWeek ? QString::number(rule.weekday) : QString());
    SortSpecialDays(rules);
    DropEmptySpecialRows(rules);
}

void SortSpecialDays(StringTable& rules)
{
    // The descriptions are copied once, so the comparisons do not read the table; the rows move
    // only when the order is settled.
    QList<QString> keys;
    keys.reserve(rules.RowCount());
    for (int r = 0; r < rules.RowCount(); ++r)
        keys.append(rules.Cell(SpecialField::Description, r));
    QList<int> order(rules.RowCount());
    std::iota(order.begin(), order.end(), 0);
    const QCollator collator = DescriptionCollator();
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return collator.compare(keys[a], keys[b]) < 0; });
    // Into place by following the cycles of the order: linear in swaps.
    for (int i = 0; i < int(order.size()); ++i) {
        // order[i] is the row that belongs at place i. Rows C, A, B give the order 1, 2, 0:
        // swapping 0 with 1 makes A, C, B, swapping 1 with 2 makes A, B, C, and the cycle ends
        // because order[2] is 0, where it began. Settled places are marked order[cur] = cur and
        // are passed over later.
        int cur = i;
        while (order[cur] != i) {
            const int next = order[cur];
            rules.SwapRows(cur, next);
            order[cur] = cur;
            cur = next;
        }
        order[cur] = cur;
    }
}

void DropEmptySpecialRows(StringTable& rules)
{
    // Runs from the end so that a deletion does not shift rows still to be looked at. With three
    // empty rows, rows 2 and 1 go and the count of 1 ends the loop.
    for (int r = rules.RowCount() - 1; r >= 0 && rules.RowCount() > 1; --r) {
        if (rules.Cell(SpecialField::Description, r).isEmpty())
            rules.DeleteRow(r);
    }
}

int FindSpecialRow(const StringTable& rules, const QString& description)
{
    for (int r = 0; r < rules.RowCount(); ++r) {
        if (rules.Cell(SpecialField::Description, r) == description)
            return r;
    }
    return -1;
}

QStringList SpecialDescriptions(const StringTable& rules)
{
    QStringList list;
    for (int r = 0; r < rules.RowCount(); ++r) {
        const QString description = rules.Cell(SpecialField::Description, r);
        if (!description.isEmpty())
            list.append(description);
    }
    // Sorted here as well, so the result does not depend on the table having been sorted.
    const QCollator collator = DescriptionCollator();
    std::stable_sort(list.begin(), list.end(), [&](const QString& a, const QString& b) {
        return collator.compare(a, b) < 0;
    });
    return list;
}

QString StoredDescription(const QString& description)
{
    return CleanCellText(description);
}

bool AddSpecialRule(StringTable& rules, const SpecialRule& rule)
{
    // The description is converted before the search because the table holds the stored form; the
    // raw text with a TAB in it would not match its own row.
    if (rule.description.isEmpty() ||
        FindSpecialRow(rules, StoredDescription(rule.description)) >= 0)
        return false;
    StoreSpecialRule(rules, rule);
    return true;
}

bool DeleteSpecialRule(StringTable& rules, const QString& description)
{
    // An empty description is turned away first, otherwise the search would find the empty
    // placeholder row and delete it.
    const int row =
        description.isEmpty() ? -1 : FindSpecialRow(rules, StoredDescription(description));
    if (row < 0)
        return false;
    rules.DeleteRow(row);
    return true;
}

QStringList SpecialRuleLines(const StringTable& rules)
{
    QStringList lines;
    for (int r = 0; r < rules.RowCount(); ++r) {
        if (rules.Cell(SpecialField::Description, r).isEmpty())
            continue;
        QStringList cells;
        // Cells are escaped before they are joined, so a TAB in the line separates two columns and
        // does not come from a cell's text.
        for (int c = 0; c < SpecialTableColumns; ++c)
            cells.append(EscapeCliCell(rules.Cell(c, r)));
        lines.append(cells.join(u'\t'));
    }
    return lines;
}
