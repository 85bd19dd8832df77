/*
 * Declares the dialog; it keeps a reference to Prompts, which must outlive it.
 */
#pragma once

#include <QDialog>
#include <memory>

namespace Ui {
class TAboutBox;
}
class Prompts;

class TAboutBox : public QDialog {
    Q_OBJECT
public:
    TAboutBox(Prompts& prompts, QWidget* parent = nullptr);
    ~TAboutBox() override;

private:
    std::unique_ptr<Ui::TAboutBox> ui;
    Prompts& prompts;
};
