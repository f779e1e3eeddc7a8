/*
 * Tests for TDrumInstrument: how it turns a velocity into a sample slot and a gain in random and
 * by-velocity modes, how hits and previews start voices in the shared audio engine singleton, how
 * slots are loaded and emptied, and how assigned copies share loaded samples until the last holder
 * lets go. SetUp opens the engine on the null output before each test, and hits are scheduled far
 * ahead so their voices are still counted when checked. The file also checks MIDI note validation,
 * note names and the percussion table.
 */
#include "audio/DrumInstrument.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "InstrumentTestSupport.h"
#include "audio/MIDIInstrument.h"
#include "audio/Random.h"
#include "engine/AudioEngine.h"

using instrument_test::KitFile;
using instrument_test::TTempDir;

namespace {

TAudioEngine& Engine() {
  return TAudioEngine::Instance();
}

// Handle 0 means an empty slot. A nonzero handle counts as loaded only while the engine still has
// data for it, so the same check catches both a freed sample and one that leaked.
bool IsLoaded(TSampleHandle handle) {
  return handle != 0 && Engine().SampleData(handle) != nullptr;
}

// Far enough ahead that the voice is still waiting to start when the test looks at it.
TClockTime Later() {
  return TClock::now() + std::chrono::seconds(60);
}

class DrumInstrumentTest : public ::testing::Test {
 protected:
  void SetUp() override { instrument_test::OpenNullOutput(); }

