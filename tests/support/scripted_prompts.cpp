/*
 * Plays the user's part in a test: each question or box is recorded before it is answered from the
 * front of its queue. An empty queue gives No, Cancel or, where there is nothing else to press,
 * Ok.
 */
#include "tests/support/scripted_prompts.h"

#include "settings/settings_store.h"

bool ScriptedPrompts::Confirm(const ConfirmKey& key, const QString& question)
{
    questions.append(question);
    const Scripted s = confirms.isEmpty() ? Scripted{false, false} : confirms.takeFirst();
    // The confirmation box writes its setting when the box is ticked and Yes or No answered.
    if (s.dontAskAgain && store)
        store->Write(key, false);
    return s.yes;
}

Answer ScriptedPrompts::Ask(BoxKind kind, Buttons buttons, const QString& text)
{
    messages.append(text);
    kinds.append(kind);
    // The hook runs before the queue is looked at, so it can still queue the answer to this very
    // box.
    if (whileShown)
        whileShown(text);
    if (!answers.isEmpty())
        return answers.takeFirst();
    switch (buttons) {
    case Buttons::Ok:
        return Answer::Ok;
    case Buttons::YesNo:
    case Buttons::YesNoCancel:
        return Answer::No;
    case Buttons::RetryDiscardCancel:
        return Answer::Cancel;
    }
    return Answer::Cancel;
}
