// The copy the snapshot writer works from: after a pass it is the song, byte for byte as the
// song file stores it, also after the song changed in every way between two passes.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>

#include "app/recovery/SongMirror.h"
#include "model/Song.h"
#include "model/SongFile.h"

namespace {

// Two instruments, three patterns of different metres, single hits, a tuplet, a track without
// instrument, a sequence.
void Fill(TSong& song) {
  song.Name = "Mirror";
  song.Folder = "/songs/";
  song.FileName = "/songs/mirror.rx";
  for (int i = 0; i < 2; ++i) {
    song.AddInstrument();
    TDrumInstrument& instrument = *song.Instruments[i];
    instrument.Name = "Drum " + std::to_string(i);
    instrument.NameSample(0, "/samples/kick" + std::to_string(i) + ".wav");
    instrument.NameSample(9, "/songs/drumsamples/x.wav");
    instrument.PickRandom = i == 0;
    instrument.Volume = 40 + i;
    instrument.Color = 0x123456u + static_cast<unsigned>(i);
    instrument.MIDINote = 36 + i;
  }
  for (int p = 0; p < 3; ++p) {
    song.AddPattern();
    TDrumPattern& pattern = *song.Patterns[p];
    pattern.Name = "P" + std::to_string(p);
    pattern.SetTempo(90 + p);
    pattern.SetBeats(3 + p);
    pattern.SetStepsPerBeat(2 + p);
    for (int t = 0; t < 3; ++t) pattern.AddTrack(t);
    pattern.Tracks[0]->Instrument = song.Instruments[0];
    pattern.Tracks[1]->Instrument = song.Instruments[1];
    pattern.SetTrackSingleHit(0, 0, 100 - p);
    pattern.SetTrackSingleHit(1, 2, 60);
    pattern.SetTrackTuplet(2, 1, 3, 2, {10, 20, 30, 0, 0, 0, 0, 0, 0});
    song.InsertSequenceEntry(song.SequenceLength, p, p + 1);
  }
}

TEST(SongMirrorTest, APassCopiesEverythingTheFileStores) {
  TSong song;
  Fill(song);
  TSongMirror mirror;
  mirror.CopyAll(song);
  EXPECT_EQ(TSongFile::ToBytes(mirror.Copy()), TSongFile::ToBytes(song));
  EXPECT_EQ(mirror.Copy().FileName, song.FileName);
}

// Each change between two passes, made to a song the mirror copied before.
TEST(SongMirrorTest, ALaterPassFollowsEveryKindOfChange) {
  const std::pair<const char*, std::function<void(TSong&)>> changes[] = {
      {"hit removed", [](TSong& s) { s.Patterns[1]->Tracks[0]->ClearStep(0); }},
      {"velocity changed in place",
       [](TSong& s) { s.Patterns[0]->Tracks[2]->Hits[1]->Velocities[1] = 77; }},
      {"tuplet over single hits",
       [](TSong& s) {
         s.Patterns[2]->SetTrackTuplet(0, 0, 2, 3, {1, 2});
       }},
      {"track deleted", [](TSong& s) { s.Patterns[0]->DeleteTrack(1); }},
      {"track added", [](TSong& s) { s.Patterns[1]->AddTrack(0); }},
      {"metre shortened", [](TSong& s) { s.Patterns[2]->SetBeats(1); }},
      {"pattern deleted", [](TSong& s) { s.DeletePattern(0); }},
      {"pattern added", [](TSong& s) { s.AddPattern(); }},
      {"instrument deleted", [](TSong& s) { s.DeleteInstrument(0); }},
      {"instrument renamed", [](TSong& s) { s.Instruments[1]->Name = "Snare"; }},
      {"sample dropped", [](TSong& s) { s.Instruments[0]->NameSample(0, ""); }},
      {"sequence cleared", [](TSong& s) { s.ClearSequence(); }},
      {"song renamed and saved elsewhere",
       [](TSong& s) {
         s.Name = "Other";
         s.Folder = "/elsewhere/";
         s.FileName = "/elsewhere/o.rx";
       }},
  };
  for (const auto& [what, change] : changes) {
    TSong song;
    Fill(song);
    TSongMirror mirror;
    mirror.CopyAll(song);
    change(song);
    mirror.CopyAll(song);
    EXPECT_EQ(TSongFile::ToBytes(mirror.Copy()), TSongFile::ToBytes(song)) << what;
  }
}

// With no time to spare a slice still copies one pattern, so a pass always ends.
TEST(SongMirrorTest, SlicesWithoutBudgetCopyOnePatternEach) {
  TSong song;
  Fill(song);
  TSongMirror mirror;
  mirror.Begin();
  int slices = 1;
  while (!mirror.Step(song, std::chrono::microseconds(0))) ++slices;
  EXPECT_EQ(slices, song.PatternCount());
  EXPECT_EQ(TSongFile::ToBytes(mirror.Copy()), TSongFile::ToBytes(song));
}

}  // namespace
