#!/usr/bin/env python3
"""Writes the manual pages of ruxbeat and ruxbeat-cli and the bash completion of ruxbeat-cli
from the programs' own --help, so none of them can say other than the programs do.

make-manuals.py --window PATH --cli PATH --version V --datadir DIR --date YYYY-MM-DD --out DIR

Writes ruxbeat.1, ruxbeat-cli.1 (and their .gz, compressed reproducibly) and ruxbeat-cli.bash
into DIR. Only what --help cannot say (environment, exit statuses, files) is written here.
"""

import argparse
import gzip
import os
import re
import subprocess
import sys


def run_help(program, *args):
    result = subprocess.run([program, *args], capture_output=True, text=True,
                            env=dict(os.environ, QT_QPA_PLATFORM="offscreen"))
    if result.returncode != 0:
        sys.exit(f"{program} {' '.join(args)} failed with {result.returncode}: {result.stderr}")
    return result.stdout


class Help:
    """One --help text: usage line, description, and its sections of (term, text) entries."""

    def __init__(self, text):
        lines = text.rstrip("\n").split("\n")
        if not lines[0].startswith("Usage: "):
            sys.exit(f"not a help text: {lines[0]!r}")
        self.usage = lines[0][len("Usage: "):]
        self.description = []
        self.sections = {}
        self.footer = []
        i = 1
        while i < len(lines) and lines[i].strip():
            self.description.append(lines[i].strip())
            i += 1
        section = None
        column = 0
        for line in lines[i:]:
            if not line.strip():
                continue
            heading = re.fullmatch(r"(\w[\w ]*):", line)
            if heading:
                section = heading.group(1)
                self.sections[section] = []
                column = 0
                continue
            entry = re.fullmatch(r"  (\S.*?)  +(\S.*)", line)
            if section and entry and (column == 0 or line.index(entry.group(2)) == column):
                column = line.index(entry.group(2))
                self.sections[section].append([entry.group(1), entry.group(2)])
            elif section and column and line.startswith(" " * column):
                self.sections[section][-1][1] += " " + line.strip()
            else:
                section = None
                self.footer.append(line.strip())

    def options(self):
        """(names, value name or None, text) for each option."""
        found = []
        for term, text in self.sections.get("Options", []):
            value = re.search(r"<([^>]+)>", term)
            names = [n.strip() for n in re.sub(r"<[^>]+>", "", term).split(",")]
            found.append((names, value.group(1) if value else None, text))
        return found

    def arguments(self):
        return self.sections.get("Arguments", [])


# --- roff -----------------------------------------------------------------------------------

def roff(text):
    text = text.replace("\\", "\\e").replace("-", "\\-")
    if text[:1] in (".", "'"):
        text = "\\&" + text
    return text


def roff_synopsis(usage):
    """The usage line with the program name bold, option names bold and the rest italic."""
    words = []
    for word in usage.split(" "):
        m = re.fullmatch(r"(\[*)(.*?)(\]*(?:\.\.\.)?\]*)", word)
        lead, core, tail = m.groups()
        if core.startswith("-") or core in ("ruxbeat", "ruxbeat-cli") or re.fullmatch(r"[a-z]+", core):
            core = f"\\fB{roff(core)}\\fR"
        elif core:
            core = f"\\fI{roff(core)}\\fR"
        words.append(f"{lead}{core}{roff(tail)}")
    return " ".join(words)


def roff_options(help_text, out):
    for names, value, text in help_text.options():
        term = ", ".join(f"\\fB{roff(n)}\\fR" for n in names)
        if value:
            term += f" \\fI{roff(value)}\\fR"
        out += [".TP", term, roff(text)]
    for name, text in help_text.arguments():
        out += [".TP", f"\\fI{roff(name)}\\fR", roff(text)]


def header(name, version, date, title):
    # Left-aligned and without hyphenation: synopses and option names read as typed.
    return [f'.TH {name.upper()} 1 "{date}" "Ruxbeat {version}" "{title}"', ".ad l", ".nh"]


def name_line(program, description):
    summary = description[0].rstrip(".")
    return [".SH NAME", f"{program} \\- {roff(summary[0].lower() + summary[1:])}"]


ENVIRONMENT_AUDIO = [
    ".TP", "\\fBRUXBEAT_AUDIO_DEVICE\\fR",
    "The audio output to open: \\fBnull\\fR for silence, \\fBcapture:\\fR\\fIFILE\\fR to "
    "write what would sound to the WAV file \\fIFILE\\fR, or an output's index, its name or a "
    "part of its name as \\fBruxbeat\\-cli devices\\fR lists them. Without it the output "
    "stored in the settings is opened, and without that the system's default.",
    ".TP", "\\fBRUXBEAT_CONFIG_DIR\\fR",
    "A folder to keep the settings in, as \\fIRuxbeat/Ruxbeat.ini\\fR, instead of the "
    "user's configuration folder.",
    ".TP", "\\fBXDG_CONFIG_HOME\\fR",
    "The user's configuration folder (\\fI~/.config\\fR when unset).",
]

