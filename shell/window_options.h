#pragma once

#include <optional>

class SettingsStore;

// The tray's pictures: 0 the program icon, 1 to 31 the calendar page of that day of the month,
// 33 the star of a special day.
inline constexpr int TrayProgramPicture = 0;
inline constexpr int TrayStarPicture = 33;

// What the tray icon shows and whether the day change must be watched for it.
struct TrayIconChoice {
    std::optional<int> picture;        // unset: the picture stays as it is
    std::optional<bool> dateTracking;  // unset: unchanged
};
// "Icon" / "IconStyle" 0 the program icon, 1 today's calendar page, any other value neither;
// with "StarIcon" on, the star on a special day whatever the style.
TrayIconChoice ChooseTrayIcon(int iconStyle, bool starIcon, int dayOfMonth, bool specialDay);
TrayIconChoice ChooseTrayIcon(const SettingsStore& store, int dayOfMonth, bool specialDay);

// Whether bringing the window back from the tray asks for the password: only when it is asked
// at every activation, protection is on, and the window was hidden.
bool RestoreAsksPassword(const SettingsStore& store, bool hiddenInTray);
