#pragma once

#include <QDate>
#include <QStringList>

#include <array>

class StringTable;

// The special-day rules (Workspace::specialDays): "M" a day of a month, "W" the first to fourth or
// last weekday of a month. Rows of any other kind, such as the empty placeholder row, never fall.

// Clears `descriptions`, appends the description of every rule that falls on the date in table
// order and returns whether any did.
bool GetSpecialDays(const StringTable& rules, const QDate& date, QStringList& descriptions);

// The day of the given month a rule falls on; 0 when it does not fall in that month, and for
// rules of another kind or with a field that is not a number.
int RuleDayInMonth(const StringTable& rules, int row, int year, int month);

// The descriptions of every day of a month (index 1..31), as GetSpecialDays gives them, in one
// pass over the rules.
using MonthSpecialDays = std::array<QStringList, 32>;
MonthSpecialDays SpecialDaysOfMonth(const StringTable& rules, int year, int month);
