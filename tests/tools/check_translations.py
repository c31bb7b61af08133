#!/usr/bin/env python3
"""Checks a translation catalogue (.ts) against the code.

check_translations.py CATALOGUE.ts [LUPDATE SOURCE_ROOT]

Every message must be finished and not vanished; a translation keeps the
source's placeholders (%1 …), its keyboard accelerator (&) and its line
breaks, and differs from its German source unless the source is a name, a
unit or a number-only text. With lupdate given, the code is scanned into a
copy of the catalogue: a text in the code that the catalogue lacks fails too.
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET

# Texts that read the same in English: names, units, formats.
SAME_IN_ENGLISH = {
    "Polygon", "Export", "Name", "Name:", "Element",
    "A4 (210 × 297 mm)", "A3 (297 × 420 mm)",
}
UNITS = re.compile(r"\b(px|mm|cm|m|px/m)\b")


def letters_left(text):
    """The text without placeholders, units and markup: empty for number-only texts."""
    text = re.sub(r"%\d+", "", text)
    text = re.sub(r"<[^>]+>", "", text)
    text = UNITS.sub("", text)
    return re.sub(r"[^A-Za-zÄÖÜäöüß]", "", text)


def messages(path):
    root = ET.parse(path).getroot()
    for context in root.iter("context"):
        name = context.findtext("name")
        for message in context.iter("message"):
            translation = message.find("translation")
            yield name, message.findtext("source") or "", translation


def check_catalogue(path):
    problems = []
    count = 0
    for context, source, translation in messages(path):
        count += 1
        where = f"{context}: {source!r}"
        kind = translation.get("type") if translation is not None else "missing"
        text = translation.text or "" if translation is not None else ""
        if kind in ("unfinished", "vanished", "obsolete", "missing") or not text:
            problems.append(f"{where}: {kind or 'empty'}")
            continue
        if text == source and source not in SAME_IN_ENGLISH and letters_left(source):
            problems.append(f"{where}: translation equals the German source")
        if sorted(re.findall(r"%\d+", source)) != sorted(re.findall(r"%\d+", text)):
            problems.append(f"{where}: placeholders differ in {text!r}")
        if source.replace("&&", "").count("&") != text.replace("&&", "").count("&") and "<" not in source:
            problems.append(f"{where}: accelerator differs in {text!r}")
        if source.count("\n") != text.count("\n"):
            problems.append(f"{where}: line breaks differ in {text!r}")
    if count == 0:
        problems.append("the catalogue holds no messages")
    return problems


def check_code(path, lupdate, root):
    """Scans the code into a copy of the catalogue; new texts come out unfinished."""
    with tempfile.TemporaryDirectory() as folder:
        copy = os.path.join(folder, os.path.basename(path))
        shutil.copyfile(path, copy)
        sources = [os.path.join(root, "main.cpp"), os.path.join(root, "app")]
        run = subprocess.run([lupdate, "-silent", "-locations", "none", "-no-obsolete", *sources, "-ts", copy],
                             capture_output=True, text=True)
        if run.returncode != 0:
            return [f"lupdate failed: {run.stderr.strip()}"]
        return [f"{context}: {source!r}: in the code, not translated"
                for context, source, translation in messages(copy)
                if translation is not None and translation.get("type") == "unfinished"]


def main(argv):
    path = argv[1]
    problems = check_catalogue(path)
    if len(argv) > 3:
        problems += check_code(path, argv[2], argv[3])
    for problem in problems:
        print(problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
