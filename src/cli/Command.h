#pragma once

#include <QCommandLineOption>
#include <QString>
#include <functional>
#include <string>
#include <vector>

class TCliInvocation;

// A positional argument of a command, as its help lists it.
struct TCliArgument {
  QString Name;  // as the usage shows it: "SONG.rx"
  QString Description;
  bool Optional = false;  // optional ones come after the required ones
};

// One subcommand of ruxbeat-cli. The command line is parsed for it before Run is called:
// `--help` is answered, and an unknown option, a missing or extra positional argument, an
// option given twice or a value missing after an option are refused with the usage and exit
// status 2. Run checks the values themselves and returns the exit status (0 success,
// 1 failure, 2 wrong usage: see TCliInvocation::UsageError).
struct TCliCommand {
  std::string Name;
  std::string Synopsis;  // one line after "Usage: ruxbeat-cli ", e.g. "info SONG.rx [--json]"
  // One short sentence (under 70 characters), shown in the command list and the command's help.
  QString Description;
  std::vector<QCommandLineOption> Options;
  std::vector<TCliArgument> Arguments;
  std::function<int(const TCliInvocation&)> Run;
};

// Each command registers itself from its own source file with a static TCliRegistration.
std::vector<TCliCommand>& CliCommands();

struct TCliRegistration {
  explicit TCliRegistration(TCliCommand command) { CliCommands().push_back(std::move(command)); }
};
