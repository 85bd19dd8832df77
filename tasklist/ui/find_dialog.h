#pragma once

#include "tasklist/search.h"

#include <QAbstractTableModel>
#include <QDialog>

#include <functional>
#include <memory>

namespace Ui {
class FindDialog;
}
class Prompts;
class Workspace;

// The results table: one line per hit, or one empty line when there is none.
class SearchResultsModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    void SetHits(QList<SearchHit> found);
    const QList<SearchHit>& Hits() const { return hits; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    QList<SearchHit> hits;
};

// Where "Go to selected result" takes the user; each returns false when it could not.
struct FindTargets {
    // Shows the diary page on that day (the diary box's text kept under its own day first).
    std::function<bool(const QDate&)> showDiaryDay;
    // Makes a row of the view table the selected line of the task list.
    std::function<bool(int viewRow)> selectTask;
};

// The find dialog. It lives for the whole run, so its history and its choices carry over; every
// showing starts from Reset. A task-log hit chosen with "Go to selected result" is left in
// Workspace::LogRowToShow for the opener to show.
class FindDialog : public QDialog {
    Q_OBJECT
public:
    FindDialog(Workspace& ws, Prompts& prompts, QWidget* parent = nullptr);
    ~FindDialog() override;

    void SetTargets(FindTargets targets);
    // The openers: from the main window every place can be searched; from the task log viewer
    // only the log ("Active tasks" and "Diary" hidden and cleared).
    void PrepareFromMain();
    void PrepareFromLog();

    SearchCriteria Criteria() const;
    const QList<SearchHit>& Hits() const { return results->Hits(); }
    bool Expanded() const;

    void find();
    void resetSearch();
    void goToHit();
    void showHelp();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void ApplyRadioRule();
    void SetCriteriaEnabled(bool enabled);
    void SetExpanded(bool expanded);
    void ShowResults(QList<SearchHit> hits);

    std::unique_ptr<Ui::FindDialog> ui;
    Workspace& ws;
    Prompts& prompts;
    SearchResultsModel* results = nullptr;
    FindTargets targets;
};
