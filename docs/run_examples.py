#!/usr/bin/env python3
"""Runs every example of the documentation and compares its output with the text shown.

A Markdown file's examples are its fenced blocks of two kinds:

  ```console                      a shell session: each `$ ` line is a command (a line ending in
  $ korvex --gamma 0.9 ... \\      a backslash goes on with the next one), the lines after it up to
        graph.txt                 the next command are its output (standard output and standard
  korvex:   43 groups ...         error as they come). `...` alone on a line stands for any number
  ...                             of lines, `...` inside a line for any text; lines are compared
  ```                             without trailing blanks. A command must exit with status 0 (an
                                  example of a failure shows `; echo "status $?"`).

  ```pycon                        a Python session, run by doctest (with ELLIPSIS and
  >>> import korvex               NORMALIZE_WHITESPACE); the names it defines are kept for the
  ```                             file's later Python blocks.

A line `<!-- file: NAME -->` just before a fenced block of any kind writes the block to NAME in
the scratch folder (a program the next commands compile, a small input), and `<!-- part of: PATH
-->` says that the block's lines are lines of the repository's file PATH, one after the other,
which the test checks.
Blocks of any other kind (```sh: building, installing, running the whole suite) are not run.
Links to the repository's files, and to their headings, must lead somewhere.

The commands of one file run in order in one scratch folder (the `work` folder; `../shared/data`
from there is the shared data folder, `examples/` the repository's examples), with the programs
given on the command line first on PATH and the Python module on PYTHONPATH. A command that reads
../shared/data is skipped when that folder is absent; one that compiles against the installed
libraries (`pkg-config ... korvex`) is skipped when the build gives no installation to link with;
`c++` there gets the flags the build's libraries need (--cxx-flags: the sanitizers').
"""

import argparse
import doctest
import json
import os
import re
import shlex
import shutil
import subprocess
import sys
import tempfile
import traceback

COMMAND_TIMEOUT = 120


class Block:
    """One fenced block: its kind, its text, the line of the file where its text starts, and
    its file or part-of marker."""

    def __init__(self, kind, lines, first_line, write_to, part_of):
        self.kind = kind
        self.lines = lines
        self.first_line = first_line
        self.write_to = write_to
        self.part_of = part_of


MARKER = re.compile(r"^<!--\s*(file|part of):\s*(\S+)\s*-->\s*$")
FENCE = re.compile(r"^(```+)\s*([\w+-]*)\s*$")


def read_blocks(path):
    """The fenced blocks of the Markdown file path, in file order."""
    with open(path, encoding="utf-8") as source:
        text = source.read().split("\n")
    blocks = []
    marker = None
    i = 0
    while i < len(text):
        fence = FENCE.match(text[i])
        if not fence:
            found = MARKER.match(text[i])
            if found:
                marker = found.groups()
            elif text[i].strip():
                marker = None
            i += 1
            continue
        closing = fence.group(1)
        body = []
        j = i + 1
        while j < len(text) and text[j].rstrip() != closing:
            body.append(text[j])
            j += 1
        if j == len(text):
            raise SystemExit(f"{path}:{i + 1}: the block opened here is never closed")
        write_to = marker[1] if marker and marker[0] == "file" else None
        part_of = marker[1] if marker and marker[0] == "part of" else None
        blocks.append(Block(fence.group(2), body, i + 2, write_to, part_of))
        marker = None
        i = j + 1
    return blocks


def commands_of(block):
    """The commands of a console block as (line number, command, expected lines)."""
    commands = []
    i = 0
    lines = block.lines
    while i < len(lines):
        if not lines[i].startswith("$ "):
            raise ValueError(f"line {block.first_line + i}: output before the first command")
        line_number = block.first_line + i
        command = lines[i][2:]
        while command.endswith("\\") and i + 1 < len(lines):
            i += 1
            command = command + "\n" + lines[i]
        i += 1
        expected = []
        while i < len(lines) and not lines[i].startswith("$ "):
            expected.append(lines[i])
            i += 1
        commands.append((line_number, command, expected))
    return commands


def line_matches(pattern, actual):
    """Whether the actual line is the expected one, `...` in it standing for any text."""
    parts = [re.escape(part) for part in pattern.rstrip().split("...")]
    return re.fullmatch(".*".join(parts), actual.rstrip(), re.DOTALL) is not None


