#include "midi/MidiNoteScheduler.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr TFrame Length = 100;

// Messages as "frame:on/off/ctl note value" on channel 10, for readable comparisons.
std::string Text(const TMidiMessage& m) {
  const int status = m.Bytes[0] & 0xF0;
  const char* kind = status == 0x90 ? "on" : status == 0x80 ? "off" : status == 0xB0 ? "ctl" : "?";
  return std::to_string(m.Frame) + ":" + kind + " " + std::to_string(m.Bytes[1]) + " " +
         std::to_string(m.Bytes[2]);
}

// Runs the scheduler block by block over [0, end) and collects what it sends, checking that
// every message lies in its block and that frames never go back.
std::vector<std::string> RunBlocks(TMidiNoteScheduler& scheduler, TFrame end, TFrame block = 64) {
  std::vector<std::string> sent;
  TFrame last = -1;
  for (TFrame start = 0; start < end; start += block) {
    scheduler.Emit(start, start + block, [&](const TMidiMessage& m) {
      EXPECT_GE(m.Frame, start);
      EXPECT_LT(m.Frame, start + block);
      EXPECT_GE(m.Frame, last);
      EXPECT_EQ(m.Bytes[0] & 0x0F, 9) << "channel 10";
      last = m.Frame;
      sent.push_back(Text(m));
    });
  }
  return sent;
}

struct TNote {
  TFrame Frame;
  int Note;
  int Velocity;
};

struct TCase {
  const char* Name;
  std::vector<TNote> Notes;  // Note 0 with velocity 0 stands for "all notes off"
  std::vector<std::string> Expected;
};

class MidiNoteSchedulerTest : public ::testing::TestWithParam<TCase> {};

TEST_P(MidiNoteSchedulerTest, SendsNotesInFrameOrderAndEndsEveryOne) {
  TMidiNoteScheduler scheduler(10, Length);
  for (const TNote& n : GetParam().Notes) {
    if (n.Note == 0 && n.Velocity == 0) {
      scheduler.AddAllNotesOff(n.Frame);
    } else {
      scheduler.AddNote(n.Frame, n.Note, n.Velocity);
    }
  }
  EXPECT_EQ(RunBlocks(scheduler, 1000), GetParam().Expected);
  EXPECT_EQ(scheduler.Waiting(), 0);
  for (int note = 0; note < TMidiNoteScheduler::NoteCount; ++note)
    EXPECT_FALSE(scheduler.Sounding(note)) << note;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MidiNoteSchedulerTest,
    ::testing::Values(
        TCase{"OneHitEndsAfterTheNoteLength", {{10, 36, 100}}, {"10:on 36 100", "110:off 36 0"}},
        // Queued out of order (a preview between scheduled hits), sent in order; the note-off
        // crosses a block boundary.
        TCase{"OutOfOrderArrivalsAreSentInFrameOrder",
              {{300, 38, 90}, {5, 36, 127}, {70, 42, 40}},
              {"5:on 36 127", "70:on 42 40", "105:off 36 0", "170:off 42 0", "300:on 38 90",
               "400:off 38 0"}},
        TCase{"ANoteStruckAgainIsEndedFirst",
              {{10, 36, 100}, {60, 36, 80}},
              {"10:on 36 100", "60:off 36 0", "60:on 36 80", "160:off 36 0"}},
        TCase{"ANoteOffAtTheFrameOfAnotherNoteComesFirst",
              {{0, 36, 100}, {100, 38, 100}},
              {"0:on 36 100", "100:off 36 0", "100:on 38 100", "200:off 38 0"}},
        TCase{"AllNotesOffEndsWhatSoundsAndSendsTheController",
              {{10, 36, 100}, {20, 38, 100}, {50, 0, 0}},
              {"10:on 36 100", "20:on 38 100", "50:off 36 0", "50:off 38 0", "50:ctl 123 0"}},
        // A hit queued before the stop but due after it (its sound was already on its way)
        // still gets its own note-off.
        TCase{"AHitAfterAllNotesOffStillEnds",
              {{30, 0, 0}, {40, 36, 100}},
              {"30:ctl 123 0", "40:on 36 100", "140:off 36 0"}}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(MidiNoteSchedulerLateTest, AMessageTooLateForItsFrameGoesAtTheStartOfTheBlock) {
  TMidiNoteScheduler scheduler(10, Length);
  std::vector<std::string> sent;
  auto collect = [&](const TMidiMessage& m) { sent.push_back(Text(m)); };
  scheduler.Emit(0, 64, collect);
  scheduler.AddNote(20, 36, 100);  // arrives in the block of 64..127
  scheduler.Emit(64, 128, collect);
  scheduler.Emit(128, 256, collect);
  // The note keeps its full length from when it went out.
  EXPECT_EQ(sent, (std::vector<std::string>{"64:on 36 100", "164:off 36 0"}));
}

TEST(MidiNoteSchedulerLimitsTest, RefusesWhatMidiCannotCarryAndCountsOverflow) {
  TMidiNoteScheduler scheduler(3, Length);
  EXPECT_FALSE(scheduler.AddNote(0, 128, 100));
  EXPECT_FALSE(scheduler.AddNote(0, -1, 100));
  EXPECT_FALSE(scheduler.AddNote(0, 36, 0));
  EXPECT_FALSE(scheduler.AddNote(0, 36, 128));
  EXPECT_EQ(scheduler.Dropped(), 4);
  for (int i = 0; i < TMidiNoteScheduler::Capacity; ++i)
    ASSERT_TRUE(scheduler.AddNote(1000 + i, 36, 100));
  EXPECT_FALSE(scheduler.AddNote(0, 36, 100));
  EXPECT_EQ(scheduler.Dropped(), 5);

  std::vector<TMidiMessage> sent;
  scheduler.Emit(0, 1001, [&](const TMidiMessage& m) { sent.push_back(m); });
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].Bytes, (std::array<std::uint8_t, 3>{0x92, 36, 100})) << "channel 3";
}

}  // namespace
