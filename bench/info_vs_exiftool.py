#!/usr/bin/env python3
"""Times `quillet --info` over every photo of a folder in one call against `exiftool -j`
on the same files, in the same run, each several times (the best and the median count).

    bench/info_vs_exiftool.py [--program build/default/src/quillet] [--corpus ../shared/corpus/files]
                              [--runs 5]

exiftool (Debian package libimage-exiftool-perl) is needed only here, not by the build or
the tests. The two do different amounts of work: exiftool reads every tag of every file,
--info reads the sixteen label fields, decodes each image into its thumbnail and composes
the label's lines, so the figure shows what a script pays for either, not which reader
is faster at the same job.
"""

import argparse
import json
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
PHOTO_SUFFIXES = (".jpg", ".jpeg", ".tif", ".tiff", ".psd")


def photos_in(folder):
    found = []
    for root, _, names in os.walk(folder):
        for name in names:
            if name.lower().endswith(PHOTO_SUFFIXES):
                found.append(os.path.join(root, name))
    return sorted(found)


def timed(command, env=None):
    """Runs command; returns (seconds, stdout bytes, exit status, its peak RSS in MiB)."""
    with tempfile.TemporaryFile() as out:
        start = time.perf_counter()
        child = subprocess.Popen(command, stdout=out, stderr=subprocess.DEVNULL, env=env)
        # wait4 gives the resources of this child alone.
        _, status, usage = os.wait4(child.pid, 0)
        seconds = time.perf_counter() - start
        child.returncode = os.waitstatus_to_exitcode(status)
        out.seek(0)
        return seconds, out.read(), child.returncode, usage.ru_maxrss / 1024.0


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--program", default=os.path.join(HERE, "..", "build", "default", "src", "quillet"))
    parser.add_argument("--corpus", default=os.path.join(HERE, "..", "..", "shared", "corpus", "files"))
    parser.add_argument("--runs", type=int, default=5)
    args = parser.parse_args()

    if not os.path.isdir(args.corpus):
        sys.exit(f"no corpus folder at {args.corpus}")
    if not os.access(args.program, os.X_OK):
        sys.exit(f"no program at {args.program}; build it first")
    exiftool = shutil.which("exiftool")
    if not exiftool:
        sys.exit("exiftool is not installed (apt-get install libimage-exiftool-perl)")

    photos = photos_in(args.corpus)
    with tempfile.TemporaryDirectory() as home:
        # An empty profile and a home of its own: the user's settings change nothing.
        profile = os.path.join(home, "empty.ini")
        open(profile, "wb").close()
        env = dict(os.environ, HOME=home)
        commands = {
            "quillet --info": [args.program, "--info", *photos, "--settings", profile],
            "exiftool -j": [exiftool, "-j", "-q", "-q", "--", *photos],
        }
        results = {}
        for name, command in commands.items():
            results[name] = ([], b"", 0, 0.0)
        # The two alternate run by run, so both meet the same state of the disk cache.
        for _ in range(args.runs):
            for name, command in commands.items():
                seconds, out, status, peak = timed(command, env)
                times, _, _, highest = results[name]
                times.append(seconds)
                results[name] = (times, out, status, max(highest, peak))

    quillet_lines = [json.loads(line) for line in results["quillet --info"][1].decode().splitlines()]
    usable = sum(1 for line in quillet_lines if line["infoLines"] is not None)
    with_exif = sum(1 for line in quillet_lines if line["metadataResultName"] == "ok")
    exiftool_entries = json.loads(results["exiftool -j"][1].decode() or "[]")

    print(f"{len(photos)} photos under {os.path.normpath(args.corpus)}, {args.runs} runs each, one call per run")
    for name, (times, _, status, peak) in results.items():
        print(f"  {name:15} best {min(times):7.3f} s  median {statistics.median(times):7.3f} s  "
              f"({1000 * min(times) / len(photos):6.2f} ms a photo)  exit {status}  peak RSS {peak:.0f} MiB")
    print(f"  quillet: {len(quillet_lines)} lines, {usable} usable photos, {with_exif} with Exif data")
    print(f"  exiftool: {len(exiftool_entries)} entries")
    best_q = min(results["quillet --info"][0])
    best_e = min(results["exiftool -j"][0])
    print(f"  quillet / exiftool: {best_q / best_e:.2f} of the time")


if __name__ == "__main__":
    main()
