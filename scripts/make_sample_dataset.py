#!/usr/bin/env python3
"""Writes a dataset folder of realistic sample data for trying out the program.

    scripts/make_sample_dataset.py DIR [--tasks N] [--seed S] [--today YYYY-MM-DD]

The folder gets tasks.tln, projects.tln, assignees.tln, diary.tln and special.tln in the
program's own file formats: UTF-8, cells joined by TAB, every line ended by CR LF; the tasks
file starts with its format line "300" and ten empty cells. Due dates are spread around
"today" (overdue, today, this week, later, none), so the list's colours and filters all show.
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


def make_task(rnd, today, index):
    name = rnd.choice(TASK_NAMES)
    if rnd.random() < 0.4:
        name += " (%d)" % (index + 1)
    roll = rnd.random()
    completion = "100" if roll < 0.18 else rnd.choice(["25", "50", "75", "10"]) if roll < 0.3 else "0"
    priority = rnd.choice(TYPED_PRIORITIES) if rnd.random() < 0.08 else rnd.choice(PRIORITIES)
    notes = ""
    if rnd.random() < 0.3:
        notes = encode_notes(rnd.sample(NOTE_LINES, rnd.randint(1, 4)))
    attachment = rnd.choice(ATTACHMENTS) if rnd.random() < 0.12 else ""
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


def write_lines(folder, name, lines):
    with open(os.path.join(folder, name), "w", encoding="utf-8", newline="") as f:
        for line in lines:
            f.write(line + CRLF)


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("folder")
    parser.add_argument("--tasks", type=int, default=300)
    parser.add_argument("--seed", type=int, default=7)
    parser.add_argument("--today", type=datetime.date.fromisoformat, default=datetime.date.today())
    args = parser.parse_args(argv)
    rnd = random.Random(args.seed)
    os.makedirs(args.folder, exist_ok=True)

    tasks = ["\t".join(["300"] + [""] * (TASK_CELLS - 1))]
    tasks += ["\t".join(make_task(rnd, args.today, i)) for i in range(args.tasks)]
    write_lines(args.folder, "tasks.tln", tasks)
    write_lines(args.folder, "projects.tln", sorted(PROJECTS, key=str.casefold))
    write_lines(args.folder, "assignees.tln", sorted(ASSIGNEES, key=str.casefold))

    diary = []
    for back, lines in zip((1, 3, 6, 10, 15), DIARY_TEXTS):
        day = args.today - datetime.timedelta(days=back)
        diary.append("\t".join([str(day.year), str(day.month), str(day.day), encode_notes(lines)]))
    write_lines(args.folder, "diary.tln", diary)
    write_lines(args.folder, "special.tln",
                ["\t".join(str(cell) for cell in row) for row in sorted(SPECIAL_DAYS)])
    print("wrote %d tasks to %s" % (args.tasks, args.folder))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
