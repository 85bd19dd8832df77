#pragma once

class QDate;
class SettingsStore;
struct FilterState;
struct SortState;

// The view's state kept in the settings: read at start-up (the main window and the
// command line's saved view), written with the other settings at exit.

// "Sorting" and "AdvSort"; a stored column outside 0..6 is read as 1.
void LoadSortSettings(const SettingsStore& store, SortState& sort);
// "StartUp/ShowChecked", "Filter\Project", "Filter\Assignee" and "Filter/Date", whose deadline
// is applied for `today`. A stored choice outside 0..7 is read as 0 (all dates).
void LoadFilterSettings(const SettingsStore& store, FilterState& filter, const QDate& today);
void LoadViewSettings(const SettingsStore& store, FilterState& filter, SortState& sort,
                      const QDate& today);

// The write half of SaveSettings for the same values; the name-list sections are erased and
// rewritten, so an empty filter leaves its section absent.
void SaveViewSettings(SettingsStore& store, const FilterState& filter, const SortState& sort);
