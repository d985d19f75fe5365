#!/usr/bin/env python3
"""Differential test of sequora-cli against reference.py on random projects and jobs.

    crosscheck.py [--cases N] [--seed S] [--cli PATH] [--keep DIR] [--corpus DIR]
                  [--shrink N] [--stats] [--strict-stdout] [--quiet]

--corpus names the corpus folder (default: $SEQUORA_CORPUS_DIR); some cases then take a real
project from its rpp/ folder.

Every case gets its own folder with a project, a job, maybe an effect file, maybe a style
file for the text objects (a share of the cases turns regions, empty items' notes and take
names into text objects, docs/texts.md), and an old
object file "out.exo" (and "out.object" for AviUtl2). The folder is copied twice; sequora-cli converts one copy (run from
another working directory, so relative paths must resolve against the job's folder) and
reference.py the other. Then the exit statuses, every file left in the two folders (byte
for byte; a failed job must leave the old files as they were and no stray files), the message-box
lines on standard error and the number of "異常:RPPが変" lines must agree.

The first --shrink mismatches are shrunk to a small reproducer (job, project lines, effect
file lines), printed, and kept as a folder under --keep; the others are printed whole.
The exit status is 1 when any case disagreed.

Generated texts keep to Unicode 14 digits (python 3.11's table), so that the digits added
in Unicode 15 (Kawi, Nag Mundari) never decide a case.
"""

import argparse
import json
import os
import random
import re
import shutil
import subprocess
import sys
import tempfile
import unicodedata

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import reference  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
OLD_EXO = b"[exedit]\r\nold=1\r\n"
OLD_OBJECT = b"[0]\r\nold=1\r\n"
BOX_PREFIXES = tuple(t + ": " for t in (reference.BOX_ERROR, reference.BOX_NOTICE,
                                         reference.BOX_DONE))

FULLWIDTH = {str(d): chr(0xFF10 + d) for d in range(10)}


# --------------------------------------------------------------------------
# Random texts


def dec(rng, x):
    """A plain decimal text for x in one of the ways a person or REAPER writes it."""
    r = rng.random()
    if r < 0.45:
        return repr(float(x))
    if r < 0.6:
        return "%.*f" % (rng.randint(0, 14), x)
    if r < 0.7:
        return "%.10g" % x
    if r < 0.8:
        return "%.*e" % (rng.randint(0, 6), x)
    if r < 0.9 and float(x).is_integer() and abs(x) < 1e15:
        return str(int(x))
    return repr(float(x))


def decorate_number(rng, text, chaos):
    """Spellings of the same number that must still read, and some that must not."""
    r = rng.random()
    if r < 0.55 * (1 - chaos):
        return text
    choices = [
        lambda t: "".join(FULLWIDTH.get(c, c) if rng.random() < 0.6 else c for c in t),
        lambda t: "\u3000" + t,
        lambda t: t + "\u3000",
        lambda t: " " * rng.randint(1, 3) + t,
        lambda t: t + rng.choice([" ", "  ", "\t", " \t", "\x0b", "\x0c"]),
        lambda t: "\t" + t,
        lambda t: _underscore(rng, t, valid=True),
        lambda t: "+" + t if t[:1] not in "+-" else t,
        lambda t: t.replace("e", "E"),
        lambda t: "0" + t if t[:1].isdigit() else t,
    ]
    bad = [
        lambda t: _underscore(rng, t, valid=False),
        lambda t: t.replace(".", ",") if "." in t else t + ",5",
        lambda t: "0x1A",
        lambda t: "",
        lambda t: " ",
        lambda t: "abc",
        lambda t: t + ".5.5",
        lambda t: t[:1] + " " + t[1:] if len(t) > 1 else "1 0",
        lambda t: t.replace(".", "．") if "." in t else "１．５",
        lambda t: t + ";",
        lambda t: "e5",
        lambda t: ".",
        lambda t: ".e1",
        lambda t: t + "e",
        lambda t: "--1",
        lambda t: "\u30001\u30000",
        lambda t: t + "\x1c",
        lambda t: "①",
        lambda t: "1.5\x00",
    ]
    special = [
        lambda t: rng.choice(["inf", "-inf", "+Infinity", "NaN", "nan", "-nAn", "iNf", "infinity"]),
        lambda t: rng.choice(["1e400", "-1e400", "1e-400", "4.9e-324", "1e308", "1.7976931348623157e308"]),
        lambda t: rng.choice(["1.", ".5", "1.e5", "1e1_0", "1_000", "０.５", "１２.５", "1.25e1",
                              "0.1", "0.25", "0.75", "2.5", "-0.0", "00012.500"]),
    ]
    if rng.random() < 0.015 * chaos:
        return rng.choice(bad)(text)
    r = rng.random()
    if r < 0.75:
        t = text
        for _ in range(rng.randint(1, 3)):
            t = rng.choice(choices)(t)
        return t
    if r < 0.99:
        return rng.choice(special[2:])(text)
    return rng.choice(special)(text)


def _underscore(rng, t, valid):
    digits = [i for i in range(1, len(t)) if t[i - 1].isdigit() and t[i].isdigit()]
    if valid:
        if not digits:
            return t
        i = rng.choice(digits)
        return t[:i] + "_" + t[i:]
    return rng.choice(["_" + t, t + "_", t.replace(".", "_.", 1) if "." in t else t + "__1",
                       (t[:1] + "__" + t[1:]) if len(t) > 1 else "1__0"])


VALUE_TEXTS = ["0", "100", "0.0", "0.00", "-5.5", "", " ", "12,34", "〜", "¥", "‾", "ｱ", "ｶﾞ",
               "\\", "C:\\素材\\a.png", "漢字", "―", "‖", "−", "¢£¬", "＼", "=", "[0.1]", "a b",
               "\t", "～", "①", "🎬", "髙", "—", "∥", "－", "￠", "\ufeff", "a\nb", "a\rb",
               "a\r\nb", "\n", "%d", "\u0000", "é", "ä"]
UNENCODABLE = {"～", "①", "🎬", "髙", "—", "∥", "－", "￠", "\ufeff", "é", "ä"}


def _encodable():
    out = []
    for c in range(0x80, 0x10000):
        if 0xD800 <= c < 0xE000:
            continue
        try:
            chr(c).encode("shift_jis")
            out.append(chr(c))
        except UnicodeEncodeError:
            pass
    return out


SJIS_CHARS = _encodable()
ND_DIGITS = [chr(c) for c in range(0x110000)
             if not 0xD800 <= c < 0xE000 and unicodedata.category(chr(c)) == "Nd"
             and not 0x11F50 <= c <= 0x11F59 and not 0x1E4F0 <= c <= 0x1E4F9]
WHITE = ["\u0085", "\u00a0", "\u1680", "\u2000", "\u2005", "\u200a", "\u2028", "\u2029",
         "\u202f", "\u205f", "\u3000"]
NOT_WHITE = ["\u180e", "\u200b", "\ufeff", "\x1c", "\x1f", "\u2060"]


def _cp932_chars():
    out = []
    for c in range(0x80, 0x10000):
        if 0xD800 <= c < 0xE000:
            continue
        ch = chr(c)
        try:
            ch.encode("cp932")
        except UnicodeEncodeError:
            continue
        try:
            ch.encode("shift_jis")
        except UnicodeEncodeError:
            out.append(ch)
    return out


CP932_ONLY = _cp932_chars()


def random_text(rng, chaos):
    """A few characters from all over the repertoire, mostly encodable."""
    out = []
    for _ in range(rng.randint(1, 6)):
        r = rng.random()
        if r < 0.6 or rng.random() > chaos:
            out.append(rng.choice(SJIS_CHARS))
        elif r < 0.8:
            out.append(rng.choice(CP932_ONLY))
        else:
            c = rng.randrange(0x80, 0x110000)
            out.append(chr(c) if not 0xD800 <= c < 0xE000 else "x")
    return "".join(out)


def random_number_text(rng):
    """Decimal digits of any script, white space of any kind."""
    digits = "".join(rng.choice(ND_DIGITS) if rng.random() < 0.5 else str(rng.randint(0, 9))
                     for _ in range(rng.randint(1, 3)))
    r = rng.random()
    if r < 0.3:
        return rng.choice(WHITE) + digits + rng.choice(WHITE)
    if r < 0.4:
        return rng.choice(NOT_WHITE) + digits
    if r < 0.5:
        return digits + "." + rng.choice(ND_DIGITS)
    return digits


def value_text(rng, chaos):
    r = rng.random()
    if r < 0.1:
        return random_text(rng, chaos)
    if r < 0.5:
        return rng.choice(["0", "1", "100", "0.0", "50.5", "-10", "255", "3"])
    t = rng.choice(VALUE_TEXTS)
    if t in UNENCODABLE and rng.random() > chaos:
        t = "〜"
    return t


# --------------------------------------------------------------------------
# Projects


def cp(text):
    return text.encode("cp932")


def number_line(rng, word, text, chaos):
    """Segments of a POSITION or LENGTH line."""
    indent = cp(rng.choice(["", "  ", "      ", "\t"]))
    body = cp(text)
    r = rng.random()
    if r < 1 - 0.25 * chaos - 0.02:
        return [indent + cp(word + " ") + body]
    variants = [
        indent + cp(word + "\t") + body,                       # no blank: stops
        indent + cp(word) + body,                              # no blank: stops
        indent + cp(word + "  ") + body,                       # extra blank: fine
        indent + cp(word + " ") + body + cp(" " + word + " 99"),  # second occurrence
        indent + cp(word + " ") + body + cp(word + " 99"),
        indent + cp(word + " " + word + " ") + body,           # empty first piece
        indent + cp("X" + word + " ") + body,
        indent + cp(word.lower() + " ") + body,                # no marker at all
        indent + b"\x81" + cp(word + " ") + body,              # bad byte before the word
        indent + cp(word + " ") + body + b"\x81",              # bad lead byte at the end
        indent + cp(word[:1]) + b"\x81" + cp(word[1:] + " ") + body,
        indent + cp(word + " ") + body + b"\xa0",
    ]
    return [rng.choice(variants)]


