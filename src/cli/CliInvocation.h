#pragma once

#include <QCommandLineParser>
#include <QStringList>
#include <optional>
#include <string>

struct TCliCommand;

// One run of a command: its parsed command line, and the way to refuse it.
class TCliInvocation {
 public:
  // Declares the command's options and arguments on `parser`, which must outlive this.
  TCliInvocation(const TCliCommand& command, QCommandLineParser& parser);

  // The command line as the system gave it, before any conversion to text: file names that
  // are not valid UTF-8 are taken from here as they were typed. Called once by main.
  static void KeepRawArguments(int argc, char** argv);

  // Parses `args` (the arguments after the command name). Returns the exit status when the
  // command must not run: 0 after printing the help, 2 after a usage error.
  std::optional<int> Parse(const QStringList& args);

  // The positional argument at `index`, "" when not given. Arguments and values come back as
  // they were typed, byte for byte (file names need not be valid text).
  std::string Argument(int index) const;
  bool IsSet(const QString& option) const;
  // The option's value, if it was given.
  std::optional<std::string> Value(const QString& option) const;

  // The help: "Usage: ruxbeat-cli SYNOPSIS", the description, a line per option and argument.
  std::string Usage() const;
  // Prints "ruxbeat-cli NAME: reason" and the usage on stderr; returns 2 for the caller to exit.
  int UsageError(const std::string& reason) const;

 private:
  const TCliCommand& Command;
  QCommandLineParser& Parser;
  QStringList Positional;
};
