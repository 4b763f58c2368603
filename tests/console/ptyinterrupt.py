#!/usr/bin/env python3
# Runs a program on a terminal of its own and types one Ctrl+C once it waits as told: once at least
# <waiters> of its threads sleep in the kernel's wait for a pipe's other end (and, when given, its
# output holds <text>). Then prints what the terminal showed and exits with the program's status;
# 124 when it did not wait so within the bound, or did not end within it after the key.
# Usage: ptyinterrupt.py <waiters> <text or ''> <program> <argument>...
import glob
import os
import pty
import select
import sys
import time

BOUND_S = 60  # a generous bound on a loaded machine; the waits themselves are observed


def waiting(pid):
    n = 0
    for path in glob.glob(f"/proc/{pid}/task/*/wchan"):
        try:
            with open(path) as f:
                n += f.read().strip() == "wait_for_partner"
        except OSError:
            pass
    return n


def main():
    want, text, argv = int(sys.argv[1]), sys.argv[2].encode(), sys.argv[3:]
    pid, fd = pty.fork()
    if pid == 0:
        os.execv(argv[0], argv)
    shown = b""

    def read(timeout):
        nonlocal shown
        r, _, _ = select.select([fd], [], [], timeout)
        if r:
            try:
                shown += os.read(fd, 65536)
            except OSError:
                return False
        return True

    end = time.monotonic() + BOUND_S
    while waiting(pid) < want or text not in shown:
        if time.monotonic() > end or not read(0.01):
            os.kill(pid, 9)
            sys.stdout.write(shown.decode(errors="replace"))
            return 124
    os.write(fd, b"\x03")
    end = time.monotonic() + BOUND_S
    while True:
        done, status = os.waitpid(pid, os.WNOHANG)
        if done:
            break
        if time.monotonic() > end:
            os.kill(pid, 9)
            os.waitpid(pid, 0)
            sys.stdout.write(shown.decode(errors="replace"))
            return 124
        read(0.01)
    while read(0):
        pass
    sys.stdout.write(shown.decode(errors="replace"))
    return os.waitstatus_to_exitcode(status)


sys.exit(main())
