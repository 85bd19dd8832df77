#!/usr/bin/env python3
"""Runs tasklane-cli and the plain C++ floor (bench/floor.cpp) side by side as whole processes.

    bench/compare.py [--bin DIR] [--cli PATH] [--sizes 1000,10000,100000,1000000] [--runs N]
                     [--work DIR] [--no-verify] [--commands NAME,...]

For each size a realistic sample dataset is made once (scripts/make_sample_dataset.py
--realistic, kept in --work: tasks of about 145 bytes, 1 % of their lines in Windows-1252, a
task log), with a TAB file to import (what export writes, 1 % of its lines in Windows-1252).
First every command runs once in each program on a fresh copy of the dataset and the bytes
must be the same: standard output, the exit status, and every file the command writes
(tasks.tln, tasklog.tln, the export file); a difference ends the run with the first lines that
differ. Then each command runs N times, the two programs alternating, a command that changes
the dataset on a copy put back before each run (not timed), and the medians of the wall times
and their ratio are printed with the peak resident memory of each (from /usr/bin/time).
--cli measures another build (for example an older one) against the same floor; --no-verify
skips the output check for such a build. --commands picks commands by the names in the table.
Both programs run with TASKLANE_CLI_NOW set to the moment the run starts, so that what depends
on the time (the iCalendar export's DTSTAMP, "today" of the filters, the purge and the alarms)
is the same in both, across midnight too. The calendar imported is what the export writes of
the sample: every to-do updates the task it came from.
"""

import argparse
import datetime
import os
import random
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)

# The import maps every column export writes that a task field takes.
IMPORT_MAP = ("Done?=Done?,Task name=Task name,Due date=Due date,Project=Project,"
              "Priority=Priority,Notes=Notes,Attachments=Attached file,Assignee=Assignee")
# The files a command may write; each is compared after it ran.
DATA_FILES = ["tasks.tln", "tasklog.tln"]


