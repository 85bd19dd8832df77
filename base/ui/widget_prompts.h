#pragma once

#include "base/prompts.h"
#include "base/ui/modal_runner.h"

#include <QPointer>
#include <QWidget>

class SettingsStore;

// The window a box shown now belongs to and shows above: the modal dialog in front when there is
// one (it would block the box's window otherwise), else the asking window, else `owner`, each
// only while it is on screen. Never a hidden or minimized window: a box there would be out of
// sight while the dialog that waits for it takes no clicks. Null: a box of its own.
QWidget* BoxParent(QWidget* owner);

// The program's answers to the questions of the core: the confirmation box and message boxes,
// shown over BoxParent(owner).
class WidgetPrompts final : public Prompts {
public:
    WidgetPrompts(SettingsStore& store, QWidget* owner);
    void SetOwner(QWidget* w) { owner = w; }
    // How the boxes run (a test answers them through it); empty means exec().
    void SetRunner(ModalRunner r) { runner = std::move(r); }
    // From now on no box is shown: the questions get UnattendedPrompts' answers.
    void AnswerUnattended() { unattended = true; }

    bool Confirm(const ConfirmKey& key, const QString& question) override;
    Answer Ask(BoxKind kind, Buttons buttons, const QString& text) override;

private:
    int Run(QDialog& box, QWidget* parent) const;

    SettingsStore& store;
    QPointer<QWidget> owner;
    ModalRunner runner;
    bool unattended = false;
};

// The questions a window asks through prompts it was handed (the main window's, say): their
// boxes show above that window. For a window that is not modal; a modal one has its boxes
// anyway.
class PromptsOver final : public Prompts {
public:
    PromptsOver(Prompts& base, QWidget* window)
        : base(base)
        , window(window)
    {
    }
    bool Confirm(const ConfirmKey& key, const QString& question) override;
    Answer Ask(BoxKind kind, Buttons buttons, const QString& text) override;

private:
    Prompts& base;
    QPointer<QWidget> window;
};
