#!/usr/bin/env python3
"""Writes the settings reader's hostile documents, each 1 MB, from a seed.

    reader_documents.py FOLDER SEED

Each holds the weather block the plug-in reads, so that every lookup finds
its leaf, and around it what once made the reader slow:

  hash_flood              leaf names whose unseeded FNV-1a keys, mixed as the
                          reader once mixed them, fall in the first 4,096 of
                          2^17 slots
  index_flood             the same names as containers whose closing tags
                          the closing-tag index finds
  same_length_siblings    containers named as long as WEATHER before it
  one_char_chains         chains of 53 containers of one-character names
  same_name_containers    containers that all have one name
  long_names              leaves and containers of names of a few kilobytes
                          that share all but their ends
"""

import os
import random
import string
import sys

SIZE = 1 << 20
MASK64 = (1 << 64) - 1

WEATHER = (
    "<WEATHER><VISIBILITY>45</VISIBILITY><ALTIMETER>29.92</ALTIMETER><SURFACE_TEMP>75</SURFACE_TEMP>"
    "<DEW_POINT_TEMP>41</DEW_POINT_TEMP><LAYER_ACTIVE>1</LAYER_ACTIVE><LAYER_TYPE>4</LAYER_TYPE>"
    "<LAYER_ALT>7500</LAYER_ALT><LAYER_HEIGHT>2000</LAYER_HEIGHT><WIND_FLUCTUATES>1</WIND_FLUCTUATES></WEATHER>"
)
HEAD = "<PARAMS><TIME_HOUR>13</TIME_HOUR><METEO_TIMER_SEC>600</METEO_TIMER_SEC>"
TAIL = "</PARAMS>"


def fnv_state(prefix, state=0xCBF29CE484222325):
    for c in prefix.encode():
        state = ((state ^ c) * 0x100000001B3) & MASK64
    return state


def mixed(state):
    state ^= state >> 33
    state = (state * 0xFF51AFD7ED558CCD) & MASK64
    return state ^ (state >> 33)


def flood_names(rng, count):
    """Distinct names of eight lower-case letters and digits, a letter first,
    whose keys fall in the first 4,096 of 2^17 slots (one name in 32 does)."""
    alphabet = string.ascii_lowercase + string.digits
    names = set()
    while len(names) < count:
        stem = rng.choice(string.ascii_lowercase) + "".join(rng.choice(alphabet) for _ in range(4))
        base = fnv_state(stem)
        for a in alphabet:
            sa = ((base ^ ord(a)) * 0x100000001B3) & MASK64
            for b in alphabet:
                sb = ((sa ^ ord(b)) * 0x100000001B3) & MASK64
                for c in alphabet:
                    sc = ((sb ^ ord(c)) * 0x100000001B3) & MASK64
                    if mixed(sc) & 0x1FFFF < 4096:
                        names.add(stem + a + b + c)
    return sorted(names)[:count]


def filled(head, piece, tail):
    """head, then pieces from `piece()` while the whole stays within SIZE."""
    parts = [head]
    size = len(head) + len(tail)
    while True:
        p = piece()
        if size + len(p) > SIZE:
            break
        parts.append(p)
        size += len(p)
    parts.append(tail)
    return "".join(parts)


def hash_flood(rng):
    names = iter(flood_names(rng, SIZE // 20))
    return filled(HEAD + WEATHER, lambda: "<%s>1</%s>" % ((next(names),) * 2), TAIL)


def index_flood(rng):
    # The first closing tags are far from their start tags, so the forward
    # searches spend their budget and the index is built; then each
    # container's closing tag is found in it.
    names = iter(flood_names(rng, SIZE // 25))
    return filled(HEAD + WEATHER + "<Q><R><S>", lambda: "<%s><v>1</v></%s>" % ((next(names),) * 2), "</S></R></Q>" + TAIL)


def same_length_siblings(rng):
    def piece():
        name = "".join(rng.choice(string.ascii_uppercase) for _ in range(len("WEATHER")))
        return "<%s><V>1</V></%s>" % (name, name) if name != "WEATHER" else ""

    return filled(HEAD, piece, WEATHER + TAIL)


def one_char_chains(rng):
    letters = list(string.ascii_letters + "_")  # 53, each a name that may start one

    def piece():
        rng.shuffle(letters)
        return "".join("<%s>" % c for c in letters) + "<LEAF>1</LEAF>" + "".join("</%s>" % c for c in reversed(letters))

    return filled(HEAD + WEATHER, piece, TAIL)


def same_name_containers(rng):
    return filled(HEAD, lambda: "<C><V>%d</V></C>" % rng.randrange(1000), WEATHER + TAIL)


def long_names(rng):
    stem = "".join(rng.choice(string.ascii_uppercase) for _ in range(4000))

    def piece():
        name = stem[: rng.randrange(1000, 4000)] + "".join(rng.choice(string.digits) for _ in range(4))
        if rng.randrange(2):
            return "<%s>1</%s>" % (name, name)
        return "<%s><V>1</V></%s>" % (name, name)

    return filled(HEAD + WEATHER, piece, TAIL)


DOCUMENTS = [hash_flood, index_flood, same_length_siblings, one_char_chains, same_name_containers, long_names]


def main():
    folder, seed = sys.argv[1], int(sys.argv[2])
    os.makedirs(folder, exist_ok=True)
    for make in DOCUMENTS:
        text = make(random.Random("%d %s" % (seed, make.__name__)))
        with open(os.path.join(folder, make.__name__ + ".xml"), "w", newline="") as out:
            out.write(text)


if __name__ == "__main__":
    main()