  // Loads the demo kit's soft kick into each of `slots`.
  static void LoadSlots(TDrumInstrument& instrument, const std::vector<int>& slots) {
    // An ASSERT inside this helper only returns from the helper, so a failed load is reported but
    // the calling test goes on.
    for (int slot : slots) ASSERT_EQ(0, instrument.LoadSample(slot, KitFile("kick-1.wav")));
  }
};

// Reset puts the name, volume, colour, note and every slot back to their defaults, but keeps
// PickRandom as the user set it.
TEST_F(DrumInstrumentTest, StartsWithDefaultsAndResetKeepsPickRandom) {
  TDrumInstrument instrument;
  EXPECT_EQ("Empty", instrument.Name);
  EXPECT_TRUE(instrument.PickRandom);
  EXPECT_EQ(100, instrument.Volume);
  EXPECT_EQ(0u, instrument.Color);
  EXPECT_EQ(0, instrument.MIDINote);
  EXPECT_EQ(0, instrument.UsedSlotCount());

  LoadSlots(instrument, {0, 4});
  const TSampleHandle handle = instrument.Samples[4].Handle();
  instrument.Name = "Kick";
  instrument.PickRandom = false;
  instrument.Volume = 40;
  instrument.Color = 0x112233;
  instrument.MIDINote = 36;
  instrument.Reset();
  EXPECT_EQ("Empty", instrument.Name);
  EXPECT_FALSE(instrument.PickRandom);
  EXPECT_EQ(100, instrument.Volume);
  EXPECT_EQ(0u, instrument.Color);
  EXPECT_EQ(0, instrument.MIDINote);
  for (const TSample& sample : instrument.Samples) {
    EXPECT_TRUE(sample.FileName.empty());
    EXPECT_EQ(0u, sample.Handle());
  }
  // Nobody else held the sample, so dropping it must not leak it.
  EXPECT_FALSE(IsLoaded(handle));
}

TEST_F(DrumInstrumentTest, ByVelocityPicksLoudestSlotFirstAcrossTenSlots) {
  TDrumInstrument instrument;
  instrument.PickRandom = false;
  LoadSlots(instrument, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
  struct TCase {
    int Velocity;
    int Slot;
  };
  // Ten slots split 0..127 into bands about 12.7 wide, loudest first: 127 and 115 give slot 0, 114
  // gives slot 1, 64 gives slot 4, 13 gives slot 8, and 12 down to 0 give slot 9. Velocity -1 and
  // anything above 127 pick the loudest slot, while other negatives pick the softest. In this mode
  // the gain never depends on velocity: it is Volume / 127, here 100 / 127.
  const TCase cases[] = {{127, 0}, {115, 0}, {114, 1}, {64, 4},   {13, 8}, {12, 9},
                         {0, 9},   {-1, 0},  {128, 0}, {1000, 0}, {-5, 9}, {-1000, 9}};
  for (const TCase& c : cases) {
    int slot = -2;
    float gain = -2;
    ASSERT_EQ(0, instrument.PickSample(c.Velocity, slot, gain)) << c.Velocity;
    EXPECT_EQ(c.Slot, slot) << "velocity " << c.Velocity;
    EXPECT_FLOAT_EQ(100.0f / 127.0f, gain) << "velocity " << c.Velocity;
  }
  // Volume 0 makes the hit silent, but the pick still succeeds.
  instrument.Volume = 0;
  int slot = -2;
  float gain = -2;
  ASSERT_EQ(0, instrument.PickSample(90, slot, gain));
  EXPECT_EQ(0.0f, gain);
}

// With only slots 2 and 7 loaded, velocity 64 and above takes the louder used slot (2) and
// anything lower takes slot 7, always at 50 / 127.
TEST_F(DrumInstrumentTest, ByVelocitySkipsUnusedSlots) {
  TDrumInstrument instrument;
  instrument.PickRandom = false;
  instrument.Volume = 50;
  LoadSlots(instrument, {2, 7});
  for (int velocity = 0; velocity <= 127; ++velocity) {
    int slot = -2;
    float gain = -2;
    ASSERT_EQ(0, instrument.PickSample(velocity, slot, gain));
    EXPECT_EQ(velocity >= 64 ? 2 : 7, slot) << "velocity " << velocity;
    EXPECT_FLOAT_EQ(50.0f / 127.0f, gain);
  }
}

TEST_F(DrumInstrumentTest, RandomModeTakesLoudnessFromVelocityAndPicksOnlyUsedSlots) {
  TDrumInstrument instrument;
  instrument.Volume = 10;  // not used in random mode
  LoadSlots(instrument, {2, 7});
  struct TCase {
    int Velocity;
    float Gain;
  };
  // In random mode the gain is velocity / 127. Velocity 0 is silent, and -1 or anything above 127
  // gives full gain 1.0.
  const TCase cases[] = {{0, 0.0f},   {1, 1.0f / 127}, {64, 64.0f / 127},
                         {127, 1.0f}, {-1, 1.0f},      {128, 1.0f}};
  for (const TCase& c : cases) {
    int slot = -2;
    float gain = -2;
    ASSERT_EQ(0, instrument.PickSample(c.Velocity, slot, gain));
    EXPECT_FLOAT_EQ(c.Gain, gain) << "velocity " << c.Velocity;
  }

  // With a fixed seed the 400 picks repeat exactly. Each of the two used slots is expected near
  // 200, so 150 leaves a wide margin.
  RandomSeed(42);
  int picked[SampleSlotCount] = {};
  for (int i = 0; i < 400; ++i) {
    int slot = -2;
    float gain = -2;
    ASSERT_EQ(0, instrument.PickSample(100, slot, gain));
    ASSERT_TRUE(slot == 2 || slot == 7) << slot;
    ++picked[slot];
  }
  // Both used slots come up about equally often (fixed seed, so this cannot flicker).
  EXPECT_GT(picked[2], 150);
  EXPECT_GT(picked[7], 150);
}

// With no slot loaded, every call returns -1. PickSample also sets slot and gain to -1, but
// PickSampleFile leaves the file name untouched.
TEST_F(DrumInstrumentTest, EmptyInstrumentPicksAndPlaysNothing) {
  TDrumInstrument instrument;
  for (bool random : {true, false}) {
    instrument.PickRandom = random;
    int slot = 5;
    float gain = 5;
    EXPECT_EQ(-1, instrument.PickSample(100, slot, gain));
    EXPECT_EQ(-1, slot);
    EXPECT_EQ(-1.0f, gain);
    std::string file = "unchanged";
    EXPECT_EQ(-1, instrument.PickSampleFile(100, file, gain));
    EXPECT_EQ("unchanged", file);
    EXPECT_EQ(-1, instrument.PlayHit(100));
    EXPECT_EQ(-1, instrument.PlayHit(-1));
  }
}

// Velocity 0 in random mode still names the chosen file, with gain 0. In by-velocity mode,
// velocity -1 takes the loudest slot (0, now kick-3) at Volume / 127.
TEST_F(DrumInstrumentTest, PickSampleFileNamesTheChosenSlotEvenAtZeroGain) {
  TDrumInstrument instrument;
  LoadSlots(instrument, {3});
  std::string file;
  float gain = -2;
  ASSERT_EQ(0, instrument.PickSampleFile(0, file, gain));
  EXPECT_EQ(KitFile("kick-1.wav"), file);
  EXPECT_EQ(0.0f, gain);

  instrument.PickRandom = false;
  ASSERT_EQ(0, instrument.LoadSample(0, KitFile("kick-3.wav")));
  ASSERT_EQ(0, instrument.PickSampleFile(-1, file, gain));
  EXPECT_EQ(KitFile("kick-3.wav"), file);
  EXPECT_FLOAT_EQ(100.0f / 127.0f, gain);
}

TEST_F(DrumInstrumentTest, PlayHitStartsAVoiceOfTheChosenSlotOnly) {
  TDrumInstrument instrument;
  LoadSlots(instrument, {1, 6});
  const TSampleHandle loud = instrument.Samples[1].Handle();
  const TSampleHandle soft = instrument.Samples[6].Handle();

  // Random mode at velocity 0: silent, and still a success.
  EXPECT_EQ(0, instrument.PlayHit(0, Later()));
  // A silent random-mode hit starts no voice at all.
  EXPECT_EQ(0, Engine().SampleVoices(loud) + Engine().SampleVoices(soft));

  // By-velocity mode at velocity 0: the last used slot sounds at Volume / 127.
  instrument.PickRandom = false;
  // Slots 1 and 6 are used: velocity 0 falls to the last used slot (6), and velocity -1 goes to
  // the loudest used slot (1).
  EXPECT_EQ(0, instrument.PlayHit(0, Later()));
  EXPECT_EQ(0, Engine().SampleVoices(loud));
  EXPECT_EQ(1, Engine().SampleVoices(soft));
  EXPECT_EQ(0, instrument.PlayHit(-1, Later()));
  EXPECT_EQ(1, Engine().SampleVoices(loud));

  EXPECT_EQ(0, instrument.PlaySample(6));
}

TEST_F(DrumInstrumentTest, PlaySampleRefusesSlotsOutOfRangeOrUnused) {
  TDrumInstrument instrument;
  LoadSlots(instrument, {0});
  // -1 and 10 lie outside the ten slots, and 1 and 9 are in range but empty.
  for (int slot : {-1, 1, 9, 10}) EXPECT_EQ(-1, instrument.PlaySample(slot)) << slot;
  EXPECT_EQ(0, instrument.PlaySample(0));
}

TEST_F(DrumInstrumentTest, ThirtyThirdSimultaneousHitOfOneSampleFails) {
  TDrumInstrument instrument;
  LoadSlots(instrument, {0});
  // Every hit starts in 60 seconds, so all 32 voices are still held when counted.
  for (int i = 0; i < 32; ++i) ASSERT_EQ(0, instrument.PlayHit(100, Later())) << "hit " << i;
  EXPECT_EQ(32, Engine().SampleVoices(instrument.Samples[0].Handle()));
  // The 33rd voice of one sample is refused with NoChannel, PlaySample is refused the same way,
  // and the 32 running voices stay as they were.
  EXPECT_EQ(-1, instrument.PlayHit(100, Later()));
  EXPECT_EQ(TAudioError::NoChannel, AudioErrorGetCode());
  EXPECT_EQ(-1, instrument.PlaySample(0));
  EXPECT_EQ(32, Engine().SampleVoices(instrument.Samples[0].Handle()));
}

// The timer thread plays hits while the UI thread previews the same instrument: both only
// read it. Run under ThreadSanitizer this also checks that for data races.
TEST_F(DrumInstrumentTest, HitsFromTwoThreadsAtOnceAllSound) {
  TDrumInstrument instrument;
  LoadSlots(instrument, {4, 8});
  const TClockTime later = Later();
  // Each thread plays 8 hits at velocities 1, 16 … 106, with 50 random-mode picks after each hit.
  // Every pick must land on slot 4 or 8, and a failed call adds one to that thread's count. Two
  // threads times 8 hits should leave 16 pending voices across both samples.
  auto play = [&](int& failures) {
    for (int i = 0; i < 8; ++i) {
      failures += instrument.PlayHit(1 + i * 15, later) != 0;
      for (int k = 0; k < 50; ++k) {
        int slot = -1;
        float gain = -1;
        failures += instrument.PickSample(127, slot, gain) != 0 || (slot != 4 && slot != 8);
      }
    }
  };
  int failures[2] = {};
  std::thread other(play, std::ref(failures[1]));
  play(failures[0]);
  other.join();
  EXPECT_EQ(0, failures[0]);
  EXPECT_EQ(0, failures[1]);
  EXPECT_EQ(16, Engine().SampleVoices(instrument.Samples[4].Handle()) +
                    Engine().SampleVoices(instrument.Samples[8].Handle()));
}

TEST_F(DrumInstrumentTest, LoadSampleFailureLeavesTheSlotEmpty) {
  TTempDir dir;
  // The bad inputs are a file that does not exist, a zero-length file, plain text, and a RIFF
  // header cut off after the format tag.
  const std::string badFiles[] = {
      (dir.Path / "missing.wav").string(),
      dir.Write("empty.wav", ""),
      dir.Write("text.wav", "This is not audio, just a few words of text.\n"),
      dir.Write("truncated.wav", std::string("RIFF\x24\x00\x00\x00WAVEfmt ", 16)),
  };
  TDrumInstrument instrument;
  for (const std::string& file : badFiles) {
    // The slot is refilled before each attempt, so a failed load must also release the sample it
    // replaced.
    ASSERT_EQ(0, instrument.LoadSample(3, KitFile("snare-2.wav")));
    const TSampleHandle previous = instrument.Samples[3].Handle();
    EXPECT_EQ(-1, instrument.LoadSample(3, file)) << file;
    EXPECT_TRUE(instrument.Samples[3].FileName.empty()) << file;
    EXPECT_EQ(0u, instrument.Samples[3].Handle()) << file;
    EXPECT_FALSE(IsLoaded(previous)) << "the replaced sample leaked: " << file;
  }
  EXPECT_EQ(0, instrument.UsedSlotCount());
}

TEST_F(DrumInstrumentTest, LoadSampleRefusesSlotsOutsideTheTenAndEmptiesOnEmptyName) {
  TDrumInstrument instrument;
  LoadSlots(instrument, {0, 9});
  const TSampleHandle first = instrument.Samples[0].Handle();
  // Out-of-range slots are refused both for loading and for emptying, and the slots already loaded
  // keep their samples.
  for (int slot : {-1, 10, 1000}) {
    EXPECT_EQ(-1, instrument.LoadSample(slot, KitFile("snare-1.wav"))) << slot;
    EXPECT_EQ(-1, instrument.LoadSample(slot, "")) << slot;
  }
  EXPECT_EQ(2, instrument.UsedSlotCount());
  EXPECT_EQ(first, instrument.Samples[0].Handle());

  // An empty name empties a slot in range and frees its sample. This succeeds even when the slot
  // is already empty.
  EXPECT_EQ(0, instrument.LoadSample(0, ""));
  EXPECT_TRUE(instrument.Samples[0].FileName.empty());
  EXPECT_EQ(0u, instrument.Samples[0].Handle());
  EXPECT_FALSE(IsLoaded(first));
  EXPECT_EQ(0, instrument.LoadSample(5, ""));  // already empty: still fine
  EXPECT_EQ(1, instrument.UsedSlotCount());
}

TEST_F(DrumInstrumentTest, AssignedInstrumentsShareSamplesUntilTheLastLetsGo) {
  auto original = std::make_unique<TDrumInstrument>();
  original->Name = "Snare";
  original->PickRandom = false;
  original->Volume = 70;
  original->Color = 0xFF8000;
  original->MIDINote = 38;
  LoadSlots(*original, {0, 5});
  const TSampleHandle shared0 = original->Samples[0].Handle();
  const TSampleHandle shared5 = original->Samples[5].Handle();

  auto copy = std::make_unique<TDrumInstrument>();
  // Assign copies every property and shares the same sample handles rather than loading the files
  // again.
  copy->Assign(*original);
  EXPECT_EQ("Snare", copy->Name);
  EXPECT_FALSE(copy->PickRandom);
  EXPECT_EQ(70, copy->Volume);
  EXPECT_EQ(0xFF8000u, copy->Color);
  EXPECT_EQ(38, copy->MIDINote);
  EXPECT_EQ(shared0, copy->Samples[0].Handle());
  EXPECT_EQ(original->Samples[5].FileName, copy->Samples[5].FileName);

  // Replacing a shared sample in one instrument keeps it for the other.
  ASSERT_EQ(0, copy->LoadSample(0, KitFile("snare-3.wav")));
  // Loading into the copy gives it a new handle, while the shared one stays alive for the
  // original.
  EXPECT_NE(shared0, copy->Samples[0].Handle());
  EXPECT_TRUE(IsLoaded(shared0));
  EXPECT_EQ(0, original->PlaySample(0));

  // Destroying the copy keeps what the original still uses, and frees what only it used.
  const TSampleHandle copyOnly = copy->Samples[0].Handle();
  // Destroying the copy frees the sample only it held, but not the ones the original still holds.
  copy.reset();
  EXPECT_FALSE(IsLoaded(copyOnly));
  EXPECT_TRUE(IsLoaded(shared0));
  EXPECT_TRUE(IsLoaded(shared5));
  EXPECT_EQ(0, original->PlaySample(0));
  EXPECT_EQ(0, original->PlaySample(5));

  // Assigning the copy back (as the instrument dialog does on OK) drops the old samples.
  auto edited = std::make_unique<TDrumInstrument>();
  edited->Assign(*original);
  ASSERT_EQ(0, edited->LoadSample(5, KitFile("clap.wav")));
  // After this both instruments hold clap in slot 5, so nothing holds shared5 any more. Slot 0 is
  // still held by the original.
  original->Assign(*edited);
  edited.reset();
  EXPECT_TRUE(IsLoaded(shared0));
  EXPECT_FALSE(IsLoaded(shared5));
  EXPECT_EQ(0, original->PlaySample(5));

  original.reset();
  // Once the last holder is gone, the shared sample is freed.
  EXPECT_FALSE(IsLoaded(shared0));
}

TEST_F(DrumInstrumentTest, AssignFromAnotherKindOfObjectIsRefused) {
  struct TOther : TPersistent {
    std::string ClassName() const override { return "TOther"; }
  };
  TDrumInstrument instrument;
  instrument.Name = "Kept";
  // Assigning from a TPersistent of another class throws EAssignError and leaves the instrument
  // unchanged.
  EXPECT_THROW(instrument.Assign(TOther{}), EAssignError);
  EXPECT_EQ("Kept", instrument.Name);
}

TEST_F(DrumInstrumentTest, VolumeAndMIDINoteAcceptOnlyValidValues) {
  TDrumInstrument instrument;
  struct TVolumeCase {
    int Value;
    int Expected;
  };
  // SetVolume keeps only 0..100. Both 101 and -1 are ignored, so the previous value stays.
  for (const TVolumeCase& c : {TVolumeCase{0, 0}, {101, 0}, {100, 100}, {-1, 100}, {55, 55}}) {
    instrument.SetVolume(c.Value);
    EXPECT_EQ(c.Expected, instrument.Volume) << "after SetVolume(" << c.Value << ")";
  }

  struct TNoteCase {
    int Note;
    bool Accepted;
    int Expected;
    const char* Name;
  };
  // Notes 35..81 and 0 are accepted, and 34, 82, -1 and 127 are refused, leaving the previous
  // note. The name always follows whatever note is current.
  const TNoteCase notes[] = {
      {36, true, 36, "Bass Drum 1"},        {34, false, 36, "Bass Drum 1"},
      {82, false, 36, "Bass Drum 1"},       {-1, false, 36, "Bass Drum 1"},
      {35, true, 35, "Acoustic Bass Drum"}, {81, true, 81, "Open Triangle"},
      {0, true, 0, "No Instrument"},        {127, false, 0, "No Instrument"},
  };
  for (const TNoteCase& c : notes) {
    EXPECT_EQ(c.Accepted, instrument.SetMIDINote(c.Note)) << c.Note;
    EXPECT_EQ(c.Expected, instrument.MIDINote) << c.Note;
    std::string name = "stale";
    instrument.MIDINoteName(name);
    EXPECT_EQ(c.Name, name) << c.Note;
  }
  // A note that slipped past SetMIDINote (a damaged file) has no name.
  instrument.MIDINote = 20;
  std::string name = "stale";
  instrument.MIDINoteName(name);
  EXPECT_EQ("", name);
}

TEST(MIDIInstrumentsTest, TableIsTheGeneralMidiPercussionMap) {
  // Row 0 is note 0 ("No Instrument"), and rows 1..47 hold notes 35..81 in order, so each note
  // sits at row note - 34.
  ASSERT_EQ(48u, MIDIInstruments.size());
  EXPECT_EQ(0, MIDIInstruments[0].Note);
  EXPECT_STREQ("No Instrument", MIDIInstruments[0].Name);
  for (std::size_t row = 1; row < MIDIInstruments.size(); ++row) {
    EXPECT_EQ(static_cast<int>(34 + row), MIDIInstruments[row].Note) << row;
  }
  struct TCase {
    int Row;
    const char* Name;
  };
  for (const TCase& c : {TCase{1, "Acoustic Bass Drum"},
                         {4, "Acoustic Snare"},
                         {8, "Closed Hi-Hat"},
                         {12, "Open Hi-Hat"},
                         {15, "Crash Cymbal 1"},
                         {22, "Cowbell"},
                         {28, "Mute Hi Conga"},
                         {41, "Claves"},
                         {47, "Open Triangle"}}) {
    EXPECT_STREQ(c.Name, MIDIInstruments[static_cast<std::size_t>(c.Row)].Name) << c.Row;
  }
}

}  // namespace
