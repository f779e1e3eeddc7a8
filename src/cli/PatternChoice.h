#pragma once

#include <QCommandLineOption>
#include <optional>

class TCliInvocation;

// `--pattern N [--repeats K]` of the exporting commands: one pattern (an index, as `info`
// lists them) K times instead of the song's sequence.
QCommandLineOption PatternOption();
QCommandLineOption RepeatsOption();

// False after a usage error (a value that is not a whole number in range, --repeats without
// --pattern), with `status` set; else `pattern` and `repeats` hold what was asked (repeats 1
// when not given).
bool ParsePatternChoice(const TCliInvocation& args, std::optional<int>& pattern, int& repeats,
                        int& status);
