#!/usr/bin/env python3
"""Runs tasklane-cli and the plain C++ floor (bench/floor.cpp) side by side as whole processes.

    bench/compare.py [--bin DIR] [--cli PATH] [--sizes 1000,10000,100000,1000000] [--runs N]

For each size a sample dataset is made once (scripts/make_sample_dataset.py, kept in
--work), both programs are checked to give the same bytes, then each command runs N times,
the two programs alternating, and the medians and their ratio are printed with the peak
resident memory of each. --cli measures another build (for example an older one) against the
same floor; --no-verify skips the output check for such a build.
"""

import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)

COMMANDS = [
    ("list", ["list"], ["list"]),
    ("list --sort3 project,priority,due", ["list", "--sort3", "project,priority,due"], ["list"]),
    ("list --project Home --deadline week",
     ["list", "--project", "Home", "--deadline", "week"],
     ["list", "--project", "Home", "--deadline", "week"]),
    ("add --name x", ["add", "--name", "x"], ["add"]),
]


def run(argv, env, stdout, scratch):
    """Wall time in seconds and peak resident memory in MB of one process.

    The memory comes from /usr/bin/time: a child forked from this script would count the
    script's own pages as its peak."""
    report = os.path.join(scratch, "time.txt")
    start = time.perf_counter()
    status = subprocess.call(["/usr/bin/time", "-f", "%M", "-o", report] + argv, env=env,
                             stdout=stdout, stderr=subprocess.DEVNULL)
    elapsed = time.perf_counter() - start
    if status != 0:
        sys.exit("failed: " + " ".join(argv))
    with open(report) as f:
        return elapsed, int(f.read().split()[-1]) / 1024.0


def cli_argv(cli, folder, words):
    return [cli, "--dataset", folder] + words


def floor_argv(floor, folder, words):
    if words[0] == "add":
        return [floor, "add", folder, "x"]
    return [floor, "list", folder] + words[1:]


def make_dataset(work, size):
    folder = os.path.join(work, "sample-%d" % size)
    if not os.path.exists(os.path.join(folder, "tasks.tln")):
        subprocess.run([sys.executable, os.path.join(ROOT, "scripts", "make_sample_dataset.py"),
                        folder, "--tasks", str(size), "--seed", "10"], check=True,
                       stdout=subprocess.DEVNULL)
    return folder


def fresh_copy(source, target):
    shutil.rmtree(target, ignore_errors=True)
    shutil.copytree(source, target)
    return target


def verify(cli, floor, folder, env, scratch):
    for name, words, floor_words in COMMANDS:
        if words[0] == "add":
            a = fresh_copy(folder, os.path.join(scratch, "verify-cli"))
            b = fresh_copy(folder, os.path.join(scratch, "verify-floor"))
            subprocess.run(cli_argv(cli, a, words), env=env, check=True)
            subprocess.run(floor_argv(floor, b, floor_words), env=env, check=True)
            same = open(os.path.join(a, "tasks.tln"), "rb").read() == \
                open(os.path.join(b, "tasks.tln"), "rb").read()
        else:
            x = subprocess.run(cli_argv(cli, folder, words), env=env, check=True,
                               stdout=subprocess.PIPE).stdout
            y = subprocess.run(floor_argv(floor, folder, floor_words), env=env, check=True,
                               stdout=subprocess.PIPE).stdout
            same = x == y
        if not same:
            sys.exit("outputs differ: %s on %s" % (name, folder))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--bin", default=os.path.join(ROOT, "build", "release", "bin"))
    parser.add_argument("--cli")
    parser.add_argument("--sizes", default="1000,10000,100000,1000000")
    parser.add_argument("--runs", type=int, default=11)
    parser.add_argument("--work", default=os.path.join(tempfile.gettempdir(), "tasklane-compare"))
    parser.add_argument("--no-verify", action="store_true")
    args = parser.parse_args()
    cli = args.cli or os.path.join(args.bin, "tasklane-cli")
    floor = os.path.join(args.bin, "tasklane_floor")
    os.makedirs(args.work, exist_ok=True)
    home = tempfile.mkdtemp(prefix="home-", dir=args.work)
    env = dict(os.environ, HOME=home, XDG_CONFIG_HOME=os.path.join(home, "config"),
               TASKLANE_HOME=os.path.join(home, "program"), LC_ALL="C.UTF-8")
    devnull = open(os.devnull, "wb")
    print("| tasks | command | tasklane-cli ms | floor ms | ratio | cli MB | floor MB |")
    print("|---:|---|---:|---:|---:|---:|---:|")
    for size in [int(s) for s in args.sizes.split(",")]:
        folder = make_dataset(args.work, size)
        if not args.no_verify:
            verify(cli, floor, folder, env, args.work)
        runs = args.runs if size < 1000000 else max(3, args.runs // 2)
        for name, words, floor_words in COMMANDS:
            a_folder = b_folder = folder
            if words[0] == "add":
                a_folder = fresh_copy(folder, os.path.join(args.work, "add-cli"))
                b_folder = fresh_copy(folder, os.path.join(args.work, "add-floor"))
            a_times, b_times, a_mem, b_mem = [], [], 0.0, 0.0
            for _ in range(runs):
                t, m = run(cli_argv(cli, a_folder, words), env, devnull, args.work)
                a_times.append(t)
                a_mem = max(a_mem, m)
                t, m = run(floor_argv(floor, b_folder, floor_words), env, devnull, args.work)
                b_times.append(t)
                b_mem = max(b_mem, m)
            a = statistics.median(a_times) * 1000
            b = statistics.median(b_times) * 1000
            print("| %d | `%s` | %.1f | %.1f | %.2f× | %.0f | %.0f |"
                  % (size, name, a, b, a / b, a_mem, b_mem), flush=True)


if __name__ == "__main__":
    main()
