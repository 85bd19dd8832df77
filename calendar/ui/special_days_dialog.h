#pragma once

#include "base/prompts.h"

#include <QDialog>
#include <functional>
#include <memory>

namespace Ui {
class SpecialDaysDialog;
}
class QAbstractButton;
class QButtonGroup;
class SettingsStore;
class StringTable;
class TimeSource;
struct SpecialRule;

// The special days editor. It edits the rule table in place; `save` writes the special days
// file (after each addition, change or deletion and when the editor closes) and tells its own
// failures.
class SpecialDaysDialog : public QDialog {
    Q_OBJECT
public:
    SpecialDaysDialog(StringTable& rules, SettingsStore& store, Prompts& prompts,
                      const TimeSource& time, std::function<bool()> save,
                      QWidget* parent = nullptr);
    ~SpecialDaysDialog() override;

    bool Modified() const { return modified; }

    void newSpecialDay();
    void addSpecialDay();
    void changeSpecialDay();
    void deleteSpecialDay();
    void showHelp();
    // The Close button, Esc and the close box: asks first when a rule edit is not stored.
    void reject() override;

private:
    // The six rule controls, compared against the copy taken when a rule was shown or stored.
    struct RuleControls {
        bool byMonth = true;
        bool byWeek = false;
        int week = 0;
        int weekday = 0;
        int month = 1;
        int day = 1;
        bool operator==(const RuleControls&) const = default;
    };
    RuleControls Controls() const;
    void Remember();
    void CheckModified();
    void ChooseDayOfMonth();
    void ChooseDayOfWeek();
    void SetKind(bool byWeek);
    void DescriptionEdited(const QString& text);
    void ShowSelected();
    void FillList();
    bool HasSelection() const;
    // The table row of the selected entry, when it is still the current row.
    int SelectedRow() const;
    // Asks `question` unless it is switched off, then the selected entry's row; -1 when the
    // answer was No or the row is gone (told with message `failure`).
    int ConfirmedRow(const ConfirmKey& key, const QString& question, int failure);
    SpecialRule EditorRule() const;
    void StoreEditorRule();

    std::unique_ptr<Ui::SpecialDaysDialog> ui;
    StringTable& rules;
    SettingsStore& store;
    Prompts& prompts;
    const TimeSource& time;
    std::function<bool()> save;
    QButtonGroup* weekGroup = nullptr;
    QButtonGroup* weekdayGroup = nullptr;
    RuleControls remembered;
    bool modified = false;
    bool filling = false;
};
