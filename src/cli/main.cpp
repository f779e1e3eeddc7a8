/*
 * Parses only the program's own options and the command's name, then hands the remaining arguments
 * to the named command from the CliCommands registry. Because options after the first positional
 * argument are kept positional, "ruxbeat-cli play --help" reaches the command as ["--help"] rather
 * than triggering the program's help. Each run of a command gets a fresh parser and
 * TCliInvocation. Usage errors print the reason plus the full usage to stderr and exit with status
 * 2.
 */
#include <QCommandLineParser>
#include <QCoreApplication>
#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "cli/CliInvocation.h"
#include "cli/Command.h"

// A function-local static is built on first call, regardless of static initialisation order;
// commands are looked up here by exact name.
std::vector<TCliCommand>& CliCommands() {
  static std::vector<TCliCommand> commands;
  return commands;
}

namespace {

const QCommandLineOption HelpOption({"h", "help"}, "Shows this help and exits.");
const QCommandLineOption VersionOption("version", "Shows the version and exits.");

// The program's own usage: its options and the list of commands.
std::string Usage(const QCommandLineParser& parser) {
  // Qt's first line names the program as it was started, perhaps by a long path.
  const QString help = parser.helpText();
  // mid keeps Qt's help from its first newline on, that newline included, so only the first line
  // is replaced by the fixed program name.
  std::string text = "Usage: ruxbeat-cli [options] COMMAND [ARGS...]" +
                     help.mid(help.indexOf('\n')).toStdString() + "\nCommands:\n";
  std::vector<const TCliCommand*> commands;
  // Width is the longest name, so descriptions line up: with "play" and "render", width is 6 and
  // "play" gets 6-4+2 = 4 spaces.
  std::size_t width = 0;
  for (const TCliCommand& c : CliCommands()) {
    commands.push_back(&c);
    width = std::max(width, c.Name.size());
  }
  std::sort(commands.begin(), commands.end(),
            [](const TCliCommand* a, const TCliCommand* b) { return a->Name < b->Name; });
  for (const TCliCommand* c : commands) {
    text += "  " + c->Name + std::string(width - c->Name.size() + 2, ' ') +
            c->Description.toStdString() + "\n";
  }
  text += "\nSee 'ruxbeat-cli COMMAND --help' for the options of a command.\n";
  return text;
}

int UsageError(const QCommandLineParser& parser, const std::string& reason) {
  std::fprintf(stderr, "ruxbeat-cli: %s\n\n%s", reason.c_str(), Usage(parser).c_str());
  return 2;
}

const TCliCommand* FindCommand(const QString& name) {
  for (const TCliCommand& c : CliCommands()) {
    if (QString::fromStdString(c.Name) == name) return &c;
  }
  return nullptr;
}

int RunCommand(const TCliCommand& command, const QStringList& args) {
  QCommandLineParser parser;
  TCliInvocation invocation(command, parser);
  // A status from Parse ends the command without running it; otherwise Run receives the parsed
  // invocation.
  if (const std::optional<int> status = invocation.Parse(args)) return *status;
  return command.Run(invocation);
}

}  // namespace

int main(int argc, char** argv) {
  TCliInvocation::KeepRawArguments(argc, argv);
  QCoreApplication app(argc, argv);
  QCoreApplication::setOrganizationName("Ruxbeat");
  QCoreApplication::setApplicationName("Ruxbeat");
  QCoreApplication::setApplicationVersion(RUXBEAT_VERSION);

  QCommandLineParser parser;
  parser.setApplicationDescription("Plays, describes and renders Ruxbeat songs.");
  parser.addOption(HelpOption);
  parser.addOption(VersionOption);
  parser.addPositionalArgument("COMMAND", "The command to run, one of those below.",
                               "COMMAND [ARGS...]");
  // Everything from the command's name on belongs to the command.
  parser.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsPositionalArguments);
  if (!parser.parse(QCoreApplication::arguments()))
    return UsageError(parser, parser.errorText().toStdString());
  if (parser.isSet(HelpOption)) {
    std::fputs(Usage(parser).c_str(), stdout);
    return 0;
  }
  if (parser.isSet(VersionOption)) {
    std::printf("ruxbeat-cli %s\n", RUXBEAT_VERSION);
    return 0;
  }
  QStringList args = parser.positionalArguments();
  if (args.isEmpty()) return UsageError(parser, "No command given.");
  // The name is removed so that the command sees only its own arguments.
  const QString name = args.takeFirst();
  // `help` and `help COMMAND` are the same as `--help` and `COMMAND --help`.
  if (name == "help") {
    if (args.isEmpty()) {
      std::fputs(Usage(parser).c_str(), stdout);
      return 0;
    }
    // With several words or an unknown name, the error quotes all words joined by spaces: "help
    // foo bar" reports 'foo bar'.
    if (args.size() == 1 && FindCommand(args.front()))
      return RunCommand(*FindCommand(args.front()), {"--help"});
    return UsageError(parser, "Unknown command '" + args.join(' ').toStdString() + "'.");
  }
  const TCliCommand* command = FindCommand(name);
  if (!command) return UsageError(parser, "Unknown command '" + name.toStdString() + "'.");
  return RunCommand(*command, args);
}
