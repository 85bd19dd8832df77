#pragma once

#include "exchange/import_rows.h"
#include "store/string_table.h"

#include <QDialog>

#include <memory>
#include <optional>

namespace Ui {
class ImportWizard;
}
class ImportPreviewModel;
class Prompts;
class SettingsStore;
class TimeSource;

// The import wizard: a TAB or semicolon file whose columns the user pairs with task fields, or
// a calendar file read as it is; the new tasks go to the top of the task table. The wizard is
// handed the task table and hands back the table with the import: the caller applies it when
// ChangedTasks(), and rebuilds the view afterwards however the wizard was left.
class ImportWizard : public QDialog {
    Q_OBJECT
public:
    ImportWizard(const StringTable& tasks, SettingsStore& store, Prompts& prompts,
                 const TimeSource& time, QWidget* parent = nullptr);
    ~ImportWizard() override;

    const ImportCount& Imported() const { return imported; }
    // Whether the task table changed: rows added, or tasks a calendar updated.
    bool ChangedTasks() const { return imported.rows > 0 || updatedTasks > 0; }
    // The task table with what was imported (the table handed in while nothing was).
    const StringTable& Result() const { return result ? *result : tasks; }
    StringTable TakeResult();

private:
    void nextPage();
    void previousPage();
    void matchField();
    void unmatchField();
    void chooseFile();
    // The separator of the chosen delimiter entry; none for typed text.
    std::optional<QChar> ChosenSeparator() const;
    bool OpenFile();
    void ImportPairs();
    void FillColumnList();
    void AddSourceField(int field);
    void ClearChoice();
    void ShowFinish(const QStringList& summary);
    // The table the import goes into: a copy of the one handed in, made at the first import.
    StringTable& Target();

    std::unique_ptr<Ui::ImportWizard> ui;
    const StringTable& tasks;
    std::optional<StringTable> result;
    Prompts& prompts;
    const TimeSource& time;
    ImportPreviewModel* preview = nullptr;
    StringTable fileRows;
    QStringList fieldNames;  // the entries of Source as the form shows them
    FieldColumnMap fieldColumnMap = UnpairedFieldColumnMap();
    ImportCount imported;
    int updatedTasks = 0;
};
