#pragma once

#include <QDialog>
#include <memory>

namespace Ui {
class NameEntryDialog;
}
class Prompts;

// The name entry dialog of the projects and assignees lists. The caller sets the caption and
// the name and reads the name back after OK.
class NameEntryDialog : public QDialog {
    Q_OBJECT
public:
    explicit NameEntryDialog(Prompts& prompts, QWidget* parent = nullptr);
    ~NameEntryDialog() override;

    void SetName(const QString& name);
    // As typed, with TAB, CR and LF as blanks.
    QString Name() const;

    void accept() override;
    void showHelp();

protected:
    void showEvent(QShowEvent* event) override;

private:
    std::unique_ptr<Ui::NameEntryDialog> ui;
    Prompts& prompts;
};
