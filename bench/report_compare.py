#!/usr/bin/env python3
"""Times `tasklane-cli report KIND --pdf` beside a plain QPdfWriter program drawing the same runs.

    bench/report_compare.py [--bin DIR] [--sizes 1000,10000] [--runs N] [--kind active]

For each size a sample dataset is made once (scripts/make_sample_dataset.py). The report's
pages are laid out once by tasklane_report_runs, which writes what they draw; the floor,
tasklane_report_floor, only draws those runs with QPdfWriter. Both PDF files must read the
same (pdftotext -layout, the footer's time of day aside), or the ratio would mean nothing.
Then both programs run N times, alternating, as whole processes, and the medians and their
ratio are printed.
"""

import argparse
import os
import re
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
# The footer shows the time each document was started.
CLOCK = re.compile(r"\b\d{1,2}:\d{2}(:\d{2})?( ?[AP]M)?\b")


def run(argv, env):
    start = time.perf_counter()
    status = subprocess.call(argv, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    elapsed = time.perf_counter() - start
    if status != 0:
        sys.exit("failed: " + " ".join(argv))
    return elapsed


def pdf_text(pdf):
    text = subprocess.run(["pdftotext", "-layout", pdf, "-"], check=True,
                          capture_output=True, text=True).stdout
    return CLOCK.sub("TIME", text)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--bin", default=os.path.join(ROOT, "build", "release", "bin"))
    parser.add_argument("--sizes", default="1000,10000")
    parser.add_argument("--runs", type=int, default=11)
    parser.add_argument("--kind", default="active")
    parser.add_argument("--work", default=None, help="folder for datasets and files")
    args = parser.parse_args()

    cli = os.path.join(args.bin, "tasklane-cli")
    runs_tool = os.path.join(args.bin, "tasklane_report_runs")
    floor = os.path.join(args.bin, "tasklane_report_floor")
    work = args.work or tempfile.mkdtemp(prefix="tasklane-report-")
    home = os.path.join(work, "home")
    os.makedirs(home, exist_ok=True)
    # Default settings and no display, the same for every program.
    env = dict(os.environ, HOME=home, XDG_CONFIG_HOME=os.path.join(home, ".config"),
               TASKLANE_HOME=os.path.join(home, "tasklane"), QT_QPA_PLATFORM="offscreen")

    print("%-8s %8s %12s %12s %7s" % ("tasks", "pages", "tasklane-cli", "floor", "ratio"))
    for size in [int(s) for s in args.sizes.split(",")]:
        folder = os.path.join(work, "tasks-%d" % size)
        if not os.path.isdir(folder):
            subprocess.check_call([sys.executable, os.path.join(ROOT, "scripts",
                                                                "make_sample_dataset.py"),
                                   folder, "--tasks", str(size)])
        runs = os.path.join(work, "runs-%d.txt" % size)
        ours = os.path.join(work, "cli-%d.pdf" % size)
        plain = os.path.join(work, "floor-%d.pdf" % size)
        cli_argv = [cli, "--dataset", folder, "report", args.kind, "--pdf", ours]
        floor_argv = [floor, runs, plain]
        run([runs_tool, folder, args.kind, runs], env)
        run(cli_argv, env)
        run(floor_argv, env)
        if pdf_text(ours) != pdf_text(plain):
            sys.exit("the floor does not draw what tasklane-cli draws (%d tasks)" % size)
        with open(runs, encoding="utf-8") as f:
            pages = sum(1 for line in f if line == "page\n")
        cli_times, floor_times = [], []
        for _ in range(args.runs):
            cli_times.append(run(cli_argv, env))
            floor_times.append(run(floor_argv, env))
        a = statistics.median(cli_times) * 1000
        b = statistics.median(floor_times) * 1000
        print("%-8d %8d %9.0f ms %9.0f ms %6.2fx" % (size, pages, a, b, a / b))


if __name__ == "__main__":
    main()
