"""tests/texts/check_texts.py -- every text the package and the zip ship, against the program

usage: check_texts.py SOURCE_DIR PROGRAM PROGRAM_FACTS STAGE_POINTS
(or import it: learn_program(...) once, then check(source_dir) for each copy of the texts)

Reads what the program is from the program itself: its options from `PROGRAM --help`, the range of
--scale and NUBIRATEO_SCALE and its exit statuses by running it (with no display: nothing opens),
its window, frame rate, keys and buttons from PROGRAM_FACTS (tests/texts/program_facts.cpp), its
stages, pictures and differences from STAGE_POINTS. Then checks every claim of each text: the
manual pages (man/*.6.in), --help, the Windows readme (platform/ports/windows/readme.txt.in), the
sections of README.ja.md it follows, docs/playing.md. A placeholder of a .in file (@...@) is what
the build puts there, from the same stage table, so it stands for the program's own value.
Prints each fault, one line a claim; exits 1 when there is one.
"""
import os
import re
import subprocess
import sys


WORDS = {w: n for n, w in enumerate(
    "zero one two three four five six seven eight nine ten eleven twelve thirteen fourteen fifteen sixteen "
    "seventeen eighteen nineteen twenty".split())}
ORDINALS = {w: n for n, w in enumerate("zeroth first second third fourth fifth sixth seventh eighth ninth tenth".split())}
KANJI = {c: n for n, c in enumerate("〇一二三四五六七八九十")}


def number(text):
    text = text.strip()
    if text.isdigit():
        return int(text)
    low = text.lower()
    if low in WORDS:
        return WORDS[low]
    if low in ORDINALS:
        return ORDINALS[low]
    if text and all(c in KANJI for c in text):
        return KANJI[text] if len(text) == 1 else None
    return None


def run(args, **env):
    environment = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY", "XDG_RUNTIME_DIR",
                                                                     "NUBIRATEO_SCALE")}
    environment.update(env)
    return subprocess.run(args, capture_output=True, text=True, env=environment, timeout=60)


def refuses(option, value):
    """Whether the program refuses this factor (exit status 2), on its command line or in the variable."""
    if option == "--scale":
        return run([PROGRAM_PATH, "--scale", value, "--help"]).returncode == 2
    return run([PROGRAM_PATH], NUBIRATEO_SCALE=value).returncode == 2


