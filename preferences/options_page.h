#pragma once

class SettingsStore;

// One page of the options dialog. The dialog loads every page when it opens, and on OK saves
// every page inside one settings batch, then lets each page write the files it owns.
class OptionsPage {
public:
    virtual ~OptionsPage() = default;
    virtual void LoadOptions(const SettingsStore& store) = 0;
    virtual void SaveOptions(SettingsStore& store) = 0;
    // "Defaults": sets the page's controls (not the settings) to the program's defaults.
    virtual void SetDefaults() {}
    // After SaveOptions on OK; false keeps the dialog open (the page has told the user why).
    virtual bool WriteFiles() { return true; }
};