EXIT_STATUS_CLI = [
    ".SH EXIT STATUS",
    ".TP", "\\fB0\\fR", "The command did what it was asked.",
    ".TP", "\\fB1\\fR",
    "It failed: a file could not be read or written, the audio output could not be opened, "
    "or nothing in the song sounds, so no file was written. The reason is written to "
    "standard error.",
    ".TP", "\\fB2\\fR",
    "Wrong usage: an unknown command or option, a missing or extra argument, a bad value. "
    "The usage is written to standard error.",
]


def files_section(datadir, window):
    demo = f"{datadir}/ruxbeat/demo"
    out = [".SH FILES",
           ".TP", f"\\fI{roff(demo)}/demo.rx\\fR",
           "The demo song" + (", which \\fBFile\\fR, \\fBOpen demo song\\fR opens." if window
                              else "."),
           ".TP", f"\\fI{roff(demo)}/drumsamples/\\fR",
           "The demo drum kit" + ("." if window else
                                  ", which \\fBgroove\\fR plays unless \\fB\\-\\-kit\\fR "
                                  "names another."),
           ".TP", "\\fI~/.config/Ruxbeat/Ruxbeat.ini\\fR",
           "The settings, shared by the window and the command-line tool."]
    if window:
        out += [".TP", "\\fISONG\\fR\\fB.rx.~1~\\fR ... \\fISONG\\fR\\fB.rx.~5~\\fR",
                "Backup copies of a song, kept beside it when it is saved; 1 is the oldest. "
                "The oldest one goes to the desktop trash when a sixth would be made."]
    return out


def cli_page(cli, version, date, datadir):
    main = Help(run_help(cli, "--help"))
    commands = main.sections.get("Commands", [])
    out = header("ruxbeat-cli", version, date, "User Commands")
    out += name_line("ruxbeat-cli", main.description)
    out += [".SH SYNOPSIS", roff_synopsis(main.usage)]
    for name, _ in commands:
        usage = Help(run_help(cli, name, "--help")).usage
        out += [".br", roff_synopsis(usage)]
    out += [".SH DESCRIPTION", roff(" ".join(main.description)),
            ".PP", roff(" ".join(main.footer)),
            ".SH OPTIONS"]
    roff_options(main, out)
    out += [".SH COMMANDS"]
    for name, summary in commands:
        command = Help(run_help(cli, name, "--help"))
        out += [f".SS {name}", roff_synopsis(command.usage), ".PP",
                roff(" ".join(command.description))]
        roff_options(command, out)
    out += [".SH ENVIRONMENT"] + ENVIRONMENT_AUDIO + EXIT_STATUS_CLI
    out += files_section(datadir, window=False)
    out += [".SH SEE ALSO", "\\fBruxbeat\\fR(1)"]
    return out, main, commands


def window_page(window, version, date, datadir):
    main = Help(run_help(window, "--help"))
    out = header("ruxbeat", version, date, "User Commands")
    out += name_line("ruxbeat", main.description)
    out += [".SH SYNOPSIS", roff_synopsis(main.usage), ".SH DESCRIPTION",
            roff(" ".join(main.description)),
            ".PP",
            "The toolkit's own options, such as \\fB\\-platform\\fR and \\fB\\-style\\fR, "
            "are accepted as well.",
            ".SH OPTIONS"]
    roff_options(main, out)
    out += [".SH ENVIRONMENT"] + ENVIRONMENT_AUDIO + [
        ".TP", "\\fBXDG_DATA_HOME\\fR",
        "The user's data folder, whose \\fITrash\\fR receives the oldest backup copy of a "
        "song (\\fI~/.local/share\\fR when unset).",
        ".SH EXIT STATUS",
        "\\fB0\\fR when the window was closed or an option above answered; \\fB1\\fR when the "
        "audio output could not be opened at start-up (the reason is shown first)."]
    out += files_section(datadir, window=True)
    out += [".SH SEE ALSO", "\\fBruxbeat\\-cli\\fR(1)"]
    return out


# --- bash completion ------------------------------------------------------------------------

def choice_words(choices, text):
    """The words to offer for a usage line's "A|B|C". A name in capitals ("N" in "N|all") stands
    for a value rather than being one: it becomes the numbers of the option's "1 to 16", or
    nothing."""
    words = []
    for word in choices.split("|"):
        if not word.isupper():
            words.append(word)
            continue
        span = re.search(r"(\d+) to (\d+)", text)
        if span:
            words += [str(n) for n in range(int(span.group(1)), int(span.group(2)) + 1)]
    return words


