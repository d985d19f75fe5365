#!/usr/bin/env python3
"""Writes the fuzz seeds under fuzz/seeds/ from the shared corpus, the example and a few
hand-made shapes, and the dictionaries under fuzz/dicts/. Run when they should change; what
it writes is committed."""
import json
import os
import pathlib
import re
import shutil

HERE = pathlib.Path(__file__).resolve().parent
ROOT = HERE.parent
# The corpus of the tests (the build's SEQUORA_CORPUS_DIR), by default the one beside the checkout.
CORPUS = pathlib.Path(os.environ.get("SEQUORA_CORPUS_DIR") or ROOT.parent / "shared" / "corpus")
SEEDS = HERE / "seeds"
SEP = b"\n#####\n"

SMALL_PROJECTS = [
    "Perlence__rpp__tests__data__with_empty_lines.RPP",
    "davemod__UnityReaperParser__reaper__ReaperSession.RPP",
    "noisefarm__201205_1424__test.RPP",
    "lordB8r__reaper__Untitled.rpp",
    "Perlence__rpp__tests__data__vst.RPP",
    "navid-m__grim__tests__sample_project.rpp",
    "hugh-jessel__NYP-EGL314-MSP1__POC__Assets__Audio_Assets__EGL314.rpp",
]
SMALL_EXO = [
    "karoterra__AupDotNet__testdata__Exedit__Group_0.exo",
    "karoterra__AupDotNet__testdata__Exedit__Trackbar_0.exo",
    "sasimi0343__ParamTriplePlus__test.exo",
    "KMMartino__aviutl-subtitler__tests__fixtures__cut-video-example-minimal.exo",
]


def corpus(kind, name):
    path = CORPUS / kind / name
    return path.read_bytes() if path.exists() else b""


def sjis(text):
    return text.encode("cp932")


HAND_PROJECTS = {
    "crlf": b"<TRACK\r\n<ITEM\r\nPOSITION 1.5\r\nX\r\nLENGTH 0.5\r\n>\r\n",
    "lone-cr": b"<TRACK\r<ITEM\rPOSITION 1\rX\rLENGTH 2\r>\r",
    "no-final-end": b"<TRACK\n<ITEM\nPOSITION 1.5\nX\nLENGTH 0.55",
    "fullwidth": sjis("<TRACK\n<ITEM\nPOSITION \uff11\uff12.\uff15\nX\nLENGTH 1_0.5e-1\n"),
    "broken-item": b"<TRACK\n<ITEM\nNAME x\n<ITEM\nPOSITION 2\nY\nLENGTH 1\n",
    "ends-in-item": b"<TRACK\n<ITEM\nPOSITION 1\n",
    "twice-keyword": b"<ITEM\n POSITION 1 POSITION 2\nX\nLENGTH inf\n",
    "bad-cp932": b"\x81<TRACK\n<ITEM\n\x82POSITION 1\x81\nX\nLENGTH \xff2\n",
    "tracks": b"<ITEM\nPOSITION 0\n\nLENGTH 1\n<TRACK\n<ITEM\nPOSITION 2\n\nLENGTH 1\n"
    b"<TRACK\n<ITEM\nPOSITION 1\n\nLENGTH 1\n",
}

NUMBERS = ["1.5", " 12.5\n", "1_000", "1e1_0", "1.", ".5", "1.e5", ".", ".e1", "+inf",
           "-Infinity", "nAn", "1e400", "-1e-400", "4.9e-324", "0x10", "12,5", "1 2",
           "\uff11\uff12.\uff15", "\u00a01\u3000", "\u0661\u0662", "1__0", "_1", "1_",
           "\t-0.0e+0\r", "\U0001d7ce.5", "179769313486231580793728971405303415079934132710037"
           "826936173778980444968292764750946649017977587207096330286416692887910946555547"
           "85194040263065748867150582068e-0"]

EFFECTS = {
    "plain": "[0.1]\n_name=ぼかし\n範囲=5\n[0.2]\n_name=縁取り\n".encode(),
    "bom": "\ufeff[0.1]\n_name=ぼかし\n範囲=5\n[0.2]\n_name=縁取り\n".encode(),
    "shift-jis": sjis("[0.1]\r\n_name=ぼかし\r\n範囲=5\r\n"),
    "comments": b"; note\n# more\n[0.1]\n_name=x\n",
    "no-header": b"_name=x\nY=1",
    "last-no-end": b"[0.1]",
    "odd-headers": b"[0.2]\r[exedit]\r\n[\n[9]tail\n",
    "empty": b"",
}

