#!/usr/bin/env python3
"""Second, independent converter of Sequora job files, written in plain Python.

It exists only to be compared with sequora-cli byte for byte (see crosscheck.py).
Usage: reference.py JOB.json [MORE.json ...]   (same exit statuses as sequora-cli)

Everything here is deliberately written the direct way: the project file is decoded
with Python's cp932 codec, numbers are checked against an explicit grammar and then
read with float(), the object file is encoded with Python's strict shift_jis codec.
"""

import copy
import json
import math
import os
import re
import stat
import sys
import tempfile
import unicodedata

# --------------------------------------------------------------------------
# Fixed texts

BOX_ERROR = "エラー"
BOX_NOTICE = "注意"
BOX_DONE = "正常終了"
TEXT_FILL_IN = "値を入力して実行"
TEXT_EFFECT_FILE = "効果を記入したファイルに問題あり。取説参照"
TEXT_SETTING_IGNORED = ("Aviutlの仕様（バグ）で設定の値は反映されません。インポート後設定してください"
                        "\nv1.10 0.93rc除く")
TEXT_DONE = "多分正常に生成されました"
BROKEN_ITEM = "異常:RPPが変"

# (name, [(param, default or None for a check parameter)])
EFFECTS = [
    ("座標", [("X", "0.0"), ("Y", "0.0"), ("Z", "0.0")]),
    ("拡大率", [("拡大率", "100.0"), ("X", "100.0"), ("Y", "100.0")]),
    ("透明度", [("透明度", "0.0")]),
    ("回転", [("X", "0.0"), ("Y", "0.0"), ("Z", "0.0")]),
    ("リサイズ", [("拡大率", "100.0"), ("X", "100.0"), ("Y", "100.0"),
                ("補間なし", None), ("ドット数でサイズ指定", None)]),
    ("反転", [("上下反転", None), ("左右反転", None), ("輝度反転", None),
            ("色相反転", None), ("透明度反転", None)]),
    ("色調補正", [("明るさ", "100.0"), ("ｺﾝﾄﾗｽﾄ", "100.0"), ("色相", "0.0"),
              ("輝度", "100.0"), ("彩度", "100.0"), ("飽和する", None)]),
    ("クリッピング", [("上", "0"), ("下", "0"), ("左", "0"), ("右", "0"),
                ("中心の位置を変更", None)]),
    ("クロマキー", [("色相範囲", "24"), ("彩度範囲", "96"), ("境界補正", "1"),
               ("色彩補正", None), ("透過補正", None), ("color_yc", "cf010008b3fe"),
               ("status", "1")]),
    ("縁取り", [("サイズ", "3"), ("ぼかし", "10"), ("color", "0"), ("file", "")]),
    ("マスク", [("X", "0.0"), ("Y", "0.0"), ("回転", "0.0"), ("サイズ", "100"),
             ("縦横比", "0.0"), ("ぼかし", "0"), ("マスクの反転", None),
             ("元のサイズに合わせる", None), ("type", "2"), ("name", ""), ("mode", "0")]),
    ("放射ブラー", [("範囲", "20.0"), ("X", "0"), ("Y", "0"), ("サイズ固定", None)]),
    ("方向ブラー", [("範囲", "20"), ("角度", "50.0"), ("サイズ固定", None)]),
    ("振動", [("X", "10"), ("Y", "10"), ("Z", "0"), ("周期", "1"),
            ("ランダムに強さを変える", None), ("複雑に振動", None)]),
    ("ミラー", [("透明度", "0.0"), ("減衰", "0.0"), ("境目調整", "0"),
             ("中心の位置を変更", None), ("type", "1")]),
    ("ラスター", [("横幅", "100"), ("高さ", "100"), ("周期", "1.0"), ("縦ラスター", "0"),
              ("ランダム振幅", "0")]),
    ("波紋", [("中心X", "0"), ("中心Y", "0"), ("幅", "30.0"), ("高さ", "15.0"),
            ("速度", "150"), ("num", "0"), ("interval", "0"), ("add", "0")]),
    ("ディスプレイスメントマップ", [("param0", "0.0"), ("param1", "0.0"), ("X", "0.0"),
                       ("Y", "0.0"), ("回転", "0.0"), ("サイズ", "200"), ("縦横比", "0.0"),
                       ("ぼかし", "5"), ("元のサイズに合わせる", "0"), ("type", "1"),
                       ("name", ""), ("mode", "0"), ("calc", "0")]),
    ("色ずれ", [("ずれ幅", "5"), ("角度", "0.0"), ("強さ", "100"), ("type", "0")]),
    ("アニメーション効果", [("track0", "0.0"), ("track1", "0.0"), ("track2", "0.0"),
                    ("track3", "0.0"), ("check0", "0"), ("type", "0"), ("filter", "0"),
                    ("name", ""), ("param", "")]),
]
EFFECT_PARAMS = dict(EFFECTS)

NO_MOVEMENT = "移動なし"
MOVEMENTS = [
    (NO_MOVEMENT, ""),
    ("直線移動", "1"),
    ("加減速移動", "103"),
    ("曲線移動", "2"),
    ("瞬間移動", "3"),
    ("中間点無視", "4"),
    ("移動量指定", "5"),
    ("ランダム", "6"),
    ("反復移動", "8"),
    ("補完移動", "15@補間移動"),
    ("回転", "15@回転,100"),
    ("スクリプト(終了値,15@スクリプト名,)", ""),
    ("イージング（通常）", "15@イージング（通常）@イージング"),
    ("加速@加減速TRA", "15@加速@加減速TRA"),
    ("減速@加減速TRA", "15@減速@加減速TRA"),
]
MOVEMENT_CODE = dict(MOVEMENTS)

TEXT_KEYS = {
    "RPPPath": "", "EXOPath": "", "fps": "60", "SrcPath": "", "SrcPosition": "1",
    "Track": "", "EffectFile": "", "Script": "", "TextStyleFile": "",
    "X": "0.0", "Y": "0.0", "Z": "0.0", "Size": "100.0", "Alpha": "0.0",
    "Rotation": "0.00", "XRotation": "0.00", "YRotation": "0.00", "ZRotation": "0.00",
    "XCenter": "0.0", "YCenter": "0.0", "ZCenter": "0.0",
}
FLAG_KEYS = ["IsAddFilterAsMediaObj", "IsAlpha", "IsLoop", "clipping", "IsFlipHEvenObj",
             "IsExSet", "PlaceAsImage", "AlternateLayers", "NoGap", "FollowItems",
             "ItemVideoFiles", "SkipMuted", "RegionTexts", "NoteTexts", "TakeNameTexts"]

INT64_MIN = -(1 << 63)
INT64_MAX = (1 << 63) - 1


class Failure(Exception):
    """A failure that ends one job with status 1 (reported on standard error)."""

    def __init__(self, message, kind):
        super().__init__(message)
        self.kind = kind


class Console:
    """Collects what the converter shows, in order."""

    def __init__(self, echo=False):
        self.echo = echo
        self.out = []    # standard output lines
        self.err = []    # standard error lines (message boxes and failure reports)
        self.boxes = []  # (title, text) in the order shown
        self.failures = []  # kinds of the failures reported

    def print_out(self, line):
        self.out.append(line)
        if self.echo:
            sys.stdout.write(line + "\n")
            sys.stdout.flush()

    def print_err(self, line):
        self.err.append(line)
        if self.echo:
            sys.stderr.write(line + "\n")
            sys.stderr.flush()

    def box(self, title, text):
        self.boxes.append((title, text))
        self.print_err(title + ": " + text)


# --------------------------------------------------------------------------
# Text helpers

_LINE_RE = re.compile(r"[^\r\n]*(?:\r\n|\r|\n)|[^\r\n]+$")


def split_lines(text):
    """Lines ended only by LF, CR LF or a lone CR; each kept end becomes one LF."""
    lines = []
    pos = 0
    n = len(text)
    while pos < n:
        m = _LINE_RE.match(text, pos)
        piece = m.group(0)
        pos = m.end()
        if piece.endswith("\r\n"):
            piece = piece[:-2] + "\n"
        elif piece.endswith("\r"):
            piece = piece[:-1] + "\n"
        lines.append(piece)
    return lines


_WHITE_SPACE = set("\u0085\u00a0\u1680\u2028\u2029\u202f\u205f\u3000") | \
    {chr(c) for c in range(0x2000, 0x200B)}
_NUMBER_RE = re.compile(r"[+-]?(?:[0-9]+(?:\.[0-9]*)?|\.[0-9]+)(?:[eE][+-]?[0-9]+)?\Z")
_WORD_RE = re.compile(r"[+-]?(?:inf|infinity|nan)\Z", re.IGNORECASE)


def read_number(text, what):
    """The one rule for reading a real number from a text (item times, frame rate)."""
    chars = []
    for ch in text:
        if ord(ch) < 0x80:
            chars.append(ch)
        elif ch in _WHITE_SPACE:
            chars.append(" ")
        elif unicodedata.category(ch) == "Nd":
            chars.append(str(unicodedata.decimal(ch)))
        else:
            raise Failure(f"{what}: 数値として読めません: {text!r}", "not a number")
    s = "".join(chars)
    # An underscore counts only singly between two digits.
    out = []
    for i, ch in enumerate(s):
        if ch == "_":
            if not (0 < i < len(s) - 1 and s[i - 1].isdigit() and s[i + 1].isdigit()):
                raise Failure(f"{what}: 数値として読めません: {text!r}", "not a number")
            continue
        out.append(ch)
    s = "".join(out).strip(" \t\n\x0b\x0c\r")
    if not (_NUMBER_RE.match(s) or _WORD_RE.match(s)):
        raise Failure(f"{what}: 数値として読めません: {text!r}", "not a number")
    value = float(s)
    # Python's own float() follows the same rule; a disagreement is a bug here.
    try:
        check = float(text)
    except ValueError:
        check = None
    if check is None or not (check == value or (check != check and value != value)):
        raise AssertionError(f"number rule disagrees with float() on {text!r}")
    return value


