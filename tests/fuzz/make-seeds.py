#!/usr/bin/env python3
"""Deep and large inputs for the fuzz targets, made at build time into the
build folder (not kept in the source tree).
Usage: make-seeds.py OUTPUT_FOLDER"""
import os
import struct
import sys

# The suite's file reader takes up to 4 MiB - 1 byte; a network answer up to 4 MiB.
FILE_SIZE = 4194000
ENVELOPE_SIZE = 98304  # the feed envelope's limit
LINE_SIZE = 1048576  # far beyond what the updater's one-line files hold
LARGEST_TIME = 9223372036854775807


def deep_objects(size):
    unit = '{"a":'
    return unit * (size // len(unit))


def many_marks(size):
    """A state file of as many marks as fit, all dated at the largest time."""
    head, tail = '{"read": {', '"m-end": %d}, "dismissed": {}}' % LARGEST_TIME
    marks, total = [], len(head) + len(tail)
    while True:
        line = '"m-%07d": %d,\n' % (len(marks), LARGEST_TIME)
        if total + len(line) > size:
            break
        marks.append(line)
        total += len(line)
    return head + "".join(marks) + tail


def number_format(code, value=-1234.5):
    """The value, a flags byte, then the code."""
    return struct.pack("<d", value) + b"\0" + code.encode()


def batch_names(tokens, fields):
    """A pattern naming the last of many field names again and again (every
    token is compared with the names), the project, the template, the names."""
    names = ["Größe %04d" % i for i in range(fields)]
    pattern = "{project} " + "".join("{{%s}}" % names[-1] for _ in range(tokens)) + ".docx"
    return "\n".join([pattern, "Tower", "Contract"] + names)


SEEDS = {
    "fuzz_terrivo_json": {"deep-brackets": "[" * FILE_SIZE, "deep-objects": deep_objects(FILE_SIZE)},
    "fuzz_pavox_settings": {"deep-brackets": "[" * FILE_SIZE, "deep-objects": deep_objects(FILE_SIZE)},
    "fuzz_feed_state": {
        "deep-brackets": "[" * FILE_SIZE,
        "deep-objects": deep_objects(FILE_SIZE),
        "many-marks": many_marks(FILE_SIZE),
        # Deeper than the suite reads, but well-formed.
        "deep-closed": '{"read": ' + '{"a":' * 100 + "1" + "}" * 101,
    },
    "fuzz_update_manifest": {"deep-brackets": "[" * FILE_SIZE},
    "fuzz_feed": {"deep-brackets": "[" * ENVELOPE_SIZE},
    "fuzz_json_differential": {"deep-brackets": "[" * 65536},
    "fuzz_swap_report": {"bars": "|" * LINE_SIZE, "letters": "rename|" + "a" * (LINE_SIZE - 7)},
    "fuzz_download_result": {"bars": "|" * LINE_SIZE, "letters": "failed|1.3.0.0|" + "a" * (LINE_SIZE - 15)},
    "fuzz_batch_names": {
        "many-tokens": batch_names(3000, 3000),
        # A project name of 130 four-byte characters.
        "long-project": "{project}.docx\n" + "\U0001F600" * 130 + "\nContract\n",
    },
    # Codes just beyond the longest one rendered, and far beyond.
    "fuzz_number_format": {
        "over-cap": number_format("0" * 1025),
        "hashes": number_format("#" * 65536),
        "zeros": number_format("0" * 65536),
        "sections": number_format(";" * 65536),
    },
}

out = sys.argv[1]
for target, seeds in SEEDS.items():
    os.makedirs(os.path.join(out, target), exist_ok=True)
    for name, content in seeds.items():
        with open(os.path.join(out, target, name), "wb") as f:
            f.write(content if isinstance(content, bytes) else content.encode())
