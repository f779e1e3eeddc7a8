/*
 * Keeps a second TSong in step with the live one, copied in slices: each pass copies the header
 * first and then whole patterns. CopyHeader rebuilds the instruments and records in InstrumentOf
 * which copy stands for which live instrument. CopyPattern uses that map to point copied tracks at
 * copied instruments, so the header must come before any pattern of the same pass.
 */
#include "app/recovery/SongMirror.h"

#include "model/Song.h"

TSongMirror::TSongMirror() : Mirror(std::make_unique<TSong>()) {}

TSongMirror::~TSongMirror() = default;

void TSongMirror::Begin() {
  NextPattern = -1;
}

bool TSongMirror::Step(const TSong& live, std::chrono::microseconds budget) {
  const auto start = std::chrono::steady_clock::now();
  if (NextPattern < 0) {
    CopyHeader(live);
    NextPattern = 0;
  }
  // A do-while, so every call copies at least one pattern even with a spent budget. With 3
  // patterns and a budget spent after each, the first call copies the header and pattern 0 and
  // returns false; the third copies pattern 2 and returns true.
  do {
    if (NextPattern >= live.PatternCount()) return true;
    CopyPattern(live, NextPattern++);
  } while (std::chrono::steady_clock::now() - start < budget);
  return NextPattern >= live.PatternCount();
}

void TSongMirror::CopyAll(const TSong& live) {
  Begin();
  // An hour of budget stands for no limit: the loop ends only when Step reports the pass complete.
  while (!Step(live, std::chrono::hours(1))) {
  }
}

void TSongMirror::CopyHeader(const TSong& live) {
  TSong& copy = *Mirror;
  copy.Name = live.Name;
  copy.Folder = live.Folder;
  copy.FileName = live.FileName;

  // Instruments are few: they are copied afresh, naming their samples without loading them.
  InstrumentOf.clear();
  copy.Instruments.Clear();
  for (const auto& instrument : live.Instruments) {
    auto twin = std::make_unique<TDrumInstrument>();
    twin->Name = instrument->Name;
    for (int slot = 0; slot < SampleSlotCount; ++slot)
      twin->NameSample(slot, instrument->Samples[static_cast<std::size_t>(slot)].FileName);
    twin->PickRandom = instrument->PickRandom;
    twin->Volume = instrument->Volume;
    twin->Color = instrument->Color;
    twin->MIDINote = instrument->MIDINote;
    InstrumentOf[instrument.get()] = twin.get();
    copy.Instruments.Add(std::move(twin));
  }

  while (copy.PatternCount() > live.PatternCount()) copy.Patterns.Delete(copy.PatternCount() - 1);
  while (copy.PatternCount() < live.PatternCount())
    copy.Patterns.Add(std::make_unique<TDrumPattern>());

  copy.SequenceLength = live.SequenceLength;
  copy.Sequence = live.Sequence;
}

void TSongMirror::CopyPattern(const TSong& live, int index) {
  const TDrumPattern& from = *live.Patterns[index];
  TDrumPattern& to = *Mirror->Patterns[index];
  to.Name = from.Name;
  to.Tempo = from.Tempo.load();
  to.Beats = from.Beats;
  to.BeatType = from.BeatType.load();
  to.StepsPerBeat = from.StepsPerBeat;
  // Tracks past the live count are dropped before TrackCount shrinks; the kept tracks and their
  // hits are reused.
  for (int t = from.TrackCount; t < to.TrackCount; ++t) to.Tracks[t].reset();
  to.TrackCount = from.TrackCount;
  for (int t = 0; t < from.TrackCount; ++t) {
    const TDrumTrack& source = *from.Tracks[t];
    if (!to.Tracks[t]) to.Tracks[t] = std::make_unique<TDrumTrack>();
    TDrumTrack& target = *to.Tracks[t];
    target.StepCount = source.StepCount;
    const auto twin = InstrumentOf.find(source.Instrument);
    // A track whose instrument has no twin gets no instrument in the copy.
    target.Instrument = twin == InstrumentOf.end() ? nullptr : twin->second;
    // Only the steps the file stores; the hit objects of the last pass are reused.
    for (int s = 0; s < source.StepCount; ++s) {
      const TDrumHit* hit = source.Hits[s].get();
      std::unique_ptr<TDrumHit>& slot = target.Hits[s];
      if (!hit) {
        slot.reset();
      } else if (slot) {
        *slot = *hit;
      } else {
        slot = std::make_unique<TDrumHit>(*hit);
      }
    }
  }
}