def parse_track_list(entry):
    """None for every track, else the list of selected track numbers."""
    if entry == "":
        return None
    tracks = []
    for piece in entry.split(","):
        if piece and all(unicodedata.category(ch) == "Nd" for ch in piece):
            tracks.append(int("".join(str(unicodedata.decimal(ch)) for ch in piece)))
    return tracks


# --------------------------------------------------------------------------
# Project file


def read_items(path, tracks, con, takes=False):
    """(position, length, take) of each item; take is None unless takes are wanted (they
    are for following the items, for telling an empty item's words and for muting)."""
    try:
        with open(path, "rb") as f:
            data = f.read()
    except OSError as e:
        raise Failure(f"プロジェクトファイルを開けません: {path}: {e}", "project unreadable")
    lines = split_lines(data.decode("cp932", "replace"))
    # The same lines as bytes (one character per byte): a take's FILE is UTF-8 in REAPER's
    # saves and the system's code page in older ones, so it is decoded on its own.
    raw_lines = split_lines(data.decode("latin-1")) if takes else None
    items = []
    track = 0
    count = len(lines)
    for i, line in enumerate(lines):
        if "<TRACK" in line:
            track += 1
        if tracks is not None and track not in tracks:
            continue
        if "<ITEM" not in line:
            continue
        if i + 1 >= count:
            raise Failure(f"{path}: {i + 1} 行目の <ITEM の次の行がありません", "<ITEM on the last line")
        if "POSITION" in lines[i + 1]:
            if i + 3 >= count:
                raise Failure(f"{path}: {i + 1} 行目の <ITEM の 3 行後がありません", "file ends before LENGTH")
            if "LENGTH" in lines[i + 3]:
                pos = _field(lines[i + 1], "POSITION ", path, i + 2)
                length = _field(lines[i + 3], "LENGTH ", path, i + 4)
                take = None
                if takes:
                    take = item_take(raw_lines, i)
                    take.muted = item_muted(raw_lines, i)
                items.append((pos, length, take))
                continue
        con.print_out(BROKEN_ITEM)
    return items


# --------------------------------------------------------------------------
# What an item's active take plays (docs: the facts page on REAPER's items)


class Take:
    def __init__(self):
        self.kind = "none"      # "media", "midi", "click", "timecode", "video processor",
        #                         "generated" (a source that names no file) or "none"
        self.soffs = 0.0
        self.rate = 1.0
        self.startpos = 0.0
        self.section_length = 0.0
        self.reversed = False
        self.markers = []       # (pos, source) of each stretch marker, in order of pos
        self.loops = False      # the item's LOOP 1
        self.file = ""
        self.muted = False      # the item's first MUTE line says 1
        self.words_only = False  # an empty item (no take at all) whose notes hold words


def _after(text, word):
    """The rest of a line that is word's line (word, then a blank or nothing), else None."""
    if not text.startswith(word) or (len(text) > len(word) and text[len(word)] not in " \t"):
        return None
    return text[len(word):].lstrip(" \t")


def _first_number(rest):
    field = re.split(r"[ \t]", rest, maxsplit=1)[0]
    try:
        value = read_number(field.encode("latin-1").decode("utf-8", "replace"), "")
    except Failure:
        return None
    return value if value == value and value not in (float("inf"), float("-inf")) else None


def _quoted(rest):
    if rest[:1] in ("\"", "'", "`"):
        close = rest.find(rest[0], 1)
        return rest[1:] if close < 0 else rest[1:close]
    return re.split(r"[ \t]", rest, maxsplit=1)[0]


def _source_kind(rest):
    name = re.split(r"[ \t]", rest, maxsplit=1)[0]
    if name == "EMPTY":
        return "none"
    if name.startswith("MIDI"):
        return "midi"
    # A source plays a file only once its FILE line is seen.
    return {"CLICK": "click", "LTC": "timecode", "VIDEOEFFECT": "video processor"}.get(
        name, "generated")


def _block_tree(raw_lines, i):
    """The item block after its <ITEM line i as nested lists (a line is a str, a nested block
    a list whose first entry is its opening line), or None when another item or a track
    begins before the block closes, or the file ends first."""
    root = []
    stack = [root]
    for line in raw_lines[i + 1:]:
        text = line.rstrip("\n").lstrip(" \t")
        if text.startswith(">"):
            stack.pop()
            if not stack:
                return root
        elif text.startswith("<"):
            block = [text]
            stack[-1].append(block)
            stack.append(block)
        else:
            stack[-1].append(text)
        if "<ITEM" in line or "<TRACK" in line:
            return None
    return None


def item_take(raw_lines, i):
    """The active take of the item whose <ITEM line is i: the take after the last "TAKE"
    line that says SEL, else the first (the lines before any TAKE line)."""
    tree = _block_tree(raw_lines, i)
    take = Take()
    if tree is None:
        return take
    take.words_only = _words_only(tree)
    takes = [[]]
    active = 0
    for entry in tree:
        if isinstance(entry, str) and _after(entry, "LOOP") is not None:
            take.loops = _first_number(_after(entry, "LOOP")) == 1.0
    for entry in tree:
        if isinstance(entry, str):
            rest = _after(entry, "TAKE")
            if rest is not None:
                takes.append([])
                if "SEL" in re.split(r"[ \t]", rest):
                    active = len(takes) - 1
                continue
        takes[-1].append(entry)
    for entry in takes[active]:
        if isinstance(entry, str):
            if _after(entry, "SOFFS") is not None:
                take.soffs = _first_number(_after(entry, "SOFFS")) or 0.0
            elif _after(entry, "PLAYRATE") is not None:
                rate = _first_number(_after(entry, "PLAYRATE"))
                take.rate = rate if rate is not None and rate > 0 else 1.0
            elif _after(entry, "SM") is not None:
                for record in _after(entry, "SM").split("+"):
                    words = [w for w in re.split(r"[ \t]+", record) if w != ""]
                    numbers = [_first_number(w) for w in words[:2]]
                    if len(numbers) == 2 and None not in numbers:
                        take.markers.append((numbers[0], numbers[1]))
            continue
        kind = _after(entry[0][1:], "SOURCE")
        if kind is None:
            continue
        section = re.split(r"[ \t]", kind, maxsplit=1)[0] == "SECTION"
        take.kind = "none" if section else _source_kind(kind)
        for child in entry[1:]:
            if isinstance(child, list):
                inner = _after(child[0][1:], "SOURCE")
                if section and inner is not None:
                    take.kind = _source_kind(inner)
                    for line in child[1:]:
                        if isinstance(line, str) and _after(line, "FILE") is not None:
                            take.file = _decoded_file(_quoted(_after(line, "FILE")))
                            if take.kind == "generated":
                                take.kind = "media"
                continue
            if section:
                for word, attr in (("LENGTH", "section_length"), ("STARTPOS", "startpos")):
                    if _after(child, word) is not None:
                        setattr(take, attr, _first_number(_after(child, word)) or 0.0)
                if _after(child, "MODE") is not None:
                    take.reversed = _first_number(_after(child, "MODE")) in (2.0, 3.0)
            elif _after(child, "FILE") is not None:
                take.file = _decoded_file(_quoted(_after(child, "FILE")))
                if take.kind == "generated":
                    take.kind = "media"
    take.markers.sort(key=lambda m: m[0])
    return take


def _words_only(tree):
    """Whether the item has no take at all (no NAME or TAKE line, no source but an EMPTY one)
    and a line of its notes holds more than blanks after its bar."""
    words = False
    for entry in tree:
        if isinstance(entry, str):
            if _after(entry, "NAME") is not None or _after(entry, "TAKE") is not None:
                return False
            continue
        kind = _after(entry[0][1:], "SOURCE")
        if kind is not None and not kind.startswith("EMPTY"):
            return False
        if _after(entry[0][1:], "NOTES") is not None:
            for line in entry[1:]:
                if isinstance(line, str):
                    bar = line.find("|")
                    if 0 <= bar <= 1 and line[bar + 1:].strip(" \t") != "":
                        words = True
    return words


def item_muted(raw_lines, i):
    """The item's first MUTE line at its own level, read until its block closes or another
    item or track begins."""
    depth = 1
    for line in raw_lines[i + 1:]:
        if "<ITEM" in line or "<TRACK" in line:
            return False
        text = line.rstrip("\n").lstrip(" \t")
        if text.startswith("<"):
            depth += 1
        elif text.startswith(">"):
            depth -= 1
            if depth == 0:
                return False
        elif depth == 1:
            rest = _after(text, "MUTE")
            if rest is not None:
                return _mute_on(rest)
    return False


def _mute_on(rest):
    field = re.split(r"[ \t]", rest, maxsplit=1)[0]
    if field == "":
        return False
    try:
        return read_number(field.encode("latin-1").decode("utf-8", "replace"), "") == 1.0
    except Failure:
        return False


