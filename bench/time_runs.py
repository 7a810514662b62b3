#!/usr/bin/env python3
"""Times whole processes, alternating between commands, and prints for each
the best wall time and the best CPU time (user + system) in seconds, one line
per command: "WALL CPU". With --median, the median of the runs instead.

    time_runs.py [--median] RUNS COMMAND... [-- COMMAND...]...

A command may start with NAME=VALUE words, as with env(1): they are set in its
environment without a process of env's own in the timing.

Standard output of each run goes to /dev/null. CPU time comes from wait4(),
with microsecond resolution. On a machine shared with other work the wall time
swings with the load; the CPU time much less. (Peak memory is not reported:
a child of this interpreter is charged the interpreter's pages it shared
before exec; /usr/bin/time, a small C program, does not inflate it.)
"""
import os
import re
import statistics
import subprocess
import sys
import time


def split_environment(command):
    """The NAME=VALUE words in front of a command, as an environment, and the rest."""
    environment = dict(os.environ)
    while command and re.fullmatch(r"[A-Za-z_][A-Za-z0-9_]*=.*", command[0]):
        name, value = command[0].split("=", 1)
        environment[name] = value
        command = command[1:]
    return environment, command


def run_once(command):
    environment, command = split_environment(command)
    with open(os.devnull, "wb") as sink:
        start = time.perf_counter()
        child = subprocess.Popen(command, stdout=sink, env=environment)
        _, status, usage = os.wait4(child.pid, 0)
        wall = time.perf_counter() - start
    child.returncode = os.waitstatus_to_exitcode(status)
    if child.returncode != 0:
        sys.exit(f"{command[0]} failed with status {child.returncode}")
    return wall, usage.ru_utime + usage.ru_stime


def main():
    args = sys.argv[1:]
    median = args[0] == "--median"
    if median:
        args = args[1:]
    runs = int(args[0])
    commands, current = [], []
    for word in args[1:]:
        if word == "--":
            commands.append(current)
            current = []
        else:
            current.append(word)
    commands.append(current)
    times = [[] for _ in commands]
    for _ in range(runs):
        for command, figures in zip(commands, times):
            figures.append(run_once(command))
    for figures in times:
        walls = [wall for wall, _ in figures]
        cpus = [cpu for _, cpu in figures]
        if median:
            print(f"{statistics.median(walls):.6f} {statistics.median(cpus):.6f}")
        else:
            print(f"{min(walls):.6f} {min(cpus):.6f}")


if __name__ == "__main__":
    main()