def commands(size, import_file, export_file, calendar_file):
    """(name, arguments, changes the dataset) of every command measured."""
    return [
        ("list", ["list"], False),
        ("list --sort3 project,priority,due", ["list", "--sort3", "project,priority,due"], False),
        ("list --project Home --deadline week",
         ["list", "--project", "Home", "--deadline", "week"], False),
        ("add --name x", ["add", "--name", "x"], True),
        ("check ROW", ["check", str(size // 2)], True),
        ("find invoice", ["find", "invoice"], False),
        ("purge completed", ["purge", "completed"], True),
        ("alarms --all", ["alarms", "--all"], False),
        ("export --output f (TAB)", ["export", "--output", export_file], False),
        ("import f (TAB)", ["import", import_file, "--first-row", "2", "--map", IMPORT_MAP],
         True),
        ("export --format ics --output f", ["export", "--format", "ics", "--output", export_file],
         False),
        ("import f.ics", ["import", calendar_file], True),
    ]


def timed(argv, env, stdout, scratch):
    """Wall time in seconds and peak resident memory in MB of one process.

    The memory comes from /usr/bin/time: a child forked from this script would count the
    script's own pages as its peak."""
    report = os.path.join(scratch, "time.txt")
    start = time.perf_counter()
    status = subprocess.call(["/usr/bin/time", "-f", "%M", "-o", report] + argv, env=env,
                             stdout=stdout, stderr=subprocess.DEVNULL)
    elapsed = time.perf_counter() - start
    if status != 0:
        sys.exit("failed (exit status %d): %s" % (status, " ".join(argv)))
    with open(report) as f:
        return elapsed, int(f.read().split()[-1]) / 1024.0


def make_dataset(work, size):
    folder = os.path.join(work, "realistic-%d" % size)
    if not os.path.exists(os.path.join(folder, "tasks.tln")):
        subprocess.run([sys.executable, os.path.join(ROOT, "scripts", "make_sample_dataset.py"),
                        folder, "--tasks", str(size), "--seed", "10", "--realistic"], check=True,
                       stdout=subprocess.DEVNULL)
    return folder


def make_import_file(cli, folder, env, work, size):
    """What export writes of the sample, 1 % of its lines (those beyond ASCII) turned into
    Windows-1252, as a file written on Windows would have them."""
    path = os.path.join(work, "import-%d.txt" % size)
    if os.path.exists(path):
        return path
    exported = subprocess.run([cli, "--dataset", folder, "export"], env=env, check=True,
                              stdout=subprocess.PIPE).stdout
    lines = exported.split(b"\r\n")
    candidates = []
    for number, line in enumerate(lines):
        text = line.decode("utf-8")
        if any(ord(c) > 127 for c in text):
            try:
                text.encode("cp1252")
                candidates.append(number)
            except UnicodeEncodeError:
                pass
    chosen = random.Random(size).sample(candidates, min(len(candidates), len(lines) // 100))
    for number in chosen:
        lines[number] = lines[number].decode("utf-8").encode("cp1252")
    with open(path + ".part", "wb") as f:
        f.write(b"\r\n".join(lines))
    os.replace(path + ".part", path)
    return path


def make_calendar_file(cli, folder, env, work, size):
    """What the iCalendar export writes of the sample."""
    path = os.path.join(work, "import-%d.ics" % size)
    if os.path.exists(path):
        return path
    with open(path + ".part", "wb") as f:
        subprocess.run([cli, "--dataset", folder, "export", "--format", "ics"], env=env,
                       check=True, stdout=f, stderr=subprocess.DEVNULL)
    os.replace(path + ".part", path)
    return path


def fresh_copy(source, target):
    shutil.rmtree(target, ignore_errors=True)
    shutil.copytree(source, target)
    return target


def restore(source, target):
    """Puts the data files that commands change back as they were (the copy keeps the rest)."""
    for name in DATA_FILES:
        if os.path.exists(os.path.join(source, name)):
            shutil.copyfile(os.path.join(source, name), os.path.join(target, name))
        elif os.path.exists(os.path.join(target, name)):
            os.remove(os.path.join(target, name))


def read(path):
    if not os.path.exists(path):
        return None
    with open(path, "rb") as f:
        return f.read()


def first_difference(what, a, b):
    if a is None or b is None:
        return "%s: %s" % (what, "only the floor wrote it" if a is None else
                           "only tasklane-cli wrote it")
    la, lb = a.split(b"\n"), b.split(b"\n")
    for number, (x, y) in enumerate(zip(la, lb)):
        if x != y:
            return "%s, line %d:\n  tasklane-cli: %r\n  floor:        %r" % (what, number + 1, x, y)
    return "%s: tasklane-cli has %d lines, the floor %d" % (what, len(la), len(lb))


def run_once(program, folder, words, env, export_file):
    if os.path.exists(export_file):
        os.remove(export_file)
    done = subprocess.run([program, "--dataset", folder] + words, env=env,
                          stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    files = {name: read(os.path.join(folder, name)) for name in DATA_FILES}
    files["export file"] = read(export_file)
    return done, files


def verify(cli, floor, folder, env, work, cases, export_file):
    """Fails the run when a command's bytes differ between the two programs."""
    for name, words, _ in cases:
        for attempt in range(2):
            day = datetime.date.today()
            a = fresh_copy(folder, os.path.join(work, "verify-cli"))
            b = fresh_copy(folder, os.path.join(work, "verify-floor"))
            x, x_files = run_once(cli, a, words, env, export_file)
            y, y_files = run_once(floor, b, words, env, export_file)
            problems = []
            if x.returncode != 0 or y.returncode != 0:
                problems.append("exit status %d and %d\n  tasklane-cli: %s\n  floor: %s" % (
                    x.returncode, y.returncode, x.stderr.decode(errors="replace").strip(),
                    y.stderr.decode(errors="replace").strip()))
            if x.stdout != y.stdout:
                problems.append(first_difference("standard output", x.stdout, y.stdout))
            for file in x_files:
                if x_files[file] != y_files[file]:
                    problems.append(first_difference(file, x_files[file], y_files[file]))
            if not problems:
                break
            # A command that reads the date may differ across midnight: once more then.
            if attempt == 0 and day != datetime.date.today():
                continue
            sys.exit("OUTPUTS DIFFER: %s on %s\n%s" % (name, folder, "\n".join(problems)))
        print("  same bytes: %s" % name, file=sys.stderr, flush=True)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--bin", default=os.path.join(ROOT, "build", "release", "bin"))
    parser.add_argument("--cli")
    parser.add_argument("--sizes", default="1000,10000,100000,1000000")
    parser.add_argument("--runs", type=int, default=11)
    parser.add_argument("--work", default=os.path.join(tempfile.gettempdir(), "tasklane-compare"))
    parser.add_argument("--no-verify", action="store_true")
    parser.add_argument("--commands", help="names as in the table, joined by commas")
    args = parser.parse_args()
    cli = args.cli or os.path.join(args.bin, "tasklane-cli")
    floor = os.path.join(args.bin, "tasklane_floor")
    os.makedirs(args.work, exist_ok=True)
    home = tempfile.mkdtemp(prefix="home-", dir=args.work)
    now = datetime.datetime.now(datetime.timezone.utc).strftime("%Y-%m-%dT%H:%M:%SZ")
    env = dict(os.environ, HOME=home, XDG_CONFIG_HOME=os.path.join(home, "config"),
               TASKLANE_HOME=os.path.join(home, "program"), LC_ALL="C.UTF-8",
               TASKLANE_CLI_NOW=now)
    devnull = open(os.devnull, "wb")
    export_file = os.path.join(args.work, "exported.txt")
    print("| tasks | command | tasklane-cli ms | floor ms | ratio | cli MB | floor MB | pairs |")
    print("|---:|---|---:|---:|---:|---:|---:|---:|", flush=True)
    for size in [int(s) for s in args.sizes.split(",")]:
        folder = make_dataset(args.work, size)
        import_file = make_import_file(cli, folder, env, args.work, size)
        calendar_file = make_calendar_file(cli, folder, env, args.work, size)
        cases = commands(size, import_file, export_file, calendar_file)
        if args.commands:
            wanted = args.commands.split(",")
            cases = [c for c in cases
                     if c[0].split(" ")[0] in wanted or c[0] in wanted or
                     ("ics" in c[0].split() + c[0].split(".") and "ics" in wanted)]
        if not args.no_verify:
            verify(cli, floor, folder, env, args.work, cases, export_file)
        runs = args.runs if size < 1000000 else max(3, args.runs // 2)
        a_folder = fresh_copy(folder, os.path.join(args.work, "run-cli"))
        b_folder = fresh_copy(folder, os.path.join(args.work, "run-floor"))
        for name, words, changes in cases:
            a_times, b_times, a_mem, b_mem = [], [], 0.0, 0.0
            for _ in range(runs):
                for program, target, times in ((cli, a_folder, a_times),
                                               (floor, b_folder, b_times)):
                    if changes:
                        restore(folder, target)
                    t, m = timed([program, "--dataset", target] + words, env, devnull,
                                 args.work)
                    times.append(t)
                    if program == cli:
                        a_mem = max(a_mem, m)
                    else:
                        b_mem = max(b_mem, m)
            if changes:
                restore(folder, a_folder)
                restore(folder, b_folder)
            a = statistics.median(a_times) * 1000
            b = statistics.median(b_times) * 1000
            print("| %d | `%s` | %.1f | %.1f | %.2f× | %.0f | %.0f | %d |"
                  % (size, name, a, b, a / b, a_mem, b_mem, runs), flush=True)


if __name__ == "__main__":
    main()
