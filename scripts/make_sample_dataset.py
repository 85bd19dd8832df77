#!/usr/bin/env python3
"""Writes a dataset folder of realistic sample data for trying out the program.

    scripts/make_sample_dataset.py DIR [--tasks N] [--seed S] [--today YYYY-MM-DD]
        [--realistic] [--notes SHARE] [--attachments SHARE] [--windows-1252 SHARE] [--log N]

The folder gets tasks.tln, projects.tln, assignees.tln, diary.tln and special.tln in the
program's own file formats: UTF-8, cells joined by TAB, every line ended by CR LF; the tasks
file starts with its format line "300" and ten empty cells. Due dates are spread around
"today" (overdue, today, this week, later, none), so the list's colours and filters all show.

--realistic makes the tasks of a dataset in long use: longer names, notes on most tasks (about
145 bytes a task in all), invoices among them (for find), 1 % of the task lines in
Windows-1252 as files written on Windows have them, and a task log of a quarter as many
entries as tasks. --notes and --attachments set the share of tasks with notes or an attached
file, --windows-1252 the share of task lines stored in Windows-1252 (lines with a character
beyond ASCII), --log the number of task log entries (tasklog.tln); each overrides the value
--realistic gives. Without these options the output is as it always was.
"""

import argparse
import datetime
import os
import random
import sys

EPOCH = datetime.date(1899, 12, 30)
ESC = "\x1b"
CRLF = "\r\n"
TASK_CELLS = 11

PROJECTS = [
    "Home", "Garden", "Work – Q3 report", "Café Lumière", "Umzug nach Köln", "Car",
    "Health", "Book club", "Side project", "Taxes 2024",
]
ASSIGNEES = ["Anna Müller", "Ben", "Chloé Dubois", "Dave", "Eva Øst", "me"]
PRIORITIES = ["", "1 - High", "2 - Medium", "3 - Low"]
TYPED_PRIORITIES = ["1", "2", "3", "urgent!", "10 - later", "3x"]
ALARMS = [" 15=0", "  2=1", "  1=2", "  0=0", " 30=0"]
ATTACHMENTS = [
    "/home/user/Documents/Angebot Küche.pdf",
    "/home/user/Pictures/garden-plan.png",
    "https://example.org/meeting/agenda",
    "/home/user/Documents/Steuer/Belege 2024.ods",
    "mailto:chloe@example.org",
]

TASK_NAMES = [
    "Call the plumber about the leak", "Rechnung für den Gärtner bezahlen",
    "Réserver une table au restaurant", "Renew car insurance", "Buy birthday present for Ben",
    "Prepare slides for the review", "Send the Q3 figures to Anna", "Book dentist appointment",
    "Water the tomatoes", "Cut back the roses", "Order new printer cartridges",
    "Back up the laptop", "Fix the bike's rear brake", "Read chapter 7 for book club",
    "Pick up dry cleaning", "Write thank-you note to Zoë", "Steuererklärung abgeben",
    "Kartons für den Umzug besorgen", "Cancel the gym membership", "Plan weekend in Lyon",
    "Update the project roadmap", "Reply to the landlord", "Change the smoke detector battery",
    "Clean the gutters", "Upload photos from the trip", "Überweisung an die Stadtwerke",
    "Draft the newsletter", "Check tyre pressure", "Vaccination booster", "Return library books",
    "Review pull request #42", "Take out the recycling", "Pay the electricity bill",
    "Sortir les poubelles", "Mow the lawn", "Schedule team lunch", "Defrost the freezer",
    "Call mum", "Fill in the expense report", "Buy café au lait beans",
]

NOTE_LINES = [
    "Ask for a written quote first.", "Number is in the address book.", "Nicht vergessen: Belege!",
    "Last time it took two weeks.", "Bring the receipt.", "Voir aussi le courriel de Chloé.",
    "", "Budget: about 120 €.", "Check with Ben before ordering.", "Parking is behind the building.",
]

