#include "editing/ui/undo_controller.h"

#include "base/language.h"
#include "base/message_ids.h"
#include "base/prompts.h"
#include "shell/ui/command_registry.h"
#include "shell/ui/window_context.h"
#include "store/data_files.h"

#include <QAction>

UndoController::UndoController(WindowContext& context, QObject* parent)
    : QObject(parent)
    , context(context)
    , history(context.Work().tasks, context.Work().taskLog)
{
    CommandRegistry& commands = context.Commands();
    commands.On(cmd::Undo, this, &UndoController::undo);
    commands.On(cmd::Redo, this, &UndoController::redo);
    UpdateActions();
}

void UndoController::Reset()
{
    history.Reset();
    UpdateActions();
}

void UndoController::Record(int label)
{
    if (history.Record(label))
        UpdateActions();
}

int UndoController::LabelOf(const TaskChange& change)
{
    if (change.label)
        return change.label;
    using K = TaskChangeKind;
    switch (change.kind) {
    case K::Added:
        return msg::UndoAdd;
    case K::Edited:
    case K::EditCancelled:
        return msg::UndoEdit;
    case K::Deleted:
        return msg::UndoDelete;
    case K::Completion:
        return msg::UndoCheck;
    case K::RolledOver:
        return msg::UndoRollOver;
    case K::Changed:
        return msg::UndoAlarm;
    case K::NamesChanged:
    case K::OptionsChanged:
        return msg::UndoOptions;
    case K::None:
    case K::TasksReplaced:
        break;
    }
    return 0;
}

void UndoController::UpdateActions()
{
    auto show = [](QAction* item, bool can, int label, int plain, int named) {
        if (!item)
            return;
        item->setEnabled(can);
        item->setText(can && label ? MessageText(named).arg(MessageText(label))
                                   : MessageText(plain));
    };
    CommandRegistry& commands = context.Commands();
    show(commands.Find(cmd::Undo), history.CanUndo(), history.UndoLabel(), msg::UndoCaption,
         msg::UndoStepCaption);
    show(commands.Find(cmd::Redo), history.CanRedo(), history.RedoLabel(), msg::RedoCaption,
         msg::RedoStepCaption);
}

void UndoController::undo()
{
    Apply(false);
}

void UndoController::redo()
{
    Apply(true);
}

void UndoController::Apply(bool forward)
{
    // What was typed into the notes box is a step of its own, undone first.
    context.CommitNotes();
    const UndoEffect effect = forward ? history.Redo() : history.Undo();
    if (effect.done && effect.taskLog) {
        // The two files change as one, as the purge writes them. When they cannot, the step is
        // taken back: a task must not end up in both files, or in neither.
        SaveFunctions saves{&SaveTaskLog};
        if (effect.tasks)
            saves.prepend(&SaveTasks);
        QString error;
        if (!context.Session().WriteTables(saves, &error)) {
            if (forward)
                history.Undo();
            else
                history.Redo();
            UpdateActions();
            context.Questions().Tell(BoxKind::Error, MessageText(msg::StepNotSavedNotApplied) +
                                                         QStringLiteral("\n\n") + error);
            return;
        }
    }
    // The list, the tasks file, the alarms, the calendar marks and the tray follow as after
    // any change of many tasks; the history already agrees with the tables, so no step is made.
    if (effect.done && effect.tasks) {
        TaskChange change{TaskChangeKind::TasksReplaced, -1, false};
        change.saved = effect.taskLog;
        context.AfterTaskChange(change);
    }
    UpdateActions();
}
