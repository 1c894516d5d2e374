#!/usr/bin/env python3
"""Runs the compile command of every add-on translation unit of a configured
build (its compile_commands.json) with -fsyntax-only, in parallel; prints each
failing file's diagnostics: those of the files under the FOLDERs (relative
to SOURCE_DIR). A file of host/seams/ is read as a Mac build has it: through
a folder of the build that holds host/seams/'s files alone, with that folder
in place of host/ on the include path, so that nothing else of host/ (the
stand-in application) is found from there."""
import argparse
import concurrent.futures
import json
import pathlib
import shlex
import shutil
import subprocess
import sys


def syntax_only(entry, seams):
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
    if entry["file"].startswith(seams["folder"]):
        alone = seams["alone"] + entry["file"][len(seams["folder"]):]
        if seams["include"] not in out or entry["file"] not in out:
            return entry["file"], 1, f"mac-check: {entry['file']}: no {seams['include']} to take away\n"
        out = [seams["alone_include"] if a == seams["include"] else alone if a == entry["file"] else a for a in out]
    result = subprocess.run(out + ["-fsyntax-only"], cwd=entry["directory"], capture_output=True, text=True)
    return entry["file"], result.returncode, result.stdout + result.stderr


# BUILD/seams-alone/seams: a link to each file of host/seams/, and nothing
# else of host/ beside it. Links to the files, not to the folder, so that
# "../" from there finds nothing either.
def seams_alone(build, source):
    host = pathlib.Path(source, "host").resolve()
    root = pathlib.Path(build, "seams-alone").resolve()
    shutil.rmtree(root, ignore_errors=True)
    (root / "seams").mkdir(parents=True)
    for file in (host / "seams").iterdir():
        (root / "seams" / file.name).symlink_to(file)
    return {"folder": str(host / "seams") + "/", "alone": str(root / "seams") + "/", "include": "-I" + str(host),
            "alone_include": "-I" + str(root)}


def main(build, source, jobs, folders):
    roots = [str(pathlib.Path(source, f).resolve()) + "/" for f in folders]
    entries = [e for e in json.loads(pathlib.Path(build, "compile_commands.json").read_text())
               if any(e["file"].startswith(r) for r in roots)]
    seams = seams_alone(build, source)
    failed = 0
    with concurrent.futures.ThreadPoolExecutor(max_workers=int(jobs)) as pool:
        for file, code, text in pool.map(lambda e: syntax_only(e, seams), entries):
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