JOBS = {
    "example": (ROOT / "examples" / "example-job.json").read_bytes(),
    "minimal": b'{"RPPPath": "a.rpp", "EXOPath": "a.exo"}',
    "everything": json.dumps({
        "RPPPath": "a.rpp", "EXOPath": "o.exo", "fps": "29.97", "SrcPath": "C:\\a\\b.mp4",
        "SrcPosition": "1", "Track": "1,\uff12,x", "IsAddFilterAsMediaObj": False,
        "IsAlpha": True, "IsLoop": True, "clipping": True, "IsFlipHEvenObj": True,
        "IsExSet": True, "PlaceAsImage": True, "AlternateLayers": True, "NoGap": True,
        "X": "1", "Y": "2", "Z": "3", "Size": "100", "Alpha": "0", "Rotation": "0",
        "XRotation": "0", "YRotation": "0", "ZRotation": "0", "XCenter": "0",
        "YCenter": "0", "ZCenter": "0", "EffectFile": "e.txt", "Script": "a\nb",
        "Effect": [{"name": "座標", "params": {"X": {"start": "0", "movement": "直線移動",
                                                      "end": "100", "setting": "2"}}},
                   {"name": "反転", "params": {"上下反転": True}},
                   {"name": "色調補正"}]}, ensure_ascii=False).encode(),
    "filter-only": b'{"RPPPath": "a", "EXOPath": "b", "IsAddFilterAsMediaObj": true,'
                   b' "Script": "\\ud83d\\ude00", "fps": "\xef\xbc\x91_\xef\xbc\x90"}',
    "wrong-type": b'{"fps": 30}',
    "duplicate": b'{"fps": "1", "fps": "2"}',
    "unpaired": b'{"Script": "\\ud800"}',
    "bom": b'\xef\xbb\xbf{"NoGap": true}',
    "not-object": b"[]",
    # Large shapes: nesting as deep as once cost gigabytes, an object with many keys, and a
    # list of effects that reads, close to the largest input the target is given (1 MiB).
    "deep": b'{"RPPPath": "a.rpp", "EXOPath": "a.exo", "Effect": ' + b"[" * 50000 + b"]" * 50000
    + b"}",
    "many-keys": ('{"Effect": [{"name": "座標", "params": {'
                  + ", ".join(f'"k{i}": {{}}' for i in range(1000)) + "}}]}").encode(),
    "many-effects": json.dumps({"Effect": [
        {"name": "座標", "params": {"X": {"start": str(i), "movement": "直線移動", "end": "1"}}}
        if i % 2 else {"name": "反転", "params": {"上下反転": True}} for i in range(13900)]},
        ensure_ascii=False).encode(),
}


CONFIGS = {
    "plain": b"[Directory]\r\nrppdir = C:/music\r\nexodir = C:/out\r\nsrcdir = D:/clips\r\n\r\n",
    "mixed": "; remembered folders\n[Directory]\nRPPDir=C:/曲\n  EXODIR : C:/出力 \n"
             "# more\n[Other]\nkey = a = b : c\n[DEFAULT]\nx = %(y)s %%\n".encode(),
    "lone-cr": b"[Directory]\rrppdir=\\\\server\\share\\\r",
    "bom": b"\xef\xbb\xbf[Directory]\n",
    "key-first": b"rppdir = C:/\n[Directory]\n",
    "twice": b"[Directory]\nRPPDir = a\nrppdir = b\n",
    "bad-utf8": b"[Directory]\nrppdir = C:/\x82\xa0\n",
    "no-separator": b"[Directory]\njust text\n",
}
CHOSEN = [b"C:/music/song.rpp", b"C:/song.rpp", b"C:/music//song.rpp", b"C:song.rpp",
          b"song.rpp", b"//server/share/song.rpp", "Ｃ:\\曲\\歌.rpp".encode(),
          b"C:/ a /b.rpp"]


def write(target, name, data):
    folder = SEEDS / target
    folder.mkdir(parents=True, exist_ok=True)
    (folder / name).write_bytes(data)


JOB_KEYS = ["RPPPath", "EXOPath", "fps", "SrcPath", "SrcPosition", "Track",
            "IsAddFilterAsMediaObj", "IsAlpha", "IsLoop", "clipping", "IsFlipHEvenObj", "IsExSet",
            "PlaceAsImage", "AlternateLayers", "NoGap", "SkipMuted", "FollowItems",
            "ItemVideoFiles", "RegionTexts", "NoteTexts", "TakeNameTexts", "TextStyleFile", "X", "Y", "Z", "Size", "Alpha", "Rotation",
            "XRotation", "YRotation", "ZRotation", "XCenter", "YCenter", "ZCenter", "EffectFile",
            "Script", "Effect", "name", "params", "start", "movement", "end", "setting"]
