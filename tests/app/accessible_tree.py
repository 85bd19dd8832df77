#!/usr/bin/python3
"""Reads the program's accessible tree over AT-SPI, as a screen reader does, and fails on every
control it could not name.

Run by accessible_tree.sh inside a private display and D-Bus session: it starts the program
(argv[1]) with the accessibility bridge on, opens the main window's dialogs through their menu
items and checks each window's whole tree, hidden pages included. It also checks what the task
table and the month grid tell about their cells.
"""

import os
import signal
import subprocess
import sys
import time

import pyatspi
from gi.repository import GLib

# Roles a user operates; each needs a name.
INTERACTIVE = {
    pyatspi.ROLE_PUSH_BUTTON, pyatspi.ROLE_TOGGLE_BUTTON, pyatspi.ROLE_CHECK_BOX,
    pyatspi.ROLE_RADIO_BUTTON, pyatspi.ROLE_SPIN_BUTTON, pyatspi.ROLE_TEXT,
    pyatspi.ROLE_PASSWORD_TEXT, pyatspi.ROLE_COMBO_BOX, pyatspi.ROLE_TABLE,
    pyatspi.ROLE_TREE_TABLE, pyatspi.ROLE_LIST, pyatspi.ROLE_TREE, pyatspi.ROLE_SLIDER,
    pyatspi.ROLE_PAGE_TAB, pyatspi.ROLE_DATE_EDITOR,
}
# A focusable object of one of these roles is a custom control that tells nothing of itself.
ANONYMOUS = {pyatspi.ROLE_FILLER, pyatspi.ROLE_PANEL, pyatspi.ROLE_UNKNOWN}
# Their children are data (cells, lines, menu entries), named by their text or not at all.
DATA_HOLDERS = {pyatspi.ROLE_TABLE, pyatspi.ROLE_TREE_TABLE, pyatspi.ROLE_LIST,
                pyatspi.ROLE_TREE, pyatspi.ROLE_MENU_BAR, pyatspi.ROLE_POPUP_MENU,
                pyatspi.ROLE_MENU, pyatspi.ROLE_COMBO_BOX}

TIMEOUT = 30


def wait_for(what, probe, timeout=TIMEOUT):
    """The first true result of probe(), retried while the tree is still being built."""
    end = time.monotonic() + timeout
    while True:
        try:
            found = probe()
        except Exception:  # an object that went away between two calls
            found = None
        if found:
            return found
        if time.monotonic() > end:
            raise SystemExit(f"accessible tree: timed out waiting for {what}")
        time.sleep(0.2)


def children(acc):
    try:
        return [acc.getChildAtIndex(i) for i in range(acc.childCount)]
    except Exception:
        return []


def find(root, match, depth=0):
    if root is None or depth > 40:
        return None
    try:
        if match(root):
            return root
    except Exception:
        return None
    for child in children(root):
        found = find(child, match, depth + 1)
        if found:
            return found
    return None


def path_of(acc):
    parts = []
    while acc is not None and acc.getRole() != pyatspi.ROLE_APPLICATION:
        parts.append(f"{acc.getRoleName()} '{acc.name}'")
        acc = acc.parent
    return " < ".join(parts)


def unnamed(root):
    """Every control below root that a screen reader would announce by its role alone."""
    found = []

    def visit(acc, depth):
        if acc is None or depth > 40:
            return
        role = acc.getRole()
        states = acc.getState()
        needs_name = role in INTERACTIVE or (
            role in ANONYMOUS and states.contains(pyatspi.STATE_FOCUSABLE))
        # A name of marks alone ("...", "«") is read out as punctuation.
        if needs_name and not any(c.isalnum() for c in acc.name):
            found.append(path_of(acc))
        if role == pyatspi.ROLE_COMBO_BOX:
            # An editable one is typed into through its text box, which needs a name too.
            for child in children(acc):
                if child.getRole() == pyatspi.ROLE_TEXT and not any(c.isalnum() for c in child.name):
                    found.append(path_of(child))
            return
        if role in DATA_HOLDERS:
            return
        for child in children(acc):
            visit(child, depth + 1)

    visit(root, 0)
    return found


def application(pid):
    desktop = pyatspi.Registry.getDesktop(0)
    for app in children(desktop):
        if app is not None and app.get_process_id() == pid:
            return app
    return None


def window(app, title):
    for w in children(app):
        if w is not None and w.name.startswith(title) and \
                w.getState().contains(pyatspi.STATE_SHOWING):
            return w
    return None


def press(acc):
    action = acc.queryAction()
    names = [action.getName(i) for i in range(action.nActions)]
    index = next((names.index(n) for n in ("press", "click", "toggle") if n in names), 0)
    try:
        action.doAction(index)
    except GLib.Error:
        pass  # a modal dialog opened by the action answers only once it closes


