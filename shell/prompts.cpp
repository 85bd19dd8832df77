/*
 * Reads the stored switch first; when it is off, no box is shown.
 */
#include "shell/prompts.h"

#include "settings/settings_store.h"

bool ConfirmAction(const SettingsStore& store, Prompts& prompts, const ConfirmKey& key,
                   const QString& question)
{
    if (!store.Read(key))
        return true;
    return prompts.Confirm(key, question);
}