def output_matches(expected, actual):
    """Whether the actual lines are the expected ones, a line `...` standing for any number of
    lines."""
    if not expected:
        return not actual
    if expected[0].strip() == "...":
        rest = expected[1:]
        return any(output_matches(rest, actual[k:]) for k in range(len(actual) + 1))
    return bool(actual) and line_matches(expected[0], actual[0]) and \
        output_matches(expected[1:], actual[1:])


def indented(lines):
    return "\n".join("    | " + line for line in lines) if lines else "    (nothing)"


class PythonSession:
    """A Python interpreter that runs the pycon blocks of one file with shared names, in its
    own process (so that the module loads with the environment the build asks for)."""

    def __init__(self, environment, cwd):
        self.process = subprocess.Popen(
            [sys.executable, os.path.abspath(__file__), "--python-session"], cwd=cwd,
            env=environment, stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)

    def run(self, doc, block):
        request = {"text": "\n".join(block.lines) + "\n", "doc": doc, "line": block.first_line}
        self.process.stdin.write(json.dumps(request) + "\n")
        self.process.stdin.flush()
        answer = self.process.stdout.readline()
        if not answer:
            return [f"{doc}:{block.first_line}: the Python session ended"]
        return json.loads(answer)

    def close(self):
        self.process.stdin.close()
        self.process.wait()


def python_session():
    """The child side of PythonSession: one doctest per request, failures as text lines."""

    class Collecting(doctest.DocTestRunner):
        def __init__(self, doc, first_line):
            super().__init__(optionflags=doctest.ELLIPSIS | doctest.NORMALIZE_WHITESPACE)
            self.doc = doc
            self.first_line = first_line
            self.failures_seen = []

        def where(self, example):
            return f"{self.doc}:{self.first_line + example.lineno}: {example.source.strip()}"

        def report_failure(self, out, test, example, got):
            self.failures_seen.append(f"{self.where(example)}\n  expected:\n"
                                      f"{indented(example.want.splitlines())}\n  actual:\n"
                                      f"{indented(got.splitlines())}")

        def report_unexpected_exception(self, out, test, example, exc_info):
            message = "".join(traceback.format_exception(*exc_info))
            self.failures_seen.append(f"{self.where(example)}\n  expected:\n"
                                      f"{indented(example.want.splitlines())}\n  raised:\n"
                                      f"{indented(message.splitlines())}")

    names = {"__name__": "__doc_example__"}
    parser = doctest.DocTestParser()
    for request in sys.stdin:
        request = json.loads(request)
        test = parser.get_doctest(request["text"], names, request["doc"], request["doc"], 0)
        runner = Collecting(request["doc"], request["line"])
        runner.run(test, out=lambda text: None, clear_globs=False)
        names.update(test.globs)
        sys.stdout.write(json.dumps(runner.failures_seen) + "\n")
        sys.stdout.flush()


