#pragma once

#include "tasklist/filter_choice.h"

#include <QDialog>
#include <memory>

namespace Ui {
class FilterDialog;
}
class QButtonGroup;
class QCheckBox;
class QLineEdit;
class QListWidget;
class QToolButton;
class SettingsStore;

// The filter dialog: projects and assignees to show, by check marks or by a mask, and the
// deadline. It shows what it showed when it was last closed, not the current filter; on OK
// the caller applies Choice() (ApplyFilterChoice).
class FilterDialog : public QDialog {
    Q_OBJECT
public:
    FilterDialog(SettingsStore& store, const QStringList& projects, const QStringList& assignees,
                 QWidget* parent = nullptr);
    ~FilterDialog() override;

    FilterChoice Choice() const;
    void done(int result) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // One side of the dialog: the projects or the assignees.
    struct Side {
        QLineEdit* mask;
        QToolButton* apply;
        QListWidget* list;
        QCheckBox* dontCare;
    };
    void ShowChoice(const FilterChoice& choice);
    static void Fill(const Side& side, const QStringList& names, const QStringList& checked);
    static QStringList Checked(const Side& side);
    static void ApplyMask(const Side& side);
    static void FollowDontCare(const Side& side);
    void applyProjectMask();
    void applyAssigneeMask();
    void clearChecks();
    void followProjectChecks();
    void followAssigneeChecks();
    void showHelp();

    std::unique_ptr<Ui::FilterDialog> ui;
    SettingsStore& store;
    QButtonGroup* dates = nullptr;
    Side projects{};
    Side assignees{};
};
