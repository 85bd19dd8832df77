#pragma once

#include "store/workspace.h"

#include <QDialog>
#include <memory>

namespace Ui {
class SortDialog;
}
class Prompts;
class SettingsStore;
struct SortState;

// The sort setup: up to three keys with a direction each. Sort closes the dialog only when
// no key is chosen twice; the caller then applies Keys() and Ascending() (ApplySortSetup).
class SortDialog : public QDialog {
    Q_OBJECT
public:
    SortDialog(SettingsStore& store, const SortState& sort, Prompts& prompts,
               QWidget* parent = nullptr);
    ~SortDialog() override;

    const ColumnKind* Keys() const { return keys; }  // NoSortKey for none
    const bool* Ascending() const { return ascending; }

private:
    void accept() override;
    void followPrimaryKey();
    void followSecondaryKey();
    void showHelp();

    std::unique_ptr<Ui::SortDialog> ui;
    Prompts& prompts;
    ColumnKind keys[3] = {NoSortKey, NoSortKey, NoSortKey};
    bool ascending[3] = {true, true, true};
};