# ---- what the program is -------------------------------------------------------------------
def learn_program(program, facts_tool, stage_points):
    """Sets the globals below from the program itself."""
    global HELP, OPTIONS, ACCEPTED, SCALES, VARIABLE_OK, STATUSES, CLIENT, FPS, CLOSE_KEYS, CLOSE_BOX
    global PLAY_BUTTONS, PLAY_KEYS, PICTURES, STAGES, PER_STAGE, DIFFERENCES, PLACEHOLDERS, HELP_STATUS
    global PROGRAM_PATH
    PROGRAM, FACTS, STAGE_POINTS = program, facts_tool, stage_points
    PROGRAM_PATH = program
    help_run = run([PROGRAM, "--help"])
    HELP = help_run.stdout
    OPTIONS = set(re.findall(r"^\s+(--[a-z][a-z-]*)", HELP.split("Options:", 1)[-1].split("\n\n", 1)[0], re.M))
    ACCEPTED = [n for n in range(-2, 12) if run([PROGRAM, "--scale", str(n), "--help"]).returncode == 0]
    SCALES = (min(ACCEPTED), max(ACCEPTED)) if ACCEPTED else None
    # With no display a good factor fails only at the window (1), a bad one before it (2).
    VARIABLE_OK = [n for n in range(-2, 12) if run([PROGRAM], NUBIRATEO_SCALE=str(n)).returncode == 1]
    STATUSES = {help_run.returncode, run([PROGRAM, "--no-such-option"]).returncode, run([PROGRAM]).returncode}

    facts = subprocess.run([FACTS], capture_output=True, text=True, check=True, timeout=120).stdout.splitlines()
    CLIENT = next(tuple(map(int, f.split()[1:3])) for f in facts if f.startswith("client "))
    FPS = next(int(f.split()[1]) for f in facts if f.startswith("frames-per-second "))
    CLOSE_KEYS = {int(f.split()[2], 16) for f in facts if f.startswith("close key ")}
    CLOSE_BOX = "close box" in facts
    PLAY_BUTTONS = {f.split()[2] for f in facts if f.startswith("play button ")}
    PLAY_KEYS = {int(f.split()[2], 16) for f in facts if f.startswith("play key ")}

    clicks = subprocess.run([STAGE_POINTS, "clicks"], capture_output=True, text=True, check=True).stdout.splitlines()
    PICTURES = subprocess.run([STAGE_POINTS, "pictures"], capture_output=True, text=True, check=True).stdout.split()
    STAGES = len(clicks)
    DIFFERENCES = {len(line.split()) // 2 for line in clicks}
    PER_STAGE = len(PICTURES) // STAGES if STAGES else 0
    DIFFERENCES = DIFFERENCES.pop() if len(DIFFERENCES) == 1 else None

    # What the build puts for each placeholder.
    PLACEHOLDERS = {
        "NUBIRATEO_STAGE_COUNT": str(STAGES),
        "NUBIRATEO_PICTURE_COUNT": str(len(PICTURES)),
        "NUBIRATEO_PICTURE_FIRST": PICTURES[0],
        "NUBIRATEO_PICTURE_LAST": PICTURES[-1],
    }

    HELP_STATUS = help_run.returncode


# Keys by the names texts give them, as virtual keys; and the mouse's buttons.
KEY_NAMES = [
    (r"\bEsc(?:ape)?\b", 0x1B), (r"\bEnter\b|\bReturn\b|エンター", 0x0D), (r"\bSpace\b|スペース", 0x20),
    (r"\bTab\b", 0x09), (r"\bShift\b", 0x10), (r"\bCtrl\b|\bControl\b", 0x11), (r"\bAlt\b", 0x12),
    (r"\bF1[0-2]?\b|\bF[2-9]\b", 0x70), (r"\barrow keys?\b|矢印", 0x25), (r"\bBackspace\b", 0x08), (r"\bq key\b", 0x51),
]
BUTTON_NAMES = [(r"left button|左ボタン|左クリック", "left"), (r"right button|右ボタン|右クリック", "right"),
                (r"middle button|中ボタン|wheel|ホイール", "middle")]


# ---- the texts, as plain text ----------------------------------------------------------------
def fill(text):
    return re.sub(r"@([A-Z_]+)@", lambda m: PLACEHOLDERS.get(m.group(1), ""), text)


def deroff(text):
    """A manual page's words: macros' arguments kept, escapes resolved, \\c lines joined."""
    out = []
    for line in text.splitlines():
        if line.startswith((".\\\"", "'\\\"")):
            continue
        if line.startswith("."):
            parts = line.split(None, 1)
            line = parts[1].replace('"', "") if len(parts) > 1 else ""
            if parts[0] in (".B", ".I", ".BR", ".IR", ".RB", ".RI", ".BI", ".IB"):
                line = line.replace(" ", "") if parts[0] in (".BR", ".IR", ".RB", ".RI") else line
        joined = line.endswith("\\c")
        line = line.replace("\\c", "").replace("\\(mu", " × ").replace("\\-", "-").replace("\\:", "")
        line = line.replace("\\%", "").replace("\\&", "")
        out.append(line + ("" if joined else "\n"))
    return "".join(out)


def section(markdown, heading):
    """The text under a markdown heading, to the next heading of its level."""
    m = re.search(r"^(#+) " + re.escape(heading) + r"\s*$", markdown, re.M)
    if not m:
        return None
    rest = markdown[m.end():]
    end = re.search(r"^#{1,%d} " % len(m.group(1)), rest, re.M)
    return rest[:end.start()] if end else rest


def read_texts(source):
    """Each shipped text by name, as plain text with the build's placeholders filled."""
    def read(path):
        with open(os.path.join(source, path), encoding="utf-8") as f:
            return f.read()

    readme_ja = read("README.ja.md")
    texts = {
        "man/nubirateo.6.in": deroff(fill(read("man/nubirateo.6.in"))),
        "man/nubirateo.ja.6.in": deroff(fill(read("man/nubirateo.ja.6.in"))),
        "nubirateo --help": HELP,
        "platform/ports/windows/readme.txt.in": fill(read("platform/ports/windows/readme.txt.in")),
        "docs/playing.md": read("docs/playing.md"),
    }
    # The sections of the Japanese README that the zip's readme follows.
    for heading in ("遊び方", "Linux で遊ぶ", "Windows で遊ぶ"):
        texts[f"README.ja.md, {heading}"] = section(readme_ja, heading)
    return texts


# Whose texts describe the command line, and so must name every option (the zip's exe has none).
COMMAND_LINE = {"man/nubirateo.6.in", "man/nubirateo.ja.6.in", "nubirateo --help", "docs/playing.md"}
WINDOWS = {"platform/ports/windows/readme.txt.in", "README.ja.md, Windows で遊ぶ"}
# Whose texts say how the game is played, and so must name its keys and buttons.
PLAY_TEXTS = {"man/nubirateo.6.in", "man/nubirateo.ja.6.in", "platform/ports/windows/readme.txt.in",
              "docs/playing.md", "README.ja.md, 遊び方"}

N = r"(\d+|[a-z]+|[〇一二三四五六七八九十]+)"
S = r"\s*"
# (what, pattern, the program's value): every match's numbers must be the value.
CLAIMS = [
    ("stages", r"\b" + N + r" stages\b", lambda: STAGES),
    ("stages", r"(?:of|after) the " + N + r" stage", lambda: STAGES),
    ("stages", r"ステージは" + S + N + S + "つ", lambda: STAGES),
    ("stages", N + S + r"つ" + S + r"の" + S + "ステージ(?!に)", lambda: STAGES),
    ("stages", N + S + r"つ目" + S + r"の" + S + "ステージ", lambda: STAGES),
    ("differences a stage", r"\b" + N + r" differences a stage", lambda: DIFFERENCES),
    ("differences a stage", r"hides " + N + r" differences", lambda: DIFFERENCES),
    ("differences a stage", r"(?:once|all) " + N + r" are found", lambda: DIFFERENCES),
    ("differences a stage", r"ステージ(?:に|には)" + S + r"(?:間違い|違い)(?:は|が)" + S + N + S + "つ", lambda: DIFFERENCES),
    ("differences a stage", N + S + r"つ(?:とも)?" + S + r"見つけると", lambda: DIFFERENCES),
    ("pictures a stage", r"\b" + N + r" (?:pictures )?(?:a|per) stage", lambda: PER_STAGE),
    ("pictures a stage", r"shows " + N + r" side by side", lambda: PER_STAGE),
    ("pictures a stage", r"where all " + N + r" differ", lambda: PER_STAGE),
    ("pictures a stage", r"marked(?: \"済\")? in all " + N, lambda: PER_STAGE),
    ("pictures a stage", r"in any one of the " + N + " pictures", lambda: PER_STAGE),
    ("pictures a stage", N + S + r"枚" + S + r"(?:の絵" + S + r")?(?:を横に|が" + S + r"横に|すべて|の" + S + r"どれか|が" + S + r"互いに)",
     lambda: PER_STAGE),
    ("pictures a stage", r"ステージに" + S + N + S + r"枚" + S + r"ずつ", lambda: PER_STAGE),
    ("pictures", r"\bthe " + N + r" pictures(?:, three a stage|, read from)", lambda: len(PICTURES)),
    ("pictures", r"how many of the " + N, lambda: len(PICTURES)),
    ("pictures", r"フォルダーにある" + S + N + S + r"枚", lambda: len(PICTURES)),
    ("frames a second", r"\b" + N + r" frames a second", lambda: FPS),
    ("frames a second", r"(?:1秒に|毎秒)" + S + N + S + r"フレーム", lambda: FPS),
]


def check_text(name, text, faults):
    def fault(message):
        faults.append(f"{name}: {message}")

    for what, pattern, value in CLAIMS:
        for m in re.finditer(pattern, text, re.I):
            said = number(m.group(1))
            if said is not None and said != value():
                fault(f"says {said} {what} ('{m.group(0).strip()}'), the program has {value()}")
    # The range of the factor, however it is written: "1 to 4", "1～4", "1 から 4".
    for m in re.finditer(r"(?<![\d.])(\d+)" + S + r"(?:to|～|から|-)" + S + r"(\d+)(?![\d×])" + r"(?!" + S + r"(?:px|MB))", text):
        lo, hi = int(m.group(1)), int(m.group(2))
        context = text[max(0, m.start() - 120):m.end() + 40]
        if re.search(r"scale|SCALE|倍|\bN\b", context) and (lo, hi) != SCALES:
            fault(f"gives the factor as {lo} to {hi} ('{m.group(0)}'), the program takes {SCALES[0]} to {SCALES[1]}")
    # Every value shown with --scale or NUBIRATEO_SCALE is one the program takes, except in a
    # sentence that says it gives exit status 2, where each is one the program refuses.
    for sentence in re.split(r"(?<=[.。])\s+|\n\s*\n", text):
        refused = bool(re.search(r"exit (?:code|status) 2", sentence))
        for m in re.finditer(r"--scale[ =]([\w.+-]+)|NUBIRATEO_SCALE=([\w.+-]+)", sentence):
            option, value = ("--scale", m.group(1)) if m.group(1) else ("NUBIRATEO_SCALE", m.group(2))
            if value == "N":
                continue
            if refuses(option, value) != refused:
                fault(f"shows {option} {value} as {'refused' if refused else 'taken'}, and the program"
                      f" {'takes' if refused else 'refuses'} it")
    # Window sizes: the client area times a factor the program takes.
    sizes = {(CLIENT[0] * f, CLIENT[1] * f) for f in ACCEPTED}
    for m in re.finditer(r"(\d{3,4})" + S + r"(?:×|x)" + S + r"(\d{3,4})", text):
        size = (int(m.group(1)), int(m.group(2)))
        if size not in sizes:
            fault(f"gives the window as {size[0]} × {size[1]}, the program's is {CLIENT[0]} × {CLIENT[1]} times 1 to {SCALES[1]}")
    # Picture file names: the stage table's.
    for m in re.finditer(r"\b\d+-[a-z]\.bmp\b", text):
        if m.group(0) not in PICTURES:
            fault(f"names the picture {m.group(0)}, which the game does not read")
    # Keys and buttons: exactly those the program answers.
    named = {key for pattern, key in KEY_NAMES if re.search(pattern, text)}
    if named and named != CLOSE_KEYS | PLAY_KEYS:
        fault(f"names the keys {sorted(hex(k) for k in named)}, the program answers {sorted(hex(k) for k in CLOSE_KEYS | PLAY_KEYS)}")
    if name in PLAY_TEXTS:
        if not named & CLOSE_KEYS:
            fault("does not say which key closes the game (the program closes on Escape)")
        buttons = {button for pattern, button in BUTTON_NAMES if re.search(pattern, text, re.I)}
        if buttons != PLAY_BUTTONS:
            fault(f"names the mouse buttons {sorted(buttons)}, the program plays with {sorted(PLAY_BUTTONS)}")
        if CLOSE_BOX != bool(re.search(r"close box|閉じるボタン", text)):
            fault("says otherwise than the program whether the close box closes the game")
    # Options and statuses.
    said_options = set(re.findall(r"(?<![\w-])(--[a-z][a-z-]*)", text))
    if name in WINDOWS:
        if said_options:
            fault(f"gives options {sorted(said_options)} to the Windows build, which takes none")
    elif not said_options <= OPTIONS:
        fault(f"names options {sorted(said_options - OPTIONS)} that the program does not have")
    if name in COMMAND_LINE and said_options != OPTIONS:
        fault(f"names the options {sorted(said_options)}, the program has {sorted(OPTIONS)}")
    statuses = exit_statuses(name, text)
    if statuses is not None and statuses != STATUSES:
        fault(f"lists the exit statuses {sorted(statuses)}, the program's are {sorted(STATUSES)}")
    for m in re.finditer(r"(\d+)\s*(?:dpi|dots per inch)", text):
        if m.group(1) not in HELP:
            fault(f"says {m.group(1)} dpi, which --help does not")


def exit_statuses(name, text):
    """The statuses a text lists, for the texts that list them."""
    if name.startswith("man/"):
        body = re.split(r"^(?:EXIT STATUS|終了ステータス)\s*$", text, flags=re.M)
        return set(int(s) for s in re.findall(r"^(\d+)\s*$", body[1], re.M)) if len(body) > 1 else set()
    if name == "nubirateo --help":
        body = text.split("Exit status:", 1)
        return set(int(s) for s in re.findall(r"^\s+(\d+)\s", body[1], re.M)) if len(body) > 1 else set()
    if name == "docs/playing.md":
        m = re.search(r"Exit codes:(.*?)\n\n", text, re.S)
        return set(int(s) for s in re.findall(r"(?:^|; )(\d+) (?:after|when|for)", m.group(1).strip())) if m else set()
    return None


def check(source):
    """Every fault of the texts in source, one line each."""
    faults = []
    if HELP_STATUS != 0 or not OPTIONS:
        faults.append(f"nubirateo --help: exit status {HELP_STATUS}, options {sorted(OPTIONS)}")
    if not SCALES or ACCEPTED != list(range(SCALES[0], SCALES[1] + 1)) or VARIABLE_OK != ACCEPTED:
        faults.append(f"the program: --scale takes {ACCEPTED}, NUBIRATEO_SCALE {VARIABLE_OK}: not one range")
    for name, text in read_texts(source).items():
        if text is None:
            faults.append(f"{name}: no such section")
        else:
            check_text(name, text, faults)
    return faults


def summary():
    return (f"the program: options {sorted(OPTIONS)}, factor {SCALES}, exit statuses {sorted(STATUSES)}, "
            f"client {CLIENT}, {FPS} frames a second, closes on {sorted(hex(k) for k in CLOSE_KEYS)}"
            f"{' and the close box' if CLOSE_BOX else ''}, plays with {sorted(PLAY_BUTTONS)}; "
            f"{STAGES} stages, {PER_STAGE} pictures a stage ({len(PICTURES)}), {DIFFERENCES} differences a stage")


def main():
    source, program, facts_tool, stage_points = sys.argv[1:5]
    learn_program(program, facts_tool, stage_points)
    print(summary())
    faults = check(source)
    for f in faults:
        print("FAIL:", f)
    if faults:
        return 1
    print("PASS: every text agrees with the program")
    return 0


if __name__ == "__main__":
    sys.exit(main())
