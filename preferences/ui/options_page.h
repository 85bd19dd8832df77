#pragma once

class QWidget;
class SettingsStore;

// One page of the options dialog: its own widget with its own form, shown as a tab of the
// dialog. The dialog loads every page when it opens. On OK each page first writes the files it
// owns; only when every one was written are the pages' settings saved, inside one batch.
class OptionsPage {
public:
    virtual ~OptionsPage() = default;
    // The page's widget; its window title is the tab's caption, its object name the page's name.
    virtual QWidget* PageWidget() = 0;
    virtual void LoadOptions(const SettingsStore& store) = 0;
    virtual void SaveOptions(SettingsStore& store) = 0;
    // "Defaults": sets the page's controls (not the settings) to the program's defaults.
    virtual void SetDefaults() {}
    // First on OK; false keeps the dialog open with its changes (the page has told the user
    // why, and has put back what it had written itself).
    virtual bool WriteFiles() { return true; }
    // Puts back what WriteFiles wrote when a later page's files could not be written; the
    // changes stay in the controls for the next OK.
    virtual void UndoFiles() {}
    // Puts back the form's own texts (before a language file's are applied).
    virtual void Retranslate() {}
};
