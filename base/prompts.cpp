/*
 * Supplies the fixed answers for when nobody can be asked, and checks the stored switch before a
 * confirmation is shown.
 */
#include "base/prompts.h"

#include "settings/settings_store.h"

bool UnattendedPrompts::Confirm(const ConfirmKey&, const QString&)
{
    return false;
}

Answer UnattendedPrompts::Ask(BoxKind, Buttons buttons, const QString&)
{
    switch (buttons) {
    case Buttons::Ok:
        return Answer::Ok;
    case Buttons::YesNo:
        return Answer::No;
    case Buttons::YesNoCancel:
        return Answer::Cancel;
    case Buttons::RetryDiscardCancel:
        return Answer::Discard;
    }
    return Answer::Cancel;
}

bool ConfirmAction(const SettingsStore& store, Prompts& prompts, const ConfirmKey& key,
                   const QString& question)
{
    // A stored false gives true without calling `prompts`, so even the unattended answers cannot
    // decline here.
    if (!store.Read(key))
        return true;
    return prompts.Confirm(key, question);
}
