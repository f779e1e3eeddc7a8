// Our MIDI input on a real JACK server (started by run-jack.sh), fed by a client of the test's
// own playing pads.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>
#include <vector>

#include "JackMidiSender.h"
#include "midi/MidiSystem.h"

namespace {

using namespace std::chrono_literals;

TEST(JackMidiInputTest, NoteOnsReachTheHandlerAndNothingElseDoes) {
  TJackMidiSender pads("pads-" + std::to_string(::getpid()));
  ASSERT_TRUE(pads.Ok()) << "no JACK server (run through tests/midi/run-jack.sh)";

  std::mutex mutex;
  std::condition_variable changed;
  std::vector<TMidiNoteIn> notes;
  std::vector<TClockTime> handled;
  std::string whyNot;
  const auto input = OpenMidiInput(
      pads.PortName(),
      [&](const TMidiNoteIn& note) {
        std::lock_guard lock(mutex);
        notes.push_back(note);
        handled.push_back(TClock::now());
        changed.notify_all();
      },
      whyNot);
  ASSERT_NE(input, nullptr) << whyNot;
  EXPECT_EQ(input->Source(), pads.PortName());

  // The server takes a new connection into its graph at the start of a cycle: a few cycles on,
  // the pads' notes surely reach us.
  const std::uint64_t connectedAt = pads.Cycles();
  const auto giveUp = TClock::now() + 5s;
  while (pads.Cycles() < connectedAt + 3 && TClock::now() < giveUp)
    std::this_thread::sleep_for(1ms);
  const int overrunsBefore = pads.Xruns();
  const TClockTime sent = TClock::now();
  ASSERT_TRUE(pads.Send({{0x99, 36, 127},    // note-on, channel 10
                         {0x99, 42, 0},      // velocity 0: a note-off
                         {0x89, 36, 64},     // note-off
                         {0xB9, 7, 100},     // a controller
                         {0x90, 38, 64}}));  // note-on, channel 1
  {
    std::unique_lock lock(mutex);
    const bool arrived = changed.wait_for(lock, 5s, [&] { return notes.size() >= 2; });
    // An overrun of the server may drop the cycle that carried them, for every client.
    if (!arrived && pads.Xruns() > overrunsBefore) {
      std::printf("the server overran while the notes went out: %zu of 2 arrived\n", notes.size());
      return;
    }
    ASSERT_TRUE(arrived);
  }
  std::this_thread::sleep_for(50ms);  // nothing more comes
  std::lock_guard lock(mutex);
  ASSERT_EQ(notes.size(), 2u);
  EXPECT_EQ(notes[0].Note, 36);
  EXPECT_EQ(notes[0].Velocity, 127);
  EXPECT_EQ(notes[0].Channel, 10);
  EXPECT_EQ(notes[1].Note, 38);
  EXPECT_EQ(notes[1].Velocity, 64);
  EXPECT_EQ(notes[1].Channel, 1);
  EXPECT_GE(notes[0].Arrived, sent);
  EXPECT_EQ(input->Lost(), 0);
  std::printf("a note reached the handler %.3f ms after its JACK cycle took it\n",
              std::chrono::duration<double, std::milli>(handled[0] - notes[0].Arrived).count());
}

TEST(JackMidiInputTest, ASourceThatIsNotThereIsRefusedWithAReason) {
  std::string whyNot;
  EXPECT_EQ(OpenMidiInput(
                "no-such-pads:out", [](const TMidiNoteIn&) {}, whyNot),
            nullptr);
  EXPECT_EQ(whyNot, "no MIDI input port \"no-such-pads:out\"");
}

}  // namespace
