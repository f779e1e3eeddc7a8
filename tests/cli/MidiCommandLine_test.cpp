// `ruxbeat-cli midi-ports` and `play --midi-out` where there is no MIDI system (a JACK server
// name nobody runs): nothing is listed, and playing goes on with one warning line, or fails
// when there would be nothing to play to. With a server, tests/midi/run-jack.sh plays to a real
// port.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "CliFixture.h"

namespace {

using namespace cli_test;

class MidiCommandLine : public ::testing::Test {
 protected:
  void SetUp() override { Folder = TestFolder("ruxbeat-cli-midi"); }
  void TearDown() override { fs::remove_all(Folder); }
  TRun Run(const std::vector<std::string>& args) const {
    return RunCli(
        args, Folder,
        {{"JACK_DEFAULT_SERVER", "ruxbeat-no-such-server"}, {"RUXBEAT_AUDIO_DEVICE", "null"}});
  }
  fs::path Folder;
};

TEST_F(MidiCommandLine, WithoutAMidiSystemNoPortsAreListed) {
  const TRun run = Run({"midi-ports"});
  EXPECT_EQ(run.Status, 0);
  EXPECT_EQ(run.Out, "No MIDI ports (no JACK server is running, or it has none).\n");
  EXPECT_EQ(run.Err, "");
}

// With sound the song plays on without its module; without sound there is nothing to play to.
TEST_F(MidiCommandLine, APortThatCannotBeOpenedWarnsOrFails) {
  for (const bool audio : {true, false}) {
    SCOPED_TRACE(audio ? "with audio" : "--no-audio");
    std::vector<std::string> args{"play", DemoSong.string(), "--pattern",
                                  "4",    "--midi-out",      "Drum Module"};
    if (!audio) args.push_back("--no-audio");
    const TRun run = Run(args);
    EXPECT_EQ(run.Status, audio ? 0 : 1);
    EXPECT_TRUE(
        run.Err.starts_with(audio ? "play: MIDI output off: " : "play: nothing to play to: "))
        << run.Err;
    EXPECT_TRUE(run.Err.ends_with("; \"ruxbeat-cli midi-ports\" lists the ports\n")) << run.Err;
    EXPECT_EQ(std::count(run.Err.begin(), run.Err.end(), '\n'), 1) << run.Err;
    EXPECT_EQ(run.Out.find("Finished after") != std::string::npos, audio) << run.Out;
  }
}

}  // namespace
