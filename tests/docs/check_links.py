#!/usr/bin/env python3
"""Checks that every relative link of the documentation resolves: the file it
names exists, and its #anchor is one a heading of that file makes, as the
repository's web pages make them. Code blocks and code spans are skipped.

    check_links.py ROOT [--pending PATH ...]

reads ROOT/README.md, ROOT/DEVELOPERS.md and ROOT/docs/*.md. A PATH given
with --pending (relative to ROOT) may be missing; once it is there, its links
and anchors are checked like any other."""

import argparse
import glob
import os
import re
import sys

LINK = re.compile(r'\[[^\]]*\]\(([^)\s]+)(?:\s+"[^"]*")?\)')
CODE_SPAN = re.compile(r'(`+).*?\1')
FENCE = re.compile(r'^\s*(```|~~~)')
HEADING = re.compile(r'^(#{1,6})\s+(.*?)\s*#*\s*$')
SCHEME = re.compile(r'^[A-Za-z][A-Za-z0-9+.-]*:')


def prose_lines(path):
    """(line number, text) of every line outside fenced code blocks."""
    fenced = False
    with open(path, encoding='utf-8') as stream:
        for number, line in enumerate(stream, 1):
            if FENCE.match(line):
                fenced = not fenced
                continue
            if not fenced:
                yield number, line.rstrip('\n')


def slug(heading):
    """The anchor a heading makes: its text in lower case, links reduced to
    their text, punctuation dropped, each space a hyphen."""
    text = LINK.sub(lambda m: m.group(0)[1:m.group(0).index('](')], heading)
    text = text.lower()
    text = ''.join(c for c in text if c.isalnum() or c in ' -_')
    return text.replace(' ', '-')


def anchors(path):
    found = set()
    for _, line in prose_lines(path):
        match = HEADING.match(line)
        if not match:
            continue
        base = slug(match.group(2))
        name, count = base, 0
        while name in found:
            count += 1
            name = f'{base}-{count}'
        found.add(name)
    return found


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('root')
    parser.add_argument('--pending', nargs='*', default=[])
    options = parser.parse_args()
    root = os.path.abspath(options.root)
    pending = {os.path.normpath(os.path.join(root, p)) for p in options.pending}
    pages = [os.path.join(root, name) for name in ('README.md', 'DEVELOPERS.md')]
    pages += sorted(glob.glob(os.path.join(root, 'docs', '*.md')))
    pages = [page for page in pages if os.path.isfile(page)]

    cache = {}
    failures = []
    checked = 0
    for page in pages:
        shown = os.path.relpath(page, root)
        for number, line in prose_lines(page):
            for target in LINK.findall(CODE_SPAN.sub('', line)):
                if SCHEME.match(target):
                    continue
                checked += 1
                where = f'{shown}:{number}: {target}:'
                path, _, anchor = target.partition('#')
                if path.startswith('/'):
                    failures.append(f'{where} an absolute path; link relative to the page')
                    continue
                resolved = os.path.normpath(os.path.join(os.path.dirname(page), path)) if path else page
                if not os.path.exists(resolved):
                    if resolved not in pending:
                        failures.append(f'{where} no such file')
                    continue
                if not anchor:
                    continue
                if not resolved.endswith('.md'):
                    failures.append(f'{where} an anchor into a file that is not a page')
                    continue
                if resolved not in cache:
                    cache[resolved] = anchors(resolved)
                if anchor not in cache[resolved]:
                    failures.append(f'{where} no heading of {os.path.relpath(resolved, root)} makes #{anchor}')
    for failure in failures:
        print(failure)
    print(f'{checked} links in {len(pages)} pages, {len(failures)} broken')
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
