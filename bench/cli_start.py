#!/usr/bin/env python3
"""What tasklane-cli loads and does before its first read, beside the plain C++ floor.

    bench/cli_start.py [--bin DIR] [--cli PATH] [--tasks 1000] [--runs 31] [--work DIR]
                       [--commands NAME,...]

For `--version` and for `list` (and the other commands named) on a realistic sample dataset
of --tasks tasks (the one bench/compare.py makes), each program runs --runs times, the two
alternating, and it prints per command: the median wall time and minor page faults of each,
then for tasklane-cli alone the shared libraries the dynamic loader brought in (dlopen'ed ones
included), its relocations and the time it spent (LD_DEBUG=statistics), and the files it
opened or looked for before it first opened the dataset's tasks file (strace), by kind.

The processes are started with posix_spawn and reaped with wait4, so the times and faults are
the program's own, not this script's.
"""

import argparse
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)


def spawn(argv, env):
    """Wall time in seconds and minor page faults of one run; output goes to /dev/null."""
    devnull = os.open(os.devnull, os.O_WRONLY)
    try:
        actions = [(os.POSIX_SPAWN_DUP2, devnull, 1), (os.POSIX_SPAWN_DUP2, devnull, 2)]
        start = time.perf_counter()
        pid = os.posix_spawn(argv[0], argv, env, file_actions=actions)
        _, status, usage = os.wait4(pid, 0)
        elapsed = time.perf_counter() - start
    finally:
        os.close(devnull)
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit("failed: %s" % " ".join(argv))
    return elapsed, usage.ru_minflt


def loader_figures(argv, env):
    """Libraries loaded, relocations and loader time (ms) from glibc's own statistics."""
    done = subprocess.run(argv, env=dict(env, LD_DEBUG="files,statistics"),
                          stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    libraries = set(re.findall(r"file=(\S+) \[\d+\];  (?:needed|dynamically loaded) by",
                               done.stderr))
    # The figures at the end of start-up: a process that ends with _exit prints no final ones.
    relocations = [int(n) for n in re.findall(r"\s number of relocations: (\d+)", done.stderr)]
    cycles = [int(n) for n in re.findall(r"total startup time in dynamic loader: (\d+)",
                                         done.stderr)]
    return len(libraries), (relocations[0] if relocations else 0), (cycles[0] if cycles else 0)


def before_first_read(argv, env, first):
    """Files the program opened or looked for before it opened `first`, by kind."""
    if not shutil.which("strace"):
        return None
    done = subprocess.run(["strace", "-f", "-qq", "-e", "trace=%file"] + argv, env=env,
                          stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    kinds = {}
    for line in done.stderr.splitlines():
        found = re.search(r'^(?:\[pid +\d+\] )?(\w+)\((?:AT_FDCWD, )?"([^"]*)"', line)
        if not found:
            continue
        call, path = found.groups()
        if first and path.endswith(first):
            break
        if call in ("execve",):
            continue
        if "/locale" in path or path.endswith("locale.alias") or "gconv" in path:
            kind = "locale"
        elif ".so" in path or path.startswith("/etc/ld.so"):
            kind = "libraries"
        elif "localtime" in path or "zoneinfo" in path or path == "/etc/timezone":
            kind = "time zone"
        elif "Tasklane PRO" in path or "/config" in path or "/program" in path:
            kind = "settings and program data"
        elif "plugins" in path or "qt6" in path.lower():
            kind = "Qt"
        else:
            kind = "other"
        kinds[kind] = kinds.get(kind, 0) + 1
    return kinds


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--bin", default=os.path.join(ROOT, "build", "release", "bin"))
    parser.add_argument("--cli")
    parser.add_argument("--tasks", type=int, default=1000)
    parser.add_argument("--runs", type=int, default=31)
    parser.add_argument("--work", default=os.path.join(tempfile.gettempdir(), "tasklane-compare"))
    parser.add_argument("--commands", default="--version,list",
                        help="among --version list add check find purge alarms export")
    args = parser.parse_args()
    cli = args.cli or os.path.join(args.bin, "tasklane-cli")
    floor = os.path.join(args.bin, "tasklane_floor")
    os.makedirs(args.work, exist_ok=True)
    folder = os.path.join(args.work, "realistic-%d" % args.tasks)
    if not os.path.exists(os.path.join(folder, "tasks.tln")):
        subprocess.run([sys.executable, os.path.join(ROOT, "scripts", "make_sample_dataset.py"),
                        folder, "--tasks", str(args.tasks), "--seed", "10", "--realistic"],
                       check=True, stdout=subprocess.DEVNULL)
    home = tempfile.mkdtemp(prefix="home-", dir=args.work)
    env = dict(os.environ, HOME=home, XDG_CONFIG_HOME=os.path.join(home, "config"),
               TASKLANE_HOME=os.path.join(home, "program"), LC_ALL="C.UTF-8")
    env.pop("LD_DEBUG", None)
    scratch = os.path.join(args.work, "start-copy")
    export_file = os.path.join(args.work, "start-export.txt")
    words = {
        "--version": ["--version"],
        "list": ["list"],
        "add": ["add", "--name", "x"],
        "check": ["check", str(args.tasks // 2)],
        "find": ["find", "invoice"],
        "purge": ["purge", "completed"],
        "alarms": ["alarms", "--all"],
        "export": ["export", "--output", export_file],
    }
    changes = {"add", "check", "purge"}

    print("| command | tasklane-cli ms | floor ms | ratio | cli faults | floor faults "
          "| libraries | relocations | loader Mcycles | looked up before the first read |")
    print("|---|---:|---:|---:|---:|---:|---:|---:|---:|---|", flush=True)
    for name in args.commands.split(","):
        if name not in words:
            sys.exit("unknown command %s" % name)
        dataset = [] if name == "--version" else ["--dataset", scratch]

        def argv(program):
            return [program] + dataset + words[name]

        shutil.rmtree(scratch, ignore_errors=True)
        shutil.copytree(folder, scratch)
        # The floor has no --version: its start alone is not what it stands for.
        programs = (cli,) if name == "--version" else (cli, floor)
        times = {cli: [], floor: []}
        faults = {cli: [], floor: []}
        for _ in range(args.runs):
            for program in programs:
                if name in changes:
                    shutil.copyfile(os.path.join(folder, "tasks.tln"),
                                    os.path.join(scratch, "tasks.tln"))
                    shutil.copyfile(os.path.join(folder, "tasklog.tln"),
                                    os.path.join(scratch, "tasklog.tln"))
                t, f = spawn(argv(program), env)
                times[program].append(t)
                faults[program].append(f)
        libraries, relocations, cycles = loader_figures(argv(cli), env)
        kinds = before_first_read(argv(cli), env, None if name == "--version" else "tasks.tln")
        a = statistics.median(times[cli]) * 1000
        looked = ", ".join("%s %d" % kv for kv in sorted(kinds.items())) if kinds else "-"
        if times[floor]:
            b = statistics.median(times[floor]) * 1000
            floor_cells = "%.2f | %.2f× | %d | %d" % (b, a / b, statistics.median(faults[cli]),
                                                      statistics.median(faults[floor]))
        else:
            floor_cells = "- | - | %d | -" % statistics.median(faults[cli])
        print("| `%s` | %.2f | %s | %d | %d | %.2f | %s |"
              % (name, a, floor_cells, libraries, relocations, cycles / 1e6, looked),
              flush=True)
    shutil.rmtree(scratch, ignore_errors=True)


if __name__ == "__main__":
    main()
