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
    // The same, with the box over `window` instead of the owner.
    bool ConfirmOver(QWidget* window, const ConfirmKey& key, const QString& question);
    Answer AskOver(QWidget* window, BoxKind kind, Buttons buttons, const QString& text);

private:
    SettingsStore& store;
    QPointer<QWidget> owner;
    bool unattended = false;
};

// The questions a window asks that stands over the owner of `base` (the alarm dialog): the
// answers of `base`, with the boxes over `window`. Prompts that show no box answer as they are.
class WindowPrompts final : public Prompts {
public:
    WindowPrompts(Prompts& base, QWidget* window);

    bool Confirm(const ConfirmKey& key, const QString& question) override;
    Answer Ask(BoxKind kind, Buttons buttons, const QString& text) override;

private:
    Prompts& base;
    QPointer<QWidget> window;
};
