#!/usr/bin/env python3
"""Runs a program with a pseudo-terminal as its standard output.

  terminal.py screen OUT BYTES TIMEOUT -- COMMAND [ARG...]
      Reads the terminal until BYTES bytes have arrived, checks that the
      program is still waiting, then writes one character to its standard
      input (which stays open) and waits for it to end. OUT receives all that
      reached the terminal, also after the character.
  terminal.py gone OUT BYTES TIMEOUT -- COMMAND [ARG...]
      Closes the terminal's master side once BYTES bytes have arrived (at
      once, before the program starts, for 0); standard input is at end of
      file. OUT receives what arrived before the close.

Standard error is passed on. Exits with the program's status, 124 if it did
not end within TIMEOUT seconds, 125 if (screen) it ended without waiting.
"""
import os
import pty
import select
import subprocess
import sys
import time


def read_until(master, size, deadline, process):
    data = b""
    while len(data) < size and time.monotonic() < deadline:
        ready, _, _ = select.select([master], [], [], 0.05)
        if ready:
            try:
                chunk = os.read(master, 4096)
            except OSError:  # EIO: the program has closed its side
                break
            if not chunk:
                break
            data += chunk
        elif process.poll() is not None:
            break
    return data


def drain(master):
    data = b""
    while select.select([master], [], [], 0.2)[0]:
        try:
            chunk = os.read(master, 4096)
        except OSError:
            break
        if not chunk:
            break
        data += chunk
    return data


def wait(process, deadline):
    try:
        return process.wait(timeout=max(0.0, deadline - time.monotonic()))
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()
        return 124


def main():
    mode, out, size, timeout, dashes, *command = sys.argv[1:]
    if mode not in ("screen", "gone") or dashes != "--" or not command:
        sys.exit("usage: terminal.py screen|gone OUT BYTES TIMEOUT -- COMMAND [ARG...]")
    size, timeout = int(size), float(timeout)
    deadline = time.monotonic() + timeout

    master, slave = pty.openpty()
    stdin_read, stdin_write = os.pipe()
    if mode == "gone" and size == 0:
        os.close(master)
    if mode == "gone":
        os.close(stdin_write)
    process = subprocess.Popen(command, stdin=stdin_read, stdout=slave)
    os.close(slave)
    os.close(stdin_read)

    if mode == "gone":
        data = b""
        if size > 0:
            data = read_until(master, size, deadline, process)
            os.close(master)
        status = wait(process, deadline)
    else:
        data = read_until(master, size, deadline, process)
        time.sleep(0.3)  # a program that does not wait would end, or print more, meanwhile
        if process.poll() is not None:
            status = 125
        else:
            os.write(stdin_write, b"x")  # standard input stays open after it
            status = wait(process, deadline)
        data += drain(master)
        os.close(master)
        os.close(stdin_write)
    with open(out, "wb") as f:
        f.write(data)
    sys.exit(status)


if __name__ == "__main__":
    main()
