#include "cli/CliInvocation.h"

#include <QFile>
#include <cstdio>
#include <vector>

#include "cli/ArgumentBytes.h"
#include "cli/Command.h"

namespace {

const QCommandLineOption HelpOption({"h", "help"}, "Shows this help and exits.");

// As typed: "-o", "--output".
std::string Dashed(const QString& name) {
  return (name.size() == 1 ? "-" : "--") + name.toStdString();
}

std::vector<std::string>& RawArguments() {
  static std::vector<std::string> arguments;
  return arguments;
}

// `value` as the bytes it was typed as. Decoding the command line replaces bytes that are not
// valid UTF-8, so a file name holding them is found again among the raw arguments (whole, or
// after the "=" of "--option=value").
std::string TypedBytes(const QString& value) {
  if (!ArgumentsAreBytes()) return value.toStdString();
  for (const std::string& raw : RawArguments()) {
    std::vector<std::string> candidates{raw};
    const std::size_t equals = raw.find('=');
    if (raw.rfind("--", 0) == 0 && equals != std::string::npos)
      candidates.push_back(raw.substr(equals + 1));
    for (const std::string& candidate : candidates) {
      if (QString::fromLocal8Bit(candidate.data(), static_cast<qsizetype>(candidate.size())) ==
          value)
        return candidate;
    }
  }
  return QFile::encodeName(value).toStdString();
}

}  // namespace

void TCliInvocation::KeepRawArguments(int argc, char** argv) {
  RawArguments().assign(argv, argv + argc);
}

TCliInvocation::TCliInvocation(const TCliCommand& command, QCommandLineParser& parser)
    : Command(command), Parser(parser) {
  Parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsCompactedShortOptions);
  Parser.setApplicationDescription(Command.Description);
  Parser.addOption(HelpOption);
  for (const QCommandLineOption& option : Command.Options) Parser.addOption(option);
  for (const TCliArgument& argument : Command.Arguments) {
    Parser.addPositionalArgument(argument.Name, argument.Description,
                                 argument.Optional ? "[" + argument.Name + "]" : argument.Name);
  }
}

std::optional<int> TCliInvocation::Parse(const QStringList& args) {
  // The parser takes the first entry for the program's name.
  if (!Parser.parse(QStringList{"ruxbeat-cli"} + args))
    return UsageError(Parser.errorText().toStdString());
  if (Parser.isSet(HelpOption)) {
    std::fputs(Usage().c_str(), stdout);
    return 0;
  }
  // A second value would silently replace the first: refuse it rather than guess.
  const QStringList found = Parser.optionNames();
  for (const QCommandLineOption& option : Command.Options) {
    qsizetype count = 0;
    for (const QString& name : option.names()) count += found.count(name);
    if (count > 1)
      return UsageError("Option '" + Dashed(option.names().constLast()) +
                        "' given more than once.");
  }
  Positional = Parser.positionalArguments();
  qsizetype required = 0;
  for (const TCliArgument& argument : Command.Arguments) required += argument.Optional ? 0 : 1;
  if (Positional.size() < required)
    return UsageError("Missing " + Command.Arguments[Positional.size()].Name.toStdString() + ".");
  if (Positional.size() > static_cast<qsizetype>(Command.Arguments.size()))
    return UsageError("Unexpected argument '" +
                      Positional[static_cast<qsizetype>(Command.Arguments.size())].toStdString() +
                      "'.");
  for (qsizetype i = 0; i < Positional.size(); ++i) {
    if (Positional[i].isEmpty())
      return UsageError("Empty " + Command.Arguments[i].Name.toStdString() + ".");
  }
  return std::nullopt;
}

std::string TCliInvocation::Argument(int index) const {
  return index < Positional.size() ? TypedBytes(Positional[index]) : std::string();
}

bool TCliInvocation::IsSet(const QString& option) const {
  return Parser.isSet(option);
}

std::optional<std::string> TCliInvocation::Value(const QString& option) const {
  if (!Parser.isSet(option)) return std::nullopt;
  return TypedBytes(Parser.value(option));
}

std::string TCliInvocation::Usage() const {
  // Qt's first line puts "[options]" before the arguments; ours reads as the command is typed.
  const QString help = Parser.helpText();
  const qsizetype lineEnd = help.indexOf('\n');
  return "Usage: ruxbeat-cli " + Command.Synopsis + help.mid(lineEnd).toStdString();
}

int TCliInvocation::UsageError(const std::string& reason) const {
  std::fprintf(stderr, "ruxbeat-cli %s: %s\n\n%s", Command.Name.c_str(), reason.c_str(),
               Usage().c_str());
  return 2;
}