def gen_items(rng, fps, count):
    items = []
    pos = rng.choice([0.0, 0.0, 0.5, 1.0, 10.0, rng.uniform(0, 100)])
    for _ in range(count):
        r = rng.random()
        length = rng.choice([1.0, 0.5, 2.0, 0.1, 3.25, rng.randint(1, 200) / fps,
                             rng.uniform(0, 10), 0.0, 1 / fps, 0.5 / fps])
        if rng.random() < 0.03:
            length = -rng.uniform(0, 2)
        items.append((pos, length))
        if r < 0.3:
            pos = pos + length                       # touching
        elif r < 0.4:
            pos = pos + length + 1 / fps             # one frame gap
        elif r < 0.5:
            pos = pos + length + 0.5 / fps           # half a frame: ties
        elif r < 0.6:
            pos = pos + length - 1 / fps
        elif r < 0.7:
            pos = pos + rng.uniform(-length, 0)      # overlap
        elif r < 0.75:
            pos = pos                                # same place
        elif r < 0.8:
            pos = rng.uniform(0, 60)                 # jump anywhere
        else:
            pos = pos + length + rng.uniform(0, 3)
        if rng.random() < 0.3:
            pos = round(pos * 100) / 100
    return items


HUGE = ["9223372036854774784", "9223372036854775808", "-9223372036854775808",
        "-9223372036854774784", "4.611686018427388e18", "1e19", "-1e19", "9.2e18", "-9.2e18",
        "1e18", "1.5e17", "-4.6e18", "1e300"]


TAKE_FILES = ["clip.mp4", "CLIP.MOV", "movies\\a b.mkv", "sub/x.webm", "C:\\素材\\v.avi",
              "/media/v.m4v", "\\\\server\\share\\v.mp4", "song.m4a", "voice.wav", "still.PNG",
              "pic.jpeg", "a.gif", "素材/動画.mp4", "noext", "x.mp4.wav", "v.ts", "v.m2ts"]


def take_lines(rng, ind, chaos):
    """The lines of one take after its item's fields or a TAKE line: its offset and rate (or
    neither, as older saves), stretch markers, and its source, a section or none."""
    lines = []
    if rng.random() < 0.8:
        soffs = rng.choice(["0", "1.5", "0.25", "3.18113378684807", "15.81272108843538",
                            "%.6f" % rng.uniform(0, 60), "-0.5", "0 1", "１", "x"])
        lines.append([cp(ind + "  SOFFS " + soffs)])
    if rng.random() < 0.8:
        rate = rng.choice(["1", "2", "0.5", "1.37", "1 1 0 -1 0 0.0025", "0.333333", "0", "-1",
                           "%.4f" % rng.uniform(0.1, 4), "1.5"])
        lines.append([cp(ind + "  PLAYRATE " + rate + rng.choice(["", " 1 0 -1 0 0.0025"]))])
    if rng.random() < 0.15:
        lines.append([cp(ind + "  SM " + rng.choice(["0 0 + 1 1.5", "0 0.5 + 0.5 1 -0.2 + 2 2.5",
                                                    "1 3 + 0.25 0.5", "0 0 + x + 3"]))])
    name = rng.choice(TAKE_FILES)
    quote = rng.choice(['"', '"', "'", "`", ""]) if " " not in name else rng.choice(['"', "'"])
    utf8 = rng.random() < 0.7
    enc = (lambda t: t.encode("utf-8")) if utf8 else cp
    file_line = [cp(ind + "    FILE ") + enc(quote + name + quote)]
    kind = rng.choice(["WAVE", "VIDEO", "VIDEO", "MP3", "MIDI", "SECTION", "SECTION", "EMPTY",
                       "CLICK", "LTC", "VIDEOEFFECT", None])
    if kind is None:
        return lines
    if kind == "SECTION":
        lines.append([cp(ind + "  <SOURCE SECTION")])
        lines.append([cp(ind + "    LENGTH " + rng.choice(["4", "2.5", "10", "0.5", "0.3"]))])
        mode = rng.choice([None, "2", "3", "1", "0"])
        if mode is not None:
            lines.append([cp(ind + "    MODE " + mode)])
        lines.append([cp(ind + "    STARTPOS " + rng.choice(["10", "0", "1.25"]))])
        lines.append([cp(ind + "    OVERLAP 0.01")])
        lines.append([cp(ind + "    <SOURCE " + rng.choice(["VIDEO", "WAVE", "MIDI"]))])
        lines.append([b"  " + file_line[0]])
        lines.append([cp(ind + "    >")])
        lines.append([cp(ind + "  >")])
        return lines
    lines.append([cp(ind + "  <SOURCE " + kind)])
    if kind == "MIDI":
        lines.append([cp(ind + "    HASDATA 1 960 QN")])
    elif kind not in ("EMPTY", "CLICK", "LTC", "VIDEOEFFECT"):
        lines.append(file_line)
        if rng.random() < 0.1:
            lines.append([cp(ind + "    <EXTRA")])
            lines.append([cp(ind + "      FILE \"not.mp4\"")])
            lines.append([cp(ind + "    >")])
    lines.append([cp(ind + "  >")])
    return lines


def takes_of(rng, ind, chaos):
    """An item's takes: the first after its own lines, the others after TAKE lines."""
    lines = take_lines(rng, ind, chaos)
    for _ in range(rng.choice([0, 0, 0, 1, 2])):
        lines.append([cp(ind + "  " + rng.choice(["TAKE", "TAKE SEL", "TAKE NULL",
                                                    "TAKE NULL SEL", "TAKES"]))])
        lines += take_lines(rng, ind, chaos)
    return lines


def item_block(rng, pos_text, len_text, chaos):
    """Lines (lists of byte segments) of one item block."""
    ind = rng.choice(["", "    ", "  "])
    opening = [cp(ind + rng.choice(["<ITEM", "<ITEM", "<ITEM", "<ITEMS", "x<ITEM y"]))]
    if chaos and rng.random() < 0.05:
        opening = [b"\x81" + cp(ind + "<ITEM")]
    if chaos and rng.random() < 0.02:
        opening = [cp(ind) + b"\x85" + cp("<ITEM")]
    pos = number_line(rng, "POSITION", pos_text, chaos)
    snap = [cp(ind + "  SNAPOFFS 0")]
    length = number_line(rng, "LENGTH", len_text, chaos)
    name = "テスト" if rng.random() < 0.7 else random_text(rng, 1.0)
    try:
        name_bytes = cp(name)
    except UnicodeEncodeError:
        name_bytes = bytes(rng.randrange(0x80, 0x100) for _ in range(3))
    loop = rng.choice(["1", "1", "0"])
    rest = [[cp(ind + "  LOOP " + loop)], [cp(ind + "  NAME \"") + name_bytes + b"\""]]
    if rng.random() < 0.3:
        rest.insert(1, [cp(ind + "  MUTE " + rng.choice(["0 0", "1 0", "1", "0", "1.0", "１ 0",
                                                         "", "x"]))])
    if rng.random() < 0.6:
        rest += takes_of(rng, ind, chaos)
    rest.append([cp(ind + ">")])
    lines = [opening, pos, snap, length] + rest
    r = rng.random()
    if r < 0.08 * chaos + 0.01:
        lines = [opening, snap, pos, length] + rest            # POSITION one line late
    elif r < 0.16 * chaos + 0.02:
        lines = [opening, pos, length, snap] + rest            # LENGTH one line early
    elif r < 0.2 * chaos + 0.02:
        lines = [opening, pos, [cp(ind + "  LENGTH 5")], length] + rest  # the middle is ignored
    return lines


def gen_project(rng, chaos, fps):
    """A list of lines (each a list of byte segments, without its end)."""
    lines = []
    if rng.random() < 0.2:
        lines.append([cp("<REAPER_PROJECT 0.1 \"6.0/win64\" 1600000000")])
    # Items before the first track belong to track 0.
    if rng.random() < 0.15:
        for p, d in gen_items(rng, fps, rng.randint(1, 3)):
            lines += item_block(rng, decorate_number(rng, dec(rng, p), chaos),
                                decorate_number(rng, dec(rng, d), chaos), chaos)
    tracks = rng.choice([0, 1, 1, 2, 2, 3, 4])
    for _ in range(tracks):
        lines.append([cp(rng.choice(["<TRACK", "  <TRACK {1234-5678}", "<TRACK",
                                     "<TRACKS?", "x <TRACK <ITEM" if chaos > 0.5 else "<TRACK"]))])
        lines.append([cp("  NAME \"トラック\"")])
        if rng.random() < 0.1:
            lines.append([cp("  VOLPAN 1 0 -1 -1 1")])
        huge = rng.random() < 0.04
        for p, d in gen_items(rng, fps, rng.choice([0, 1, 2, 3, 4, 6, 10])):
            pt = decorate_number(rng, dec(rng, p), chaos)
            dt = decorate_number(rng, dec(rng, d), chaos)
            if huge and rng.random() < 0.5:
                pt = rng.choice(HUGE)
            if huge and rng.random() < 0.3:
                dt = rng.choice(HUGE + ["1", "0"])
            lines += item_block(rng, pt, dt, chaos)
            if rng.random() < 0.05:
                lines.append([cp("")])
        lines.append([cp(">")])
    if rng.random() < 0.1 * chaos:
        lines.append([cp("  ") + bytes([rng.choice([0x80, 0xA0, 0xFD, 0xFE, 0xFF, 0x85, 0xF0])])
                      + cp("\x0b\x0c\x1c mix")])
    # A cut-off item at the very end.
    r = rng.random()
    if r < 0.06 * chaos:
        lines.append([cp("<ITEM")])
    elif r < 0.12 * chaos:
        lines.append([cp("<ITEM")])
        lines.append([cp("  SOMETHING")])
    elif r < 0.18 * chaos:
        lines.append([cp("<ITEM")])
        lines.append([cp("  POSITION 1")])
        if rng.random() < 0.5:
            lines.append([cp("  SNAPOFFS 0")])
    elif r < 0.22 * chaos:
        # LENGTH on the last line with no line end: its last character is dropped
        lines += [[cp("<ITEM")], [cp("POSITION 1.5")], [cp("X")], [cp("LENGTH 2.25")]]
    return lines