def _decoded_file(raw):
    data = raw.encode("latin-1")
    try:
        return data.decode("utf-8")
    except UnicodeDecodeError:
        return data.decode("cp932", "replace")


def _field(line, word, path, lineno):
    parts = line.split(word)
    if len(parts) < 2:
        raise Failure(f"{path}: {lineno} 行目に \"{word}\" がありません", f"no \"{word}\"")
    return read_number(parts[1][:-1], f"{path}: {lineno} 行目")


# --------------------------------------------------------------------------
# Words timed in REAPER: text objects (docs/texts.md)

TEXT_FLAG_KEYS = ["RegionTexts", "NoteTexts", "TakeNameTexts"]
TEXT_MEDIA_EXTENSIONS = (".wav", ".mp3", ".flac", ".ogg", ".opus", ".m4a", ".aif", ".aiff", ".wv",
                         ".mid", ".midi", ".mp4", ".mov", ".avi", ".mkv", ".webm", ".wmv", ".m4v",
                         ".mpg", ".png", ".jpg", ".jpeg", ".gif", ".bmp")
EXO_TEXT_UNITS = 1023


def wants_texts(job):
    return any(job[k] for k in TEXT_FLAG_KEYS)


def _ascii_lower(text):
    return "".join(c.lower() if "A" <= c <= "Z" else c for c in text)


def _project_field(rest):
    """(field, what follows) as REAPER writes a field: quoted with ", ' or ` (no escapes), else
    up to the next blank."""
    rest = rest.lstrip(" \t")
    if rest == "":
        return "", ""
    if rest[0] in "\"'`":
        close = rest.find(rest[0], 1)
        if close < 0:
            return rest[1:], ""
        return rest[1:close], rest[close + 1:]
    cut = re.search(r"[ \t]", rest)
    if cut is None:
        return rest, ""
    return rest[:cut.start()], rest[cut.start():]


def _number_or_none(text):
    try:
        return read_number(text, "")
    except Failure:
        return None


def _finite(value):
    return value is not None and value == value and value not in (float("inf"), float("-inf"))


def _has_words(text):
    return text.strip(" \t\r\n") != ""


def take_name_shown(name, file):
    """A take's name, without the extension when it is a file's name: the take's own file's,
    or any name ending in a media file's extension."""
    dot = name.rfind(".")
    if dot <= 0:
        return name
    base = re.split(r"[/\\]", file)[-1]
    own = file != "" and _ascii_lower(base) == _ascii_lower(name)
    media = _ascii_lower(name[dot:]) in TEXT_MEDIA_EXTENSIONS
    return name[:dot] if own or media else name


def _line_text(raw):
    """A project line as text: UTF-8 as REAPER writes, else the system's code page."""
    try:
        return raw.decode("utf-8")
    except UnicodeDecodeError:
        return raw.decode("cp932", "replace")


class _TextItem:
    def __init__(self, depth, selected):
        self.depth = depth
        self.selected = selected
        self.position = None
        self.length = None
        self.muted = False
        self.has_take = False
        self.in_notes = False
        self.notes = None          # the notes' lines joined by LF, None before any
        self.source_depth = 0
        self.takes = []            # (name, file, marked SEL) of each take ended
        self.name, self.file, self.marked = "", "", False

    def end_take(self):
        self.takes.append((self.name, self.file, self.marked))

    def active(self):
        """The take after the last TAKE line that says SEL, else the first."""
        marked = [t for t in self.takes if t[2]]
        chosen = marked[-1] if marked else self.takes[0]
        return chosen[0], chosen[1]


def read_texts(path, tracks, job, con):
    """(start, end, text) of every word the job asks for, in file order; regions whose end is
    before their start are named on the console."""
    with open(path, "rb") as f:
        data = f.read()
    raw_lines = re.split(rb"\r\n|\r|\n", data)
    if raw_lines and raw_lines[-1] == b"":
        raw_lines.pop()
    texts = []
    depth = 0
    track = 0
    item = None
    region = None  # (start, name) of a region's first line, whose end must follow

    stats = getattr(con, "text_stats", None)
    if stats is None:
        stats = con.text_stats = {}

    def add(start, end, text, what):
        stats[what] = stats.get(what, 0) + 1
        texts.append((start, end, text))

    def item_line(it, text):
        nonlocal depth
        first = text[:1]
        if it.in_notes:
            if first == ">":
                it.in_notes = False
                depth -= 1
                return
            # The bar starts the line, or follows one byte of it (c: the line goes on).
            bar = text.find("|")
            if bar < 0 or len(text[:bar].encode("utf-8")) > 1:
                return
            if it.notes is None:
                it.notes = text[bar + 1:]
            elif bar == 1 and text[0] == "c":
                it.notes += text[bar + 1:]
            else:
                it.notes += "\n" + text[bar + 1:]
            return
        if first == "<":
            depth += 1
            if depth - 1 == it.depth:
                if _after(text[1:], "NOTES") is not None:
                    it.in_notes = True
                elif _after(text[1:], "SOURCE") is not None:
                    if not _after(text[1:], "SOURCE").startswith("EMPTY"):
                        it.has_take = True
                    it.source_depth = depth
            return
        if first == ">":
            depth -= 1
            if depth < it.depth:
                end_item(it)
            elif depth < it.source_depth:
                it.source_depth = 0
            return
        if depth == it.depth:
            for word in ("POSITION", "LENGTH", "MUTE", "NAME", "TAKE"):
                rest = _after(text, word)
                if rest is None:
                    continue
                if word in ("POSITION", "LENGTH", "MUTE"):
                    value = _number_or_none(re.split(r"[ \t]", rest, maxsplit=1)[0])
                    value = value if _finite(value) else None
                    if word == "POSITION":
                        it.position = value
                    elif word == "LENGTH":
                        it.length = value
                    else:
                        it.muted = value == 1.0
                elif word == "NAME":
                    it.name = _project_field(rest)[0]
                    it.has_take = True
                else:
                    it.end_take()
                    it.has_take = True
                    it.name, it.file = "", ""
                    it.marked = "SEL" in rest
                return
            return
        if it.source_depth > 0 and depth >= it.source_depth:
            rest = _after(text, "FILE")
            if rest is not None:
                it.file = _quoted(rest)

    def end_item(it):
        nonlocal item
        it.end_take()
        item = None
        if not it.selected or it.position is None or it.length is None or \
                (job["SkipMuted"] and it.muted):
            return
        start = it.position
        end = start + max(it.length, 0.0)
        if not it.has_take:
            if job["NoteTexts"] and it.notes is not None and _has_words(it.notes):
                add(start, end, it.notes, "notes")
            return
        name, file = it.active()
        if job["TakeNameTexts"] and _has_words(name):
            add(start, end, take_name_shown(name, file), "take names")

    def marker(rest):
        nonlocal region
        _, rest = _project_field(rest)
        position, rest = _project_field(rest)
        name, rest = _project_field(rest)
        flags, rest = _project_field(rest)
        position = _number_or_none(position)
        flags = _number_or_none(flags)
        is_region = _finite(flags) and 0 <= flags < 1e9 and int(flags) & 1 == 1 and \
            _finite(position)
        if region is not None:
            start, open_name = region
            region = None
            if is_region:
                if not job["RegionTexts"]:
                    return  # regions not asked for are not told of
                if position < start:
                    stats["regions ending before they start"] = 1
                    con.print_out(f"注意:リージョン「{open_name}」は終わりが始まりより前なので文字にしません")
                elif _has_words(open_name):
                    add(start, position, open_name, "regions")
                return
        if is_region:
            region = (position, name)

    for raw in raw_lines:
        line = _line_text(raw)
        if "<TRACK" in line:
            track += 1
        text = line.lstrip(" \t")
        if item is not None:
            item_line(item, text)
            continue
        if depth == 1 and _after(text, "MARKER") is not None:
            marker(_after(text, "MARKER"))
            continue
        region = None
        if text.startswith("<"):
            depth += 1
            if _after(text[1:], "ITEM") is not None:
                item = _TextItem(depth, tracks is None or track in tracks)
        elif text.startswith(">"):
            depth -= 1
    return texts


def clean_text(text):
    """What a text object may hold of any text: control characters dropped but tab and line
    breaks, every line break one LF, and "<?" (where AviUtl runs Lua) written "＜?"."""
    text = text.replace("\r\n", "\n").replace("\r", "\n")
    out = []
    for i, ch in enumerate(text):
        c = ord(ch)
        if ch in "\n\t":
            out.append(ch)
        elif c < 0x20 or 0x7F <= c < 0xA0:
            continue
        elif ch == "<" and text[i + 1:i + 2] == "?":
            out.append("＜")
        else:
            out.append(ch)
    return "".join(out)


def cut_units(text, units):
    """text cut to at most units UTF-16 units, a line break counting as CR LF; whether cut."""
    used = 0
    for i, ch in enumerate(text):
        size = 2 if ch == "\n" or ord(ch) > 0xFFFF else 1
        if used + size > units:
            return text[:i], True
        used += size
    return text, False


def exo_text_hex(text):
    digits = text.replace("\n", "\r\n").encode("utf-16-le").hex()
    return digits + "0" * max(0, 4096 - len(digits))


