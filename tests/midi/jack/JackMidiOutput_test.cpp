// Our MIDI output on a real JACK server (started by run-jack.sh), recorded by a client of the
// test's own: where each note lands in JACK's frames, and that every note ends.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <thread>
#include <vector>

#include "JackMidiRecorder.h"
#include "midi/MidiOut.h"
#include "midi/MidiSystem.h"

namespace {

using namespace std::chrono_literals;

struct THit {
  std::chrono::microseconds At;  // from the first hit
  int Note;
  int Velocity;
};

// Sixteenths at 120 bpm (125 ms, 6000 frames at 48 kHz), with a roll of one note faster than
// the note length (so it must end before it strikes again).
std::vector<THit> Groove() {
  std::vector<THit> hits;
  const int notes[] = {36, 42, 38, 42};
  for (int i = 0; i < 24; ++i) {
    hits.push_back({std::chrono::microseconds(i * 125'000), notes[i % 4], 30 + 4 * i});
    if (i % 8 == 5) {
      for (int k = 1; k <= 3; ++k)
        hits.push_back({std::chrono::microseconds(i * 125'000 + k * 20'000), 46, 100});
    }
  }
  return hits;
}

std::string RecorderName() {
  return "recorder-" + std::to_string(::getpid());
}

TEST(JackMidiOutputTest, HitsLandOnTheirFramesAndEveryNoteEnds) {
  TJackMidiRecorder recorder(RecorderName());
  ASSERT_TRUE(recorder.Ok()) << "no JACK server (run through tests/midi/run-jack.sh)";
  const int rate = recorder.Rate();
  TMidiOut& out = TMidiOut::Instance();
  ASSERT_EQ(out.Open(recorder.PortName(), 10), "");

  const std::vector<THit> hits = Groove();
  // Clients joining the graph may make the server overrun once; that is before any note.
  const int overrunsBefore = recorder.Xruns();
  const TClockTime first = TClock::now() + 300ms;
  // Queued ahead of its moment, as the playing song's clock does (by the output latency, 46 ms
  // on the null output). Here by 100 ms: this thread is an ordinary one, and a busy machine may
  // hold it back for tens of milliseconds, which would make a note late before it reached the
  // port whose placing is under test.
  for (const THit& hit : hits) {
    std::this_thread::sleep_until(first + hit.At - 100ms);
    out.Hit(hit.Note, hit.Velocity, first + hit.At);
  }
  const TClockTime stop = first + hits.back().At + 30ms;
  std::this_thread::sleep_until(stop - 100ms);
  out.AllNotesOff(stop);
  out.Close();
  std::this_thread::sleep_for(50ms);  // a few cycles for the recorder
  const std::vector<TJackMidiRecorder::TEvent> events = recorder.Events();

  // A server that overran while the notes went out (a stalled machine) skips frames and may
  // drop what a late cycle carried, for every client. Then only what holds anyway is checked:
  // the messages keep their order, and the stop's All Notes Off comes last.
  const int overruns = recorder.Xruns() - overrunsBefore;
  if (overruns > 0) {
    std::printf("the server overran %d times while playing: notes and grid not checked\n",
                overruns);
    std::int64_t previous = 0;
    for (const auto& e : events) {
      EXPECT_GE(e.Frame, previous) << "messages in frame order";
      previous = e.Frame;
    }
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back().Bytes, (std::array<std::uint8_t, 3>{0xB9, 123, 0}));
    return;
  }

  std::vector<std::int64_t> ons;
  std::vector<std::pair<int, std::int64_t>> onNotes;  // note and frame of every note-on
  std::vector<std::pair<int, std::int64_t>> cut;      // note-offs before the full length
  std::map<int, std::int64_t> sounding;               // note -> frame of its note-on
  std::int64_t allOff = -1;
  const std::int64_t noteLength = rate / 20;  // 50 ms
  std::int64_t previous = 0;
  for (const auto& e : events) {
    ASSERT_EQ(e.Size, 3);
    EXPECT_EQ(e.Bytes[0] & 0x0F, 9) << "channel 10";
    EXPECT_GE(e.Frame, previous) << "messages in frame order";
    previous = e.Frame;
    const int status = e.Bytes[0] & 0xF0;
    const int note = e.Bytes[1];
    if (status == 0x90) {
      EXPECT_FALSE(sounding.count(note)) << "note " << note << " struck while it sounds";
      EXPECT_EQ(e.Bytes[2], hits[ons.size()].Velocity);
      EXPECT_EQ(note, hits[ons.size()].Note);
      sounding[note] = e.Frame;
      ons.push_back(e.Frame);
      onNotes.push_back({note, e.Frame});
    } else if (status == 0x80) {
      ASSERT_TRUE(sounding.count(note)) << "note-off of a silent note " << note;
      const std::int64_t length = e.Frame - sounding[note];
      // The full length, or cut short by the same note again or by the stop.
      EXPECT_LE(length, noteLength);
      if (length < noteLength) cut.push_back({note, e.Frame});
      sounding.erase(note);
    } else if (status == 0xB0 && e.Bytes[1] == 123) {
      EXPECT_TRUE(sounding.empty()) << "every note ends before All Notes Off";
      allOff = e.Frame;
    }
  }
  ASSERT_EQ(ons.size(), hits.size());
  EXPECT_TRUE(sounding.empty()) << "a note still sounds";
  EXPECT_GE(allOff, ons.back());
  // A note ends early only where it strikes again (the roll) or where playback stops.
  ASSERT_FALSE(cut.empty());
  for (const auto& [note, frame] : cut) {
    const bool again =
        std::find(onNotes.begin(), onNotes.end(), std::pair{note, frame}) != onNotes.end();
    EXPECT_TRUE(again || frame == allOff) << "note " << note << " cut at " << frame;
  }

  // Every note-on within a frame of its place on the grid.
  int worst = 0;
  for (std::size_t i = 0; i < hits.size(); ++i) {
    const double seconds = std::chrono::duration<double>(hits[i].At).count();
    const std::int64_t expected = ons.front() + std::llround(seconds * rate);
    worst = std::max(worst, static_cast<int>(std::llabs(ons[i] - expected)));
    EXPECT_LE(std::llabs(ons[i] - expected), 1) << "hit " << i;
  }
  // And the grid itself where the device line puts it: JACK's frames against the steady clock,
  // along the earliest of the recorder's cycles (later ones only woke up late).
  double line = -1e18;
  double lagSum = 0.0;
  const auto cycles = recorder.CycleLog();
  ASSERT_GT(cycles.size(), 100u);
  const double firstNs = std::chrono::duration<double, std::nano>(first.time_since_epoch()).count();
  for (const auto& c : cycles)
    line = std::max(line, static_cast<double>(c.Frame) - (c.Ns - firstNs) * rate / 1e9);
  for (const auto& c : cycles)
    lagSum += line - (static_cast<double>(c.Frame) - (c.Ns - firstNs) * rate / 1e9);
  const double offset = static_cast<double>(ons.front()) - line;
  std::printf(
      "grid error at most %d frames; first hit %.1f frames from the device line "
      "(JACK's cycles woke %.0f frames late on average)\n",
      worst, offset, lagSum / static_cast<double>(cycles.size()));
  // The clock anchors on the earliest wake-ups it has seen by then; on a loaded machine without
  // real-time scheduling those may still be late by a few milliseconds, and it moves the line
  // only beyond its band (1024 frames), never bending the grid for less.
  EXPECT_LE(std::abs(offset), 1024.0);
}

TEST(JackMidiOutputTest, APortThatIsNotThereGivesAOneLineWarning) {
  TMidiOut& out = TMidiOut::Instance();
  const std::string warning = out.Open("no-such-client:in", 10);
  EXPECT_EQ(warning, "MIDI output off: no MIDI output port \"no-such-client:in\"");
  EXPECT_FALSE(out.IsOpen());
  out.Hit(36, 100, TClock::now());  // nothing to send to: nothing happens
}

TEST(JackMidiOutputTest, ListsOtherClientsPortsByDirection) {
  TJackMidiRecorder recorder(RecorderName());
  ASSERT_TRUE(recorder.Ok());
  const std::vector<TMidiPortInfo> ports = ListMidiPorts();
  const auto found = std::find_if(ports.begin(), ports.end(), [&](const TMidiPortInfo& p) {
    return p.Name == recorder.PortName();
  });
  ASSERT_NE(found, ports.end());
  EXPECT_EQ(found->Direction, TMidiPortInfo::TDirection::Output) << "it takes our notes";
  EXPECT_EQ(found->System, "JACK");
}

}  // namespace