SPECIAL_DAYS = [
    ("Anna's birthday", "M", 3, 14, "", ""),
    ("Ben's birthday", "M", 9, 2, "", ""),
    ("Wedding anniversary", "M", 6, 21, "", ""),
    ("New Year's Day", "M", 1, 1, "", ""),
    ("Tag der Deutschen Einheit", "M", 10, 3, "", ""),
    ("Mother's Day", "W", 5, "", 2, 1),
    ("Thanksgiving", "W", 11, "", 4, 5),
    ("Last Friday of the quarter", "W", 9, "", 5, 6),
]

# Tasks of a dataset in long use (--realistic) also have these longer names and notes.
LONG_TASK_NAMES = [
    "Pay the invoice from the garage for the brakes", "Send the invoice for the March workshop",
    "Rechnung der Hausverwaltung prüfen und überweisen", "Ask the accountant about the VAT return",
    "Renew the passport before the trip to Montréal", "Book the venue for Anna's 40th birthday",
    "Chase the insurance about the water damage claim", "Collect the invoices for the tax return",
    "Prepare the quarterly report for the board meeting", "Organiser la réunion de copropriété",
]
LONG_NOTE_LINES = [
    "Invoice number is on the letter from 3 May.", "Call before noon, they close early on Fridays.",
    "Angebot liegt im Ordner „Haus“ – Seite 2.", "Reference: 2024/118-B, ask for Mrs. Dubois.",
    "Keep the receipt for the warranty (two years).", "Pièce jointe : devis signé, version finale.",
    "Paid by bank transfer, confirmation in the inbox.", "Total with shipping: 249,90 € incl. VAT.",
]

DIARY_TEXTS = [
    ["Long day at the office.", "Finally sent the Q3 figures."],
    ["Garden: planted the tulip bulbs.", "", "Need more compost."],
    ["Dîner chez Chloé – excellent!"],
    ["Umzugsfirma angerufen.", "Angebot kommt per Post."],
    ["Ran 5 km.", "Knee is fine again."],
]


def day_number(date, hour=None, minute=0):
    """The program's day number text: days since 30 December 1899, time as the fraction."""
    value = float((date - EPOCH).days)
    if hour is not None:
        value += (hour * 60 + minute) / 1440.0
    return "%.15g" % value


def encode_notes(lines):
    return "".join(line.replace("\t", " ") + ESC for line in lines)


def random_due(rnd, today):
    """A due date spread around today, or "100000" for none."""
    roll = rnd.random()
    if roll < 0.15:
        return "100000"
    if roll < 0.30:
        date = today - datetime.timedelta(days=rnd.randint(1, 40))  # overdue
    elif roll < 0.40:
        date = today
    elif roll < 0.65:
        date = today + datetime.timedelta(days=rnd.randint(1, 14))
    else:
        date = today + datetime.timedelta(days=rnd.randint(15, 200))
    if rnd.random() < 0.3:
        return day_number(date, rnd.choice([8, 9, 10, 12, 14, 16, 18, 20]), rnd.choice([0, 15, 30, 45]))
    return day_number(date)


def make_task(rnd, today, index, look):
    name = rnd.choice(look.names)
    if rnd.random() < 0.4:
        name += " (%d)" % (index + 1)
    roll = rnd.random()
    completion = "100" if roll < 0.18 else rnd.choice(["25", "50", "75", "10"]) if roll < 0.3 else "0"
    priority = rnd.choice(TYPED_PRIORITIES) if rnd.random() < 0.08 else rnd.choice(PRIORITIES)
    notes = ""
    if rnd.random() < look.notes:
        notes = encode_notes(rnd.sample(look.note_lines, rnd.randint(1, 4)))
    attachment = rnd.choice(ATTACHMENTS) if rnd.random() < look.attachments else ""
    due = random_due(rnd, today)
    alarm = rnd.choice(ALARMS) if due != "100000" and rnd.random() < 0.2 else ""
    recurrence = str(rnd.randint(1, 10)) if rnd.random() < 0.15 else "0"
    row = [
        completion,
        name,
        due,
        rnd.choice(PROJECTS) if rnd.random() < 0.8 else "",
        priority,
        notes,
        attachment,
        rnd.choice(ASSIGNEES) if rnd.random() < 0.6 else "",
        alarm,
        recurrence,
        "",
    ]
    assert len(row) == TASK_CELLS
    return row


