// The conventions every command of ruxbeat-cli follows: --help and COMMAND --help print the
// usage with a line per option on stdout, --version the version, and a wrong command line
// exits 2 with the reason and the usage on stderr.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "CliFixture.h"

namespace {

using namespace cli_test;

// Each test gets its own folder from TestFolder, removed afterwards; Run starts the CLI with its
// output files in that folder.
class CommandLine : public ::testing::Test {
 protected:
  void SetUp() override { Folder = TestFolder("ruxbeat-cli-line"); }
  void TearDown() override { fs::remove_all(Folder); }

  TRun Run(const std::vector<std::string>& args) const { return RunCli(args, Folder); }

  fs::path Folder;
};

// Splits on '\n' with getline: a final newline adds no empty line, while "a\n\nb" gives "a", "",
// "b".
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The names in the "Commands:" section of the program's help.
std::vector<std::string> CommandNames(const std::string& help) {
  std::vector<std::string> names;
  bool inList = false;
  // The list starts after a line that is exactly "Commands:" and ends at the first line without a
  // two-space indent. A blank line or another section header therefore ends it.
  for (const std::string& line : Lines(help)) {
    if (line == "Commands:") {
      inList = true;
    } else if (inList && line.starts_with("  ")) {
      // Takes the text from column 2 up to the next space: "  render  Writes..." gives "render".
      // With no space after the name, find returns npos and substr keeps the rest of the line.
      names.push_back(line.substr(2, line.find(' ', 2) - 2));
    } else {
      inList = false;
    }
  }
  return names;
}

// Whether some line of `help` lists `option` (as "  -o, --output <OUT.wav>  ...").
bool ListsOption(const std::string& help, const std::string& option) {
  for (const std::string& line : Lines(help)) {
    // Only lines indented by exactly 2 or 6 spaces count. The listed text runs up to the first
    // double space, so "  -o, --output <OUT.wav>  ..." lists "-o, --output <OUT.wav>". That
    // matches as a whole or through its ", --output <OUT.wav>" ending.
    const std::size_t start = line.find_first_not_of(' ');
    if (start == 2 || start == 6) {
      const std::string listed = line.substr(start, line.find("  ", start) - start);
      if (listed == option || listed.ends_with(", " + option)) return true;
    }
  }
  return false;
}

// The three spellings of help must give the same kind of answer; SCOPED_TRACE names the spelling
// that failed.
TEST_F(CommandLine, HelpListsTheOptionsAndEveryCommand) {
  for (const std::vector<std::string>& args :
       std::vector<std::vector<std::string>>{{"--help"}, {"-h"}, {"help"}}) {
    const TRun run = Run(args);
    SCOPED_TRACE(args[0]);
    EXPECT_EQ(run.Status, 0);
    EXPECT_EQ(run.Err, "");
    EXPECT_TRUE(run.Out.starts_with("Usage: ruxbeat-cli [options] COMMAND [ARGS...]\n")) << run.Out;
    EXPECT_TRUE(ListsOption(run.Out, "-h, --help")) << run.Out;
    EXPECT_TRUE(ListsOption(run.Out, "--version")) << run.Out;
    const std::vector<std::string> names = CommandNames(run.Out);
    // These four commands must be present; the help may list more.
    for (const char* name : {"groove", "info", "play", "render"})
      EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name << run.Out;
  }
}

// Every command the help lists answers --help with its own usage, as `help COMMAND` does.
TEST_F(CommandLine, EveryCommandHasItsOwnHelp) {
  // The names come from the program's own help, so a new command is checked without changing this
  // test. The ASSERT guards against a help text whose Commands section was not found at all.
  const std::vector<std::string> names = CommandNames(Run({"--help"}).Out);
  ASSERT_FALSE(names.empty());
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    const TRun run = Run({name, "--help"});
    EXPECT_EQ(run.Status, 0);
    EXPECT_EQ(run.Err, "");
    EXPECT_TRUE(run.Out.starts_with("Usage: ruxbeat-cli " + name)) << run.Out;
    EXPECT_TRUE(ListsOption(run.Out, "-h, --help")) << run.Out;
    // `help NAME` must print exactly what `NAME --help` prints.
    EXPECT_EQ(Run({"help", name}).Out, run.Out);
  }
}

