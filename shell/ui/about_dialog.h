/*
 * Declares the about box, which owns its generated form but only borrows the prompts.
 */
#pragma once

#include <QDialog>
#include <memory>

namespace Ui {
class AboutDialog;
}
class Prompts;

class AboutDialog : public QDialog {
    Q_OBJECT
public:
    AboutDialog(Prompts& prompts, QWidget* parent = nullptr);
    ~AboutDialog() override;

private:
    std::unique_ptr<Ui::AboutDialog> ui;
    Prompts& prompts;
};
