#!/usr/bin/env python3
"""Runs the compile command of every add-on translation unit of a configured
build (its compile_commands.json) with -fsyntax-only, in parallel; prints each
failing file's diagnostics: those of the files under the FOLDERs (relative
to SOURCE_DIR)."""
import argparse
import concurrent.futures
import json
import pathlib
import shlex
import subprocess
import sys


def syntax_only(entry):
    args = shlex.split(entry["command"])
    out = []
    skip = False
    for a in args:
        if skip:
            skip = False
        elif a == "-o":
            skip = True
        elif a != "-c":
            out.append(a)
    result = subprocess.run(out + ["-fsyntax-only"], cwd=entry["directory"], capture_output=True, text=True)
    return entry["file"], result.returncode, result.stdout + result.stderr


def main(build, source, jobs, folders):
    roots = [str(pathlib.Path(source, f).resolve()) + "/" for f in folders]
    entries = [e for e in json.loads(pathlib.Path(build, "compile_commands.json").read_text())
               if any(e["file"].startswith(r) for r in roots)]
    failed = 0
    with concurrent.futures.ThreadPoolExecutor(max_workers=int(jobs)) as pool:
        for file, code, text in pool.map(syntax_only, entries):
            if code != 0:
                failed += 1
                print(text, end="")
    print(f"mac-check: {len(entries)} files read, {failed} failed")
    return 1 if failed or not entries else 0


if __name__ == "__main__":
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("build", metavar="BUILD_DIR")
    parser.add_argument("source", metavar="SOURCE_DIR")
    parser.add_argument("jobs", metavar="JOBS", type=int)
    parser.add_argument("folders", metavar="FOLDER", nargs="+")
    args = parser.parse_args()
    sys.exit(main(args.build, args.source, args.jobs, args.folders))
