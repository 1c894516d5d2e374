#!/usr/bin/env python3
"""Deep and large inputs for the fuzz targets that read files and answers,
made at build time into the build folder (not kept in the source tree).
Usage: make-seeds.py OUTPUT_FOLDER"""
import os
import sys

# The suite's file reader takes up to 4 MiB - 1 byte; a network answer up to 4 MiB.
FILE_SIZE = 4194000
ENVELOPE_SIZE = 98304  # the feed envelope's limit
LINE_SIZE = 1048576


def deep_objects(size):
    unit = '{"a":'
    return unit * (size // len(unit))


def many_marks(size):
    head, tail = '{"read": {', '"last": 9223372036854775807}}'
    marks, n = [], 0
    total = len(head) + len(tail)
    while total < size - 64:
        line = '"m-%06d": 1800000000,\n' % n
        marks.append(line)
        total += len(line)
        n += 1
    return head + "".join(marks) + tail


SEEDS = {
    "fuzz_terrivo_json": {"deep-brackets": "[" * FILE_SIZE, "deep-objects": deep_objects(FILE_SIZE)},
    "fuzz_pavox_settings": {"deep-brackets": "[" * FILE_SIZE, "deep-objects": deep_objects(FILE_SIZE)},
    "fuzz_feed_state": {
        "deep-brackets": "[" * FILE_SIZE,
        "deep-objects": deep_objects(FILE_SIZE),
        "many-marks": many_marks(FILE_SIZE),
    },
    "fuzz_update_manifest": {"deep-brackets": "[" * FILE_SIZE},
    "fuzz_feed": {"deep-brackets": "[" * ENVELOPE_SIZE},
    "fuzz_json_differential": {"deep-brackets": "[" * 65536},
    # A line far longer than the updater's files hold.
    "fuzz_swap_report": {"bars": "|" * LINE_SIZE, "letters": "rename|" + "a" * LINE_SIZE},
    # A project name of 130 four-byte characters.
    "fuzz_batch_names": {"long-project": "{project}.docx\n" + "\U0001F600" * 130 + "\nContract\n"},
}

out = sys.argv[1]
for target, seeds in SEEDS.items():
    os.makedirs(os.path.join(out, target), exist_ok=True)
    for name, text in seeds.items():
        with open(os.path.join(out, target, name), "w", encoding="utf-8") as f:
            f.write(text)
