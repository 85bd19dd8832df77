#pragma once

#include "shell/prompts.h"

#include <QPointer>
#include <QWidget>

class SettingsStore;

// The program's answers to the questions of the core: the confirmation box and message boxes,
// owned by the given window.
class WidgetPrompts final : public Prompts {
public:
    WidgetPrompts(SettingsStore& store, QWidget* owner);
    void SetOwner(QWidget* w) { owner = w; }
    // From now on no box is shown: the questions get UnattendedPrompts' answers.
    void AnswerUnattended() { unattended = true; }

    bool Confirm(const ConfirmKey& key, const QString& question) override;
    Answer Ask(BoxKind kind, Buttons buttons, const QString& text) override;

private:
    SettingsStore& store;
    QPointer<QWidget> owner;
    bool unattended = false;
};
