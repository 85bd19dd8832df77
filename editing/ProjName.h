#pragma once

#include <QDialog>
#include <memory>

namespace Ui {
class TfmProjName;
}
class Prompts;

// The name entry dialog of the projects and assignees lists. The caller sets the caption and
// the name and reads the name back after OK.
class TfmProjName : public QDialog {
    Q_OBJECT
public:
    explicit TfmProjName(Prompts& prompts, QWidget* parent = nullptr);
    ~TfmProjName() override;

    void SetName(const QString& name);
    // As typed, with TAB, CR and LF as blanks.
    QString Name() const;

    void btnOKClick();
    void btnHelpClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    std::unique_ptr<Ui::TfmProjName> ui;
    Prompts& prompts;
};
