/*
 * Registers actions under their object names, in a hash for lookup and a list that keeps
 * registration order. The first action of a name wins; later ones are ignored.
 */
#include "shell/ui/command_registry.h"

#include <QMenu>

void CommandRegistry::AddActionsOf(const QObject* owner)
{
    for (QAction* action : owner->findChildren<QAction*>()) {
        // A sub-menu's own action carries the menu's name; it is no command.
        if (!action->objectName().isEmpty() && !action->menu())
            Add(action);
    }
}

void CommandRegistry::Add(QAction* action)
{
    if (byId.contains(action->objectName()))
        return;
    byId.insert(action->objectName(), action);
    ordered.append(action);
}

QAction* CommandRegistry::Find(CommandId id) const
{
    QAction* action = byId.value(id.Text());
    if (!action)
        qWarning("no command %s", id.Text().data());
    return action;
}

// Call this after the last On: connecting a command later does not enable it again.
void CommandRegistry::DisableUnbuilt() const
{
    for (QAction* action : ordered) {
        if (!built.contains(action))
            action->setEnabled(false);
    }
}