def place_texts(texts, fps, first_layer, follow_stats):
    """(start, end, layer) of each text in time order: from the frame an item starting at its
    start gets to the frame before the one an item starting at its end gets (one frame at
    least), on the first layer from first_layer free at those frames."""
    last = []  # the last frame taken on each text layer
    placed = []
    for start_s, end_s, _ in texts:
        # From the frame an item starting there gets to the frame before the one an item
        # starting at its end gets; one frame at least.
        frames = []
        for value in (start_s * fps + 1.0, end_s * fps + 1.0):
            if not _finite(value) or not -9e18 <= round(value) <= 9e18:
                raise Failure("文字のフレームが扱える範囲を超えています", "text frame beyond 64 bits")
            frames.append(round(value))
        start = frames[0]
        end = max(frames[1] - 1, start)
        layer = 0
        while layer < len(last) and last[layer] >= start:
            layer += 1
        if layer:
            follow_stats["texts moved down a layer"] = 1
        if layer == len(last):
            last.append(end)
        else:
            last[layer] = end
        placed.append((start, end, first_layer + layer))
    return placed


EXO_DEFAULT_STYLE = (
    "[0]\n[0.0]\n_name=テキスト\nサイズ=48\n表示速度=0.0\n文字毎に個別オブジェクト=0\n"
    "移動座標上に表示する=0\n自動スクロール=0\nB=0\nI=0\ntype=3\nautoadjust=0\nsoft=1\n"
    "monospace=0\nalign=7\nspacing_x=0\nspacing_y=0\nprecision=1\ncolor=ffffff\n"
    "color2=000000\nfont=MS UI Gothic\ntext=\n[0.1]\n_name=標準描画\nX=0.0\nY=300.0\nZ=0.0\n"
    "拡大率=100.00\n透明度=0.0\n回転=0.00\nblend=0\n")
OBJECT_DEFAULT_STYLE = (
    "[0]\n[0.0]\neffect.name=テキスト\nサイズ=48.00\n字間=0.00\n行間=0.00\n"
    "表示速度=0.00\nフォント=Yu Gothic UI\n文字色=ffffff\n影・縁色=000000\n文字装飾=縁取り文字\n"
    "文字揃え=中央揃え[下]\nB=0\nI=0\nテキスト=\n文字毎に個別オブジェクト=0\n自動スクロール=0\n"
    "移動座標上に表示=0\nオブジェクトの長さを自動調節=0\n[0.1]\neffect.name=標準描画\n"
    "X=0.00\nY=400.00\nZ=0.00\nGroup=1\n中心X=0.00\n中心Y=0.00\n中心Z=0.00\nX軸回転=0.00\n"
    "Y軸回転=0.00\nZ軸回転=0.00\n拡大率=100.000\n縦横比=0.000\n透明度=0.00\n合成モード=通常\n")


def _key_of(line, key):
    return line.startswith(key + "=")


def text_style(job, base, aviutl2):
    """The sections of the text object every text copies: a list of section bodies (lists of
    lines), and the index of the text's line in the first, which is always there."""
    name_key, text_key = ("effect.name", "テキスト") if aviutl2 else ("_name", "text")
    other_key = "_name" if aviutl2 else "effect.name"
    path = job["TextStyleFile"]
    if path == "":
        text = OBJECT_DEFAULT_STYLE if aviutl2 else EXO_DEFAULT_STYLE
    else:
        try:
            with open(_resolve(base, path), "rb") as f:
                data = f.read()
        except OSError as e:
            raise Failure(f"文字の見本を読めません: {path}: {e}", "style file unreadable")
        if aviutl2:
            if data.startswith(b"\xef\xbb\xbf"):
                data = data[3:]
            text = data.decode("utf-8", "replace")
        else:
            text = data.decode("cp932", "replace")
    lines = re.split(r"\r\n|\r|\n", text)
    if lines and lines[-1] == "":
        lines.pop()
    own = any(_key_of(l, name_key) for l in lines)
    other = any(_key_of(l, other_key) for l in lines)
    if other and not own:
        raise Failure(f"文字の見本「{path}」は他方のエディタのファイルです", "style file of the other editor")

    def header(line):
        m = re.fullmatch(r"\[([^.]*)(?:\.(.*))?\]", line, re.S)
        return (m.group(1), m.group(2)) if m else None

    chosen = None
    for i in range(len(lines) - 1):
        h = header(lines[i])
        if h and h[1] == "0" and lines[i + 1] == name_key + "=テキスト":
            chosen = h[0]
            break
    if chosen is None:
        raise Failure(f"文字の見本「{path}」にテキストオブジェクトがありません", "style file without a text")
    sections = []
    inside = False
    for line in lines:
        h = header(line)
        if h is not None:
            inside = h[0] == chosen and h[1] is not None
            if inside:
                sections.append([])
            continue
        if inside and line != "":
            sections[-1].append(line)
    at = None
    for j, line in enumerate(sections[0]):
        if _key_of(line, text_key):
            at = j
            break
    if at is None:
        sections[0].append(text_key + "=")
        at = len(sections[0]) - 1
    sections[0][at] = text_key + "="
    return sections, at


def text_objects(texts, first_index, first_layer, fps, style, aviutl2, follow):
    """The text objects' texts, in the order and places the rules give; counts the cut texts
    in follow.texts_cut."""
    texts = sorted(texts, key=lambda t: t[0])
    placed = place_texts(texts, fps, first_layer, follow.text_stats)
    sections, at = style
    follow.text_stats["text objects written"] = 1
    out = []
    for i, ((_, _, words), (start, end, layer)) in enumerate(zip(texts, placed)):
        n = first_index + i
        clean = clean_text(words)
        if aviutl2:
            value = script_text(clean)
            head = f"[{n}]\nlayer={layer - 1}\nframe={start - 1},{end - 1}"
        else:
            clean, cut = cut_units(clean, EXO_TEXT_UNITS)
            follow.texts_cut += cut
            if cut:
                follow.text_stats["texts cut"] = 1
            value = exo_text_hex(clean)
            head = f"\n[{n}]\nstart={start}\nend={end}\nlayer={layer}\noverlay=1\ncamera=0"
        body = []
        for k, lines in enumerate(sections):
            lines = list(lines)
            if k == 0:
                lines[at] += value
            body.append(f"\n[{n}.{k}]" + "".join("\n" + l for l in lines))
        out.append(head + "".join(body))
    return out


# --------------------------------------------------------------------------
# Placement


def _frame(value):
    if value < INT64_MIN or value > INT64_MAX:
        raise Failure(f"フレーム番号が大きすぎます: {value}", "frame beyond 64 bits")
    return value


def _round(x):
    if x != x or x in (float("inf"), float("-inf")):
        raise Failure(f"フレーム番号にできません: {x}", "frame of inf or nan")
    return _frame(round(x))


class Placement:
    def __init__(self, items, fps_text, no_gap, alternate):
        self.items = items
        self.fps_text = fps_text
        self.fps = None
        self.no_gap = no_gap
        self.alternate = alternate
        self.prev_end = 0
        self.natural_end = 0
        self.layer = 1
        self.taken = {}  # layer -> [(first, last)] of the objects placed on it

    def place(self, i):
        if self.fps is None:
            self.fps = read_number(self.fps_text, "FPS")
            if self.fps != self.fps or self.fps <= 0 or self.fps == float("inf"):
                raise Failure("FPS が正の数ではありません", "fps not positive")
        f = self.fps
        p, d = self.items[i][:2]
        start = _round(p * f + 1.0)
        length = _round(d * f)
        if start == self.prev_end:
            start = _frame(start + 1)
            length = _frame(length - 1)
        if start - self.prev_end == 2 and self.prev_end != 0:
            start = _frame(start - 1)
            length = _frame(length + 1)
        if start < self.prev_end:
            self.layer += 1
        self.prev_end = _frame(start + length - 1)
        if self.no_gap and i != len(self.items) - 1:
            if start - self.natural_end <= -2:
                self.layer += 1
            self.natural_end = _frame(start + length - 1)
            nxt = _frame(_round(self.items[i + 1][0] * f) - 1)
            if start < nxt:
                self.prev_end = nxt
        layer = self.layer + 1 if (self.alternate and i % 2 == 1) else self.layer
        end = self.prev_end
        # No two objects share a frame on one layer: one that would moves down until its layer
        # is free at its frames. An object that ends before it starts takes no frame.
        if start <= end:
            while any(a <= end and start <= b for a, b in self.taken.get(layer, [])):
                layer = _frame(layer + 1)
            self.taken.setdefault(layer, []).append((start, end))
        return start, end, layer


# --------------------------------------------------------------------------
# Effect file and script control


def load_effect_file(path):
    try:
        with open(path, "rb") as f:
            data = f.read()
    except OSError as e:
        raise Failure(f"効果ファイルを開けません: {path}: {e}", "effect file unreadable")
    return split_lines(data.decode("utf-8", "replace"))


def import_effects(lines, n, e, con):
    text = "\n"
    c = 0
    for line in lines:
        if c == 0 and line != "[0.1]\n":
            con.print_out(line[:-1] if line.endswith("\n") else line)
            con.box(BOX_ERROR, TEXT_EFFECT_FILE)
        if line.startswith("["):
            line = f"[{n}.{e + 1 + c}]\n"
            c += 1
        text += line
    return text, c


def script_section(script, n, k, con):
    con.print_out(script)
    digits = script.encode("utf-16-le").hex()
    if len(digits) < 4096:
        digits += "0" * (4096 - len(digits))
    return f"\n[{n}.{k}]\n_name=スクリプト制御\ntext={digits}"


