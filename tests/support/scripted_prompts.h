#pragma once

#include "base/prompts.h"

#include <QList>
#include <QStringList>

#include <functional>

class SettingsStore;

// Answers the questions of a command from a script given in advance and records them.
class ScriptedPrompts final : public Prompts {
public:
    explicit ScriptedPrompts(SettingsStore* store = nullptr)
        : store(store)
    {
    }

    // Confirmations: the answer, and whether "don't ask again" is ticked.
    void QueueConfirm(bool yes, bool dontAskAgain = false) { confirms.append({yes, dontAskAgain}); }
    void QueueAnswer(Answer a) { answers.append(a); }

    bool Confirm(const ConfirmKey& key, const QString& question) override;
    Answer Ask(BoxKind kind, Buttons buttons, const QString& text) override;

    QStringList questions;  // every confirmation asked, in order
    QStringList messages;   // every message box shown, in order
    QList<BoxKind> kinds;
    // Runs while a message box would be up: what the program has done by then.
    std::function<void(const QString& text)> whileShown;

private:
    struct Scripted {
        bool yes;
        bool dontAskAgain;
    };
    SettingsStore* store;
    QList<Scripted> confirms;
    QList<Answer> answers;
};
