# shellcheck shell=bash
# Sourced by every script that cleans up on exit: add_exit_trap COMMAND runs COMMAND when the
# script exits, after the clean-ups added before it. A plain `trap ... EXIT` replaces whatever was
# there, so a script that sourced a helper starting a server (Xvfb, PulseAudio) and then set its
# own trap would leave that server running. A clean-up that fails does not keep the others from
# running.

add_exit_trap() {
  local command="$1" previous="" listed
  listed="$(trap -p EXIT)"
  # trap -p prints a command that would set the trap again, quoted for the shell: let the shell
  # unquote it. The newest clean-up (usually of the innermost resource) runs first.
  if [ -n "$listed" ]; then
    eval "set -- $listed"
    previous="$3"
  fi
  if [ -n "$previous" ]; then
    # shellcheck disable=SC2064
    trap "{ $command; } || true; $previous" EXIT
  else
    # shellcheck disable=SC2064
    trap "{ $command; } || true" EXIT
  fi
}
