/*
 * Decides from the settings which picture the tray icon shows, whether the date must be watched,
 * and whether a restore asks for the password.
 */
#include "shell/window_options.h"

#include "settings/keys.h"
#include "settings/settings_store.h"

TrayIconChoice ChooseTrayIcon(int iconStyle, bool starIcon, int dayOfMonth, bool specialDay)
{
    TrayIconChoice choice;
    if (iconStyle == 0) {
        choice.picture = TrayProgramPicture;
        choice.dateTracking = false;
    } else if (iconStyle == 1) {
        choice.picture = dayOfMonth;
        choice.dateTracking = true;
    }
    // Comes after the style so that it overrides it: style 0 with the star on still tracks the
    // date, showing picture 0 on an ordinary day and 33 on a special one.
    if (starIcon) {
        choice.dateTracking = true;
        if (specialDay)
            choice.picture = TrayStarPicture;
    }
    return choice;
}

TrayIconChoice ChooseTrayIcon(const SettingsStore& store, int dayOfMonth, bool specialDay)
{
    return ChooseTrayIcon(store.Read(keys::IconStyle), store.Read(keys::StarIcon), dayOfMonth,
                          specialDay);
}

bool RestoreAsksPassword(const SettingsStore& store, bool hiddenInTray)
{
    return hiddenInTray && store.Read(keys::EveryInfo) != 0 && store.Read(keys::MoreInfo);
}
