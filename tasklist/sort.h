#pragma once

#include <QDialog>
#include <memory>

namespace Ui {
class TfmSort;
}
class Prompts;
class SettingsStore;
struct SortState;

// The sort setup: up to three keys with a direction each. Sort closes the dialog only when
// no key is chosen twice; the caller then applies Keys() and Ascending() (ApplySortSetup).
class TfmSort : public QDialog {
    Q_OBJECT
public:
    TfmSort(SettingsStore& store, const SortState& sort, Prompts& prompts,
            QWidget* parent = nullptr);
    ~TfmSort() override;

    const int* Keys() const { return keys; }  // column kinds, -1 = none
    const bool* Ascending() const { return ascending; }

private:
    void btnSortClick();
    void cbPrimKeyChange();
    void cbSecKeyChange();
    void btnHelpClick();

    std::unique_ptr<Ui::TfmSort> ui;
    Prompts& prompts;
    int keys[3] = {-1, -1, -1};
    bool ascending[3] = {true, true, true};
};
