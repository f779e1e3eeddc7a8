// A JACK server that stops while the window plays: playback stops and says why instead of
// running on in silence, and playback is refused until the outputs are open again.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "LogicFixture.h"
#include "app/logic/OutputLossWatch.h"
#include "app/logic/PlaybackOutputs.h"
#include "model/Song.h"

using namespace logic_test;

namespace {

// Outputs whose server stops and comes back when the test says.
class TFlagOutputs : public TPlaybackOutputs {
 public:
  bool AudioLost() const override { return Audio; }
  bool MidiLost() const override { return Midi; }
  bool ReopenAudio() override { return Reopen(Audio); }
  bool ReopenMidi() override { return Reopen(Midi); }

  bool Audio = false;
  bool Midi = false;
  bool ServerUp = true;
  int Reopens = 0;

 private:
  bool Reopen(bool& lost) {
    ++Reopens;
    if (ServerUp) lost = false;
    return ServerUp;
  }
};

class OutputLossWatchTest : public TLogicTest {
 protected:
  void Watch() {
    LossWatch = std::make_unique<TOutputLossWatch>(
        Outputs, [this] { Logic->Stop(); },
        [this](const std::string& text) { Said.push_back(text); });
    Logic->SetPlayGate([this] { return LossWatch->MayPlay(); });
  }
  void Poll() { LossWatch->Poll(Song().Playing); }
  void Lose(bool audio) { (audio ? Outputs.Audio : Outputs.Midi) = true; }

  TFlagOutputs Outputs;
  std::unique_ptr<TOutputLossWatch> LossWatch;
  std::vector<std::string> Said;
};

TEST_F(OutputLossWatchTest, ALostServerStopsPlaybackAndPlayWaitsUntilItIsBack) {
  for (const bool audio : {true, false}) {
    SCOPED_TRACE(audio ? "audio" : "MIDI");
    Restart();
    Said.clear();
    Outputs = {};
    Watch();
    Logic->PlayPattern(false);
    ASSERT_TRUE(Song().Playing);
    Poll();
    EXPECT_TRUE(Song().Playing);
    EXPECT_TRUE(Said.empty());

    Lose(audio);
    Outputs.ServerUp = false;
    Poll();
    EXPECT_FALSE(Song().Playing);
    EXPECT_EQ(Said, std::vector<std::string>{"Playback stopped: the JACK server stopped"});

    // Still gone: neither a poll nor Play brings back sound.
    Poll();
    Logic->PlayPattern(false);
    Logic->PlaySong(false);
    EXPECT_FALSE(Song().Playing);
    EXPECT_TRUE(LossWatch->Lost());
    EXPECT_EQ(Said.size(), 3U);
    EXPECT_EQ(Said.back(), "Cannot play: the JACK server stopped and is not back");

    // Back: the next poll opens the output again, and playback starts.
    Outputs.ServerUp = true;
    Poll();
    EXPECT_FALSE(LossWatch->Lost());
    EXPECT_EQ(Said.back(), "The JACK server is back: sound on again");
    Logic->PlayPattern(false);
    EXPECT_TRUE(Song().Playing);
    Logic->Stop();
  }
}

// Lost between two polls, just before Play: the output is opened again first, or Play refused.
TEST_F(OutputLossWatchTest, PlayRightAfterTheLossReopensFirst) {
  for (const bool serverBack : {true, false}) {
    SCOPED_TRACE(serverBack ? "server back" : "server gone");
    Restart();
    Said.clear();
    Outputs = {};
    Watch();
    Lose(true);
    Outputs.ServerUp = serverBack;
    Logic->PlaySong(false);
    EXPECT_EQ(Outputs.Reopens, 1);
    EXPECT_EQ(Song().Playing, serverBack);
    EXPECT_EQ(LossWatch->Lost(), !serverBack);
    Logic->Stop();
  }
}

}  // namespace
