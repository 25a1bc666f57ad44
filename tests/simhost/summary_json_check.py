#!/usr/bin/env python3
"""Flies a session with --summary-json -, and checks what it printed: the
JSON alone on standard output, the same as the summary.json beside the
summary, valid against the shipped schema, and holding the figures that
summary.txt prints.

usage: summary_json_check.py SIMHOST SCHEMA OUTPUT_FOLDER [SCENARIO]
       summary_json_check.py --validate SCHEMA SUMMARY_JSON   (the form alone)
"""
import json
import re
import subprocess
import sys

try:
    import jsonschema
except ImportError:
    sys.exit("python3-jsonschema is missing (Debian: python3-jsonschema); run tools/need-packages")


def validate(schema_path, written):
    with open(schema_path, encoding="utf-8") as f:
        schema = json.load(f)
    jsonschema.Draft202012Validator.check_schema(schema)
    errors = sorted(jsonschema.Draft202012Validator(schema).iter_errors(written), key=str)
    for e in errors:
        print(f"{'/'.join(map(str, e.absolute_path))}: {e.message}")
    if errors:
        sys.exit("summary.json does not match its schema")


def main():
    if sys.argv[1] == "--validate":
        with open(sys.argv[3], encoding="utf-8") as f:
            validate(sys.argv[2], json.load(f))
        return
    simhost, schema_path, folder = sys.argv[1:4]
    command = [simhost, "run", "--output", folder, "--summary-json", "-"] + sys.argv[4:]
    run = subprocess.run(command, capture_output=True, text=True, check=False)
    if run.returncode != 0:
        sys.exit(f"simhost exited {run.returncode}:\n{run.stderr}")
    printed = json.loads(run.stdout)  # fails on anything printed beside the JSON
    with open(f"{folder}/summary.json", encoding="utf-8") as f:
        written = json.load(f)
    if printed != written:
        sys.exit("the JSON printed differs from summary.json")
    validate(schema_path, written)

    with open(f"{folder}/summary.txt", encoding="utf-8") as f:
        text = f.read()
    tow = re.search(r"tow: released at (\d+) ft, (\d+) ft above the field, after (\d+) s on tow", text)
    expected = {
        "release altitude": (int(tow[1]), written["tow"]["release_altitude_ft"]),
        "tow time": (int(tow[3]), written["tow"]["duration_s"]),
        "thermals": (len(re.findall(r"^    \d+ .* (?:left|right) ", text, re.M)), len(written["thermals"])),
        "needle values": (int(re.search(r"(\d+) needle values", text)[1]), written["needle_values"]),
    }
    for what, (shown, held) in expected.items():
        if shown != round(held):
            sys.exit(f"{what}: summary.txt shows {shown}, summary.json holds {held}")
    if not written["thermals"] or not written["cruises"] or written["landing"] is None:
        sys.exit("the default session's summary.json shows no thermal, no glide or no landing")
    print(f"summary.json: {len(written['thermals'])} thermals, {len(written['cruises'])} glides, valid")


main()