def write_lines(folder, name, lines, windows=()):
    """Each line in UTF-8, the lines whose numbers are in `windows` in Windows-1252."""
    with open(os.path.join(folder, name), "wb") as f:
        for number, line in enumerate(lines):
            f.write((line + CRLF).encode("cp1252" if number in windows else "utf-8"))


def windows_lines(lines, share, seed):
    """The numbers of `share` of the lines, drawn from those that Windows-1252 writes
    differently from UTF-8 (a line of plain ASCII is the same in both)."""
    count = round(share * len(lines))
    if count <= 0:
        return set()
    candidates = []
    for number, line in enumerate(lines):
        if any(ord(c) > 127 for c in line):
            try:
                line.encode("cp1252")
            except UnicodeEncodeError:
                continue
            candidates.append(number)
    return set(random.Random(seed).sample(candidates, min(count, len(candidates))))


def log_entry(rnd, today, look):
    """A task moved to the log: completed, due some time before it was logged."""
    logged = today - datetime.timedelta(days=rnd.randint(1, 700))
    due = logged - datetime.timedelta(days=rnd.randint(0, 30))
    task = make_task(rnd, today, rnd.randint(0, 99999), look)
    # Name, due, project, priority, logged, notes, attachment, assignee.
    return [task[1], day_number(due), task[3], task[4], day_number(logged), task[5], task[6],
            task[7]]


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("folder")
    parser.add_argument("--tasks", type=int, default=300)
    parser.add_argument("--seed", type=int, default=7)
    parser.add_argument("--today", type=datetime.date.fromisoformat, default=datetime.date.today())
    parser.add_argument("--realistic", action="store_true")
    parser.add_argument("--notes", type=float)
    parser.add_argument("--attachments", type=float)
    parser.add_argument("--windows-1252", dest="windows", type=float)
    parser.add_argument("--log", type=int)
    args = parser.parse_args(argv)
    rnd = random.Random(args.seed)
    os.makedirs(args.folder, exist_ok=True)

    def pick(given, realistic, plain):
        return given if given is not None else realistic if args.realistic else plain

    look = argparse.Namespace(
        names=TASK_NAMES + LONG_TASK_NAMES * 2 if args.realistic else TASK_NAMES,
        note_lines=NOTE_LINES + LONG_NOTE_LINES if args.realistic else NOTE_LINES,
        notes=pick(args.notes, 0.7, 0.3),
        attachments=pick(args.attachments, 0.25, 0.12))
    tasks = ["\t".join(["300"] + [""] * (TASK_CELLS - 1))]
    tasks += ["\t".join(make_task(rnd, args.today, i, look)) for i in range(args.tasks)]
    write_lines(args.folder, "tasks.tln", tasks,
                windows_lines(tasks, pick(args.windows, 0.01, 0.0), args.seed + 1))
    log_entries = pick(args.log, args.tasks // 4, 0)
    if log_entries > 0:
        # The format line, the viewer's empty first row, then the entries.
        log = ["\t".join(["250"] + [""] * 7), "\t" * 7]
        log += ["\t".join(log_entry(rnd, args.today, look)) for _ in range(log_entries)]
        write_lines(args.folder, "tasklog.tln", log)
    write_lines(args.folder, "projects.tln", sorted(PROJECTS, key=str.casefold))
    write_lines(args.folder, "assignees.tln", sorted(ASSIGNEES, key=str.casefold))

    diary = []
    diary_texts = DIARY_TEXTS + [["Sent the invoice to Dave.", "He pays next week."]] \
        if args.realistic else DIARY_TEXTS
    for back, lines in zip((1, 3, 6, 10, 15, 21), diary_texts):
        day = args.today - datetime.timedelta(days=back)
        diary.append("\t".join([str(day.year), str(day.month), str(day.day), encode_notes(lines)]))
    write_lines(args.folder, "diary.tln", diary)
    write_lines(args.folder, "special.tln",
                ["\t".join(str(cell) for cell in row) for row in sorted(SPECIAL_DAYS)])
    print("wrote %d tasks to %s" % (args.tasks, args.folder))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
