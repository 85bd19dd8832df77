#!/usr/bin/env python3
"""Kills tasklane-cli at random moments of its writing commands and checks what it leaves.

    scripts/kill_run.py [--cli PATH] [--trials N] [--tasks N] [--seed S] [--keep]

Each trial copies a sample dataset, starts one writing command on it and kills it with SIGKILL
after a random time within the command's own running time. The dataset is then opened again
for writing (`log delete` of an entry that does not exist: the lock is taken, nothing written),
and checked:

  - no file is torn: every data file reads whole, the tasks file and the task log start with
    their format line, every line has the cells of its table and ends with CR LF;
  - the dataset is either as it was before the command or as the command leaves it when it is
    not killed (tasks compared without their UID cell), so nothing is lost or duplicated; in
    particular each task of the sample is in exactly one of the tasks file and the task log;
  - no temporary file and no journal of an unfinished change is left in the dataset folder;
  - for a backup, the backup folder, as the next restore from it finds it, holds either the
    older backup or the new one, whole.

It runs in a private home (HOME, XDG_*, TASKLANE_HOME in a temporary folder). Not part of
`make test`; use the Release build (`make release`). Exits 1 when any trial failed.
"""

import argparse
import collections
import os
import random
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
DATA_FILES = ["tasks.tln", "tasklog.tln", "diary.tln", "special.tln", "projects.tln",
              "assignees.tln"]
WIDTHS = {"tasks.tln": 11, "tasklog.tln": 8, "diary.tln": 4, "special.tln": 6}
NEXT_OPEN = ["log", "delete", "999999"]


class Torn(Exception):
    pass


def run(cli, env, dataset, args, check=True):
    done = subprocess.run([cli, "--dataset", dataset] + args, env=env, capture_output=True)
    if check and done.returncode != 0:
        raise RuntimeError("%s failed (%d): %s" % (" ".join(args), done.returncode,
                                                    done.stderr.decode(errors="replace")))
    return done


def read_table(path, name):
    """The rows of a data file, checked to be whole; None when the file is not there."""
    if not os.path.exists(path):
        return None
    with open(path, "rb") as f:
        data = f.read()
    if data and not data.endswith(b"\r\n"):
        raise Torn("%s does not end with a line break" % name)
    try:
        text = data.decode("utf-8")
    except UnicodeDecodeError as e:
        raise Torn("%s is not UTF-8: %s" % (name, e))
    lines = text.split("\r\n")[:-1] if text else []
    width = WIDTHS.get(name)
    rows = []
    for number, line in enumerate(lines, 1):
        cells = line.split("\t")
        if width is None:
            if len(cells) != 1:
                raise Torn("%s line %d holds a TAB" % (name, number))
        elif len(cells) != width and not (name == "tasks.tln" and line.strip("\t") == ""):
            raise Torn("%s line %d has %d cells, not %d" % (name, number, len(cells), width))
        rows.append(cells)
    if name == "tasks.tln" and (not rows or rows[0][0] not in ("300", "250")):
        raise Torn("tasks.tln has no format line")
    if name == "tasklog.tln" and (not rows or rows[0][0] != "250"):
        raise Torn("tasklog.tln has no format line")
    return rows


def records(folder, name):
    """What a data file holds: its records, without format line, empty rows and task UIDs."""
    rows = read_table(os.path.join(folder, name), name)
    if rows is None:
        return None
    if name in ("tasks.tln", "tasklog.tln"):
        rows = rows[1:]
    rows = [r for r in rows if any(c for c in r)]
    if name == "tasks.tln":
        rows = [r[:10] for r in rows]
    if name in ("projects.tln", "assignees.tln"):
        rows = sorted(rows)
    return [tuple(r) for r in rows]


def state_of(folder):
    return {name: records(folder, name) for name in DATA_FILES}


def tasks_and_log(state):
    """Every task of the tasks file and every task log record, as the fields both keep."""
    kept = collections.Counter(r[1:8] for r in state["tasks.tln"] or [])
    kept.update(r[0:4] + r[5:8] for r in state["tasklog.tln"] or [])
    return kept


def leftovers(folder):
    return [f for f in os.listdir(folder) if ".tmp-" in f or f == "tlanepro.jnl"]


