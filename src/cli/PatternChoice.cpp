/*
 * Provides the --pattern and --repeats options of the exporting commands and checks them together:
 * a pattern index from 0 to 1000000, and a repeat count from 1 to 1000000 that is accepted only
 * with a pattern.
 */
#include "cli/PatternChoice.h"

#include <charconv>
#include <string>

#include "cli/CliInvocation.h"

namespace {

// A whole decimal number within [low, high], nothing else.
std::optional<int> Bounded(const std::string& text, int low, int high) {
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars accepts no leading plus or space, and "12x" stops early and fails the end check; a
  // value outside int sets an error.
  if (error != std::errc() || end != text.data() + text.size() || value < low || value > high)
    return std::nullopt;
  return value;
}

}  // namespace

QCommandLineOption PatternOption() {
  return {"pattern", "Exports this pattern alone (0 is the first) instead of the song.", "N"};
}

QCommandLineOption RepeatsOption() {
  return {"repeats", "How many times the pattern plays (1 to 1000000, default 1).", "K"};
}

bool ParsePatternChoice(const TCliInvocation& args, std::optional<int>& pattern, int& repeats,
                        int& status) {
  repeats = 1;
  if (const std::optional<std::string> value = args.Value("pattern")) {
    pattern = Bounded(*value, 0, 1'000'000);
    if (!pattern) {
      status = args.UsageError("--pattern takes a pattern index: 0, 1, 2...");
      return false;
    }
  }
  if (const std::optional<std::string> value = args.Value("repeats")) {
    const std::optional<int> count = Bounded(*value, 1, 1'000'000);
    if (!count) {
      status = args.UsageError("--repeats takes a number from 1 to 1000000.");
      return false;
    }
    // The range is checked first, so "--repeats 5" alone gets this far and then fails, leaving
    // repeats at 1.
    if (!pattern) {
      status = args.UsageError("--repeats goes with --pattern.");
      return false;
    }
    repeats = *count;
  }
  return true;
}
