#!/usr/bin/env python3
"""Fails on any use, in the add-on's code, of a name macOS's C library lacks,
outside a branch chosen for Linux (#if defined(__linux__), or the #else of
#if defined(__APPLE__)), and on includes of the stand-in's own headers.

Comments and string literals are not read.
"""
import argparse
import pathlib
import re
import sys

# Calls, variables and flags Linux has and macOS does not.
MISSING = [
    "pipe2", "dup3", "accept4", "statx", "environ", "O_PATH", "O_TMPFILE", "O_DIRECT",
    "O_NOATIME", "O_LARGEFILE", "memfd_create", "getrandom", "copy_file_range", "renameat2",
    "sched_getaffinity", "sched_setaffinity", "sendfile64", "splice", "vmsplice", "syncfs",
    "fallocate", "posix_fallocate", "epoll_create", "epoll_create1", "epoll_ctl", "epoll_wait",
    "inotify_init", "inotify_init1", "inotify_add_watch", "eventfd", "signalfd", "timerfd_create",
    "prctl", "gettid", "get_nprocs", "sysinfo", "mremap", "ppoll", "pipe_size", "mempcpy",
    "secure_getenv", "program_invocation_name", "program_invocation_short_name",
    "clock_nanosleep", "SOCK_CLOEXEC", "SOCK_NONBLOCK", "MSG_NOSIGNAL", "lgetxattr",
    "lsetxattr", "llistxattr", "fgetxattr64", "open64", "stat64", "fstat64", "lstat64",
    "lseek64", "off64_t", "ftruncate64", "pread64", "pwrite64", "__environ",
    # The stand-in's switch that shows Linux's xattr calls.
    "KXV_LINUX_XATTR",
]
# Headers that only Linux has, and the stand-in's framework folder (a Mac build
# has the real frameworks under their own names).
FORBIDDEN_INCLUDES = re.compile(
    r'#\s*include\s*[<"](linux/|sys/(statx|sysmacros|epoll|inotify|eventfd|signalfd|timerfd|prctl|sysinfo|vfs|statfs)\.h'
    r'|malloc\.h|features\.h|gnu/|macos/)')
WORD = re.compile(r"\b(" + "|".join(map(re.escape, MISSING)) + r")\b")
LINUX = re.compile(r"^\s*(defined\s*\(?\s*__linux__\s*\)?|!\s*defined\s*\(?\s*__APPLE__\s*\)?)\s*$")
APPLE = re.compile(r"^\s*(defined\s*\(?\s*__APPLE__\s*\)?|!\s*defined\s*\(?\s*__linux__\s*\)?)\s*$")


def code_only(text):
    """The text with comments and string and character literals blanked, lines kept."""
    out = []
    i, n = 0, len(text)
    while i < n:
        c = text[i]
        if text.startswith("//", i):
            j = text.find("\n", i)
            i = n if j < 0 else j
        elif text.startswith("/*", i):
            j = text.find("*/", i + 2)
            j = n if j < 0 else j + 2
            out.append("\n" * text.count("\n", i, j))
            i = j
        elif c == '"' and re.match(r'R"([^(]*)\(', text[i:]) is None and not (i > 0 and text[i - 1] == "R"):
            j = i + 1
            while j < n and text[j] != '"':
                j += 2 if text[j] == "\\" else 1
            out.append('""')
            i = j + 1
        elif c == '"':  # raw string R"d( ... )d"
            m = re.match(r'"([^(]*)\(', text[i:])
            end = text.find(")" + m.group(1) + '"', i)
            end = n if end < 0 else end + len(m.group(1)) + 2
            out.append('""' + "\n" * text.count("\n", i, end))
            i = end
        elif c == "'" and not (i > 0 and text[i - 1].isalnum()):  # not a digit separator
            j = i + 1
            while j < n and text[j] != "'":
                j += 2 if text[j] == "\\" else 1
            out.append("''")
            i = j + 1
        else:
            out.append(c)
            i += 1
    return "".join(out)


def condition(line):
    m = re.match(r"\s*#\s*(if|ifdef|ifndef|elif|else|endif)\b(.*)", line)
    if not m:
        return None, ""
    kind, rest = m.group(1), m.group(2).strip()
    if kind == "ifdef":
        kind, rest = "if", "defined(" + rest + ")"
    elif kind == "ifndef":
        kind, rest = "if", "!defined(" + rest + ")"
    return kind, rest


def branch(rest):
    """'linux', 'apple' or None (both builds read it)."""
    if LINUX.match(rest):
        return "linux"
    if APPLE.match(rest):
        return "apple"
    return None


def scan(path):
    faults = []
    raw = path.read_text(encoding="utf-8", errors="replace")
    lines = code_only(raw).split("\n")
    raw_lines = raw.split("\n")
    # Per open #if: the branch kind of the #if line, and whether the current part is Linux's.
    stack = []
    for number, line in enumerate(lines, 1):
        kind, rest = condition(line)
        if kind == "if":
            b = branch(rest)
            stack.append([b, b == "linux"])
            continue
        if kind == "elif" and stack:
            stack[-1] = [branch(rest), branch(rest) == "linux"]
            continue
        if kind == "else" and stack:
            stack[-1][1] = stack[-1][0] == "apple"
            continue
        if kind == "endif" and stack:
            stack.pop()
            continue
        if any(linux for _, linux in stack):
            continue
        for m in WORD.finditer(line):
            faults.append(f"{path}:{number}: {m.group(1)} does not exist on macOS")
        if re.match(r"\s*#\s*include", line) and FORBIDDEN_INCLUDES.search(raw_lines[number - 1]):
            faults.append(f"{path}:{number}: not a header a Mac build has: {raw_lines[number - 1].strip()}")
    return faults


def main(folders):
    faults = []
    for folder in folders:
        for path in sorted(pathlib.Path(folder).rglob("*")):
            if path.suffix in (".cpp", ".h", ".mm", ".c"):
                faults += scan(path)
    for f in faults:
        print(f)
    if faults:
        print(f"mac-check: {len(faults)} use(s) of what a Mac does not have")
    return 1 if faults else 0


if __name__ == "__main__":
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("folders", metavar="FOLDER", nargs="+")
    folders = parser.parse_args().folders
    for folder in folders:
        if not pathlib.Path(folder).is_dir():
            parser.error("the folder %s does not exist" % folder)
    sys.exit(main(folders))