// For each command, the options and arguments its help must show, each in the form ListsOption
// matches.
TEST_F(CommandLine, CommandHelpHasALinePerOption) {
  const std::map<std::string, std::vector<std::string>> options = {
      {"groove", {"--kit <DIR>", "--bars <N>"}},
      {"info", {"--json", "SONG.rx"}},
      {"play", {"--pattern <N>", "--loop", "--resume", "SONG.rx"}},
      {"render",
       {"-o, --output <OUT.wav>", "--rate <HZ>", "--channels <N>", "--bits <N>", "--split",
        "--humanize <LEVEL>", "--force", "SONG.rx"}},
  };
  for (const auto& [name, listed] : options) {
    // The help is answered before the song is asked for.
    const TRun run = Run({name, "-h"});
    SCOPED_TRACE(name);
    EXPECT_EQ(run.Status, 0);
    for (const std::string& option : listed) EXPECT_TRUE(ListsOption(run.Out, option)) << option;
  }
}

TEST_F(CommandLine, VersionIsTheProjectVersion) {
  const TRun run = Run({"--version"});
  EXPECT_EQ(run.Status, 0);
  EXPECT_EQ(run.Out, "ruxbeat-cli " RUXBEAT_VERSION "\n");
  EXPECT_EQ(run.Err, "");
}

// Every case exits 2, prints nothing on stdout and starts stderr with the reason, a blank line and
// a usage line. For no arguments that is "ruxbeat-cli: No command given.\n\nUsage: ruxbeat-cli
// [options] COMMAND [ARGS...]\n".
TEST_F(CommandLine, AWrongCommandLineExitsTwoWithTheReasonAndTheUsage) {
  struct TCase {
    std::vector<std::string> Args;
    std::string Reason;  // the first line of stderr
    std::string Usage;   // the line after the blank one
  };
  const std::string program = "Usage: ruxbeat-cli [options] COMMAND [ARGS...]";
  const std::string info = "Usage: ruxbeat-cli info SONG.rx [--json]";
  const std::string play =
      "Usage: ruxbeat-cli play SONG.rx [--pattern N] [--loop] [--resume] [--midi-out PORT] "
      "[--no-audio]";
  // Errors found before a command name carry the program's usage; those after it carry the
  // command's own, prefixed with its name. The option is quoted without its dashes.
  const std::vector<TCase> cases = {
      {{}, "ruxbeat-cli: No command given.", program},
      {{"bogus"}, "ruxbeat-cli: Unknown command 'bogus'.", program},
      {{"help", "bogus"}, "ruxbeat-cli: Unknown command 'bogus'.", program},
      {{"--frob"}, "ruxbeat-cli: Unknown option 'frob'.", program},
      {{"--frob", "info"}, "ruxbeat-cli: Unknown option 'frob'.", program},
      {{"info", "--frob", "a.rx"}, "ruxbeat-cli info: Unknown option 'frob'.", info},
      {{"info", "-x", "a.rx"}, "ruxbeat-cli info: Unknown option 'x'.", info},
      {{"info", "a.rx", "--json=yes"}, "ruxbeat-cli info: Unexpected value after '--json'.", info},
      {{"info", ""}, "ruxbeat-cli info: Empty SONG.rx.", info},
      {{"play", "a.rx", "--pattern"}, "ruxbeat-cli play: Missing value after '--pattern'.", play},
      {{"play", "a.rx", "--pattern", "1", "--pattern", "2"},
       "ruxbeat-cli play: Option '--pattern' given more than once.",
       play},
      {{"play", "--loop"}, "ruxbeat-cli play: Missing SONG.rx.", play},
  };
  for (const TCase& c : cases) {
    std::string args;
    // The arguments joined with spaces only label the trace, so an empty argument shows as a
    // doubled space.
    for (const std::string& a : c.Args) args += a + " ";
    SCOPED_TRACE(args);
    const TRun run = Run(c.Args);
    EXPECT_EQ(run.Status, 2);
    EXPECT_EQ(run.Out, "");
    EXPECT_TRUE(run.Err.starts_with(c.Reason + "\n\n" + c.Usage + "\n")) << run.Err;
  }
}

// After "--" a name that starts with a dash is a file name, not an option.
TEST_F(CommandLine, DoubleDashEndsTheOptions) {
  // Status 1, not 2: the command line was accepted and the failure came from opening "-odd.rx" as
  // a file.
  const TRun run = Run({"info", "--", "-odd.rx"});
  EXPECT_EQ(run.Status, 1);
  EXPECT_TRUE(run.Err.starts_with("Cannot open ")) << run.Err;
  EXPECT_NE(run.Err.find("-odd.rx: "), std::string::npos) << run.Err;
}

}  // namespace
