#pragma once

class QWidget;
class SettingsStore;

// One page of the options dialog: its own widget with its own form, shown as a tab of the
// dialog. The dialog loads every page when it opens, and on OK saves every page inside one
// settings batch, then lets each page write the files it owns.
class OptionsPage {
public:
    virtual ~OptionsPage() = default;
    // The page's widget; its window title is the tab's caption, its object name the page's name.
    virtual QWidget* PageWidget() = 0;
    virtual void LoadOptions(const SettingsStore& store) = 0;
    virtual void SaveOptions(SettingsStore& store) = 0;
    // "Defaults": sets the page's controls (not the settings) to the program's defaults.
    virtual void SetDefaults() {}
    // After SaveOptions on OK; false keeps the dialog open (the page has told the user why).
    virtual bool WriteFiles() { return true; }
    // Puts back the form's own texts (before a language file's are applied).
    virtual void Retranslate() {}
};
