#!/usr/bin/python3
"""Reads the program's accessible tree over AT-SPI, as a screen reader does, and fails on every
control it could not name.

Run by accessible_tree.sh inside a private display and D-Bus session: it starts the program
(argv[1]) with the accessibility bridge on, checks the alarm dialog of the task due now, opens
the main window's dialogs through their menu items and buttons and checks each window's whole
tree, hidden pages included; then it starts the program again with password protection on and
checks the password dialog. It also checks what the task table and the month grid tell about
their cells.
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


def window(app, title, exact=False):
    for w in children(app):
        if w is not None and (w.name == title if exact else w.name.startswith(title)) and \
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


def button(win, name, role=pyatspi.ROLE_PUSH_BUTTON):
    return find(win, lambda a: a.getRole() == role and a.name == name)


def gone(acc):
    try:
        return not acc.getState().contains(pyatspi.STATE_SHOWING)
    except Exception:
        return True


class Session:
    """The program's windows as a screen reader meets them, and what it could not name."""

    def __init__(self, app):
        self.app = app
        self.faults = []

    def window(self, title, exact=False):
        return wait_for(f"the window {title}", lambda: window(self.app, title, exact))

    def check(self, title, exact=False):
        """Checks the window with this title and gives it back."""
        win = self.window(title, exact)
        self.faults += [f"{title}: {p}" for p in unnamed(win)]
        return win

    def close(self, win, title, closer, exact=False):
        press(wait_for(f"the button {closer} of {title}", lambda: button(win, closer)))
        wait_for(f"{title} to close", lambda: window(self.app, title, exact) is None)

    def dialog(self, opener, title, closer, inside=None):
        """Opens a dialog by pressing `opener`, checks it, runs inside(dialog), closes it."""
        press(opener)
        win = self.check(title)
        if inside:
            inside(win)
        self.close(win, title, closer)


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


def start(program):
    env = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_QPA_PLATFORM="xcb")
    log = open(os.path.join(os.environ["HOME"], "program.log"), "ab")
    proc = subprocess.Popen([program], env=env, stdout=log, stderr=subprocess.STDOUT)
    app = wait_for("the program on the accessibility bus", lambda: application(proc.pid),
                   timeout=60)
    return proc, Session(app)


def stop(proc, faults, ended=False):
    if not ended:
        proc.send_signal(signal.SIGTERM)
    try:
        proc.wait(timeout=60)
    except subprocess.TimeoutExpired:
        proc.kill()
        proc.wait()
    if proc.returncode != 0:
        faults.append(f"the program ended with status {proc.returncode}")


def main_window_and_dialogs(s):
    main_window = s.window("Tasklane PRO - ")
    # The task due now rings at the start.
    alarm = s.check("Tasklane Alarm")
    s.close(alarm, "Tasklane Alarm", "Disable alarm")

    wait_for("the task table", lambda: find(
        main_window, lambda a: a.getRole() == pyatspi.ROLE_TABLE_CELL), 30)
    s.faults += [f"main window: {p}" for p in unnamed(main_window)]
    s.faults += check_table(main_window)
    press(wait_for("the monthly view button",
                   lambda: find(main_window, lambda a: a.name == "Monthly view" and
                                a.getRole() in (pyatspi.ROLE_CHECK_BOX,
                                                pyatspi.ROLE_TOGGLE_BUTTON,
                                                pyatspi.ROLE_PUSH_BUTTON))))
    s.faults += check_month_grid(main_window)

    def item(name):
        return wait_for(f"the menu item {name}", lambda: menu_item(main_window, name))

    def password_setup(options):
        # The button waits for protection to be ticked; Cancel in the options forgets both.
        press(wait_for("the protection box", lambda: button(
            options, "Enable password protection", pyatspi.ROLE_CHECK_BOX)))
        s.dialog(wait_for("the password button", lambda: button(options, "Set password...")),
                 "Password setup", "Cancel")

    def preview(gallery):
        s.dialog(wait_for("the preview button", lambda: button(gallery, "Preview...")),
                 "Print preview", "Close")

    # Each dialog through its menu item, checked, then closed with its own button.
    dialogs = [("Add...", "Task properties", "Cancel", None),
               ("Options...", "Options", "Cancel", password_setup),
               ("Filter...", "Filter", "Cancel", None),
               ("Find...", "Find", "Close", None),
               ("Special days list...", "Special days", "Close", None),
               ("3-level sort setup...", "Sort setup", "Cancel", None),
               ("Export tasks...", "Export tasks", "Cancel", None),
               ("Import tasks...", "Import wizard", "Cancel", None),
               ("Print...", "Print report", "Close", preview),
               ("View Task log...", "Task log", "Close", None),
               ("Purge tasks to log...", "Purge tasks to log", "Cancel", None),
               ("About Tasklane...", "About Tasklane PRO", "OK", None),
               ("Synchronization...", "Synchronization", "Cancel", None),
               ("Database manager...", "Database manager", "Exit", None)]
    for name, title, closer, inside in dialogs:
        s.dialog(item(name), title, closer, inside)

    # Restoring: the folder (the backup's, where the folder dialog starts), then the choice
    # between replacing and merging, which Cancel ends with messages.
    press(item("Restore data..."))
    folder = s.window("Restore data")
    press(wait_for("the Choose button", lambda: button(folder, "Choose")))
    choice = s.check("Tasklane PRO", exact=True)
    press(wait_for("the Cancel button of the choice", lambda: button(choice, "Cancel")))
    wait_for("the choice to close", lambda: gone(choice))
    # Then messages (nothing restored, the restore over), each answered with OK.
    for _ in range(2):
        told = s.check("Tasklane PRO", exact=True)
        press(wait_for("the OK button of the message", lambda: button(told, "OK")))
        wait_for("the message to close", lambda: gone(told))

    # The help window stays open beside the main window.
    press(item("Help topics"))
    s.check("Tasklane PRO Help")


def main():
    program = sys.argv[1]
    cli = os.path.join(os.path.dirname(program), "tasklane-cli")
    faults = []
    proc, s = start(program)
    try:
        main_window_and_dialogs(s)
    finally:
        stop(proc, s.faults)
    faults += s.faults

    # With protection on, the password comes before the main window; Cancel ends the program.
    subprocess.run([cli, "config", "set", "Other", "MoreInfo", "1"], check=True,
                   stdout=subprocess.DEVNULL)
    proc, s = start(program)
    ended = False
    try:
        startup = s.check("Tasklane PRO", exact=True)
        s.close(startup, "Tasklane PRO", "Cancel", exact=True)
        ended = True
    finally:
        stop(proc, s.faults, ended)
    faults += s.faults

    if faults:
        print("controls a screen reader cannot name or read:")
        for f in faults:
            print("  " + f)
        return 1
    print("accessible tree: every control has a name")
    return 0


if __name__ == "__main__":
    sys.exit(main())