def menu_item(main, name):
    return find(main, lambda a: a.getRole() == pyatspi.ROLE_MENU_ITEM and a.name == name)


def button(win, name):
    return find(win, lambda a: a.getRole() == pyatspi.ROLE_PUSH_BUTTON and a.name == name)


def check_table(main):
    """The task table names its completion column and tells a completed task by its first
    cell's checked state, and a task's priority, overdue state and marks as text."""
    faults = []
    table = find(main, lambda a: a.getRole() == pyatspi.ROLE_TABLE and a.name == "Tasks")
    if table is None:
        return ["no table named 'Tasks' in the main window"]
    ti = table.queryTable()
    header = ti.getColumnHeader(0)
    if header is None or not header.name:
        faults.append("the task table's first column header has no name")
    rows = {}
    for r in range(ti.nRows):
        name_cell = ti.getAccessibleAt(r, 1)
        rows[name_cell.name] = r
    done = rows.get("Paid the rent")
    if done is None:
        faults.append("the completed task is not in the table")
    else:
        cell = ti.getAccessibleAt(done, 0)
        if not cell.getState().contains(pyatspi.STATE_CHECKED):
            faults.append("a completed task's first cell is not checked")
    late = rows.get("Call the plumber")
    if late is None:
        faults.append("the overdue task is not in the table")
    else:
        text = ti.getAccessibleAt(late, 1).description
        for word in ("overdue", "high priority", "notes", "attached file"):
            if word not in text:
                faults.append(f"the overdue task's name cell does not tell '{word}': '{text}'")
    return faults


def check_month_grid(main):
    grid = find(main, lambda a: a.getRole() == pyatspi.ROLE_TABLE and a.name == "Month")
    if grid is None:
        return ["no month grid table named 'Month'"]
    faults = []
    days = [c for c in children(grid) if c.getRole() == pyatspi.ROLE_TABLE_CELL and c.name]
    if len(days) < 28:
        faults.append(f"the month grid shows {len(days)} named day cells")
    if not any("tasks due" in c.description for c in days):
        faults.append("no day cell of the month grid tells of its tasks due")
    return faults


def main():
    program = sys.argv[1]
    env = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_QPA_PLATFORM="xcb")
    log = open(os.path.join(os.environ["HOME"], "program.log"), "wb")
    proc = subprocess.Popen([program], env=env, stdout=log, stderr=subprocess.STDOUT)
    faults = []
    try:
        app = wait_for("the program on the accessibility bus", lambda: application(proc.pid),
                       timeout=60)
        main_window = wait_for("the main window", lambda: window(app, "Tasklane PRO"), 60)
        wait_for("the task table", lambda: find(
            main_window, lambda a: a.getRole() == pyatspi.ROLE_TABLE_CELL), 30)
        faults += [f"main window: {p}" for p in unnamed(main_window)]
        faults += check_table(main_window)
        press(wait_for("the monthly view button",
                       lambda: find(main_window, lambda a: a.name == "Monthly view" and
                                    a.getRole() in (pyatspi.ROLE_CHECK_BOX,
                                                    pyatspi.ROLE_TOGGLE_BUTTON,
                                                    pyatspi.ROLE_PUSH_BUTTON))))
        faults += check_month_grid(main_window)

        # Each dialog through its menu item, checked, then closed with its own button.
        dialogs = [("Add...", "Task properties", "Cancel"),
                   ("Options...", "Options", "Cancel"),
                   ("Filter...", "Filter", "Cancel"),
                   ("Find...", "Find", "Close"),
                   ("Special days list...", "Special days", "Close"),
                   ("3-level sort setup...", "Sort setup", "Cancel"),
                   ("Export tasks...", "Export tasks", "Cancel"),
                   ("Print...", "Print report", "Close"),
                   ("View Task log...", "Task log", "Close"),
                   ("Database manager...", "Database manager", "Exit")]
        for item, title, closer in dialogs:
            press(wait_for(f"the menu item {item}", lambda: menu_item(main_window, item)))
            dialog = wait_for(f"the window {title}", lambda: window(app, title))
            faults += [f"{title}: {p}" for p in unnamed(dialog)]
            press(wait_for(f"the button {closer} of {title}", lambda: button(dialog, closer)))
            wait_for(f"{title} to close", lambda: window(app, title) is None)
    finally:
        proc.send_signal(signal.SIGTERM)
        try:
            proc.wait(timeout=60)
        except subprocess.TimeoutExpired:
            proc.kill()
            proc.wait()
    if proc.returncode != 0:
        faults.append(f"the program ended with status {proc.returncode}")
    if faults:
        print("controls a screen reader cannot name or read:")
        for f in faults:
            print("  " + f)
        return 1
    print("accessible tree: every control has a name")
    return 0


if __name__ == "__main__":
    sys.exit(main())
