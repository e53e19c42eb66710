#!/usr/bin/env python3
"""Checks the README and the guide in docs/ against the programs they describe.

  docs_check.py examples SOURCE_DIR BUILD_DIR   runs every ```sh block against the demo's set-up
  docs_check.py links SOURCE_DIR                 every relative link, picture and #anchor resolves
  docs_check.py reference SOURCE_DIR BUILD_DIR   docs/kt70ctl.md names every command and exit code

A block runs unless the line above it is <!-- not run: why -->; it must exit 0, or N when the line above
it is <!-- exits N -->. The blocks of one page run in order, in one scratch folder, against one
simulated module, so a later block sees the files an earlier one wrote.
"""

import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time
from pathlib import Path

FENCE_OPEN = re.compile(r"^(\s*)```\s*(\S*)\s*$")
FENCE_CLOSE = re.compile(r"^\s*```\s*$")
NOT_RUN = re.compile(r"^\s*<!--\s*not run:\s*\S.*-->\s*$")
EXITS = re.compile(r"^\s*<!--\s*exits\s+(\d+)\s*-->\s*$")
SHELL_LANGUAGES = {"sh", "bash", "shell"}

BLOCK_TIMEOUT_S = 30
SIM_READY_TIMEOUT_S = 5

def pages(source):
    return [source / "README.md"] + sorted((source / "docs").glob("*.md"))


class Block:
    def __init__(self, page, line, language, text, expected, skipped):
        self.page, self.line, self.language = page, line, language
        self.text, self.expected, self.skipped = text, expected, skipped

    def where(self, source):
        return f"{self.page.relative_to(source)}:{self.line}"


def code_blocks(page):
    """Every fenced block of a page, with the marker of the line above it."""
    lines = page.read_text(encoding="utf-8").split("\n")
    blocks, i = [], 0
    while i < len(lines):
        opened = FENCE_OPEN.match(lines[i])
        if not opened:
            i += 1
            continue
        indent, language = len(opened.group(1)), opened.group(2)
        start, body = i + 1, []
        i += 1
        while i < len(lines) and not FENCE_CLOSE.match(lines[i]):
            body.append(lines[i][indent:] if lines[i][:indent].strip() == "" else lines[i])
            i += 1
        i += 1
        above = next((lines[k] for k in range(start - 2, -1, -1) if lines[k].strip()), "")
        exits = EXITS.match(above)
        blocks.append(Block(page, start, language, "\n".join(body) + "\n",
                            int(exits.group(1)) if exits else 0, bool(NOT_RUN.match(above))))
    return blocks


def prose(page):
    """The page without its code: links inside code blocks and code spans are examples, not links."""
    text = page.read_text(encoding="utf-8")
    text = re.sub(r"^\s*```.*?^\s*```\s*$", "", text, flags=re.S | re.M)
    return re.sub(r"`[^`\n]*`", "", text)


def slug(heading):
    """The anchor GitHub gives a heading."""
    text = re.sub(r"[^\w\- ]", "", heading.strip().lower())
    return text.replace(" ", "-")


def anchors(page):
    seen, result = {}, set()
    for line in prose(page).split("\n"):
        heading = re.match(r"^#{1,6}\s+(.*?)\s*#*\s*$", line)
        if not heading:
            continue
        base = slug(heading.group(1))
        count = seen.get(base, 0)
        seen[base] = count + 1
        result.add(base if count == 0 else f"{base}-{count}")
    return result


def check_links(source):
    faults, pictures = [], set()
    link = re.compile(r"!?\[[^\]]*\]\(([^)\s]+)(?:\s+\"[^\"]*\")?\)")
    for page in pages(source):
        for target in link.findall(prose(page)):
            if re.match(r"^[a-z][a-z0-9+.-]*:", target):
                continue  # a web address: not checked here
            path, _, anchor = target.partition("#")
            resolved = (page.parent / path).resolve() if path else page.resolve()
            name = f"{page.relative_to(source)}: {target}"
            try:
                relative = resolved.relative_to(source.resolve()).as_posix()
            except ValueError:
                faults.append(f"{name}: leads out of the repository")
                continue
            if not resolved.exists():
                faults.append(f"{name}: no such file")
                continue
            if resolved.suffix == ".png":
                pictures.add(resolved)
            if anchor and resolved.suffix == ".md" and anchor not in anchors(resolved):
                faults.append(f"{name}: no heading #{anchor} in {relative}")
    for picture in sorted((source / "docs" / "img").glob("*.png")):
        if picture.resolve() not in pictures:
            faults.append(f"docs/img/{picture.name}: shown on no page")
    return faults


def demo_environment(scratch, source, build):
    """A folder that looks like a clone, and the environment of a shell that reaches the demo's module."""
    for name in ("scripts", "docs"):
        (scratch / name).symlink_to(source / name)
    (scratch / "build").symlink_to(build)
    home = scratch / ".home"
    config = home / ".config"
    (config / "kt70tool-demo").mkdir(parents=True)
    (config / "kt70tool-demo" / "kt70tool.conf").write_text("[Config]\nComPort=0\nComNumber=1\nBaudrate=5\n")
    ports = scratch / ".ports"
    ports.mkdir()
    env = dict(os.environ)
    env.update({
        "HOME": str(home),
        "XDG_CONFIG_HOME": str(config),
        "XDG_DATA_HOME": str(home / ".local" / "share"),
        "KT70_PORT_DIR": str(ports),
        "KT70_SETTINGS_NAME": "kt70tool-demo",
        "KT70_BUILD_DIR": str(build),
        "KT70_NO_BUILD": "1",
        "QT_QPA_PLATFORM": "offscreen",
        "PATH": f"{build / 'ctl'}:{build / 'sim'}:{os.environ.get('PATH', '/usr/bin:/bin')}",
    })
    return env, ports


