#pragma once

#include "exchange/export_grid.h"
#include "exchange/icalendar.h"

#include <QDialog>

#include <functional>
#include <memory>
#include <optional>

namespace Ui {
class ExportDialog;
}
class DualList;
class Prompts;
class SettingsStore;
class StringTable;
class TimeSource;

// The file a save dialog chose and the file type it was chosen with.
struct ExportTarget {
    QString path;
    ExportFileType type = ExportFileType::Tab;
};
using ExportFileChooser =
    std::function<std::optional<ExportTarget>(QWidget* parent, const QString& folder)>;
// The desktop's save dialog with the export file types; it asks before replacing a file.
std::optional<ExportTarget> ChooseExportFile(QWidget* parent, const QString& folder);

// The export dialog: the tasks of the view, with the columns the user picks, or the whole task
// log, written to a TAB, semicolon or calendar file. It only reads the tables it is given.
class ExportDialog : public QDialog {
    Q_OBJECT
public:
    ExportDialog(const StringTable& view, const StringTable& log, SettingsStore& store,
                 Prompts& prompts, const TimeSource& time, QWidget* parent = nullptr);
    ~ExportDialog() override;

    // Replaces the save dialog (tests choose the file themselves).
    void SetFileChooser(ExportFileChooser chooser) { this->chooser = std::move(chooser); }
    // The chosen columns, in the order of the destination list.
    QList<ExportColumn> ChosenColumns() const;
    // Why a chosen file takes no export (it is a data file); empty when it may be written.
    void SetTargetCheck(std::function<QString(const QString&)> check)
    {
        targetCheck = std::move(check);
    }
    // The modes of the tasks file and the task log: an export is no more open than its data.
    void SetSourceModes(int tasks, int taskLog)
    {
        tasksMode = tasks;
        logMode = taskLog;
    }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void accept() override;
    void showHelp();
    // `delimited` makes the file for a separator, `calendar` the .ics file; only the one the
    // chosen type needs is made; `calendar` counts what it could not keep.
    void SaveGridToFile(const std::function<QByteArray(QChar)>& delimited,
                        const std::function<QByteArray(CalendarExportCount*)>& calendar,
                        int sourceMode);

    std::unique_ptr<Ui::ExportDialog> ui;
    const StringTable& view;
    const StringTable& log;
    SettingsStore& store;
    Prompts& prompts;
    const TimeSource& time;
    DualList* columns = nullptr;
    ExportFileChooser chooser = ChooseExportFile;
    int tasksMode = -1;
    int logMode = -1;
    std::function<QString(const QString&)> targetCheck;
};