def completion(cli):
    main = Help(run_help(cli, "--help"))
    commands = [name for name, _ in main.sections.get("Commands", [])]
    lines = [
        "# bash completion for ruxbeat-cli, written from its --help by the build.",
        "",
        "_ruxbeat_cli_files() {",
        "  # $1: a glob for files (empty: any file); folders are always offered.",
        "  local IFS=$'\\n'",
        "  compopt -o filenames 2>/dev/null",
        '  if [[ -n $1 ]]; then',
        '    COMPREPLY=($(compgen -d -- "$cur") $(compgen -f -X "!$1" -- "$cur"))',
        "  else",
        '    COMPREPLY=($(compgen -f -- "$cur"))',
        "  fi",
        "}",
        "",
        "_ruxbeat_cli() {",
        "  local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD - 1]}",
        "  local command='' i",
        "  COMPREPLY=()",
        "  for ((i = 1; i < COMP_CWORD; i++)); do",
        "    case ${COMP_WORDS[i]} in",
        "      -*) ;;",
        "      *) command=${COMP_WORDS[i]}; break ;;",
        "    esac",
        "  done",
        '  if [[ -z $command ]]; then',
        '    if [[ $cur == -* ]]; then',
        '      COMPREPLY=($(compgen -W "%s" -- "$cur"))' % " ".join(
            n for names, _, _ in main.options() for n in names),
        "    else",
        '      COMPREPLY=($(compgen -W "%s" -- "$cur"))' % " ".join(commands + ["help"]),
        "    fi",
        "    return",
        "  fi",
        '  case $command in',
        '    help)',
        '      [[ $prev == help ]] && COMPREPLY=($(compgen -W "%s" -- "$cur"))' % " ".join(commands),
        "      return ;;",
    ]
    for name in commands:
        command = Help(run_help(cli, name, "--help"))
        # Values listed in the usage line, "--rate 44100|48000", are offered as they stand.
        choices = dict(re.findall(r"(--[\w-]+) ([\w.]+(?:\|[\w.]+)+)", command.usage))
        value_cases = []
        flags = []
        for names, value, text in command.options():
            flags += names
            if not value:
                continue
            pattern = "|".join(names)
            long_name = next(n for n in names if n.startswith("--"))
            if long_name in choices:
                words = " ".join(choice_words(choices[long_name], text))
                action = 'COMPREPLY=($(compgen -W "%s" -- "$cur"))' % words
            elif value.endswith("DIR"):
                action = 'compopt -o filenames 2>/dev/null; COMPREPLY=($(compgen -d -- "$cur"))'
            elif "." in value:
                action = "_ruxbeat_cli_files '*.%s'" % value.rsplit(".", 1)[1]
            else:
                action = ":"  # a number or a word: nothing to offer
            value_cases.append(f"        {pattern}) {action}; return ;;")
        arguments = command.arguments()
        if arguments and "." in arguments[0][0]:
            positional = "_ruxbeat_cli_files '*.%s'" % arguments[0][0].rsplit(".", 1)[1]
        elif arguments:
            positional = "_ruxbeat_cli_files ''"
        else:
            positional = ":"
        lines += [f"    {name})",
                  "      case $prev in"] + value_cases + [
                  "      esac",
                  '      if [[ $cur == -* ]]; then',
                  '        COMPREPLY=($(compgen -W "%s" -- "$cur"))' % " ".join(flags),
                  "      else",
                  f"        {positional}",
                  "      fi",
                  "      ;;"]
    lines += ["  esac", "}", "complete -F _ruxbeat_cli ruxbeat-cli", ""]
    return "\n".join(lines)


def write(path, text):
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)


def write_page(out_dir, name, lines):
    text = "\n".join(lines) + "\n"
    write(os.path.join(out_dir, name), text)
    # No name and no time stamp in the header: the same page compresses to the same bytes.
    with open(os.path.join(out_dir, name + ".gz"), "wb") as raw:
        with gzip.GzipFile(filename="", mode="wb", compresslevel=9, fileobj=raw, mtime=0) as f:
            f.write(text.encode("utf-8"))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--window", required=True)
    parser.add_argument("--cli", required=True)
    parser.add_argument("--version", required=True)
    parser.add_argument("--datadir", required=True)
    parser.add_argument("--date", required=True)
    parser.add_argument("--out", required=True)
    a = parser.parse_args()
    os.makedirs(a.out, exist_ok=True)
    cli, _, _ = cli_page(a.cli, a.version, a.date, a.datadir)
    write_page(a.out, "ruxbeat-cli.1", cli)
    write_page(a.out, "ruxbeat.1", window_page(a.window, a.version, a.date, a.datadir))
    write(os.path.join(a.out, "ruxbeat-cli.bash"), completion(a.cli))


if __name__ == "__main__":
    main()
