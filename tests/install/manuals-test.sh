#!/usr/bin/env bash
# The manual pages name every command and option the programs' --help lists, and groff finds
# nothing wrong in them; the window answers --help and --version without a display.
# Usage: manuals-test.sh RUXBEAT RUXBEAT-CLI DIR-WITH-THE-PAGES
set -euo pipefail
window=$1 cli=$2 pages=$3
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

# The option names in a --help text: "-o", "--output".
option_names() { grep -E '^  -' | grep -oE -- '(^|[ ,])--?[A-Za-z][-A-Za-z]*' | tr -d ' ,'; }

check_page() {  # PAGE NAME...
  local page=$1 text warnings
  shift
  warnings=$(LC_ALL=C.UTF-8 MANWIDTH=200 man --warnings -E UTF-8 -l -Tutf8 -Z "$page" 2>&1 >/dev/null)
  [ -z "$warnings" ] || fail "$page: groff warns: $warnings"
  text=$(LC_ALL=C.UTF-8 MANWIDTH=200 man -l "$page" 2>/dev/null | col -b)
  for name in "$@"; do
    grep -qF -- "$name" <<<"$text" || fail "$(basename "$page") does not mention $name"
  done
}

# The window's own options, answered before the toolkit looks for a display.
help=$(env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM= "$window" --help) ||
  fail "ruxbeat --help without a display failed"
[[ $help == "Usage: ruxbeat "* ]] || fail "ruxbeat --help: $help"
version=$(env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM= "$window" --version)
cli_version=$("$cli" --version)
[ "${version#ruxbeat }" = "${cli_version#ruxbeat-cli }" ] ||
  fail "versions differ: '$version' and '$cli_version'"
mapfile -t names < <(option_names <<<"$help")
[ ${#names[@]} -ge 2 ] || fail "no options found in ruxbeat --help"
check_page "$pages/ruxbeat.1" "${names[@]}" RUXBEAT_AUDIO_DEVICE "${version#ruxbeat }"

mapfile -t commands < <("$cli" --help | sed -n '/^Commands:/,/^$/p' | grep -E '^  [a-z]' | awk '{print $1}')
[ ${#commands[@]} -ge 5 ] || fail "too few commands found in ruxbeat-cli --help: ${commands[*]}"
names=("${commands[@]}")
mapfile -t -O ${#names[@]} names < <("$cli" --help | option_names)
for command in "${commands[@]}"; do
  mapfile -t -O ${#names[@]} names < <("$cli" "$command" --help | option_names)
  names+=("$("$cli" "$command" --help | head -1 | sed 's/^Usage: //')")
done
check_page "$pages/ruxbeat-cli.1" "${names[@]}" "EXIT STATUS" RUXBEAT_AUDIO_DEVICE

# The installed pages are the same text, compressed.
for page in ruxbeat.1 ruxbeat-cli.1; do
  cmp -s <(gzip -dc "$pages/$page.gz") "$pages/$page" || fail "$page.gz differs from $page"
done

[ "$failures" -eq 0 ] || exit 1
echo "The manual pages follow the help (${#names[@]} names checked)."
