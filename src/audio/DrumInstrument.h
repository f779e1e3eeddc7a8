#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>

#include "audio/Persistent.h"
#include "engine/AudioTypes.h"

// One loaded sample of the engine, freed when the last instrument slot naming it lets go.
// Shared between instruments after Assign, so neither can free what the other still plays.
class TLoadedSample;

// One sample slot. A slot is in use when FileName is not empty; it then always has a sample,
// unless the song was loaded only to be described (see TDrumInstrument::NameSample).
struct TSample {
  std::shared_ptr<const TLoadedSample> Sample;
  std::string FileName;  // full path of the loaded file; empty = slot not in use

  TSampleHandle Handle() const;  // engine handle, 0 when nothing is loaded
};

constexpr int SampleSlotCount = 10;
using TSamples = std::array<TSample, SampleSlotCount>;

// What a track plays: up to ten samples with a volume, a colour, a General MIDI note and a
// rule for picking the sample for a velocity.
class TDrumInstrument : public TPersistent {
 public:
  std::string Name = "Empty";
  TSamples Samples;
  bool PickRandom = true;
  int Volume = 100;         // 0..100
  std::uint32_t Color = 0;  // RGB
  int MIDINote = 0;         // 0 or a note of MIDIInstruments

  TDrumInstrument();
  ~TDrumInstrument() override;
  TDrumInstrument(const TDrumInstrument&) = delete;
  TDrumInstrument& operator=(const TDrumInstrument&) = delete;

  std::string ClassName() const override { return "TDrumInstrument"; }
  void Assign(const TPersistent& source) override;

  void Reset();
  // Loads `fileName` into the slot; -1 with the slot empty when it cannot be loaded, and
  // `whyNot`, when given, says why ("not found", "too long"...).
  int LoadSample(int slot, const std::string& fileName, std::string* whyNot = nullptr);
  // Names `fileName` in the slot without loading it: for describing a song whose samples were
  // only checked, never for playing (such a slot sounds nothing).
  void NameSample(int slot, const std::string& fileName);
  int PlaySample(int slot) const;
  int PickSample(int velocity, int& slot, float& gain) const;
  // Plays one hit. With a time, the sound starts exactly at that moment plus the output's
  // constant latency (ticks pass their scheduled time); without, as soon as possible.
  int PlayHit(int velocity, std::optional<TClockTime> when = std::nullopt) const;
  // Plays one hit from the output frame `frame` on (a frame already mixed: at once).
  int PlayHitAtFrame(int velocity, TFrame frame) const;
  int PickSampleFile(int velocity, std::string& fileName, float& gain) const;
  void SetVolume(int value);
  bool SetMIDINote(int note);
  void MIDINoteName(std::string& text) const;

  int UsedSlotCount() const;

 private:
  int Hit(int velocity, std::optional<TClockTime> when, std::optional<TFrame> frame) const;
};