# --------------------------------------------------------------------------
# Job files


class JobError(Exception):
    pass


def _no_duplicates(pairs):
    obj = {}
    for k, v in pairs:
        if k in obj:
            raise JobError(f"キーが重複しています: {k}")
        obj[k] = v
    return obj


def _has_surrogate(value):
    if isinstance(value, str):
        return any(0xD800 <= ord(ch) <= 0xDFFF for ch in value)
    if isinstance(value, list):
        return any(_has_surrogate(v) for v in value)
    if isinstance(value, dict):
        return any(_has_surrogate(k) or _has_surrogate(v) for k, v in value.items())
    return False


def _no_constant(name):
    # NaN and Infinity are not JSON.
    raise JobError(f"JSON として読めません: {name}")


def load_job(path):
    """The job as the window would hold it, or JobError."""
    try:
        with open(path, "rb") as f:
            data = f.read()
    except OSError as e:
        raise JobError(f"ジョブファイルを読めません: {e}")
    if data.startswith(b"\xef\xbb\xbf"):
        data = data[3:]
    try:
        text = data.decode("utf-8")
        obj = json.loads(text, object_pairs_hook=_no_duplicates, parse_constant=_no_constant)
    except (UnicodeDecodeError, ValueError) as e:
        raise JobError(f"JSON として読めません: {e}")
    if not isinstance(obj, dict):
        raise JobError("JSON オブジェクトではありません")
    if _has_surrogate(obj):
        raise JobError("対になっていないサロゲートがあります")
    job = dict(TEXT_KEYS)
    for k in FLAG_KEYS:
        job[k] = False
    job["Effect"] = []
    for key, value in obj.items():
        if key in TEXT_KEYS:
            if not isinstance(value, str):
                raise JobError(f"{key} は文字列でなければなりません")
            job[key] = value
        elif key in FLAG_KEYS:
            if not isinstance(value, bool):
                raise JobError(f"{key} は true/false でなければなりません")
            job[key] = value
        elif key == "Effect":
            if not isinstance(value, list):
                raise JobError("Effect は配列でなければなりません")
            job["Effect"] = [_load_effect(e) for e in value]
        else:
            raise JobError(f"知らないキー: {key}")
    return job


def _load_effect(value):
    if not isinstance(value, dict):
        raise JobError("効果はオブジェクトでなければなりません")
    for key in value:
        if key not in ("name", "params"):
            raise JobError(f"知らないキー: {key}")
    if "name" not in value or not isinstance(value["name"], str):
        raise JobError("効果の name がありません")
    name = value["name"]
    if name not in EFFECT_PARAMS:
        raise JobError(f"知らない効果: {name}")
    params = value.get("params", {})
    if not isinstance(params, dict):
        raise JobError("params はオブジェクトでなければなりません")
    kinds = dict(EFFECT_PARAMS[name])
    rows = {}
    for pname, pval in params.items():
        if pname not in kinds:
            raise JobError(f"{name} に {pname} はありません")
        default = kinds[pname]
        if default is None:
            if not isinstance(pval, bool):
                raise JobError(f"{pname} は true/false でなければなりません")
            rows[pname] = pval
        else:
            if not isinstance(pval, dict):
                raise JobError(f"{pname} はオブジェクトでなければなりません")
            row = {"start": default, "movement": NO_MOVEMENT, "end": "", "setting": ""}
            for k, v in pval.items():
                if k not in row:
                    raise JobError(f"知らないキー: {k}")
                if not isinstance(v, str):
                    raise JobError(f"{k} は文字列でなければなりません")
                row[k] = v
            if row["movement"] not in MOVEMENT_CODE:
                raise JobError(f"知らない移動方法: {row['movement']}")
            rows[pname] = row
    return name, rows


def compose(effects, con):
    """The (name, pairs) list, or None when the run has to stop."""
    result = []
    for name, rows in effects:
        pairs = []
        for pname, default in EFFECT_PARAMS[name]:
            if default is None:
                pairs.append((pname, "1" if rows.get(pname, False) else "0"))
                continue
            row = rows.get(pname, {"start": default, "movement": NO_MOVEMENT, "end": "",
                                   "setting": ""})
            if row["movement"] == NO_MOVEMENT:
                pairs.append((pname, row["start"]))
                continue
            if row["end"] == "":
                con.box(BOX_ERROR, TEXT_FILL_IN)
                return None
            code = MOVEMENT_CODE[row["movement"]]
            value = row["start"] + "," + row["end"] + "," + code
            if code != "":
                con.box(BOX_NOTICE, TEXT_SETTING_IGNORED)
                if row["setting"] != "":
                    value += "," + row["setting"]
            pairs.append((pname, value))
        result.append((name, pairs))
    return result


# --------------------------------------------------------------------------
# AviUtl2 object files (.object)


def is_object_path(path):
    """An output name ending in ".object", ASCII letters in any case, maybe followed by the
    dots and spaces that Windows drops."""
    tail = path.rstrip(". ")[-7:]
    return len(tail) == 7 and all(c == w or (c.isascii() and c.lower() == w)
                                  for c, w in zip(tail, ".object"))


# AviUtl2's item for a parameter where it is not the parameter's own name and kind
# (a value parameter is a number, a check parameter a check); None: left out.
OBJECT_ITEMS = {
    ("リサイズ", "ドット数でサイズ指定"): ("ピクセル数でサイズ指定", "check"),
    ("色調補正", "ｺﾝﾄﾗｽﾄ"): ("コントラスト", "number"),
    ("クロマキー", "color_yc"): None,
    ("クロマキー", "status"): None,
    ("縁取り", "color"): ("縁色", "colour"),
    ("縁取り", "file"): ("パターン画像", "text"),
    ("マスク", "type"): ("マスクの種類", "select"),
    ("マスク", "name"): None,
    ("マスク", "mode"): None,
    ("ミラー", "type"): ("ミラーの方向", "select"),
    ("ラスター", "縦ラスター"): ("縦ラスター", "check"),
    ("ラスター", "ランダム振幅"): ("ランダム振幅", "check"),
    ("波紋", "num"): ("波紋数", "number"),
    ("波紋", "interval"): ("波紋間隔", "number"),
    ("波紋", "add"): ("増幅減衰回数", "number"),
    ("ディスプレイスメントマップ", "param0"): None,
    ("ディスプレイスメントマップ", "param1"): None,
    ("ディスプレイスメントマップ", "元のサイズに合わせる"): ("元のサイズに合わせる", "check"),
    ("ディスプレイスメントマップ", "type"): ("マップの種類", "select"),
    ("ディスプレイスメントマップ", "name"): None,
    ("ディスプレイスメントマップ", "mode"): None,
    ("ディスプレイスメントマップ", "calc"): ("変形方法", "select"),
    ("色ずれ", "type"): ("色ずれの種類", "select"),
}
OBJECT_MISSING_EFFECTS = {"アニメーション効果"}
# movement -> (AviUtl2 name, flags, fresh setting or None when it takes none)
OBJECT_MOVEMENTS = {
    "直線移動": ("直線移動", "0", None),
    "瞬間移動": ("瞬間移動", "0", None),
    "中間点無視": ("直線移動", "0", None),
    "移動量指定": ("移動量指定", "4", None),
    "ランダム": ("ランダム移動", "4", "15"),
    "反復移動": ("反復移動", "4", "15"),
    "補完移動": ("補間移動", "3", None),
}
BLEND_LABELS = ["通常", "加算", "減算", "乗算", "スクリーン", "オーバーレイ", "比較(明)", "比較(暗)"]

OBJECT_NOTICE = ("AviUtl2 での書き方を確かめられない次の設定は .object に書いていません"
                 "（AviUtl2 の初期値になります。必要なら AviUtl2 で設定してください）: ")


def _q(text):
    return "「" + text + "」"


def is_object_number(text):
    """AviUtl2 reads a number as its files write them: -12.50, 100, 0.000."""
    return re.fullmatch(r"-?[0-9]+(\.[0-9]+)?", text, re.ASCII) is not None


def not_an_object_number(what, value):
    return (what + "の値" + _q(value) + "は数値ではありません。AviUtl2 は数値として読めない値が"
            "あると .object 全体を読み込みません。-12.5 のような数値を入力してください")