JSON_TOKENS = [b"true", b"false", b"null", b"{", b"}", b"[", b"]", b":", b",", b"\\u",
               b"\\ud800", b"\\udc00", b"\xef\xbb\xbf", SEP]
PROJECT_TOKENS = [b"<TRACK", b"<ITEM", b"POSITION ", b"LENGTH ", b"POSITION", b"LENGTH", b"\r\n",
                  b"\r", b"inf", b"infinity", b"nan", b"e-", b"E+", b"_", b".", b"-", sjis("\uff10"),
                  sjis("\uff19"), sjis("\u3000"), b"\xa0", b"\x81", b"\xfc",
                  # What an item's takes play.
                  b"TAKE SEL", b"TAKE", b"SOFFS ", b"PLAYRATE ", b"SM ", b"<SOURCE ", b"SECTION",
                  # Words timed in REAPER.
                  b"MARKER ", b"<NOTES", b"|", b"NAME ", b"<?",
                  b"VIDEO", b"MIDI", b"FILE \"", b"MODE 2", b"STARTPOS ", b"MUTE 1", b">",
                  b".mp4\"", b".PNG", b"LOOP 1", b" + ", b"VIDEOEFFECT", b"SOFFS -"]
EFFECT_TOKENS = [b"[0.1]\n", b"[", b"\xef\xbb\xbf", b"effect.name=", b"_name=", b".object\""]


def dict_entry(token):
    return '"' + "".join(chr(c) if 32 <= c < 127 and c not in (34, 92) else "\\x%02X" % c
                         for c in token) + '"\n'


def write_dict(name, comment, tokens):
    folder = HERE / "dicts"
    folder.mkdir(exist_ok=True)
    with open(folder / name, "w") as out:
        out.write("# " + comment + " Written by fuzz/make_seeds.py.\n")
        out.writelines(dict_entry(t) for t in tokens)


def write_dicts():
    catalogue = (ROOT / "effects" / "catalogue.cpp").read_text(encoding="utf-8")
    names = {n for line in catalogue.splitlines() for n in re.findall(r'"([^"\\]+)"', line)}
    names = sorted(names - {"effects/catalogue.h"})
    job = [json.dumps(k).encode() for k in JOB_KEYS]
    job += [json.dumps(n, ensure_ascii=False).encode() for n in names] + JSON_TOKENS
    write_dict("job.dict", "Keys, catalogue names and JSON tokens of job files.", job)
    write_dict("project_reader.dict", "Markers and number pieces of project files.",
               PROJECT_TOKENS)
    write_dict("conversion.dict", "A job, a project and an effect file.",
               job + PROJECT_TOKENS + EFFECT_TOKENS)


