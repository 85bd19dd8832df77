/*
 * Moves the view's sort and filter state between the settings store and the SortState and
 * FilterState structures. Loading replaces values it cannot use with defaults, so the rest of the
 * program starts from a valid column and deadline choice. The deadline limit is not stored; it is
 * derived from the choice and the given day at each load.
 */
#include "tasklist/view_settings.h"

#include "settings/keys.h"
#include "settings/settings_store.h"
#include "store/workspace.h"
#include "tasklist/column_layout.h"
#include "tasklist/view_builder.h"

void LoadSortSettings(const SettingsStore& store, SortState& sort)
{
    sort.SortColumn =
        ColumnKindFromNumber(store.Read(keys::SortingColumn)).value_or(ColumnKind::TaskName);
    sort.SortAscending = store.Read(keys::SortingDirection);
    sort.AdvancedSort = store.Read(keys::AdvancedSort);
    sort.Keys[0] = SortKeyFromNumber(store.Read(keys::PrimKey));
    sort.Keys[1] = SortKeyFromNumber(store.Read(keys::SecKey));
    sort.Keys[2] = SortKeyFromNumber(store.Read(keys::TerKey));
    sort.Ascending[0] = store.Read(keys::PrimDir);
    sort.Ascending[1] = store.Read(keys::SecDir);
    sort.Ascending[2] = store.Read(keys::TerDir);
}

void LoadFilterSettings(const SettingsStore& store, FilterState& filter, const QDate& today)
{
    filter.ShowChecked = store.Read(keys::ShowChecked);
    filter.ProjectFilter.Assign(store.Read(keys::FilterProject));
    filter.AssigneeFilter.Assign(store.Read(keys::FilterAssignee));
    // Gives the limit the value of choice 0 before the stored choice is looked at.
    filter.DeadlineLimit = DeadlineLimitFor(0, today);
    // An unknown choice would check no Deadline item and filter nothing: read it as "all".
    filter.DeadlineChoice = store.Read(keys::FilterDate);
    // A stored 9 has the limit -1 and becomes 0. This must precede ApplyDeadlineChoice, which
    // ignores choices outside 0..7 and would leave choice and limit disagreeing.
    if (DeadlineLimitFor(filter.DeadlineChoice, today) < 0)
        filter.DeadlineChoice = 0;
    ApplyDeadlineChoice(filter, filter.DeadlineChoice, today);
}

void LoadViewSettings(const SettingsStore& store, FilterState& filter, SortState& sort,
                      const QDate& today)
{
    LoadSortSettings(store, sort);
    LoadFilterSettings(store, filter, today);
}

void SaveViewSettings(SettingsStore& store, const FilterState& filter, const SortState& sort)
{
    // A named object, so that it lives until the function returns and spans all the writes below.
    SettingsBatch batch(store);
    store.Write(keys::ShowChecked, filter.ShowChecked);
    store.Write(keys::SortingColumn, KindNumber(sort.SortColumn));
    store.Write(keys::SortingDirection, sort.SortAscending);
    store.Write(keys::PrimKey, KindNumber(sort.Keys[0]));
    store.Write(keys::SecKey, KindNumber(sort.Keys[1]));
    store.Write(keys::TerKey, KindNumber(sort.Keys[2]));
    store.Write(keys::PrimDir, sort.Ascending[0]);
    store.Write(keys::SecDir, sort.Ascending[1]);
    store.Write(keys::TerDir, sort.Ascending[2]);
    store.Write(keys::AdvancedSort, sort.AdvancedSort);
    store.Write(keys::FilterProject, filter.ProjectFilter.Names());
    store.Write(keys::FilterAssignee, filter.AssigneeFilter.Names());
    // Only the choice is written: a limit counted from today would be out of date when loaded on
    // another day.
    store.Write(keys::FilterDate, filter.DeadlineChoice);
}
