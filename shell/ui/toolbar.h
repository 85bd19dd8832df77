#pragma once

#include "shell/toolbar_list.h"

#include <QFrame>
#include <QIcon>

class CommandRegistry;
class QAction;
class QLayout;
class QToolButton;
class SettingsStore;

// The toolbar's picture of that number: the desktop theme's icon, else our own.
QIcon ToolbarPicture(int imageIndex);

// "Toolbar": flat buttons, wrapping onto several rows, captions, the small caption font.
struct ToolbarLook {
    bool flat = true;
    bool wrap = false;
    bool captions = true;
    bool smallFont = true;
};
ToolbarLook LoadToolbarLook(const SettingsStore& store);

// The main window's toolbar, across the top of the window: one button for each ticked entry of
// a toolbar list, in its order, each running its command; separators between. It takes no
// keyboard focus; a button is enabled while its command is.
class MainToolbar final : public QFrame {
    Q_OBJECT
public:
    MainToolbar(CommandRegistry& commands, const ToolbarList& list, const ToolbarLook& look,
                QWidget* parent = nullptr);

    // The Checked button: its own picture and hint while completed tasks are shown, the other
    // picture and msg::ShowCompletedToolbar while they are hidden.
    void ShowCompletedState(bool shown);
    // The buttons' actions, left to right (separators have none).
    QList<QAction*> ButtonActions() const { return actions; }
    // Those of the buttons that find no room on the toolbar's row: the menu of the overflow
    // button at its right edge offers them.
    QList<QAction*> OverflowActions() const;
    QToolButton* OverflowButton() const { return more; }

private:
    QList<QAction*> actions;
    QList<QAction*> itemActions;  // by layout item, null for a separator
    class Layout;
    Layout* layout = nullptr;
    QToolButton* more = nullptr;
    QAction* showChecked = nullptr;
    bool completedHidden = false;
    QString shownTip, shownStatus;  // the Checked button's own hint, as translated
};

// Builds the toolbar that `list` describes in place of `old` (deleted), at the top of `host`'s
// layout.
MainToolbar* ReplaceToolbar(MainToolbar* old, QWidget& host, CommandRegistry& commands,
                            const ToolbarList& list, const ToolbarLook& look);