# --------------------------------------------------------------------------
# Projects with words: regions, empty items' notes, take names (docs/texts.md)


WORD_PIECES = ["Intro", "Verse 1", "サビ", "夜に駆ける", "君の声が", "🎤", "🎬", "👨‍👩‍👧", "\\",
               "C:\\path\\", '"hi"', "'single'", "`back`", "<?os.exit()?>", "<?", "?>", "<s200>",
               "<#ff0000>", "\t", "\x01", "\x7f", "\x85", "\x9f", "\x1b[0m", "|", "a|b", "ｶﾅ", "髙",
               "①", "\ufeff", "\u200b", "é", "\u3000", " ", "  ", "=", "[0.0]", "<", "?", "%s",
               "MARKER", "\u2028", "\U0001F600", "ﾟ", "―", "～", "〜"]
TAKE_NAMES = ["clip01.wav", "voice.WAV", "素材.mp4", "Take two – サビ", "song.mp3.txt", ".hidden",
              "name.", "a.b", "first.mp4", "x.MOV", "🎤.flac", "", " ", "Verse 1: 夜に駆ける",
              "clip.xyz", "v.Mp4", "take 2", "C:\\素材\\v.avi", "x.mp4.wav", "no_ext"]
TEXT_TAKE_FILES = ["clip.xyz", "C:\\v\\clip.xyz", "first.mp4", "clips/second.mov", "a b.png",
                   "素材/v.avi", "voice.wav", "noext"]