def compose_object(effects, con):
    """(sections, left out) in AviUtl2's words, or None when the run has to stop."""
    sections = []
    left = []
    for name, rows in effects:
        missing = name in OBJECT_MISSING_EFFECTS
        if missing:
            left.append("効果" + _q(name))
        pairs = []
        for pname, default in EFFECT_PARAMS[name]:
            where = "効果" + _q(name) + "の" + _q(pname)
            if default is None:
                ticked = rows.get(pname, False)
                item = OBJECT_ITEMS.get((name, pname), (pname, "check"))
                pairs.append((item[0], "1" if ticked else "0"))
                continue
            row = rows.get(pname, {"start": default, "movement": NO_MOVEMENT, "end": "",
                                   "setting": ""})
            moving = row["movement"] != NO_MOVEMENT
            if moving and row["end"] == "":
                con.box(BOX_ERROR, TEXT_FILL_IN)
                return None
            if missing:
                continue
            item = OBJECT_ITEMS.get((name, pname), (pname, "number"))
            start = row["start"]
            if item is None:
                if start != "" or moving:
                    left.append(where)
                continue
            item_name, kind = item
            if kind == "number":
                problem = None
                if not is_object_number(start):
                    problem = not_an_object_number(where, start)
                elif moving and row["movement"] in OBJECT_MOVEMENTS and \
                        not is_object_number(row["end"]):
                    problem = not_an_object_number(where + "の終点", row["end"])
                if problem:
                    con.box(BOX_ERROR, problem)
                    return None
            if moving and kind != "number":
                left.append(where + "の移動方法" + _q(row["movement"]))
            if kind in ("check", "text"):
                pairs.append((item_name, start))
            elif kind == "colour":
                if 1 <= len(start) <= 6 and all(c in "0123456789abcdefABCDEF" for c in start):
                    pairs.append((item_name, start.lower().rjust(6, "0")))
                elif start != "":
                    left.append(where + "の値" + _q(start))
            elif kind == "select":
                if start != "":
                    left.append(where)
            elif not moving:
                pairs.append((item_name, start))
            elif row["movement"] not in OBJECT_MOVEMENTS:
                left.append(where + "の移動方法" + _q(row["movement"]))
                pairs.append((item_name, start))
            else:
                mname, flags, fresh = OBJECT_MOVEMENTS[row["movement"]]
                value = f"{start},{row['end']},{mname},{flags}"
                if fresh is not None:
                    value += "|" + (row["setting"] or fresh)
                elif row["setting"] != "":
                    left.append(where + "の" + _q(row["movement"]) + "の設定" + _q(row["setting"]))
                pairs.append((item_name, value))
        if not missing:
            sections.append((name, pairs))
    return sections, left


def object_left_settings(job):
    if job["IsAddFilterAsMediaObj"]:
        return []
    left = []
    if job["clipping"]:
        left.append("「上のオブジェクトでクリッピング」")
    if job["IsAlpha"] and not job["PlaceAsImage"]:
        left.append("「アルファチャンネルを読み込む」")
    return left


def object_notice(left):
    named = []
    for item in left:
        if item not in named:
            named.append(item)
    return OBJECT_NOTICE + "、".join(named) if named else ""


def _check_values(job, sections, aviutl2):
    """A value written as typed must hold no line break (the .object turns 再生位置 into
    seconds, so only the .exo writes it as typed)."""
    def broken(v):
        return "\r" in v or "\n" in v
    if not job["IsAddFilterAsMediaObj"]:
        keys = ["SrcPath"] + ([] if aviutl2 else ["SrcPosition"]) + ["X", "Y", "Z", "Size", "Alpha"]
        keys += (["XRotation", "YRotation", "ZRotation", "XCenter", "YCenter", "ZCenter"]
                 if job["IsExSet"] else ["Rotation"])
        for key in keys:
            if broken(job[key]):
                raise Failure(f"{key} に改行があります", "line break in a value")
    for _, pairs in sections:
        for _, v in pairs:
            if broken(v):
                raise Failure("効果の値に改行があります", "line break in a value")


def load_object_effect_file(path):
    try:
        with open(path, "rb") as f:
            data = f.read()
    except OSError as e:
        raise Failure(f"効果ファイルを開けません: {path}: {e}", "effect file unreadable")
    if data.startswith(b"\xef\xbb\xbf"):
        data = data[3:]
    try:
        text = data.decode("utf-8")
    except UnicodeDecodeError:
        raise Failure(f"効果ファイルが UTF-8 ではありません: {path}", "effect file not UTF-8")
    lines = split_lines(text)
    for line in lines:
        if line.startswith("_name="):
            raise Failure(f"効果ファイルが .exo の書き方です: {path}", "effect file in .exo words")
    return lines


def script_text(script):
    out = []
    i = 0
    while i < len(script):
        c = script[i]
        if c == "\\":
            out.append("\\\\")
        elif c == "\n":
            out.append("\\n")
        elif c == "\r":
            out.append("\\n")
            if script[i + 1:i + 2] == "\n":
                i += 1
        else:
            out.append(c)
        i += 1
    return "".join(out)


def _seconds(x):
    if x != x or x in (float("inf"), float("-inf")):
        raise Failure("再生位置が大きすぎます", "seconds beyond a double")
    return "%.3f" % x


OBJECT_DRAWING = [("X", "X"), ("Y", "Y"), ("Z", "Z"), ("Size", "拡大率"), ("Alpha", "透明度")]
OBJECT_DRAWING_PLAIN = [("Rotation", "回転")]
OBJECT_DRAWING_EXTENDED = [("XRotation", "X軸回転"), ("YRotation", "Y軸回転"),
                           ("ZRotation", "Z軸回転"), ("XCenter", "中心X"), ("YCenter", "中心Y"),
                           ("ZCenter", "中心Z")]


def build_object_text(job, base, sections, con, follow):
    _check_values(job, sections, True)
    filters = job["IsAddFilterAsMediaObj"]
    drawing = OBJECT_DRAWING + (OBJECT_DRAWING_EXTENDED if job["IsExSet"] else OBJECT_DRAWING_PLAIN)
    for key, label in ([] if filters else drawing):
        if not is_object_number(job[key]):
            raise Failure(not_an_object_number("描画の" + _q(label), job[key]),
                          "drawing value not a number")
    style = text_style(job, base, True) if wants_texts(job) else None
    items, texts = read_job_items(job, base, con, follow, style)
    image = job["PlaceAsImage"]
    placement = Placement(items, job["fps"], job["NoGap"], job["AlternateLayers"])
    flag = lambda b: "1" if b else "0"  # noqa: E731
    objects = []
    effect_lines = None
    start_seconds = None
    e = len(sections)
    top = 0
    for n in range(len(items)):
        start, end, layer = placement.place(n)
        top = max(top, layer)
        if follow.play and follow.entry is None:
            follow.read_entry(job["SrcPosition"])
        if not image and not filters and start_seconds is None:
            fps = placement.fps
            if fps != fps or fps <= 0 or fps == float("inf"):
                raise Failure("FPS が正の数ではありません", "fps not positive")
            p = read_number(job["SrcPosition"], "再生位置") if _readable(job["SrcPosition"]) else None
            if p is None or p != p or p == float("inf") or p < 1:
                raise Failure("再生位置が 1 以上の数ではありません", "playback position")
            start_seconds = (p - 1) / fps
        for v in (start - 1, end - 1, layer - 1):
            _frame(v)
        still = False
        text = f"[{n}]\nlayer={layer - 1}\nframe={start - 1},{end - 1}\ngroup=1\n[{n}.0]"
        if filters:
            # A filter object: its own section, the filters after it, no drawing.
            text += "\neffect.name=フィルタオブジェクト"
        elif image:
            text += f"\neffect.name=画像ファイル\nファイル={follow.file(items[n][2])}"
        else:
            frames = float(end) - float(start) + 1.0
            begin, rate, speed = start_seconds, 100 / 100.0, "100.00"
            take = items[n][2]
            played = follow.playback(take, placement.fps, False, items[n][1]) \
                if follow.play else None
            if played is not None:
                begin, rate = max(played[0], 0.0), played[1]
                speed = "%.2f" % (100.0 * rate)
            stop = begin + frames / placement.fps * rate
            if follow.picture(take):
                still = True
                text += f"\neffect.name=画像ファイル\nファイル={follow.file(take)}"
            else:
                text += (f"\neffect.name=動画ファイル\n再生位置={_seconds(begin)},"
                         f"{_seconds(stop)},再生範囲,0\n再生速度={speed}"
                         f"\nファイル={follow.file(take)}"
                         f"\nループ再生={follow.loop(take, played, flag(job['IsLoop']))}\n音声付き=0")
        # AviUtl2 saves the drawing right after the source, the filters after it.
        first = 1 if filters else 2
        if not filters:
            text += f"\n[{n}.1]\neffect.name={'標準描画' if image or still else '映像再生'}"
            text += f"\nX={job['X']}\nY={job['Y']}\nZ={job['Z']}"
            if job["IsExSet"]:
                text += (f"\n中心X={job['XCenter']}\n中心Y={job['YCenter']}"
                         f"\n中心Z={job['ZCenter']}\nX軸回転={job['XRotation']}"
                         f"\nY軸回転={job['YRotation']}\nZ軸回転={job['ZRotation']}")
            else:
                text += f"\nZ軸回転={job['Rotation']}"
            text += f"\n拡大率={job['Size']}\n透明度={job['Alpha']}\n合成モード={BLEND_LABELS[0]}"
        for k, (name, pairs) in enumerate(sections, start=first):
            text += f"\n[{n}.{k}]\neffect.name={name}" + "".join(f"\n{p}={v}" for p, v in pairs)
        count = 0
        if job["EffectFile"] != "":
            if effect_lines is None:
                effect_lines = load_object_effect_file(_resolve(base, job["EffectFile"]))
            imported, count = import_effects(effect_lines, n, e + first - 1, con)
            text += imported[:-1] if imported.endswith("\n") else imported
        k = e + count + first
        if job["IsFlipHEvenObj"] and n % 2 == 0:
            text += (f"\n[{n}.{k}]\neffect.name=反転\n上下反転=0\n左右反転=1\n輝度反転=0"
                     "\n色相反転=0\n透明度反転=0")
            k += 1
        if job["Script"] != "":
            con.print_out(job["Script"])
            text += f"\n[{n}.{k}]\neffect.name=スクリプト制御\nスクリプト={script_text(job['Script'])}"
            k += 1
        objects.append(text)
    if texts:
        objects += text_objects(texts, len(items), top + 1, _text_fps(job), style, True, follow)
    return "\n".join(objects) + ("\n" if objects else "")


