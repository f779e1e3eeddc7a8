// Our sound and our MIDI on a real JACK server (started by run-jack.sh), both recorded by
// clients of the test's own: a module at the end of the MIDI cable strikes with our sound, and
// a pad's note sounds exactly one cycle after its own frame.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <thread>
#include <vector>

#include "JackAudioRecorder.h"
#include "JackMidiRecorder.h"
#include "JackMidiSender.h"
#include "engine/AudioEngine.h"
#include "midi/MidiOut.h"
#include "midi/MidiSystem.h"
#include "model/PadPlayer.h"
#include "model/Song.h"

namespace {

using namespace std::chrono_literals;

// Tries before a busy machine's overrunning server counts as a skip, not a failure.
constexpr int Passes = 10;

// Our audio output to a client of the server, opened at the engine's usual 44.1 kHz: the
// server runs at its own rate, which the output has to take.
bool OpenJackAudio(const std::string& client) {
  return TAudioEngine::Instance().Init("jack:" + client);
}

struct TJackSetUp {
  TSong Song;
  std::string SamplePath;
  std::string WhyNot;

  // An instrument with note 36 that sounds the block.
  bool Prepare(int rate, const std::string& client) {
    if (!OpenJackAudio(client)) {
      WhyNot = "the JACK output did not open: " + TAudioEngine::Instance().OutputErrorText();
      return false;
    }
    if (TAudioEngine::Instance().SampleRate() != rate) {
      WhyNot = "the output did not take the server's rate: " +
               std::to_string(TAudioEngine::Instance().SampleRate());
      return false;
    }
    SamplePath = TJackAudioRecorder::WriteSample(
        (std::filesystem::temp_directory_path() / ("block-" + std::to_string(::getpid()) + ".wav"))
            .string(),
        rate);
    Song.AddInstrument();
    Song.Instruments[0]->SetMIDINote(36);
    if (SamplePath.empty() || Song.Instruments[0]->LoadSample(0, SamplePath, &WhyNot) != 0) {
      WhyNot = "the sample did not load: " + WhyNot;
      return false;
    }
    return true;
  }
  ~TJackSetUp() {
    TMidiOut::Instance().Close();
    Song.Instruments.Clear();
    TAudioEngine::Instance().Free();
    if (!SamplePath.empty()) std::filesystem::remove(SamplePath);
  }
};

TEST(JackLiveTimingTest, NotesReachTheModuleWithTheirSound) {
  const std::string name = "live-" + std::to_string(::getpid());
  TJackMidiRecorder module(name + "-module");
  TJackAudioRecorder speaker(name + "-speaker");
  ASSERT_TRUE(module.Ok() && speaker.Ok()) << "no JACK server (run through tests/midi/run-jack.sh)";
  TJackSetUp setUp;
  // The speakers, and the test's recorder listening in.
  ASSERT_TRUE(setUp.Prepare(module.Rate(), "system")) << setUp.WhyNot;
  ASSERT_TRUE(speaker.ListenTo("ruxbeat"));
  ASSERT_EQ(TMidiOut::Instance().Open(module.PortName(), 10), "");

  TSong& song = setUp.Song;
  song.AddPattern();
  TDrumPattern& pattern = *song.Patterns[0];
  pattern.SetBeats(2);
  pattern.SetStepsPerBeat(4);
  pattern.SetTempo(120);  // 125 ms steps
  pattern.AddTrack(0);
  pattern.Tracks[0]->Instrument = song.Instruments[0];
  for (int step : {0, 1, 3, 4, 7}) pattern.SetTrackSingleHit(0, step, 100);
  pattern.SetTrackTuplet(0, 5, 3, 1, {90, 100, 110});

  std::mutex mutex;
  std::condition_variable changed;
  bool stopped = false;
  song.OnPlaybackStop.Set([&](TSong&) {
    std::lock_guard lock(mutex);
    stopped = true;
    changed.notify_all();
  });
  // A server that overruns (a late cycle on a busy machine) skips frames for every client:
  // such a pass tells nothing, and the pattern plays again.
  for (int pass = 1; pass <= Passes; ++pass) {
    const std::size_t eventsBefore = module.Events().size();
    const std::size_t onsetsBefore = speaker.Onsets().size();
    const int overrunsBefore = module.Xruns();
    stopped = false;
    song.PlayPattern(0, false);
    {
      std::unique_lock lock(mutex);
      ASSERT_TRUE(changed.wait_for(lock, 10s, [&] { return stopped; }));
    }
    std::this_thread::sleep_for(100ms);  // the last sound's cycle
    if (module.Xruns() > overrunsBefore) {
      std::printf("the server overran in pass %d\n", pass);
      continue;
    }
    std::vector<std::int64_t> noteOns;
    const auto events = module.Events();
    for (std::size_t i = eventsBefore; i < events.size(); ++i)
      if ((events[i].Bytes[0] & 0xF0) == 0x90) noteOns.push_back(events[i].Frame);
    const auto allOnsets = speaker.Onsets();
    const std::vector<std::int64_t> onsets(
        allOnsets.begin() + static_cast<std::ptrdiff_t>(onsetsBefore), allOnsets.end());
    ASSERT_EQ(noteOns.size(), 8u);
    ASSERT_EQ(onsets.size(), noteOns.size());
    // The sound enters the graph its playback latency before the speakers play it; the
    // module (no latency of its own here) gets the note when the speakers play the sound.
    const std::int64_t latency = speaker.SourceLatency();
    ASSERT_GT(latency, 0);
    std::int64_t worst = 0;
    for (std::size_t i = 0; i < onsets.size(); ++i) {
      const std::int64_t apart = noteOns[i] - (onsets[i] + latency);
      worst = std::max(worst, std::abs(apart));
      EXPECT_LE(std::abs(apart), 1) << "hit " << i << ": note " << noteOns[i] << ", sound "
                                    << onsets[i] << " + latency " << latency;
    }
    std::printf("%zu notes, at most %lld frames from their sound (playback latency %lld)\n",
                noteOns.size(), static_cast<long long>(worst), static_cast<long long>(latency));
    return;
  }
  GTEST_SKIP() << "the server overran in every pass";
}

TEST(JackLiveTimingTest, APadSoundsExactlyOneCycleAfterItsNoteWhereverInTheCycleItCame) {
  const std::string name = "pad-" + std::to_string(::getpid());
  TJackMidiSender pads(name + "-pads");
  TJackAudioRecorder speaker(name + "-speaker");
  ASSERT_TRUE(pads.Ok() && speaker.Ok()) << "no JACK server (run through tests/midi/run-jack.sh)";
  TJackSetUp setUp;
  // Played to the recorder itself, as a user may choose any client with inputs.
  ASSERT_TRUE(setUp.Prepare(speaker.Rate(), name + "-speaker")) << setUp.WhyNot;

  // As the window plays a note from the input: on the input's own thread.
  TPadPlayer player;
  player.Update(setUp.Song);
  std::string whyNot;
  const auto input = OpenMidiInput(
      pads.PortName(), [&](const TMidiNoteIn& note) { player.Play(note); }, whyNot);
  ASSERT_NE(input, nullptr) << whyNot;
  const std::uint64_t connectedAt = pads.Cycles();
  const auto giveUp = TClock::now() + 5s;
  while (pads.Cycles() < connectedAt + 3 && TClock::now() < giveUp)
    std::this_thread::sleep_for(1ms);

  constexpr int Strikes = 20;
  const int period = speaker.Period();
  for (int pass = 1; pass <= Passes; ++pass) {
    const int overrunsBefore = pads.Xruns() + speaker.Xruns();
    const std::size_t onsetsBefore = speaker.Onsets().size();
    std::vector<std::int64_t> sent;
    for (int i = 0; i < Strikes; ++i) {
      const std::size_t heard = speaker.Onsets().size();
      // Early, late and in between in their cycles, the last frame of one among them.
      const auto offset = static_cast<std::uint32_t>(i == 0 ? period - 1 : (i * 97) % period);
      ASSERT_TRUE(pads.Send({{0x99, 36, 100}}, offset));
      const auto waitUntil = TClock::now() + 2s;
      while ((!pads.Sent() || speaker.Onsets().size() == heard) && TClock::now() < waitUntil)
        std::this_thread::sleep_for(1ms);
      sent.push_back(pads.SentFrame());
      std::this_thread::sleep_for(30ms);  // the block has ended: the next onset is the next pad
    }
    if (pads.Xruns() + speaker.Xruns() > overrunsBefore) {
      std::printf("the server overran in pass %d\n", pass);
      continue;
    }
    const auto allOnsets = speaker.Onsets();
    const std::vector<std::int64_t> onsets(
        allOnsets.begin() + static_cast<std::ptrdiff_t>(onsetsBefore), allOnsets.end());
    ASSERT_EQ(onsets.size(), sent.size());
    // The same latency for every note, one period: no jitter at all.
    std::vector<std::int64_t> delays;
    for (std::size_t i = 0; i < onsets.size(); ++i) {
      delays.push_back(onsets[i] - sent[i]);
      EXPECT_EQ(delays.back(), period) << "strike " << i << " at frame " << sent[i];
    }
    std::sort(delays.begin(), delays.end());
    std::printf(
        "%d pad strikes: from the note's frame to its sound %lld frames at least, %lld at "
        "median, %lld at most (period %d)\n",
        Strikes, static_cast<long long>(delays.front()),
        static_cast<long long>(delays[delays.size() / 2]), static_cast<long long>(delays.back()),
        period);
    return;
  }
  GTEST_SKIP() << "the server overran in every pass";
}

}  // namespace
