/*
 * Starts the run with both dates set to today.
 */
#include "store/workspace.h"

#include "platform/time_source.h"

Workspace::Workspace(SettingsStore& store, const TimeSource& time)
    : store(store)
    , time(time)
{
    SelectedDate = LastSeenDate = time.Today();
}
