#pragma once

#include "settings/key_types.h"

#include <QString>

class SettingsStore;

enum class BoxKind { Warning, Error, Information, Confirmation };
enum class Buttons { Ok, YesNo, YesNoCancel, RetryDiscardCancel };
enum class Answer { Ok, Yes, No, Cancel, Retry, Discard };

// A question that the user may switch off: a boolean of the "Confirmations" section.
using ConfirmKey = BoolKey;

// The questions a command asks. The program answers them with its dialogs, the command-line
// companion without waiting, tests with a script.
class Prompts {
public:
    virtual ~Prompts() = default;
    // The confirmation box; true means Yes. It writes the don't-ask-again choice itself.
    virtual bool Confirm(const ConfirmKey& key, const QString& question) = 0;
    virtual Answer Ask(BoxKind kind, Buttons buttons, const QString& text) = 0;
    void Tell(BoxKind kind, const QString& text) { Ask(kind, Buttons::Ok, text); }
};

// The answers when nobody may be there to give them (the system is ending the program): every
// question is declined or cancelled, a save that fails is given up, and nothing waits.
class UnattendedPrompts final : public Prompts {
public:
    bool Confirm(const ConfirmKey& key, const QString& question) override;
    Answer Ask(BoxKind kind, Buttons buttons, const QString& text) override;
};

// Asks unless the question is switched off, in which case the action goes ahead.
bool ConfirmAction(const SettingsStore& store, Prompts& prompts, const ConfirmKey& key,
                   const QString& question);
