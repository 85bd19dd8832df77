#pragma once

#include "store/task_log.h"

#include <QDialog>
#include <memory>

namespace Ui {
class PurgeDialog;
}
class Prompts;
class Workspace;

// The purge dialog: which tasks go to the task log. OK asks "DataCleanup" (msg::ConfirmPurge,
// msg::PurgeRemoves) unless it is switched off; any answer but Yes keeps the dialog open with
// nothing moved. Otherwise the dialog closes with the choice, Mode() and Date(), and the caller
// purges (PurgeToLog).
class PurgeDialog : public QDialog {
    Q_OBJECT
public:
    PurgeDialog(Workspace& ws, Prompts& prompts, QWidget* parent = nullptr);
    ~PurgeDialog() override;

    PurgeMode Mode() const;
    QDate Date() const;

    void accept() override;
    void showHelp();

private:
    std::unique_ptr<Ui::PurgeDialog> ui;
    Workspace& ws;
    Prompts& prompts;
};