def main():
    write_dicts()
    if SEEDS.exists():
        shutil.rmtree(SEEDS)
    for i, text in enumerate(NUMBERS):
        write("number", f"n{i:02}", text.encode())

    for name in SMALL_PROJECTS:
        write("project_reader", name, b"\x80" + corpus("rpp", name))
    example = (ROOT / "examples" / "example.rpp").read_bytes()
    write("project_reader", "example-all", b"\x80" + example)
    write("project_reader", "example-track1", b"\x02" + example)
    write("project_reader", "takes",
          b"\x80" + (ROOT / "tests" / "data" / "golden" / "takes.rpp").read_bytes())
    for name, data in HAND_PROJECTS.items():
        write("project_reader", name, b"\x80" + data)
        write("project_reader", name + "-track0", b"\x01" + data)

    for name in SMALL_PROJECTS:
        write("song_timeline", name, corpus("rpp", name))
    write("song_timeline", "song", (ROOT / "tests" / "data" / "aviutl2" / "song.rpp").read_bytes())

    for name in SMALL_EXO:
        write("text_codec", name, corpus("exo", name))
    write("text_codec", "utf8", "日本語 ～〜‖∥−－¢£¬¥‾\\~ｱﾝ①髙\n\r\ufeff".encode())
    write("text_codec", "cp932", sjis("日本語 ～‖－￠￡￢ｱﾝ①髙\n") + b"\x80\xa0\xfd\xfe\xff")
    write("text_codec", "ill-formed", b"\xc0\xaf\xed\xa0\x80\xf4\x90\x80\x80\x81\n\x81\x7f\xe3\x81")

    for name, data in EFFECTS.items():
        write("effect_file", name, b"\x03\x02" + data)

    # Inputs that once found a fault stay seeds, so that every run replays them.
    targets = sorted(p.name for p in HERE.glob("*_fuzz.cpp"))
    for fixture in sorted((ROOT / "tests" / "data" / "fuzz").glob("*")):
        for target in (t[: -len("_fuzz.cpp")] for t in targets):
            if fixture.name.startswith(target + "-"):
                write(target, "regression-" + fixture.name[len(target) + 1:], fixture.read_bytes())

    for name, data in CONFIGS.items():
        write("config_ini", name, data)
    for i, chosen in enumerate(CHOSEN):
        write("config_ini", f"store-{i}", CONFIGS["plain" if i % 2 else "mixed"] + b"\0" + chosen)

    for name, data in JOBS.items():
        write("job", name + ".json", data)

    project = example
    job = JOBS["example"]
    conversions = {
        "example": job + SEP + project + SEP + EFFECTS["plain"],
        "example-bom-effects": job.replace(b'"Script"', b'"EffectFile": "e.txt", "Script"')
        + SEP + project + SEP + EFFECTS["bom"],
        "everything": JOBS["everything"] + SEP + corpus("rpp", SMALL_PROJECTS[1]) + SEP
        + EFFECTS["comments"],
        "filter-only": JOBS["filter-only"] + SEP + HAND_PROJECTS["fullwidth"] + SEP,
        "no-items-bad-fps": b'{"RPPPath": "a", "EXOPath": "b", "fps": "x"}' + SEP
        + b"<TRACK\n",
        "huge-frames": b'{"RPPPath": "a", "EXOPath": "b", "fps": "1e300"}' + SEP
        + HAND_PROJECTS["crlf"],
        "unencodable": b'{"RPPPath": "a", "EXOPath": "b", "SrcPath": "\xe2\x91\xa0"}' + SEP
        + HAND_PROJECTS["crlf"],
        "ends-in-item": JOBS["minimal"] + SEP + HAND_PROJECTS["ends-in-item"],
        # AviUtl2's .object, with an effect file in its words and one in the .exo's.
        "aviutl2": JOBS["everything"].replace(b'"o.exo"', b'"o.Object"')
        .replace(b'"PlaceAsImage": true', b'"PlaceAsImage": false')
        + SEP + corpus("rpp", SMALL_PROJECTS[1]) + SEP
        + "[0.1]\r\neffect.name=ぼかし\r\n範囲=5\r\n".encode(),
        # Objects that follow their items' takes, in both formats, on a real project of takes.
        "follow-items": b'{"RPPPath": "a", "EXOPath": "b.exo", "fps": "30", "FollowItems": true,'
        b' "ItemVideoFiles": true, "SrcPath": "C:\\\\a.mp4"}' + SEP
        + (ROOT / "tests" / "data" / "golden" / "takes.rpp").read_bytes() + SEP,
        "follow-items-aviutl2": b'{"RPPPath": "a", "EXOPath": "b.object", "fps": "29.97",'
        b' "SrcPosition": "31", "FollowItems": true, "ItemVideoFiles": true}' + SEP
        + (ROOT / "tests" / "data" / "golden" / "takes.rpp").read_bytes() + SEP,
        "aviutl2-exo-effect-file": JOBS["everything"].replace(b'"o.exo"', b'"o.object"')
        + SEP + corpus("rpp", SMALL_PROJECTS[1]) + SEP + EFFECTS["plain"],
        # Regions, empty items' notes and take names as text objects, plain and styled by a
        # real AviUtl2 text object.
        "texts": b'{"RPPPath": "a", "EXOPath": "b.exo", "fps": "30", "RegionTexts": true,'
        b' "NoteTexts": true, "TakeNameTexts": true}' + SEP
        + (ROOT / "tests" / "data" / "texts" / "lyrics.rpp").read_bytes() + SEP,
        "texts-aviutl2-style": b'{"RPPPath": "a", "EXOPath": "b.object", "fps": "30",'
        b' "RegionTexts": true, "NoteTexts": true, "TextStyleFile": "s.object"}' + SEP
        + (ROOT / "tests" / "data" / "texts" / "lyrics.rpp").read_bytes() + SEP
        + corpus("aviutl2", "gcmz-newline-dest.object"),
    }
    for name, data in conversions.items():
        write("conversion", name, data)


if __name__ == "__main__":
    main()