def _readable(text):
    try:
        read_number(text, "再生位置")
        return True
    except Failure:
        return False


# --------------------------------------------------------------------------
# Objects that follow their items (FollowItems, ItemVideoFiles)

PICTURE_VIDEOS = (".mp4", ".mov", ".avi", ".mkv", ".webm", ".wmv", ".flv", ".m4v", ".mpg",
                  ".mpeg", ".ts", ".m2ts", ".mts")
PICTURE_IMAGES = (".png", ".jpg", ".jpeg", ".bmp", ".gif")


class Follow:
    """What the objects of one conversion follow of their items, and what they could not."""

    def __init__(self, job, rpp_path):
        filters = job["IsAddFilterAsMediaObj"]
        self.play = job["FollowItems"] and not job["PlaceAsImage"] and not filters
        self.files = job["ItemVideoFiles"] and not filters
        self.images_only = job["PlaceAsImage"]
        self.src = job["SrcPath"]
        self.rpp = rpp_path
        self.entry = None
        self.followed = 0
        self.backwards = 0
        self.own_files = 0
        self.reversed_forwards = 0
        self.stretch = 0
        self.without = 0
        self.repeats = 0
        self.later = 0
        self.before = 0
        self.pictures = 0
        self.loops_whole = 0
        self.unwritable = 0
        self.first_unwritable = ""
        self.texts_cut = 0
        self.text_stats = {}  # what the text objects met, for the cross-check's figures
        self.aviutl2 = is_object_path(job["EXOPath"])

    def parts(self, items):
        """The items as the objects play them: cut into parts when the playback is followed."""
        if not self.play:
            return items
        result = []
        for item in items:
            parts, repeats, segments, later, before = cut_item(item)
            result += parts
            self.repeats += repeats
            self.stretch += segments
            self.later += 1 if later else 0
            self.before += 1 if before else 0
        return result

    def loop(self, take, played, flag):
        return "1" if played is not None and take.loops else flag

    def read_entry(self, text):
        try:
            value = read_number(text, "再生位置")
        except Failure:
            value = None
        if value is None or value != value or value in (float("inf"), float("-inf")) or \
                value != int(value) or abs(value) > 1e15:
            raise Failure("再生位置が整数ではありません", "playback position not whole")
        self.entry = int(value)

    def playback(self, take, fps, backwards, seconds):
        """(seconds into the clip at the object's first frame, rate; negative backwards), or
        None for a take that plays no file or a still picture. seconds: the object's length."""
        if take.kind != "media":
            self.without += 1
            return None
        if take.file.lower().endswith(PICTURE_IMAGES):
            self.pictures += 1
            return None
        self.followed += 1
        if take.loops:
            self.loops_whole += 1
        clip = float(self.entry - 1) / fps
        if take.reversed:
            top = clip + take.startpos + take.section_length - take.soffs
            if backwards:
                self.backwards += 1
                played = top, -take.rate
            else:
                # The same footage forwards: from where REAPER's backwards playing ends.
                self.reversed_forwards += 1
                played = top - seconds * take.rate, take.rate
        else:
            played = clip + take.startpos + take.soffs, take.rate
        last = played[0] + seconds * played[1]
        if not (abs(played[0] * fps) < 9e18 and abs(last * fps) < 9e18):
            raise Failure("アイテムの再生位置が大きすぎてフレーム番号にできません",
                          "followed position beyond 64 bits")
        return played

    def picture(self, take):
        """Whether the object shows its take's own still picture as an image object."""
        return self.files and not self.images_only and take.kind == "media" and \
            take.file.lower().endswith(PICTURE_IMAGES) and self._writable(self._resolved(take))

    def _resolved(self, take):
        name = take.file
        if name.startswith(("/", "\\")) or name[1:2] == ":":
            return name
        cut = max(self.rpp.rfind("/"), self.rpp.rfind("\\"))
        return name if cut < 0 else self.rpp[:cut + 1] + name

    def _writable(self, path):
        if self.aviutl2:
            return True
        try:
            path.encode("shift_jis")
            return True
        except UnicodeEncodeError:
            return False

    def file(self, take):
        if not self.files:
            return self.src
        name = take.file
        lower = name.lower()
        pictures = PICTURE_IMAGES if self.images_only else PICTURE_IMAGES + PICTURE_VIDEOS
        if take.kind != "media" or name == "" or not lower.endswith(pictures):
            return self.src
        path = self._resolved(take)
        if not self._writable(path):
            if self.unwritable == 0:
                self.first_unwritable = path
            self.unwritable += 1
            return self.src
        self.own_files += 1
        return path

    def notice(self):
        parts = []
        unwritable = f"書けない文字を含むテイクのファイル（素材のファイルにしました。最初は「{self.first_unwritable}」）"
        for count, what in ((self.reversed_forwards,
                             "逆再生のセクション（AviUtl2 では同じ範囲を順方向に書きました）"),
                            (self.without, "素材ファイルのないテイク（再生位置と速度はそのまま）"),
                            (self.before, "素材が始まる前に終わるアイテム（オブジェクトにしていません）"),
                            (self.unwritable, unwritable)):
            if count:
                parts.append(f"{what} {count}個")
        return "アイテムに合わせられなかったもの: " + "、".join(parts) if parts else ""


MAX_PARTS = 10000


def _piece(take, offset, rate, loops):
    piece = copy.copy(take)
    piece.soffs, piece.rate, piece.markers, piece.loops = offset, rate, [], loops
    return piece


def cut_item(item):
    """The parts of an item that play its take at one rate from one place, each (position,
    length, take), and what was cut: (parts, repeats, segments, starts later, nothing plays).
    Source time at t seconds into the item is SOFFS + t * rate; stretch markers give their own
    pairs (outside them the take's rate); a looped section wraps at its length; before the
    source's start nothing plays."""
    pos, length, take = item
    if take.kind != "media" or take.file.lower().endswith(PICTURE_IMAGES) or not length > 0 or \
            (not take.markers and not take.loops and take.soffs >= 0):
        return [item], 0, 0, False, False
    r = take.rate
    # (from, to, source at from, rate) over the item, before the source is looked at.
    runs = []
    if not take.markers:
        runs.append((0.0, length, take.soffs, r))
    else:
        def run(a, b, at, source, k):
            a2, b2 = max(a, 0.0), min(b, length)
            if b2 > a2:
                runs.append((a2, b2, source + (a2 - at) * k, k))
        m = take.markers
        run(0.0, m[0][0] / r, m[0][0] / r, m[0][1], r)
        for (p0, s0), (p1, s1) in zip(m, m[1:]):
            if not p1 - p0 > 0:
                continue
            k = (s1 - s0) / (p1 - p0) * r
            if not k > 0 or k in (float("inf"), float("-inf")) or k != k:
                k = r
            run(p0 / r, p1 / r, p0 / r, s0, k)
        run(m[-1][0] / r, length, m[-1][0] / r, m[-1][1], r)
    if not runs:
        return [item], 0, 0, False, False
    section = take.section_length
    looped = take.loops and section > 0
    parts, repeats, later = [], 0, False

    def add(a, b, offset, k):
        if len(parts) >= MAX_PARTS:
            raise Failure("ループまたはストレッチマーカーでオブジェクトが多すぎます", "too many parts")
        parts.append((pos + a, b - a, _piece(take, offset, k, take.loops and not looped)))

    for a, b, source, k in runs:
        end = source + (b - a) * k
        if looped:
            n0 = math.floor(source / section)
            n1 = math.ceil(end / section) - 1
            if not n1 - n0 < MAX_PARTS:
                raise Failure("ループまたはストレッチマーカーでオブジェクトが多すぎます", "too many parts")
            n = n0
            while n <= n1:
                lo, hi = max(source, n * section), min(end, (n + 1) * section)
                if hi > lo:
                    t0 = a if lo == source else a + (lo - source) / k
                    t1 = b if hi == end else a + (hi - source) / k
                    if t1 > t0:
                        add(t0, t1, lo - n * section, k)
                        if lo != source:
                            repeats += 1
                n += 1
        elif source >= 0:
            add(a, b, source, k)
        elif end > 0:
            add(a - source / k, b, 0.0, k)
            later = later or len(parts) == 1
    return parts, repeats, len(parts) if take.markers else 0, later, not parts


def exo_position(seconds, rate, fps):
    """AviUtl's frame of the clip (from 1) at a moment, or the one before it backwards."""
    frames = seconds * fps
    if not abs(frames) < 9e18:
        raise Failure("再生位置が大きすぎます", "followed position beyond 64 bits")
    moment = round(frames)
    return max(moment if rate < 0 else moment + 1, 1)


# --------------------------------------------------------------------------
# The conversion


def _resolve(base, path):
    return path if os.path.isabs(path) else os.path.join(base, path)


def read_job_items(job, base, con, follow, style):
    """The items the objects show, cut as they play, and the words of the text objects; the
    words are read after the items, and before an item's failure to be cut is told."""
    tracks = parse_track_list(job["Track"])
    rpp = _resolve(base, job["RPPPath"])
    takes = job["FollowItems"] or job["ItemVideoFiles"] or job["NoteTexts"] or job["SkipMuted"]
    items = []
    for item in read_items(rpp, tracks, con, takes):
        # An empty item whose notes become a text object is no picture as well; muted items
        # are left out before placement when asked.
        if job["NoteTexts"] and item[2].words_only:
            continue
        if job["SkipMuted"] and item[2].muted:
            continue
        items.append(item)
    texts = read_texts(rpp, tracks, job, con) if style is not None else []
    return follow.parts(items), texts


