#include <QCoreApplication>
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "cli/Command.h"

std::vector<TCliCommand>& CliCommands() {
  static std::vector<TCliCommand> commands;
  return commands;
}

static void PrintUsage(std::FILE* out) {
  std::fprintf(out, "Usage: ruxbeat-cli COMMAND [ARGS...]\n\nCommands:\n");
  auto commands = CliCommands();
  std::sort(commands.begin(), commands.end(),
            [](const TCliCommand& a, const TCliCommand& b) { return a.Name < b.Name; });
  for (const TCliCommand& c : commands) std::fprintf(out, "  %s\n", c.Usage.c_str());
}

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QCoreApplication::setOrganizationName("Ruxbeat");
  QCoreApplication::setApplicationName("Ruxbeat");
  if (argc < 2) {
    PrintUsage(stderr);
    return 2;
  }
  const std::string name = argv[1];
  if (name == "--help" || name == "-h" || name == "help") {
    PrintUsage(stdout);
    return 0;
  }
  for (const TCliCommand& c : CliCommands()) {
    if (c.Name == name) return c.Run(std::vector<std::string>(argv + 2, argv + argc));
  }
  std::fprintf(stderr, "ruxbeat-cli: unknown command \"%s\"\n\n", name.c_str());
  PrintUsage(stderr);
  return 2;
}
