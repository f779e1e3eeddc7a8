#!/usr/bin/env bash
# The bash completion of ruxbeat-cli: commands, options, option values and file names, and
# for every command exactly the options its --help lists.
# Usage: completion-test.sh RUXBEAT-CLI COMPLETION-SCRIPT
set -uo pipefail
cli=$(realpath "$1")
# shellcheck source=/dev/null
source "$2"
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

# What pressing Tab after LINE offers, sorted, one line.
offered() {
  local line=$1
  read -r -a COMP_WORDS <<<"$line"
  [[ $line == *" " ]] && COMP_WORDS+=("")
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMP_LINE=$line COMP_POINT=${#line}
  COMPREPLY=()
  _ruxbeat_cli
  printf '%s\n' "${COMPREPLY[@]}" | sed '/^$/d' | sort | tr '\n' ' ' | sed 's/ $//'
}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
touch a.wav b.rx c.mid notes.txt
mkdir kit

commands=$("$cli" --help | sed -n '/^Commands:/,/^$/p' | grep -E '^  [a-z]' | awk '{print $1}')
all_commands=$(printf '%s\nhelp\n' "$commands" | sort | tr '\n' ' ' | sed 's/ $//')

cases=(
  "ruxbeat-cli |$all_commands"
  "ruxbeat-cli re|render"
  "ruxbeat-cli --|--help --version"
  "ruxbeat-cli help |${all_commands/help /}"
  "ruxbeat-cli help mi|midi midi-ports"
  "ruxbeat-cli help midi |"
  "ruxbeat-cli info |b.rx kit"
  "ruxbeat-cli render b.rx --r|--rate --repeats"
  "ruxbeat-cli render b.rx --rate |44100 48000 88200 96000"
  "ruxbeat-cli render b.rx --bits 3|32"
  "ruxbeat-cli render b.rx -o |a.wav kit"
  "ruxbeat-cli midi b.rx --output |c.mid kit"
  "ruxbeat-cli groove --kit |kit"
  "ruxbeat-cli play b.rx --pattern |"
  "ruxbeat-cli play b.rx --m|--midi-out"
  "ruxbeat-cli info b.rx --|--help --json"
  "ruxbeat-cli import-midi c.mid --channel |$(printf '%s\n' {1..16} all | sort | tr '\n' ' ' | sed 's/ $//')"
  "ruxbeat-cli import-midi c.mid --channel 1|1 10 11 12 13 14 15 16"
)
for c in "${cases[@]}"; do
  line=${c%%|*} expected=${c#*|}
  got=$(offered "$line")
  [ "$got" = "$expected" ] || fail "'$line<Tab>' offers '$got', expected '$expected'"
done

# Every command's options as its own --help lists them, no more and no fewer.
for command in $commands; do
  expected=$("$cli" "$command" --help | grep -E '^  -' |
    grep -oE -- '(^|[ ,])--?[A-Za-z][-A-Za-z]*' | tr -d ' ,' | sort | tr '\n' ' ' | sed 's/ $//')
  got=$(offered "ruxbeat-cli $command -")
  [ "$got" = "$expected" ] || fail "'ruxbeat-cli $command -<Tab>' offers '$got', expected '$expected'"
done

[ "$failures" -eq 0 ] || exit 1
echo "The completion offers what the help lists (${#cases[@]} cases and every command's options)."
