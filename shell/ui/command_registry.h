#pragma once

#include "shell/command_ids.h"

#include <QAction>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

// The window's commands by id (shell/command_ids.h): menus, the toolbar, the tray menu and the
// shortcuts find each QAction here. Owned by the window, not a singleton.
class CommandRegistry {
public:
    // Registers every QAction among the children of `owner` that has an object name.
    void AddActionsOf(const QObject* owner);
    void Add(QAction* action);
    // The action, or null when there is none of that id (a warning names it).
    QAction* Find(CommandId id) const;
    QList<QAction*> All() const { return ordered; }

    // Connects a command to what it does; the command counts as built.
    template <typename Receiver, typename Slot>
    QAction* On(CommandId id, const Receiver* receiver, Slot slot)
    {
        QAction* action = Find(id);
        if (action) {
            QObject::connect(action, &QAction::triggered, receiver, std::move(slot));
            built.insert(action);
        }
        return action;
    }
    // Commands that nothing was connected to stay visible but disabled.
    void DisableUnbuilt() const;

private:
    QHash<QString, QAction*> byId;
    QList<QAction*> ordered;
    QSet<QAction*> built;
};
