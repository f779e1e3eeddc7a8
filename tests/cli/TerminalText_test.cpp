// Names and paths printed by ruxbeat-cli never reach the terminal as control sequences.
#include "cli/TerminalText.h"

#include <gtest/gtest.h>

#include <string>

#include "CliFixture.h"

namespace {

using namespace cli_test;

TEST(TerminalText, ControlsAndBrokenUtf8BecomeQuestionMarks) {
  struct TCase {
    std::string In;
    std::string Out;
  };
  const TCase cases[] = {
      {"Kick 1", "Kick 1"},
      {"Caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\xA5\x81", "Caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\xA5\x81"},
      {"\x1B[2JGone", "?[2JGone"},
      {"a\tb\nc\rd", "a?b?c?d"},
      {std::string("nul\0x", 5), "nul?x"},
      {"del\x7F", "del?"},
      {"c1 \xC2\x9B"
       "31m",
       "c1 ?31m"},  // CSI as a UTF-8 character
      {"raw \x9B"
       "31m \xE9t\xE9",
       "raw ?31m ?t?"},  // bytes that are no UTF-8
      {"cut \xE2\x82", "cut ??"},
      {"overlong \xC0\xAF", "overlong ??"},
      {"nbsp \xC2\xA0", "nbsp \xC2\xA0"},
  };
  for (const TCase& c : cases) EXPECT_EQ(TerminalText(c.In), c.Out) << c.In;
}

TEST(TerminalText, MessagesKeepTheirLineBreaksOnly) {
  EXPECT_EQ(TerminalMessage("Failed to load the following samples: \r\r/a\x1B[2J.wav"),
            "Failed to load the following samples: \n\n/a?[2J.wav");
  EXPECT_EQ(TerminalMessage("one\r\ntwo\nthree"), "one\ntwo?three");
}

// A song whose names hold escape sequences: the text summary and the render log show them
// harmless (the JSON escapes them by itself).
TEST(TerminalText, HostileNamesReachNoTerminal) {
  const fs::path folder = TestFolder("ruxbeat-cli-terminal");
  fs::copy_file(fs::path(RUXBEAT_DEMO_KIT_DIR) / "kick-1.wav", folder / "kick.wav");
  const fs::path song = folder / "evil.rx";
  WriteSong(song, {.Name = "Evil\x1B[2J", .Instrument = "Kick\x1B]0;owned\x07"});
  const TRun info = RunCli({"info", song.string()}, folder);
  ASSERT_EQ(info.Status, 0) << info.Err;
  EXPECT_TRUE(info.Out.starts_with("Song \"Evil?[2J\"\n")) << info.Out;
  EXPECT_NE(info.Out.find("  0 \"Kick?]0;owned?\": volume"), std::string::npos) << info.Out;

  const TRun render =
      RunCli({"render", song.string(), "-o", (folder / "out.wav").string(), "--split"}, folder,
             {{"RUXBEAT_CONFIG_DIR", (folder / "config").string()}});
  ASSERT_EQ(render.Status, 0) << render.Err;
  EXPECT_NE(render.Out.find("Mixing channels for instrument Kick?]0;owned?...OK\n"),
            std::string::npos)
      << render.Out;
  for (const std::string* text : {&info.Out, &info.Err, &render.Out, &render.Err})
    EXPECT_EQ(text->find_first_of("\x1B\x07"), std::string::npos) << *text;
  // The file keeps the instrument's real name: only what is printed changes.
  EXPECT_TRUE(fs::exists(folder / "out Kick\x1B]0;owned\x07.wav"));
  fs::remove_all(folder);
}

}  // namespace