def start_simulator(build, ports, env, log):
    sim = subprocess.Popen([str(build / "sim" / "kt70sim"), "--baud", "9600", "--link", str(ports / "com1")],
                           stdin=subprocess.PIPE, stdout=log, stderr=subprocess.STDOUT, env=env)
    deadline = time.monotonic() + SIM_READY_TIMEOUT_S
    while time.monotonic() < deadline:
        if "serving" in Path(log.name).read_text(errors="replace"):
            return sim
        if sim.poll() is not None:
            break
        time.sleep(0.05)
    sim.kill()
    raise RuntimeError("kt70sim did not start: " + Path(log.name).read_text(errors="replace"))


def run_block(block, scratch, env):
    """Runs one block in its own process group, so that what it leaves running is ended with it."""
    with tempfile.TemporaryFile() as out:
        shell = subprocess.Popen(["bash", "-e", "-o", "pipefail", "-c", block.text], cwd=scratch, env=env,
                                 stdin=subprocess.DEVNULL, stdout=out, stderr=subprocess.STDOUT,
                                 start_new_session=True)
        try:
            code = shell.wait(timeout=BLOCK_TIMEOUT_S)
        except subprocess.TimeoutExpired:
            code = None
        try:
            os.killpg(shell.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
        shell.wait()
        out.seek(0)
        return code, out.read().decode(errors="replace")


def check_examples(source, build):
    faults, ran, left_out = [], 0, 0
    started = time.monotonic()
    for page in pages(source):
        blocks = [b for b in code_blocks(page) if b.language in SHELL_LANGUAGES]
        runnable = [b for b in blocks if not b.skipped]
        left_out += len(blocks) - len(runnable)
        if not runnable:
            continue
        scratch = Path(tempfile.mkdtemp(prefix="kt70-docs-"))
        try:
            env, ports = demo_environment(scratch, source, build)
            with open(scratch / ".sim.log", "w+") as log:
                sim = start_simulator(build, ports, env, log)
                try:
                    for block in runnable:
                        code, output = run_block(block, scratch, env)
                        ran += 1
                        if code != block.expected:
                            said = "did not end" if code is None else f"exited {code}"
                            faults.append(f"{block.where(source)}: {said}, expected {block.expected}\n"
                                          f"--- block\n{block.text}--- output\n{output}")
                finally:
                    sim.kill()
                    sim.wait()
        finally:
            shutil.rmtree(scratch, ignore_errors=True)
    print(f"{ran} blocks run, {left_out} marked not run, {time.monotonic() - started:.1f} s")
    if ran == 0:
        faults.append("no shell example found")
    return faults


def help_of(build, *arguments):
    return subprocess.run([str(build / "ctl" / "kt70ctl"), *arguments, "--help"], capture_output=True,
                          text=True, check=True).stdout


def check_reference(source, build):
    """docs/kt70ctl.md against kt70ctl --help: a section per command, the exit codes word for word."""
    faults = []
    text = (source / "docs" / "kt70ctl.md").read_text(encoding="utf-8")
    usage = help_of(build)
    commands_part = usage.split("Commands:", 1)[1].split("\n\n", 1)[0]
    commands = [line.split()[0] for line in commands_part.strip("\n").split("\n")]
    sections = set(re.findall(r"^### (\S+)\s*$", text, flags=re.M))
    for command in commands:
        if command not in sections:
            faults.append(f"docs/kt70ctl.md: no section '### {command}'")
    for section in sections - set(commands):
        faults.append(f"docs/kt70ctl.md: section '### {section}' is no command of kt70ctl --help")

    codes_part = usage.split("Exit codes:", 1)[1].split("\n\n", 1)[0]
    helped, current = {}, None
    for line in codes_part.strip("\n").split("\n"):
        row = re.match(r"^\s+(\d+)\s+(.*)$", line)
        if row and not line.startswith("     "):
            current = int(row.group(1))
            helped[current] = row.group(2).strip()
        elif current is not None:
            helped[current] += " " + line.strip()
    table = {int(code): meaning.strip()
             for code, meaning in re.findall(r"^\| (\d+) \| (.*?) \|\s*$", text, flags=re.M)}
    if set(table) != set(helped):
        faults.append(f"docs/kt70ctl.md: exit codes {sorted(table)}, kt70ctl --help: {sorted(helped)}")
    for code, meaning in helped.items():
        if code in table and not table[code].startswith(meaning):
            faults.append(f"docs/kt70ctl.md: exit code {code} reads '{table[code]}', "
                          f"kt70ctl --help says '{meaning}'")
    return faults


def main(argv):
    if len(argv) < 3 or argv[1] not in ("examples", "links", "reference"):
        print(__doc__, file=sys.stderr)
        return 2
    source = Path(argv[2]).resolve()
    if argv[1] == "links":
        faults = check_links(source)
    else:
        if len(argv) < 4:
            print(__doc__, file=sys.stderr)
            return 2
        build = Path(argv[3]).resolve()
        faults = check_examples(source, build) if argv[1] == "examples" else check_reference(source, build)
    for fault in faults:
        print(fault, file=sys.stderr)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