def _text_fps(job):
    fps = read_number(job["fps"], "FPS")
    if fps != fps or fps <= 0 or fps == float("inf"):
        raise Failure("FPS が正の数ではありません", "fps not positive")
    return fps


def build_text(job, base, effects, con, follow):
    _check_values(job, effects, False)
    style = text_style(job, base, False) if wants_texts(job) else None
    items, texts = read_job_items(job, base, con, follow, style)
    media = not job["IsAddFilterAsMediaObj"]
    placement = Placement(items, job["fps"], job["NoGap"], job["AlternateLayers"])
    flag = lambda b: "1" if b else "0"  # noqa: E731
    parts = ["[exedit]\nwidth=1280\nheight=720\nrate=60\nscale=1\nlength=10914\n"
             "audio_rate=44100\naudio_ch=2"]
    effect_lines = None
    e = len(effects)
    top = 0
    for n in range(len(items)):
        start, end, layer = placement.place(n)
        if follow.play and follow.entry is None:
            follow.read_entry(job["SrcPosition"])
        # Where the object plays is known, and may fail, before its effects are made.
        position, speed = job["SrcPosition"], "100"
        played = None
        if follow.play:
            played = follow.playback(items[n][2], placement.fps, True, items[n][1])
            if played is not None:
                position = str(exo_position(played[0], played[1], placement.fps))
                speed = "%.1f" % (100.0 * played[1])
        sections = []
        for k, (name, pairs) in enumerate(effects, start=1):
            sections.append(f"\n[{n}.{k}]\n_name={name}" +
                            "".join(f"\n{p}={v}" for p, v in pairs))
        count = 0
        if job["EffectFile"] != "":
            if effect_lines is None:
                effect_lines = load_effect_file(_resolve(base, job["EffectFile"]))
            imported, count = import_effects(effect_lines, n, e, con)
            sections.append(imported)
        k = e + count + 1
        if job["IsFlipHEvenObj"] and n % 2 == 0:
            sections.append(f"\n[{n}.{k}]\n_name=反転\n上下反転=0\n左右反転=1\n輝度反転=0"
                            "\n色相反転=0\n透明度反転=0")
            k += 1
        if job["Script"] != "":
            sections.append(script_section(job["Script"], n, k, con))
            k += 1
        head = f"\n[{n}]\nstart={start}\nend={end}\nlayer={layer}\ngroup=1\noverlay=1"
        if media:
            head += f"\nclipping={flag(job['clipping'])}\ncamera=0"
            kind = "画像ファイル" if job["PlaceAsImage"] else "動画ファイル"
            take = items[n][2]
            if follow.picture(take):
                source = f"\n[{n}.0]\n_name=画像ファイル\nfile={follow.file(take)}"
            else:
                loop = follow.loop(take, played, flag(job["IsLoop"])) if follow.play \
                    else flag(job["IsLoop"])
                source = (f"\n[{n}.0]\n_name={kind}\n再生位置={position}\n再生速度={speed}"
                          f"\nループ再生={loop}"
                          f"\nアルファチャンネルを読み込む={flag(job['IsAlpha'])}"
                          f"\nfile={follow.file(take)}")
            if job["IsExSet"]:
                drawing = (f"\n[{n}.{k}]\n_name=拡張描画\nX={job['X']}\nY={job['Y']}"
                           f"\nZ={job['Z']}\n拡大率={job['Size']}\n透明度={job['Alpha']}"
                           f"\n縦横比=0.0\nX軸回転={job['XRotation']}"
                           f"\nY軸回転={job['YRotation']}\nZ軸回転={job['ZRotation']}"
                           f"\n中心X={job['XCenter']}\n中心Y={job['YCenter']}"
                           f"\n中心Z={job['ZCenter']}\n裏面を表示しない=0\nblend=0")
            else:
                drawing = (f"\n[{n}.{k}]\n_name=標準描画\nX={job['X']}\nY={job['Y']}"
                           f"\nZ={job['Z']}\n拡大率={job['Size']}\n透明度={job['Alpha']}"
                           f"\n回転={job['Rotation']}\nblend=0")
            sections.append(drawing)
        else:
            source = f"\n[{n}.0]\n_name=座標\nX=0.0\nY=0.0\nZ=0.0"
        parts.append(head + source + "".join(sections))
        top = max(top, layer)
    if texts:
        parts += text_objects(texts, len(items), top + 1, _text_fps(job), style, False, follow)
    return "".join(parts)


def encode(text):
    try:
        return text.replace("\n", "\r\n").encode("shift_jis")
    except UnicodeEncodeError as e:
        ch = e.object[e.start]
        raise Failure(f"Shift_JIS にできない文字があります: U+{ord(ch):04X}", "not Shift_JIS")


def _same_file(a, b):
    """Whether a and b are one regular file, links followed."""
    try:
        sa, sb = os.stat(a), os.stat(b)
    except (OSError, ValueError):
        return False
    return stat.S_ISREG(sa.st_mode) and (sa.st_dev, sa.st_ino) == (sb.st_dev, sb.st_ino)


def output_clash(job, base, job_path):
    """The message when the output is the project, the effect file or the job file itself."""
    output = _resolve(base, job["EXOPath"])
    kept = [(job["RPPPath"], "プロジェクトファイル"), (job["EffectFile"], "効果ファイル")]
    if wants_texts(job):
        kept.append((job["TextStyleFile"], "文字の見本"))
    kept = [(_resolve(base, p), what) for p, what in kept if p != ""]
    kept.append((job_path, "ジョブファイル"))
    for path, what in kept:
        if _same_file(output, path):
            return (f"出力先「{output}」は{what}「{path}」と同じファイルです。"
                    "書き出すと消えてしまうので、別の出力先を指定してください")
    return None


def write_file(path, data):
    """Replaces path (following symbolic links) by a finished temporary file."""
    try:
        info = os.stat(path)
    except FileNotFoundError:
        info = None
    except OSError as e:  # a loop of links, a path through a file, ...
        raise Failure(f"書き込めません: {path}: {e}", "output unwritable")
    if info is not None and not stat.S_ISREG(info.st_mode):
        raise Failure(f"ファイルではないので上書きしません: {path}", "output not a file")
    target = os.path.realpath(path)
    try:
        fd, tmp = tempfile.mkstemp(dir=os.path.dirname(target), prefix=".sequora-ref-")
    except OSError as e:
        raise Failure(f"書き込めません: {path}: {e}", "output unwritable")
    try:
        with os.fdopen(fd, "wb") as f:
            f.write(data)
        os.replace(tmp, target)
    except OSError as e:
        os.unlink(tmp)
        raise Failure(f"書き込めません: {path}: {e}", "output unwritable")


def run_job(job_path, con):
    """One job, as the run button does it. Returns the exit status."""
    try:
        job = load_job(job_path)
    except JobError as e:
        con.print_err(f"{job_path}: {e}")
        con.failures.append("job file refused")
        return 1
    base = os.path.dirname(os.path.abspath(job_path))
    if job["RPPPath"] == "" or job["EXOPath"] == "" or job["fps"] == "":
        con.box(BOX_ERROR, TEXT_FILL_IN)
        con.failures.append("required field empty")
        return 1
    aviutl2 = is_object_path(job["EXOPath"])
    if aviutl2:
        composed = compose_object(job["Effect"], con)
        effects, left = composed if composed is not None else (None, [])
    else:
        effects = compose(job["Effect"], con)
    if effects is None:
        con.failures.append("moving value without an end")
        return 1
    clash = output_clash(job, base, job_path)
    if clash is not None:
        con.box(BOX_ERROR, clash)
        con.failures.append("output is an input")
        return 1
    follow = Follow(job, _resolve(base, job["RPPPath"]))
    con.follow = follow
    try:
        if aviutl2:
            data = build_object_text(job, base, effects, con, follow).replace("\n", "\r\n").encode()
        else:
            data = encode(build_text(job, base, effects, con, follow))
        write_file(_resolve(base, job["EXOPath"]), data)
    except Failure as e:
        con.print_err(f"変換できませんでした: {e}")
        con.failures.append(e.kind)
        return 1
    notice = object_notice(object_left_settings(job) + left) if aviutl2 else ""
    if follow.notice():
        notice += ("。" if notice else "") + follow.notice()
    if follow.texts_cut:
        notice += ("。" if notice else "") + (f"文字が長すぎるテキストオブジェクト {follow.texts_cut}個を "
                                              f"{EXO_TEXT_UNITS} 文字で切りました（AviUtl の上限）")
    if notice:
        con.box(BOX_NOTICE, notice)
    con.box(BOX_DONE, TEXT_DONE)
    return 0


def main(argv):
    if len(argv) < 2:
        sys.stderr.write("usage: reference.py JOB.json [MORE.json ...]\n")
        return 2
    if argv[1:] == ["--help"]:
        sys.stdout.write(__doc__)
        return 0
    con = Console(echo=True)
    return max(run_job(path, con) for path in argv[1:])


if __name__ == "__main__":
    sys.exit(main(sys.argv))
