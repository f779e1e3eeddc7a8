#pragma once

#include <functional>
#include <string>
#include <vector>

// One subcommand of ruxbeat-cli. Run gets the arguments after the command name and returns
// the process exit status (0 success, 1 failure, 2 wrong usage).
struct TCliCommand {
  std::string Name;
  std::string Usage;  // one line, shown by `ruxbeat-cli --help`
  std::function<int(const std::vector<std::string>& args)> Run;
};

// Each command registers itself from its own source file with a static TCliRegistration.
std::vector<TCliCommand>& CliCommands();

struct TCliRegistration {
  explicit TCliRegistration(TCliCommand command) { CliCommands().push_back(std::move(command)); }
};