def long_words(rng):
    """Around AviUtl's 1,023 units: a character of two units at the cut, line breaks (two
    units each, as CR LF) too."""
    unit = rng.choice(["a", "あ", "😀", "a😀", "ab\n", "😀\n", "abc\n", "a\n😀"])
    per = len(unit.encode("utf-16-le")) // 2 + unit.count("\n")  # units of one repeat
    n = len(unit) * (1023 // per) + rng.randint(-4, 4)
    n = rng.choice([n, n, n, 2000])
    return (unit * n)[:n] + rng.choice(["", "😀", "ab", "\n", "x" * 5, "\nx"])


def words(rng, lines=1):
    """Text for a region's name or a note: every kind of character, now and then very long."""
    r = rng.random()
    if r < 0.1:
        return long_words(rng)
    if r < 0.13:
        return rng.choice(["", " ", "\t", "  \t "])
    out = []
    for _ in range(lines):
        line = "".join(rng.choice(WORD_PIECES) if rng.random() < 0.5 else random_text(rng, 0.5)
                       for _ in range(rng.randint(1, 4)))
        out.append(line)
    return "\n".join(out)


def field(rng, name):
    """A field as REAPER writes it: bare, or quoted by a character the name does not hold."""
    if name != "" and not re.search(r"[ \t]", name) and name[0] not in "\"'`" and \
            rng.random() < 0.8:
        return name
    for q in "\"'`":
        if q not in name:
            return q + name + q
    return "`" + name.replace("`", "'") + "`"


def line_bytes(rng, text):
    """A line as REAPER writes it (UTF-8), or as an old save in the code page, or broken."""
    r = rng.random()
    if r < 0.1:
        try:
            return text.encode("cp932")
        except UnicodeEncodeError:
            pass
    if r < 0.13:
        data = text.encode("utf-8")
        i = rng.randrange(len(data) + 1)
        return data[:i] + rng.choice([b"\xff", b"\x81", b"\xe3\x81", b"\xc0\x80", b"\x85"]) + data[i:]
    return text.encode("utf-8")


def region_lines(rng, fps, chaos):
    """MARKER lines: regions (a start and its end line), markers, and their faults."""
    out = []
    t = rng.choice([0.0, 0.5, rng.uniform(0, 30)])
    for idx in range(1, rng.randint(1, 8) + 1):
        start = t
        length = rng.choice([1.0, 2.5, 4.0, 0.0, 0.5 / fps, 1 / fps, rng.uniform(0, 10)])
        end = start + length
        r = rng.random()
        if r < 0.12:
            end = start - rng.uniform(0.01, 3)         # ends before it starts
        if rng.random() < 0.5:
            t = end
        elif rng.random() < 0.5:
            t = start + rng.uniform(-2, length)       # overlaps
        else:
            t = end + rng.uniform(0, 3)
        start_text = decorate_number(rng, dec(rng, start), chaos * 0.3)
        end_text = decorate_number(rng, dec(rng, end), chaos * 0.3)
        if rng.random() < 0.01:
            start_text = rng.choice(["1e300", "-1e300", "inf", "nan", "9e17"])
        flags = rng.choice(["1", "1", "1", "1", "3", "9", "1.0", "0", "2", "x", "-1"])
        name = field(rng, words(rng))
        ind = rng.choice(["  ", "  ", "", "\t", "    "])
        guid = "{%08X-1111-1111-1111-111111111111}" % idx
        tail = rng.choice([f" 0 1 R {guid} 0", f" 0 1 B {guid} 0", "", " 16777216 1"])
        out.append(line_bytes(rng, f"{ind}MARKER {idx} {start_text} {name} {flags}{tail}"))
        r = rng.random()
        if r < 0.06:
            out.append(cp(ind + "RIPPLE 0"))           # the end line must come right after
        if r < 0.1:
            continue                                   # no end line: a marker
        end_name = "\"\"" if rng.random() < 0.9 else field(rng, words(rng))
        end_flags = flags if rng.random() < 0.9 else rng.choice(["1", "0"])
        out.append(line_bytes(rng, f"{ind}MARKER {idx} {end_text} {end_name} {end_flags}"))
    return out


def notes_lines(rng, ind, text):
    out = [cp(ind + rng.choice(["<NOTES", "<NOTES", "<NOTES 0 2"]))]
    for line in text.split("\n"):
        r = rng.random()
        prefix = "|" if r < 0.93 else rng.choice(["c|", "x|", "ab|", ""])
        out.append(cp(ind + "  ") + line_bytes(rng, prefix + line))
    out.append(cp(ind + ">"))
    return out


def text_item(rng, ind, fps, pos, length, chaos):
    """An item block: empty with notes, empty without words, or with named takes (notes too)."""
    lines = [cp(ind + "<ITEM")]
    spelt = [dec(rng, x) if rng.random() < 0.7 else decorate_number(rng, dec(rng, x), chaos * 0.1)
             for x in (pos, length)]
    pos_line = cp(ind + "  POSITION " + spelt[0])
    len_line = cp(ind + "  LENGTH " + spelt[1])
    if rng.random() < 0.03 * chaos + 0.01:
        lines += [cp(ind + "  IGUID {1}"), pos_line, len_line]   # the media reader's fault
    else:
        lines += [pos_line, cp(ind + "  SNAPOFFS 0"), len_line]
    lines.append(cp(ind + "  LOOP " + rng.choice(["0", "1"])))
    r = rng.random()
    if r < 0.6:
        lines.append(cp(ind + "  MUTE " + rng.choice(["0 0", "1 0", "1", "0", "1.0 0", "０", "x"])))
    kind = rng.choice(["notes", "notes", "notes", "blank", "none", "named", "named", "named"])
    if kind == "notes":
        if rng.random() < 0.1:
            lines += [cp(ind + "  <SOURCE EMPTY"), cp(ind + "  >")]
        text = long_words(rng) if rng.random() < 0.4 else words(rng, rng.randint(1, 4))
        lines += notes_lines(rng, ind + "  ", text)
    elif kind == "blank":
        lines += notes_lines(rng, ind + "  ", rng.choice(["", " ", "\t", "\n", "  \n\t"]))
    elif kind == "named":
        if rng.random() < 0.3:
            lines += notes_lines(rng, ind + "  ", words(rng, rng.randint(1, 2)))
        takes = rng.choice([1, 1, 1, 2, 3])
        for k in range(takes):
            if k:
                lines.append(cp(ind + "  " + rng.choice(["TAKE", "TAKE SEL", "TAKE NULL",
                                                          "TAKE NULL SEL"])))
            if rng.random() < 0.9:
                name = rng.choice(TAKE_NAMES) if rng.random() < 0.6 else words(rng)
                lines.append(cp(ind + "  NAME ") + line_bytes(rng, field(rng, name)))
            lines.append(cp(ind + "  SOFFS 0"))
            if rng.random() < 0.8:
                source = rng.choice(["VIDEO", "WAVE", "MIDI", "EMPTY", "SECTION"])
                lines.append(cp(ind + "  <SOURCE " + source))
                if source == "SECTION":
                    lines += [cp(ind + "    LENGTH 2"), cp(ind + "    <SOURCE VIDEO")]
                lines.append(cp(ind + "    FILE ") + line_bytes(rng, field(rng, rng.choice(TEXT_TAKE_FILES))))
                if source == "SECTION":
                    lines.append(cp(ind + "    >"))
                lines.append(cp(ind + "  >"))
    lines.append(cp(ind + ">"))
    return [[l] for l in lines]


def gen_text_project(rng, chaos, fps):
    """A project with words: lines (lists of byte segments) as gen_project gives them."""
    lines = []
    header = rng.random() < 0.95
    if header:
        lines.append([cp("<REAPER_PROJECT 0.1 \"7.27/win64\" 1735000000")])
    if rng.random() < 0.3:
        lines += [[cp("  <NOTES 0 2")], [cp("    |Project notes are no item's words")], [cp("  >")]]
    lines.append([cp("  TEMPO 120 4 4")])
    markers = [[l] for l in region_lines(rng, fps, chaos)] if rng.random() < 0.9 else []
    where = rng.random()
    if where < 0.85:
        lines += markers
    tracks = rng.choice([1, 1, 2, 2, 3])
    for t in range(tracks):
        lines.append([cp("  <TRACK {AAAAAAAA-0000-0000-0000-%012d}" % t)])
        lines.append([cp("    NAME " + rng.choice(["Lyrics", "Video", "\"トラック 2\""]))])
        if where >= 0.85 and t == 0 and rng.random() < 0.5:
            lines += markers                        # inside a track: no project's markers
            markers = []
        for p, d in gen_items(rng, fps, rng.choice([0, 1, 2, 3, 4, 6])):
            if rng.random() < 0.15 * chaos:
                lines += item_block(rng, decorate_number(rng, dec(rng, p), chaos),
                                    decorate_number(rng, dec(rng, d), chaos), chaos)
            else:
                lines += text_item(rng, "    ", fps, p, d, chaos)
        lines.append([cp("  >")])
    if where >= 0.85:
        lines += markers                            # after the tracks, still the project's
    if header:
        lines.append([cp(">")])
    return lines


def gen_style(rng, aviutl2):
    """(TextStyleFile, bytes of the file or None when none is written): a text object copied
    from either editor, or a file that must be refused."""
    r = rng.random()
    if r < 0.08:
        return rng.choice(["missing.exo", "missing.object", "adir", "project.rpp", "out.exo",
                           "out.object", "job.json"]), None
    own = aviutl2
    if r < 0.18:
        own = not aviutl2                           # the other editor's: refused
    name_key = "effect.name" if own else "_name"
    objects = []
    if rng.random() < 0.3:
        objects.append(("0", [name_key + "=動画ファイル", "file=C:\\a.mp4"], []))
    kind = rng.random()
    if own:
        text = [name_key + "=テキスト", "サイズ=40.00", "フォント=Yu Gothic UI", "文字色=ff0000",
                "テキスト=" + rng.choice(["", "見本", "a\\nb", "\\\\"]), "B=0"]
        drawing = [name_key + "=標準描画", "X=0.00", "Y=" + rng.choice(["0.00", "250.00"]),
                   "合成モード=通常"]
    else:
        text = [name_key + "=テキスト", "サイズ=34", "表示速度=0.0", "type=" + rng.choice("0123"),
                "align=" + rng.choice("0147"), "color=ffffff", "font=" + rng.choice(
                    ["MS UI Gothic", "ＭＳ ゴシック", "①フォント", "メイリオ"]),
                "text=" + rng.choice(["", "0" * 4096, "41004200" + "0" * 4088])]
        drawing = [name_key + "=標準描画", "X=0.0", "Y=100.0", "Z=0.0", "拡大率=100.00",
                   "透明度=0.0", "回転=0.00", "blend=0"]
    if aviutl2 != own:
        text = [name_key + "=テキスト", "サイズ=34", "text=" + "0" * 8]
    if kind < 0.06:
        text = [l for l in text if not l.startswith(("text=", "テキスト="))]   # no text line
    elif kind < 0.09:
        text[0] = text[0] + " "                     # not a text object
    elif kind < 0.11:
        text = []                                   # an object without sections' words
    extra = []
    if rng.random() < 0.3:
        extra = [name_key + "=縁取り", "サイズ=3", "color=000000"]
    sections = [text, drawing] + ([extra] if extra else [])
    if rng.random() < 0.1:
        sections = [text, extra or drawing, drawing][:rng.randint(1, 3)]
    objects.append((str(len(objects)) if rng.random() < 0.8 else "vo", sections, None))
    lines = []
    if not own or rng.random() < 0.2:
        if rng.random() < 0.7 and not own:
            lines += ["[exedit]", "width=1280", "height=720", "rate=30", "scale=1"]
    for index, body, _ in objects:
        if isinstance(body[0], str):
            body = [body]
        lines += [f"[{index}]", "start=1", "end=100", "layer=1"] if not own else \
            [f"[{index}]", "layer=0", "frame=0,99"]
        order = list(range(len(body)))
        if len(order) > 1 and rng.random() < 0.05:
            order.reverse()                         # sections out of order
        for k in order:
            lines.append(f"[{index}.{k}]")
            lines += body[k]
            if rng.random() < 0.05:
                lines.append("")
    if rng.random() < 0.03:
        lines = lines[:rng.randint(0, len(lines))]
    end = rng.choice(["\r\n", "\r\n", "\n", "\r"])
    text = end.join(lines) + (end if rng.random() < 0.8 else "")
    if own and aviutl2:
        data = text.encode("utf-8")
        if rng.random() < 0.2:
            data = b"\xef\xbb\xbf" + data
    else:
        try:
            data = text.encode("cp932")
        except UnicodeEncodeError:
            data = text.encode("utf-8")
    if rng.random() < 0.03:
        i = rng.randrange(len(data) + 1)
        data = data[:i] + rng.choice([b"\xff", b"\x81", b"\xc3"]) + data[i:]
    if rng.random() < 0.02:
        data = b""
    ext = rng.choice([".object"] if own and aviutl2 else [".exo", ".exa", ".exo"])
    path = rng.choice(["style" + ext, "style" + ext, "./style" + ext, "sub/../style" + ext])
    return path, data


SPECIAL_FRAGMENTS = [
    ["<ITEM", "POSITION\t1", "x", "y"],
    ["<ITEM", "POSITION\t1", "x", "LENGTH 1"],
    ["<ITEM", "POSITION 1", "x", "LENGTH\t1"],
    ["<ITEM", "POSITION 1", "x", "LENGTH1"],
    ["<ITEM", "POSITION1", "LENGTH 1", "x"],
    ["<ITEM", "POSITION 1", "LENGTH 2", "x"],
    ["<ITEM", "<ITEM", "POSITION 1", "x", "LENGTH 1", "x"],
    ["<ITEM", "POSITION 1 <ITEM", "x", "LENGTH 1", "POSITION 2", "y", "LENGTH 3"],
    ["<TRACK <ITEM", "POSITION 3", "x", "LENGTH 1"],
    ["<ITEM", "POSITION 4 <TRACK", "x", "LENGTH 1"],
    ["<ITEM", "POSITION 5", "<ITEM", "LENGTH 1", "POSITION 6", "", "LENGTH 0.5"],
    ["<ITEM", "POSITION POSITION 1", "x", "LENGTH 1"],
    ["<ITEM", "POSITION 1POSITION 2", "x", "LENGTH 1LENGTH 9"],
    ["<ITEM", "POSITION 1.5 POSITION 2", "x", "LENGTH 1 LENGTH"],
    ["<ITEM", "  POSITION 1e1_0", "x", "  LENGTH 1_000"],
    ["<ITEM", "POSITION \u3000１２．５", "x", "LENGTH 1"],
    ["<ITEM", "POSITION \u3000１２.５\u3000", "x", "LENGTH ０.２５"],
    ["<ITEM", "POSITION 0.75", "x", "LENGTH 0.25"],
    ["<ITEM", "POSITION 0.25", "x", "LENGTH 0.05"],
    ["<ITEM", "POSITION 2.5", "x", "LENGTH 2.5"],
    ["<ITEM", "POSITION -0.5", "x", "LENGTH 1"],
    ["<ITEM", "POSITION 0", "x", "LENGTH -1"],
    ["<ITEM", "POSITION -9e18", "x", "LENGTH 1"],
    ["<ITEM", "POSITION 9e18", "x", "LENGTH 1"],
    ["<ITEM", "POSITION -9223372036854775808", "x", "LENGTH 0"],
    ["<ITEM", "POSITION -9223372036854775808", "x", "LENGTH 1"],
    ["<ITEM", "POSITION 9223372036854774784", "x", "LENGTH 0"],
    ["<ITEM", "POSITION 9223372036854774784", "x", "LENGTH 1024"],
    ["<ITEM", "POSITION 4611686018427387904", "x", "LENGTH 4611686018427387904"],
    ["<ITEM", "POSITION 0", "x", "LENGTH -9223372036854775808"],
    ["<ITEM", "POSITION 0", "x", "LENGTH 9223372036854775807"],
    ["<ITEM", "POSITION 1e300", "x", "LENGTH 1"],
    ["<ITEM", "POSITION 1", "x", "LENGTH 1e300"],
    ["<ITEM", "POSITION 5e-324", "x", "LENGTH 1e-400"],
    ["<ITEM", "POSITION 1 ", "x", "LENGTH 1 "],
    ["<ITEM", "POSITION 1\x0b", "x", "LENGTH 1\x0c"],
    ["<ITEM", "POSITION \x1c1", "x", "LENGTH 1"],
    ["<ITEM", "POSITION 1", "x", "LENGTH 1", "<ITEM", "POSITION 1", "x", "LENGTH 1"],
    ["<ITEM", "POSITION 2", "x", "LENGTH 1", "<ITEM", "POSITION 0", "x", "LENGTH 5"],
    [b"\x81<ITEM", b"POSITION 1", b"x", b"LENGTH 1"],
    [b"<ITEM", b"\x81POSITION 1", b"x", b"LENGTH 1"],
    [b"<ITEM", b"POSITION 1\x81", b"x", b"LENGTH 1"],
    [b"<ITEM\x81", b"POSITION 1", b"x\x81", b"LENGTH 1 \x81"],
    [b"\x82<TRACK"],
    [b"<TRA\x81CK"],
    [b"\xfc<ITEM", b"POSITION 2", b"", b"LENGTH 1"],
    [b"<ITEM", b"POSITION \x82\x4f", b"x", b"LENGTH \x82\x50"],
    [b"<ITEM", b"POSITION \x81\x40 1", b"x", b"LENGTH 1\x81\x40"],
    [b"<ITEM", b"POSITION 1\xa0", b"x", b"LENGTH 1"],
    [b"<ITEM", b"POSITION 1\x80", b"x", b"LENGTH 1"],
    [b"<ITEM", b"POSITION \xfa\x4a", b"x", b"LENGTH 1"],
    [b"<ITEM", b"POSITION 1\x85", b"x", b"LENGTH 1"],
    [b"<ITEM", b"POSITION \x82\x60", b"x", b"LENGTH 1"],
    [b"<ITEM", b"POSITION \x82\x4f.\x82\x55", b"x", b"LENGTH 1"],
    [b"<ITEM", b"POSITION 1\xfd", b"x", b"LENGTH 1"],
    [b"<ITEM", b"POSITION 1", b"\x81", b"LENGTH 1"],
    [b"\x81", b"<ITEM", b"POSITION 0.5", b"\x81", b"LENGTH 0.5"],
    [b"<ITEM", b"POSITION 1\x00", b"x", b"LENGTH 1"],
    [b"<ITEM", b"POSITION\x00 1", b"x", b"LENGTH 1"],
    [b"<ITEM", b"POSITION 1", b"x", b"LENGTH 2\x81"],
    ["<TRACK"],
    ["<TRACK", "<TRACK"],
    [""],
    ["<ITEM"],
    ["<ITEM", "x"],
    ["<ITEM", "POSITION 1"],
    ["<ITEM", "POSITION 1", "x"],
]


def gen_special_project(rng):
    """Hand-made corner fragments in random order, the cut-off ones only at the end."""
    lines = []
    for _ in range(rng.randint(1, 8)):
        frag = rng.choice(SPECIAL_FRAGMENTS[:-5])
        lines += [[cp(l) if isinstance(l, str) else l] for l in frag]
    if rng.random() < 0.3:
        lines += [[cp(l)] for l in rng.choice(SPECIAL_FRAGMENTS[-5:])]
    return lines


def join_lines(rng, lines):
    style = rng.choice(["\n", "\n", "\r\n", "\r\n", "\r", "mixed"])
    out = []
    for i, segs in enumerate(lines):
        end = rng.choice(["\n", "\r\n", "\r"]) if style == "mixed" else style
        out.append(b"".join(segs) + end.encode())
    if out and rng.random() < 0.25:
        last = out[-1]
        out[-1] = last.rstrip(b"\r\n")
    return out


# --------------------------------------------------------------------------
# Effect files


def gen_effect_file(rng, chaos, aviutl2=False):
    """Byte lines of an effect file, or None for a missing one; for an .object mostly in
    AviUtl2's words (effect.name=), now and then in the .exo's, which must be refused."""
    r = rng.random()
    if r < 0.04:
        return None
    if r < 0.08:
        return []
    lines = []
    if rng.random() < 0.2:
        lines.append("# コメント")
        if rng.random() < 0.5:
            lines.append("; another")
    first = rng.choice(["[0.1]", "[0.1]", "[0.1]", "[0.2]", "[0]", "[exedit]", "[0.1] x", " [0.1]",
                        "[0.1]\t"])
    lines.append(first)
    for _ in range(rng.randint(0, 3)):
        names = ["_name=ぼかし", "_name=縁取り"]
        if aviutl2 and rng.random() < 0.85:
            names = ["effect.name=ぼかし", "effect.name=縁取り"]
        lines.append(rng.choice(names + ["範囲=5", "サイズ=3", "color=ffffff", "x[1]=2", ""]))
        if rng.random() < 0.3:
            lines.append(rng.choice(["[0.2]", "[1.5]", "[", "[abc", "[0.3]"]))
    if rng.random() < 0.05:
        # Long enough that an object no longer fits the room where objects are written whole.
        lines += ["範囲=5"] * 3000
    enc = "utf-8"
    if rng.random() < 0.05 * chaos + 0.01:
        enc = "shift_jis"
    data = [(l.encode(enc)) for l in lines]
    if rng.random() < 0.05 * chaos + 0.01:
        data[0] = b"\xef\xbb\xbf" + data[0]
    if rng.random() < 0.03 * chaos:
        i = rng.randrange(len(data))
        data[i] = data[i] + rng.choice([b"\xff", b"\xc3", b"\xed\xa0\x80", b"\xc0\x80"])
    if rng.random() < 0.03 * chaos:
        # A broken sequence right before a "[" must not swallow it.
        i = rng.randrange(len(data))
        data[i] = rng.choice([b"\xe3", b"\xf0\x9f", b"\x80", b"\xef\xbb"]) + data[i]
    if rng.random() < 0.05:
        data = [b"[0.1]"]
    style = rng.choice(["\n", "\r\n", "\r", "mixed"])
    out = []
    for d in data:
        end = rng.choice(["\n", "\r\n", "\r"]) if style == "mixed" else style
        out.append(d + end.encode())
    if rng.random() < 0.3:
        out[-1] = out[-1].rstrip(b"\r\n")
    return out


def gen_script(rng, chaos):
    r = rng.random()
    if r < 0.6:
        return ""
    if r < 0.7:
        return "".join(rng.choice([random_text(rng, 1.0), "\n", "\r", " ", "\t", "a"])
                       for _ in range(rng.randint(1, 8)))
    return rng.choice([
        "ab", "obj.alpha = 0.5", "a\nb", "\n", "a\r\nb", "🎬 x", "日本語\tタブ",
        "x" * 1024, "y" * 1025, "🎬" * 512, "\x00", "a\x00b", "\r", "\u3000",
        "-- 〜\nobj.ox = obj.ox + 1\n", " ",
    ])


# --------------------------------------------------------------------------
# Jobs


TRACK_TEXTS = ["", "", "", "1", "2", "1,3", "1, 3", "01", "a,b", "１,３", "１，３", "0", "0,1",
               "99999999999999999999999", ",", "1,,2", " 1", "٢", "²", "1,2,3,4", "3,1", "007",
               "1.0", "-1", "१,२", "𝟏", "2,2"]
FPS_TEXTS = ["60", "60", "60", "30", "30", "10", "10", "25", "29.97", "１０", " 60", "29.97", "59.94", "24", " 30 ", "", "abc", "1e400", "0",
             "-10", "３０", "2", "nan", "inf", "1_0", "2_", "30\u3000", "\u00a030", "1e-400",
             "0x10", "25,5", "1e18", "١٠", "\u200b30", "30\x1c", "3_0.0_1", "\u2003\u300060",
             "1", "7.5", "120", "30.000000000000004"]


def gen_job(rng, chaos):
    job = {}
    fps_text = rng.choice(FPS_TEXTS)
    if rng.random() < 0.1:
        fps_text = None  # the default "60"
    elif rng.random() < 0.1:
        fps_text = random_number_text(rng)
    if fps_text is not None:
        job["fps"] = fps_text
    try:
        fps = float(fps_text if fps_text is not None else "60")
        if not (0.5 < fps < 1000):
            fps = 60.0
    except ValueError:
        fps = 60.0
    job["RPPPath"] = "project.rpp"
    job["EXOPath"] = "out.exo"
    r = rng.random()
    if r < 0.02:
        job["RPPPath"] = ""
    elif r < 0.04:
        job["EXOPath"] = ""
    elif r < 0.06:
        job["RPPPath"] = "missing.rpp"
    elif r < 0.08:
        job["EXOPath"] = "nodir/out.exo"
    elif r < 0.10:
        job["EXOPath"] = "adir"
    elif r < 0.13:
        job["EXOPath"] = "sub/new.exo"
    elif r < 0.15:
        job["RPPPath"] = "./sub/../project.rpp"
    elif r < 0.16:
        job["EXOPath"] = rng.choice(["sub/", ".", "project.rpp", "job.json", "new dir/x.exo",
                                     "sub/./deep.exo", "出力.exo"])
    elif r < 0.17:
        job["RPPPath"] = rng.choice(["adir", "out.exo", "sub", " project.rpp", "PROJECT.RPP"])
    if rng.random() < 0.3 and job["EXOPath"].endswith(".exo"):
        # The same conversion for AviUtl2, the name's letters in any case.
        job["EXOPath"] = job["EXOPath"][:-4] + rng.choice(
            [".object", ".object", ".OBJECT", ".Object", "🎬.object", ".object."])
    if rng.random() < 0.6:
        job["Track"] = rng.choice(TRACK_TEXTS)
        if rng.random() < 0.15:
            job["Track"] = ",".join(random_number_text(rng) for _ in range(rng.randint(1, 3)))
    for flag in reference.FLAG_KEYS:
        if flag in reference.TEXT_FLAG_KEYS:
            continue  # a share of the cases of their own (gen_case)
        if rng.random() < 0.35:
            job[flag] = rng.random() < 0.7
    # Following the items is worth more cases: their projects carry takes.
    for flag in ("FollowItems", "ItemVideoFiles"):
        if rng.random() < 0.45:
            job[flag] = True
    if job.get("FollowItems") and rng.random() < 0.7:
        job["SrcPosition"] = rng.choice(["1", "31", "0", "-2", "100", "１２", "1.0", "2.5"])
    for key in ["SrcPath", "SrcPosition", "X", "Y", "Z", "Size", "Alpha", "Rotation",
                "XRotation", "YRotation", "ZRotation", "XCenter", "YCenter", "ZCenter"]:
        if rng.random() < 0.2:
            job[key] = value_text(rng, chaos)
    if rng.random() < 0.3:
        job["SrcPath"] = rng.choice(["C:\\素材\\clip.mp4", "D:\\動画\\ｱﾆﾒ.avi", "/tmp/a.mp4",
                                     "clip 〜 1.mp4", "¥path‾"])
    script = gen_script(rng, chaos)
    if script or rng.random() < 0.1:
        job["Script"] = script
    effects = []
    for _ in range(rng.choice([0, 0, 0, 1, 1, 2, 3])):
        name, params = rng.choice(reference.EFFECTS)
        p = {}
        for pname, default in params:
            if rng.random() < 0.5:
                continue
            if default is None:
                p[pname] = rng.random() < 0.5
                continue
            row = {}
            if rng.random() < 0.7:
                row["start"] = value_text(rng, chaos)
            mv = rng.random()
            if mv < 0.4:
                row["movement"] = rng.choice(reference.MOVEMENTS)[0]
                end_r = rng.random()
                if end_r < 0.985:
                    row["end"] = value_text(rng, 0) or "100"
                elif end_r < 0.99:
                    row["end"] = ""
                if rng.random() < 0.5:
                    row["setting"] = rng.choice(["", "5", "1,2", "〜"])
            elif mv < 0.5:
                row["movement"] = reference.NO_MOVEMENT
                row["end"] = rng.choice(["", "7"])
                row["setting"] = rng.choice(["", "9"])
            p[pname] = row
        eff = {"name": name}
        if p or rng.random() < 0.5:
            eff["params"] = p
        effects.append(eff)
    if effects or rng.random() < 0.05:
        job["Effect"] = effects
    return job, fps


def job_bytes(rng, job):
    text = json.dumps(job, ensure_ascii=rng.random() < 0.3, indent=rng.choice([None, 1, 2]))
    data = text.encode("utf-8")
    if rng.random() < 0.03:
        data = b"\xef\xbb\xbf" + data
    return data


BAD_JOBS = [
    lambda job: dict(job, Unknown="x"),
    lambda job: dict(job, fps=60),
    lambda job: dict(job, X=None),
    lambda job: dict(job, IsLoop="1"),
    lambda job: dict(job, Track=[1, 3]),
    lambda job: dict(job, Effect={"name": "座標"}),
    lambda job: dict(job, Effect=[{"name": "座標X"}]),
    lambda job: dict(job, Effect=[{"name": "座標", "params": {"W": {"start": "1"}}}]),
    lambda job: dict(job, Effect=[{"name": "座標", "params": {"X": {"movement": "直線"}}}]),
    lambda job: dict(job, Effect=[{"name": "座標", "params": {"X": {"begin": "1"}}}]),
    lambda job: dict(job, Effect=[{"name": "座標", "params": {"X": True}}]),
    lambda job: dict(job, Effect=[{"name": "反転", "params": {"上下反転": {"start": "1"}}}]),
    lambda job: dict(job, Effect=[{"name": "反転", "params": {"上下反転": "1"}}]),
    lambda job: dict(job, Effect=[{"name": "座標", "params": {"X": {"start": 1}}}]),
    lambda job: dict(job, Effect=[{"name": "座標", "extra": 1}]),
    lambda job: dict(job, Effect=[{"name": "座標", "params": None}]),
    lambda job: dict(job, Effect=["座標"]),
    lambda job: dict(job, Effect=[{"params": {}}]),
    lambda job: dict(job, Effect=[{"name": 3}]),
]

RAW_BAD = [
    b'[{"RPPPath": "project.rpp"}]',
    b'"project.rpp"',
    b'{"RPPPath": "project.rpp", "EXOPath": "out.exo"',
    b'{"RPPPath": "project.rpp", "RPPPath": "project.rpp", "EXOPath": "out.exo"}',
    b'{"RPPPath": "project.rpp", "EXOPath": "out.exo", "X": "\\ud800"}',
    b'{"RPPPath": "project.rpp", "EXOPath": "out.exo", "X": "\\udc00x"}',
    b'{"RPPPath": "project.rpp", "EXOPath": "out.exo", "X": "\xff"}',
    b'{"RPPPath": "project.rpp", "EXOPath": "out.exo", "X": NaN}',
    b'{"RPPPath": "project.rpp", "EXOPath": "out.exo"} x',
    b'\xef\xbb\xbf\xef\xbb\xbf{"RPPPath": "project.rpp", "EXOPath": "out.exo"}',
    b'',
    b'{"RPPPath": "project.rpp", "EXOPath": "out.exo", "Effect": [{"name": "\\u5ea7\\u6a19",'
    b' "params": {"X": {"start": "1", "start": "2"}}}]}',
    b'{"RPPPath": "project.rpp", "EXOPath": "out.exo", "Script": "a\tb"}',
]

RAW_GOOD = [
    b'\xef\xbb\xbf{"RPPPath": "project.rpp", "EXOPath": "out.exo"}',
    b' {"RPPPath":"project.rpp","EXOPath":"out.exo","Script":"\\ud83c\\udfac"}\n',
    b'{"RPPPath": "project.rpp", "EXOPath": "out.exo", "X": "\\u0000", "Y": "\\u00a5"}',
    b'{"RPPPath": "project.rpp", "EXOPath": "out.exo", "Effect": []}',
    b'{"RPPPath": "project.rpp", "EXOPath": "out.exo", "Effect": [{"name": "\\u5ea7\\u6a19"}]}',
]


# --------------------------------------------------------------------------
# Cases


def gen_case(rng, corpus):
    """A case: a dict that materialise() turns into a folder."""
    chaos = rng.choice([0.0, 0.0, 0.0, 0.3, 0.6, 1.0])
    job, fps = gen_job(rng, chaos)
    case = {"job": job, "job_raw": None, "bom": False, "style": None}
    texts = rng.random() < 0.3
    if texts and rng.random() < 0.8:
        # Most of these jobs convert, so that their words are compared.
        for key in ["Effect", "Script", "X", "Y", "Z", "Size", "Alpha", "Rotation", "XRotation",
                    "YRotation", "ZRotation", "XCenter", "YCenter", "ZCenter", "SrcPosition"]:
            job.pop(key, None)
        job["fps"] = rng.choice(["30", "60", "29.97", "24", "10", "59.94", "1", "120"])
        fps = float(job["fps"])
        if rng.random() < 0.5:
            job.pop("Track", None)
    if texts:
        # Words as text objects: one to three sources, a style file or the default.
        while not any(job.get(k) for k in reference.TEXT_FLAG_KEYS) and rng.random() < 0.95:
            for key in reference.TEXT_FLAG_KEYS:
                if rng.random() < 0.5:
                    job[key] = rng.random() < 0.85
        if rng.random() < 0.4:
            job["SkipMuted"] = rng.random() < 0.7
        if rng.random() < 0.5:
            job["TextStyleFile"], case["style"] = gen_style(
                rng, reference.is_object_path(job["EXOPath"]))
        elif rng.random() < 0.1:
            job["TextStyleFile"] = ""
    if texts and not (corpus and rng.random() < 0.1) and rng.random() < 0.9:
        case["project"] = join_lines(rng, gen_text_project(rng, chaos, fps))
    elif corpus and rng.random() < 0.08:
        path = rng.choice(corpus)
        with open(path, "rb") as f:
            case["project"] = split_bytes_lines(f.read())
        case["corpus"] = os.path.basename(path)
    else:
        if rng.random() < 0.2:
            case["project"] = join_lines(rng, gen_special_project(rng))
            if rng.random() < 0.3:
                job["fps"] = rng.choice(["1", "2", "0.5", "10", "1e-10"])
        else:
            case["project"] = join_lines(rng, gen_project(rng, chaos, fps))
    if rng.random() < 0.3:
        case["effect"] = gen_effect_file(rng, chaos, reference.is_object_path(job["EXOPath"]))
        job["EffectFile"] = rng.choice(["effects.txt", "effects.txt", "./effects.txt"])
        if rng.random() < 0.05:
            job["EffectFile"] = rng.choice(["adir", "out.exo", "project.rpp", "missing.txt",
                                            " effects.txt"])
    else:
        case["effect"] = None
    case["relative"] = rng.random() < 0.3
    case["link"] = rng.random() < 0.03
    if case["link"]:
        job["EXOPath"] = "link.exo"
        if rng.random() < 0.3:
            case["link_to"] = rng.choice(["sub/dangling.exo", "sub", "nodir/x.exo", "link.exo",
                                          "out.exo"])
    case["job2"] = None
    if rng.random() < 0.05:
        job2, _ = gen_job(rng, chaos)
        job2["EXOPath"] = rng.choice(["out.exo", "out2.exo", "nodir/x.exo"])
        case["job2"] = job_bytes(rng, job2)
    r = rng.random()
    if r < 0.04:
        case["job"] = rng.choice(BAD_JOBS)(job)
    elif r < 0.06:
        case["job_raw"] = rng.choice(RAW_BAD + RAW_GOOD)
    case["job_bytes"] = job_bytes(rng, case["job"])
    return case


def split_bytes_lines(data):
    out = []
    start = 0
    i = 0
    n = len(data)
    while i < n:
        b = data[i]
        if b == 0x0A or b == 0x0D:
            j = i + 2 if (b == 0x0D and i + 1 < n and data[i + 1] == 0x0A) else i + 1
            out.append(data[start:j])
            start = i = j
        else:
            i += 1
    if start < n:
        out.append(data[start:])
    return out


def materialise(case, folder):
    os.makedirs(folder)
    os.makedirs(os.path.join(folder, "sub"))
    os.makedirs(os.path.join(folder, "adir"))
    with open(os.path.join(folder, "project.rpp"), "wb") as f:
        f.write(b"".join(case["project"]))
    if case["effect"] is not None:
        with open(os.path.join(folder, "effects.txt"), "wb") as f:
            f.write(b"".join(case["effect"]))
    if case.get("style") is not None and case["job_raw"] is None and \
            "TextStyleFile" in case["job"]:
        with open(os.path.join(folder, case["job"]["TextStyleFile"]), "wb") as f:
            f.write(case["style"])
    with open(os.path.join(folder, "out.exo"), "wb") as f:
        f.write(OLD_EXO)
    with open(os.path.join(folder, "out.object"), "wb") as f:
        f.write(OLD_OBJECT)
    if case.get("link"):
        with open(os.path.join(folder, "sub", "target.exo"), "wb") as f:
            f.write(OLD_EXO)
        os.symlink(case.get("link_to", os.path.join("sub", "target.exo")),
                   os.path.join(folder, "link.exo"))
    if case.get("job2") is not None:
        with open(os.path.join(folder, "job2.json"), "wb") as f:
            f.write(case["job2"])
    data = case["job_raw"] if case["job_raw"] is not None else case["job_bytes"]
    with open(os.path.join(folder, "job.json"), "wb") as f:
        f.write(data)


def snapshot(folder):
    files = {}
    for dirpath, dirnames, filenames in os.walk(folder):
        rel = os.path.relpath(dirpath, folder)
        for d in dirnames:
            files[os.path.normpath(os.path.join(rel, d)) + "/"] = None
        for name in filenames:
            p = os.path.join(dirpath, name)
            if os.path.islink(p):
                files[os.path.normpath(os.path.join(rel, name)) + "@"] = os.readlink(p)
                continue  # its target, when there is one, is looked at on its own
            with open(p, "rb") as f:
                files[os.path.normpath(os.path.join(rel, name))] = f.read()
    return files


def run_cli(cli, job_paths, cwd):
    try:
        p = subprocess.run([cli] + job_paths, cwd=cwd, capture_output=True, timeout=120)
    except subprocess.TimeoutExpired:
        return -999, b"", b"timeout"
    return p.returncode, p.stdout, p.stderr


def box_lines(text):
    return [l for l in text.split("\n") if l.startswith(BOX_PREFIXES)]


def compare(case, work, cli, strict_stdout=False):
    """Runs both sides; returns (list of mismatch descriptions, details)."""
    if os.path.exists(work):
        shutil.rmtree(work)
    a = os.path.join(work, "cli")
    b = os.path.join(work, "ref")
    materialise(case, a)
    shutil.copytree(a, b, symlinks=True)
    names = ["job.json"] + (["job2.json"] if case.get("job2") is not None else [])
    if case.get("relative"):
        paths_a = [os.path.join("cli", n) for n in names]
    else:
        paths_a = [os.path.join(a, n) for n in names]
    check_problems, checked = check_overview(cli, paths_a, work, a)
    before = snapshot(a)
    status_a, out_a, err_a = run_cli(cli, paths_a, work)
    check_problems += compare_overview(checked, status_a, before, snapshot(a),
                                       single=case.get("job2") is None)
    con = reference.Console()
    try:
        status_b = max(reference.run_job(os.path.join(b, n), con) for n in names)
    except AssertionError as e:
        return [f"reference self-check: {e}"], {}
    snap_a, snap_b = snapshot(a), snapshot(b)
    # Objects that show their takes' own files name them under each side's own folder.
    for snap, folder in ((snap_a, a), (snap_b, b)):
        for key, value in snap.items():
            if isinstance(value, bytes):
                for prefix in (folder + os.sep, "cli" + os.sep):
                    value = value.replace(prefix.encode(), b"{dir}/")
                snap[key] = value
    err_a_text = err_a.decode("utf-8", "replace")
    out_a_text = out_a.decode("utf-8", "replace")
    problems = list(check_problems)
    if status_a != status_b:
        problems.append(f"status: cli {status_a}, reference {status_b}")
    if snap_a != snap_b:
        for k in sorted(set(snap_a) | set(snap_b)):
            if snap_a.get(k, "absent") != snap_b.get(k, "absent"):
                problems.append(f"file {k}: cli {describe(snap_a.get(k, 'absent'))}, "
                                f"reference {describe(snap_b.get(k, 'absent'))}")
                if isinstance(snap_a.get(k), bytes) and isinstance(snap_b.get(k), bytes):
                    problems.append(first_difference(snap_a[k], snap_b[k]))
    if status_a != 0 and case.get("job2") is None and snap_a.get("out.exo") != OLD_EXO:
        problems.append("the old out.exo was changed by a failed job")
    if status_a != 0 and case.get("job2") is None and snap_a.get("out.object") != OLD_OBJECT:
        problems.append("the old out.object was changed by a failed job")
    # Boxes that name files name them under each side's own folder.
    boxes_a = [l.replace("「" + a + os.sep, "「{dir}/").replace("「cli" + os.sep, "「{dir}/")
               for l in box_lines(err_a_text)]
    boxes_b = [l.replace("「" + b + os.sep, "「{dir}/") for l in box_lines("\n".join(con.err))]
    if boxes_a != boxes_b:
        problems.append(f"message boxes: cli {boxes_a[:6]}{'...' if len(boxes_a) > 6 else ''}"
                        f" ({len(boxes_a)}), reference {boxes_b[:6]} ({len(boxes_b)})")
    broken_a = out_a_text.split("\n").count(reference.BROKEN_ITEM)
    broken_b = con.out.count(reference.BROKEN_ITEM)
    if broken_a != broken_b:
        problems.append(f"'{reference.BROKEN_ITEM}' lines: cli {broken_a}, reference {broken_b}")
    features = set()
    if broken_b:
        features.add("異常 lines")
    for t, _ in con.boxes:
        features.add("box " + t)
    for failure in con.failures:
        features.add("stop: " + failure)
    follow = getattr(con, "follow", None)
    if status_b == 0 and follow is not None and follow.play:
        features.add("written following the takes")
    if status_b == 0 and follow is not None:
        for count, what in ((follow.followed, "takes followed"), (follow.backwards, "played backwards"),
                            (follow.reversed_forwards, "reversed written forwards"),
                            (follow.stretch, "stretch markers"), (follow.without, "takes without a file"),
                            (follow.own_files, "takes' own files"), (follow.repeats, "loop repeats"),
                            (follow.loops_whole, "whole files looped"),
                            (follow.later, "start where the source starts"),
                            (follow.before, "items before their source"),
                            (follow.pictures, "still pictures"),
                            (follow.unwritable, "take files Shift_JIS cannot hold")):
            if count:
                features.add(what)
    for what, count in getattr(con, "text_stats", {}).items():
        if count:
            features.add("texts: " + what)
    if status_b == 0 and follow is not None:
        for what, count in follow.text_stats.items():
            if count:
                features.add("texts: " + what)
    if status_b == 0:
        features.add("written")
        job = case["job"] if isinstance(case["job"], dict) else {}
        if case["job_raw"] is None and reference.is_object_path(job.get("EXOPath", "")):
            features.add("written .object")
    if strict_stdout and out_a_text.split("\n") != "\n".join(con.out + [""]).split("\n"):
        problems.append(f"standard output: cli {out_a_text[:200]!r}, "
                        f"reference {chr(10).join(con.out)[:200]!r}")
    details = {"features": features, "cli_stderr": err_a_text, "cli_status": status_a, "ref_status": status_b,
               "ref_stderr": "\n".join(con.err)}
    return problems, details


def check_overview(cli, job_paths, cwd, folder):
    """Runs --check on the jobs before they are converted: it must write nothing and print one
    JSON line per job and nothing else."""
    before = snapshot(folder)
    status, out, err = run_cli(cli, ["--check"] + job_paths, cwd)
    problems = []
    if snapshot(folder) != before:
        problems.append("--check changed files")
    if err:
        problems.append(f"--check wrote to standard error: {err[:200]!r}")
    lines = out.decode("utf-8", "replace").split("\n")
    if lines[-1:] != [""] or len(lines) != len(job_paths) + 1:
        problems.append(f"--check printed {out[:300]!r} for {len(job_paths)} jobs")
        return problems, None
    try:
        results = [json.loads(line) for line in lines[:-1]]
    except ValueError as e:
        problems.append(f"--check printed no JSON: {e}")
        return problems, None
    return problems, {"status": status, "results": results}


def read_back(data):
    """objects, highest layer, first start, last end and objects ending before they start, as
    the object file holds them."""
    objects, layers, first, last, shorter = 0, 0, None, None, 0
    texts, text_layers = 0, set()
    lines = data.split(b"\r\n")
    for i, line in enumerate(lines):
        if re.fullmatch(rb"\[\d+\]", line) and i + 3 < len(lines):
            start = int(lines[i + 1].split(b"=", 1)[1])
            end = int(lines[i + 2].split(b"=", 1)[1])
            layer = int(lines[i + 3].split(b"=", 1)[1])
            if i + 4 < len(lines) and lines[i + 4] == b"overlay=1":  # no group: a text
                texts += 1
                text_layers.add(layer)
            objects += 1
            layers = max(layers, layer)
            first = start if first is None else min(first, start)
            last = end if last is None else max(last, end)
            shorter += end < start
    return {"objects": objects, "layers": layers, "first_frame": first, "last_frame": last,
            "shorter_than_a_frame": shorter, "texts": texts, "text_layers": len(text_layers)}


def compare_overview(checked, status, before, after, single):
    """--check against what converting the same job did."""
    if checked is None:
        return []
    problems = []
    if checked["status"] != status:
        problems.append(f"--check status {checked['status']}, converting {status}")
    if not single:
        return problems
    result = checked["results"][0]
    if result["ok"] != (status == 0):
        problems.append(f"--check ok {result['ok']} ({result['error']}), converting status {status}")
    if status != 0 or not result["ok"]:
        return problems
    written = [v for k, v in after.items()
               if isinstance(v, bytes) and v.startswith(b"[exedit]") and before.get(k) != v]
    if len(written) > 1:
        problems.append(f"{len(written)} object files written by one job")
    if len(written) != 1:
        return problems  # the same bytes as before: nothing to read back that tells
    figures = read_back(written[0])
    for key, value in figures.items():
        if key.startswith("text") and key not in result:
            continue  # only a job that asks for texts counts them
        if result[key] != value:
            problems.append(f"--check {key} {result[key]}, written {value}")
    return problems


def describe(v):
    if v is None:
        return "a folder"
    if isinstance(v, str):
        return v
    return f"{len(v)} bytes"


def first_difference(x, y):
    i = 0
    while i < min(len(x), len(y)) and x[i] == y[i]:
        i += 1
    lo = max(0, i - 60)
    return (f"  first difference at byte {i}:\n    cli: {x[lo:i + 60]!r}\n"
            f"    ref: {y[lo:i + 60]!r}")


# --------------------------------------------------------------------------
# Shrinking


def kind(problems):
    return sorted(p.split(":")[0] for p in problems)


def shrink(case, work, cli, budget=400):
    """Smaller variants of case that still disagree the same way."""
    target = kind(compare(case, work, cli)[0])
    runs = [0]

    def still(c):
        if runs[0] >= budget:
            return False
        runs[0] += 1
        c = dict(c)
        if c["job_raw"] is None:
            c["job_bytes"] = json.dumps(c["job"], ensure_ascii=False, indent=1).encode()
        return kind(compare(c, work, cli)[0]) == target

    def shrink_list(c, key):
        lst = c[key]
        if not lst:
            return c
        chunk = max(1, len(lst) // 2)
        while chunk >= 1:
            i = 0
            while i < len(c[key]):
                trial = dict(c)
                trial[key] = c[key][:i] + c[key][i + chunk:]
                if still(trial):
                    c = trial
                else:
                    i += chunk
            chunk //= 2
        return c

    c = dict(case)
    if c["job_raw"] is None:
        c["job"] = dict(c["job"])
        if not still(c):  # the pretty form must keep the mismatch, else keep the original
            return case
    c = shrink_list(c, "project")
    if c["effect"]:
        c = shrink_list(c, "effect")
    if c["job_raw"] is None:
        for key in list(c["job"]):
            if key in ("RPPPath", "EXOPath"):
                continue
            trial = dict(c, job={k: v for k, v in c["job"].items() if k != key})
            if still(trial):
                c = trial
        effects = c["job"].get("Effect")
        if isinstance(effects, list):
            for i in reversed(range(len(effects))):
                trial_eff = effects[:i] + effects[i + 1:]
                trial = dict(c, job=dict(c["job"], Effect=trial_eff))
                if still(trial):
                    c = trial
                    effects = trial_eff
        c["job_bytes"] = json.dumps(c["job"], ensure_ascii=False, indent=1).encode()
    return c


def reproducer(case):
    lines = ["--- job.json ---"]
    data = case["job_raw"] if case["job_raw"] is not None else case["job_bytes"]
    lines.append(data.decode("utf-8", "backslashreplace"))
    lines.append("--- project.rpp (bytes, one line each) ---")
    for l in case["project"][:80]:
        lines.append("  " + repr(l))
    if len(case["project"]) > 80:
        lines.append(f"  ... {len(case['project']) - 80} more lines")
    if case.get("job2") is not None:
        lines.append("--- job2.json (run after job.json) ---")
        lines.append(case["job2"].decode("utf-8", "backslashreplace"))
    if case.get("link"):
        lines.append("--- link.exo is a symbolic link to "
                     + case.get("link_to", "sub/target.exo") + " ---")
    if case["effect"] is not None:
        lines.append("--- effects.txt (bytes, one line each) ---")
        for l in case["effect"]:
            lines.append("  " + repr(l))
    elif case["job_raw"] is None and "EffectFile" in case["job"]:
        lines.append("--- effects.txt does not exist ---")
    if case.get("style") is not None:
        lines.append(f"--- {case['job'].get('TextStyleFile')} (bytes) ---")
        lines.append("  " + repr(case["style"][:3000]))
    lines.append("--- out.exo before the run: " + repr(OLD_EXO))
    return "\n".join(lines)


# --------------------------------------------------------------------------


def corpus_cases(corpus):
    """Every real project once per format with both options of following the items on: their
    takes are what these options are for."""
    for path in corpus:
        with open(path, "rb") as f:
            project = split_bytes_lines(f.read())
        for output, fps, position in (("out.exo", "30", "1"), ("out.object", "29.97", "31")):
            job = {"RPPPath": "project.rpp", "EXOPath": output, "fps": fps, "SrcPosition": position,
                   "SrcPath": "C:\\素材\\clip.mp4", "FollowItems": True, "ItemVideoFiles": True}
            # The words of real projects too: regions and take names beside the same media
            # objects in the .exo, every source in the .object.
            job.update({"RegionTexts": True, "TakeNameTexts": True,
                        "NoteTexts": output == "out.object"})
            yield {"job": job, "job_raw": None, "bom": False, "project": project, "effect": None,
                   "style": None,
                   "relative": False, "link": False, "job2": None,
                   "job_bytes": json.dumps(job, ensure_ascii=False).encode("utf-8"),
                   "corpus": os.path.basename(path)}


def main():
    ap = argparse.ArgumentParser(description=__doc__,
                                 formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--cases", type=int, default=1000)
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--cli", default=os.path.join(ROOT, "build-xcheck", "cli", "sequora-cli"))
    ap.add_argument("--corpus", default=os.environ.get("SEQUORA_CORPUS_DIR", ""),
                    help="the corpus folder (its rpp/ projects join some cases); the build passes"
                         " its SEQUORA_CORPUS_DIR, empty means none")
    ap.add_argument("--keep", default=None, help="folder for the reproducers of mismatches")
    ap.add_argument("--shrink", type=int, default=5, help="shrink at most this many mismatches")
    ap.add_argument("--quiet", action="store_true")
    ap.add_argument("--stats", action="store_true", help="count what the cases exercised")
    ap.add_argument("--strict-stdout", action="store_true",
                    help="also compare standard output line for line (effect file lines, scripts)")
    args = ap.parse_args()
    corpus = []
    projects = os.path.join(args.corpus, "rpp") if args.corpus else ""
    if projects and os.path.isdir(projects):
        corpus = sorted(os.path.join(projects, n) for n in os.listdir(projects))
    rng = random.Random(args.seed)
    mismatches = 0
    statuses = {}
    kinds = {}
    features = {}
    fixed = []
    with tempfile.TemporaryDirectory(prefix="sequora-xcheck-") as tmp:
        work = os.path.join(tmp, "case")
        fixed = list(corpus_cases(corpus))
        for n in range(len(fixed) + args.cases):
            case = fixed[n] if n < len(fixed) else gen_case(rng, corpus)
            problems, details = compare(case, work, args.cli, args.strict_stdout)
            statuses[details.get("ref_status")] = statuses.get(details.get("ref_status"), 0) + 1
            for feat in details.get("features", ()):
                features[feat] = features.get(feat, 0) + 1
            if not problems:
                continue
            mismatches += 1
            sig = " | ".join(kind(problems))
            kinds[sig] = kinds.get(sig, 0) + 1
            print(f"=== mismatch in case {n} (seed {args.seed}) ===")
            for p in problems:
                print("  " + p)
            print("  cli stderr: " + details.get("cli_stderr", "").strip().replace("\n", "\n    "))
            if mismatches <= args.shrink:
                small = shrink(case, work, args.cli)
                problems, details = compare(small, work, args.cli)
                print("  --- shrunk: " + "; ".join(problems))
                print(reproducer(small))
                if args.keep:
                    dest = os.path.join(args.keep, f"seed{args.seed}-case{n}")
                    if os.path.exists(dest):
                        shutil.rmtree(dest)
                    materialise(small, dest)
                    print(f"  kept in {dest}")
            else:
                print(reproducer(case))
            sys.stdout.flush()
            if not args.quiet and (n + 1) % 500 == 0:
                print(f"... {n + 1} cases", flush=True)
    print(f"{args.cases} cases, seed {args.seed}, and {len(fixed)} of the corpus: "
          f"{mismatches} mismatches; "
          f"reference statuses {dict(sorted(statuses.items(), key=str))}")
    if args.stats:
        print("what the reference saw (cases):")
        for feat, count in sorted(features.items(), key=lambda kv: -kv[1]):
            print(f"  {count:6d}  {feat}")
    for sig, count in sorted(kinds.items()):
        print(f"  {count} x {sig}")
    return 1 if mismatches else 0


if __name__ == "__main__":
    sys.exit(main())