class Setting:
    """What every file's examples run with: programs, module, data, the installation."""

    def __init__(self, arguments, scratch):
        self.source = os.path.abspath(arguments.source)
        self.data = os.path.abspath(arguments.data) if arguments.data else None
        self.scratch = scratch
        self.bin = os.path.join(scratch, "bin")
        os.makedirs(self.bin)
        for program in arguments.program:
            name, path = program.split("=", 1)
            os.symlink(os.path.abspath(path), os.path.join(self.bin, name))
        self.environment = dict(os.environ)
        self.environment["PATH"] = self.bin + os.pathsep + self.environment.get("PATH", "")
        self.environment.pop("PKG_CONFIG_PATH", None)
        if arguments.python_module_dir:
            self.environment["PYTHONPATH"] = os.path.abspath(arguments.python_module_dir)
            self.environment["PYTHONDONTWRITEBYTECODE"] = "1"
        self.python_environment = dict(self.environment)
        extra = []
        for setting in arguments.python_env:
            name, value = setting.split("=", 1)
            self.python_environment[name] = value
            extra.append(shlex.quote(setting))
        if arguments.python_module_dir:
            # `python3` in the commands is the interpreter the module is built for, with the
            # settings it needs (the sanitizer runtimes of a sanitizer build).
            wrapper = os.path.join(self.bin, "python3")
            with open(wrapper, "w", encoding="utf-8") as out:
                out.write(f"#!/bin/sh\nexec env {' '.join(extra)} "
                          f"{shlex.quote(sys.executable)} \"$@\"\n")
            os.chmod(wrapper, 0o755)
        if arguments.cxx_flags:
            # The C++ examples compile with the flags the build's libraries need (a sanitizer
            # build's, whose libraries call the sanitizer runtimes).
            compiler = shutil.which("c++")
            wrapper = os.path.join(self.bin, "c++")
            with open(wrapper, "w", encoding="utf-8") as out:
                out.write(f"#!/bin/sh\nexec {shlex.quote(compiler)} \"$@\" {arguments.cxx_flags}\n")
            os.chmod(wrapper, 0o755)
        self.has_python = bool(arguments.python_module_dir)
        self.build_dir = arguments.install_from
        self.installed = None

    def data_present(self):
        return self.data is not None and os.path.isdir(self.data)

    def install(self):
        """The build installed into a scratch prefix (once), for the examples that compile
        against the libraries; False when the build gives none."""
        if self.installed is None:
            self.installed = False
            if self.build_dir:
                prefix = os.path.join(self.scratch, "prefix")
                done = subprocess.run(["cmake", "--install", self.build_dir, "--prefix", prefix],
                                      stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
                if done.returncode != 0:
                    raise SystemExit(f"cmake --install failed:\n{done.stderr}")
                self.environment["PKG_CONFIG_PATH"] = os.path.join(prefix, "lib", "pkgconfig")
                self.installed = True
        return self.installed


def make_work_folder(setting, doc_index):
    """A fresh folder for one file's commands: `work`, beside `shared/data` (a link to the data
    folder) and with `examples` (a link to the repository's)."""
    top = os.path.join(setting.scratch, f"doc{doc_index}")
    work = os.path.join(top, "work")
    os.makedirs(work)
    os.symlink(os.path.join(setting.source, "examples"), os.path.join(work, "examples"))
    if setting.data_present():
        os.makedirs(os.path.join(top, "shared"))
        os.symlink(setting.data, os.path.join(top, "shared", "data"))
    return work


def run_console(setting, doc, block, work, notes):
    failures = []
    try:
        commands = commands_of(block)
    except ValueError as problem:
        return [f"{doc}: {problem}"]
    # A block whose commands need what is absent is skipped whole: its later commands read what
    # the earlier ones wrote.
    text = "\n".join(command for _, command, _ in commands)
    if "../shared/data" in text and not setting.data_present():
        notes.append(f"{doc}:{block.first_line}: skipped: the shared data folder is absent")
        return []
    if re.search(r"\bpython3\b", text) and not setting.has_python:
        notes.append(f"{doc}:{block.first_line}: skipped: the Python module is not built")
        return []
    if re.search(r"pkg-config .*korvex", text) and not setting.install():
        notes.append(f"{doc}:{block.first_line}: skipped: no installation of this build to "
                     "compile against")
        return []
    for line_number, command, expected in commands:
        where = f"{doc}:{line_number}: $ {command}"
        try:
            done = subprocess.run(["bash", "-c", command], cwd=work, env=setting.environment,
                                  stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                  stderr=subprocess.STDOUT, timeout=COMMAND_TIMEOUT)
        except subprocess.TimeoutExpired:
            failures.append(f"{where}\n  did not end within {COMMAND_TIMEOUT} s")
            continue
        actual = done.stdout.decode("utf-8", "backslashreplace").split("\n")
        if actual and actual[-1] == "":
            actual.pop()
        if done.returncode != 0 or not output_matches(expected, actual):
            status = f" (exit status {done.returncode})" if done.returncode != 0 else ""
            failures.append(f"{where}\n  expected:\n{indented(expected)}\n  actual{status}:\n"
                            f"{indented(actual)}")
    return failures


def check_part_of(setting, doc, block):
    path = os.path.join(setting.source, block.part_of)
    try:
        with open(path, encoding="utf-8") as source:
            lines = [line.rstrip() for line in source.read().split("\n")]
    except OSError as problem:
        return [f"{doc}:{block.first_line}: {block.part_of}: {problem.strerror}"]
    wanted = [line.rstrip() for line in block.lines]
    if not any(lines[k:k + len(wanted)] == wanted for k in range(len(lines) - len(wanted) + 1)):
        return [f"{doc}:{block.first_line}: the block is no part of {block.part_of}\n"
                f"  expected (the block):\n{indented(wanted)}\n  actual ({block.part_of}):\n"
                f"{indented(lines)}"]
    return []


LINK = re.compile(r"\]\(([^)\s]+)\)")


def heading_anchor(heading):
    """The anchor a Markdown renderer gives a heading: lower case, punctuation dropped, blanks as
    hyphens."""
    text = heading.strip().lower()
    text = re.sub(r"[^\w\- ]", "", text)
    return text.replace(" ", "-")


def anchors_of(path):
    with open(path, encoding="utf-8") as source:
        lines = source.read().split("\n")
    anchors = set()
    in_block = False
    for line in lines:
        if FENCE.match(line) or (in_block and line.startswith("```")):
            in_block = not in_block
        elif not in_block and line.startswith("#"):
            anchors.add(heading_anchor(line.lstrip("#")))
    return anchors


def check_links(setting, doc, doc_path):
    """Every link to a file of the repository (and to a heading in it) leads somewhere."""
    failures = []
    with open(doc_path, encoding="utf-8") as source:
        lines = source.read().split("\n")
    for number, line in enumerate(lines, 1):
        for target in LINK.findall(line):
            if re.match(r"[a-z]+:", target):
                continue  # another site
            path, _, anchor = target.partition("#")
            linked = os.path.join(os.path.dirname(os.path.abspath(doc_path)), path) if path \
                else os.path.abspath(doc_path)
            if not os.path.exists(linked):
                failures.append(f"{doc}:{number}: the link {target} leads to no file")
            elif anchor and linked.endswith(".md") and anchor not in anchors_of(linked):
                failures.append(f"{doc}:{number}: the link {target} leads to no heading")
    return failures


def run_doc(setting, doc_path, doc_index, notes):
    doc = os.path.relpath(os.path.abspath(doc_path), setting.source)
    work = make_work_folder(setting, doc_index)
    failures = check_links(setting, doc, doc_path)
    session = None
    count = 0
    for block in read_blocks(doc_path):
        if block.write_to:
            with open(os.path.join(work, block.write_to), "w", encoding="utf-8") as out:
                out.write("\n".join(block.lines) + "\n")
        if block.part_of:
            failures += check_part_of(setting, doc, block)
        if block.kind == "console":
            count += 1
            failures += run_console(setting, doc, block, work, notes)
        elif block.kind == "pycon":
            count += 1
            if not setting.has_python:
                notes.append(f"{doc}:{block.first_line}: skipped: the Python module is not built")
                continue
            if session is None:
                session = PythonSession(setting.python_environment, work)
            failures += session.run(doc, block)
    if session is not None:
        session.close()
    return count, failures


def main():
    if sys.argv[1:] == ["--python-session"]:
        python_session()
        return 0
    parser = argparse.ArgumentParser(description="Runs the examples of the documentation.")
    parser.add_argument("--source", required=True, help="the repository's top folder")
    parser.add_argument("--data", help="the shared data folder (../shared/data)")
    parser.add_argument("--program", action="append", default=[], metavar="NAME=PATH",
                        help="a program the examples run by NAME")
    parser.add_argument("--python-module-dir", help="the folder holding the built module")
    parser.add_argument("--python-env", action="append", default=[], metavar="NAME=VALUE",
                        help="an environment setting for the Python examples alone")
    parser.add_argument("--install-from", help="a build folder to install for the C++ examples")
    parser.add_argument("--cxx-flags", help="flags added to every c++ command of the examples")
    parser.add_argument("docs", nargs="+", help="the Markdown files")
    arguments = parser.parse_args()

    scratch = tempfile.mkdtemp(prefix="korvex-docs-",
                               dir=os.environ.get("TEST_TMPDIR") or os.environ.get("TMPDIR"))
    setting = Setting(arguments, scratch)
    notes = []
    failures = []
    examples = 0
    for index, doc_path in enumerate(arguments.docs):
        count, found = run_doc(setting, doc_path, index, notes)
        examples += count
        failures += found
    for note in notes:
        print(note)
    for failure in failures:
        print(failure, file=sys.stderr)
    print(f"{examples} example blocks in {len(arguments.docs)} files, {len(failures)} failing")
    if failures:
        print(f"scratch folder kept: {scratch}", file=sys.stderr)
        return 1
    shutil.rmtree(scratch)
    return 0


if __name__ == "__main__":
    sys.exit(main())