class Run:
    def __init__(self, args):
        self.cli = os.path.abspath(args.cli)
        self.rnd = random.Random(args.seed)
        self.root = tempfile.mkdtemp(prefix="tasklane-kill-run-")
        home = os.path.join(self.root, "home")
        self.env = dict(os.environ)
        for var, sub in (("HOME", ""), ("XDG_CONFIG_HOME", "config"), ("XDG_DATA_HOME", "data"),
                         ("XDG_CACHE_HOME", "cache"), ("TASKLANE_HOME", "tasklane"),
                         ("XDG_RUNTIME_DIR", "runtime")):
            path = os.path.join(home, sub)
            os.makedirs(path, exist_ok=True)
            self.env[var] = path
        os.chmod(self.env["XDG_RUNTIME_DIR"], 0o700)
        self.template = os.path.join(self.root, "template")
        self.make_template(args.tasks, args.seed)
        self.commands = self.make_commands()

    def make_template(self, tasks, seed):
        subprocess.run([sys.executable, os.path.join(HERE, "make_sample_dataset.py"),
                        self.template, "--tasks", str(tasks), "--seed", str(seed)], check=True,
                       capture_output=True)
        # A task log of some entries, the completed tasks left for the purges.
        today = time.strftime("%Y-%m-%d")
        run(self.cli, self.env, self.template, ["purge", "before", "1900-01-01"])
        before = time.strftime("%Y-%m-%d", time.localtime(time.time() - 20 * 86400))
        run(self.cli, self.env, self.template, ["purge", "before", before])
        self.kept = tasks_and_log(state_of(self.template))
        # A backup of another state, for the restores: tasks added, purged and a day noted.
        other = os.path.join(self.root, "other")
        shutil.copytree(self.template, other)
        run(self.cli, self.env, other, ["add", "--name", "Only in the backup"])
        run(self.cli, self.env, other, ["purge", "completed"])
        run(self.cli, self.env, other, ["diary", "set", today, "Noted in the backup"])
        run(self.cli, self.env, other, ["special", "add", "--description", "Backup day",
                                        "--month", "2", "--day", "3"])
        self.backup = os.path.join(self.root, "backup")
        run(self.cli, self.env, other, ["backup", self.backup])
        self.import_file = os.path.join(self.root, "import.txt")
        with open(self.import_file, "w", encoding="utf-8", newline="") as f:
            for i in range(200):
                f.write("Imported task %d\t2027-01-%02d\r\n" % (i, i % 28 + 1))

    def row_of(self, *options):
        out = run(self.cli, self.env, self.template, ["list", "--with-row", "--format", "raw"] +
                  list(options)).stdout.decode()
        return out.split("\t", 1)[0]

    def make_commands(self):
        today = time.strftime("%Y-%m-%d")
        open_row = self.row_of("--hide-completed")
        recurring = self.row_of("--deadline", "recurring")
        commands = collections.OrderedDict([
            ("add", ["add", "--name", "Added by the kill run"]),
            ("check", ["check", open_row]),
            ("edit", ["edit", open_row, "--name", "Edited by the kill run"]),
            ("delete", ["delete", open_row]),
            ("roll", ["roll", recurring]),
            ("purge", ["purge", "completed"]),
            ("restore --replace", ["restore", self.backup, "--replace"]),
            ("restore --merge", ["restore", self.backup, "--merge"]),
            ("import", ["import", self.import_file, "--map", "0=Task name,1=Due date"]),
            ("backup", ["backup", "@backup", "--overwrite"]),
            ("log clear", ["log", "clear"]),
            ("diary set", ["diary", "set", today, "Written by the kill run"]),
            ("special add", ["special", "add", "--description", "Kill run day", "--month", "5",
                             "--day", "17"]),
        ])
        usable = collections.OrderedDict()
        for name, args in commands.items():
            # The state the command leaves, and how long it takes when left alone.
            folder = self.fresh("reference")
            times = []
            done = None
            for _ in range(3):
                shutil.rmtree(folder, ignore_errors=True)
                shutil.copytree(self.template, folder)
                started = time.monotonic()
                done = run(self.cli, self.env, folder, self.args_for(args, folder), check=False)
                times.append(time.monotonic() - started)
            if done.returncode != 0:
                print("%-18s not run: %s" % (name, done.stderr.decode(errors="replace").splitlines()[0]))
                continue
            run(self.cli, self.env, folder, NEXT_OPEN, check=False)
            after = state_of(folder)
            untouched = self.fresh("untouched")
            shutil.copytree(self.template, untouched)
            run(self.cli, self.env, untouched, NEXT_OPEN, check=False)
            usable[name] = (args, statistics.median(times), state_of(untouched), after)
        return usable

    def fresh(self, name):
        path = os.path.join(self.root, name)
        shutil.rmtree(path, ignore_errors=True)
        return path

    def args_for(self, args, folder):
        target = folder + ".backup"
        return [target if a == "@backup" else a for a in args]

    def trial(self, name):
        args, duration, before, after = self.commands[name]
        folder = self.fresh("trial")
        shutil.copytree(self.template, folder)
        backup = folder + ".backup"
        shutil.rmtree(backup, ignore_errors=True)
        if name == "backup":
            shutil.copytree(self.backup, backup)  # an older backup, replaced file by file
        # Half the kills anywhere in the run, half in its later part, where the files are written.
        share = self.rnd.uniform(0.0, 1.1) if self.rnd.random() < 0.5 else self.rnd.uniform(0.5, 1.05)
        process = subprocess.Popen([self.cli, "--dataset", folder] + self.args_for(args, folder),
                                   env=self.env, stdout=subprocess.DEVNULL,
                                   stderr=subprocess.DEVNULL)
        time.sleep(duration * share)
        killed = process.poll() is None
        if killed:
            process.send_signal(signal.SIGKILL)
        process.wait()
        problems = []
        opened = run(self.cli, self.env, folder, NEXT_OPEN, check=False)
        if opened.returncode not in (0, 2) or b"no log entry" not in opened.stderr:
            problems.append("the next open failed: %s" % opened.stderr.decode(errors="replace"))
        outcome = "?"
        try:
            now = state_of(folder)
            if now == before:
                outcome = "before"
            elif now == after:
                outcome = "after"
            else:
                # Each file as it was, as the command leaves it, or neither.
                files = ["%s %s" % (n, "before" if now[n] == before[n] else
                                    "after" if now[n] == after[n] else "neither")
                         for n in DATA_FILES if before[n] != after[n] or now[n] != before[n]]
                problems.append("neither the state before nor after (%s)" % ", ".join(files))
            if name == "purge" and tasks_and_log(now) != self.kept:
                twice = tasks_and_log(now) - self.kept
                lost = self.kept - tasks_and_log(now)
                problems.append("tasks in both tasks and log: %d, in neither: %d" %
                                (sum(twice.values()), sum(lost.values())))
            if name == "backup":
                self.check_backup(backup, now, problems)
        except Torn as e:
            problems.append("torn: %s" % e)
        left = leftovers(folder)
        if left:
            problems.append("left in the dataset folder: %s" % left)
        return killed, outcome, problems

    def check_backup(self, backup, dataset, problems):
        # As the next restore from it finds it: the older set or the new one, whole.
        scratch = self.fresh("scratch")
        shutil.copytree(self.template, scratch)
        run(self.cli, self.env, scratch, ["restore", backup, "--merge"], check=False)
        now = state_of(backup)
        if now != state_of(self.backup) and now != dataset:
            mixed = ["%s %s" % (n, "newer" if now[n] == dataset[n] else "older")
                     for n in DATA_FILES if dataset[n] != state_of(self.backup)[n]]
            problems.append("the backup mixes an older set and the new one (%s)" %
                            ", ".join(mixed))
        if leftovers(backup):
            problems.append("left in the backup folder: %s" % leftovers(backup))


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--cli", default=os.path.join(HERE, "..", "build", "release", "bin",
                                                      "tasklane-cli"))
    parser.add_argument("--trials", type=int, default=650)
    parser.add_argument("--tasks", type=int, default=20000)
    parser.add_argument("--seed", type=int, default=2027)
    parser.add_argument("--keep", action="store_true", help="keep the temporary folder")
    args = parser.parse_args(argv)
    runner = Run(args)
    names = list(runner.commands)
    figures = collections.OrderedDict((n, collections.Counter()) for n in names)
    failures = []
    for i in range(args.trials):
        name = names[i % len(names)]
        killed, outcome, problems = runner.trial(name)
        counts = figures[name]
        counts["trials"] += 1
        counts["killed" if killed else "finished first"] += 1
        counts[outcome] += 1
        if problems:
            counts["failures"] += 1
            failures.append((i, name, problems))
            print("trial %d (%s): %s" % (i, name, "; ".join(problems)), flush=True)
    print("%-18s %6s %6s %8s %7s %6s %8s  %s" % ("command", "trials", "killed", "finished",
                                                  "before", "after", "failures",
                                                  "median run (s)"))
    for name, counts in figures.items():
        print("%-18s %6d %6d %8d %7d %6d %8d  %.3f" % (
            name, counts["trials"], counts["killed"], counts["finished first"],
            counts["before"], counts["after"], counts["failures"], runner.commands[name][1]))
    total = sum(c["trials"] for c in figures.values())
    print("total trials %d, failures %d" % (total, len(failures)))
    if args.keep:
        print("kept in", runner.root)
    else:
        shutil.rmtree(runner.root, ignore_errors=True)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
