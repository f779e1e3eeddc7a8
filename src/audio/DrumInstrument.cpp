#include "audio/DrumInstrument.h"

#include "audio/LoadedSample.h"
#include "audio/MIDIInstrument.h"
#include "audio/Random.h"
#include "engine/AudioEngine.h"
#include "midi/MidiOut.h"

namespace {

// How many playbacks of one sample may sound at once.
constexpr int MaxVoicesPerSample = 32;

// Starts one voice of `sample` at `gain`: get a channel, check the error, set the volume,
// play, at a time or (with `frame`) at an output frame. Allocates nothing.
int PlayVoice(TSampleHandle sample, float gain, std::optional<TClockTime> when,
              std::optional<TFrame> frame = std::nullopt) {
  TAudioEngine& engine = TAudioEngine::Instance();
  const TChannelHandle channel = engine.SampleGetChannel(sample);
  if (AudioErrorGetCode() != TAudioError::Ok || channel == 0) return -1;
  engine.ChannelSetVolume(channel, gain);
  return (frame ? engine.ChannelPlayAtFrame(channel, *frame) : engine.ChannelPlay(channel, when))
             ? 0
             : -1;
}

}  // namespace

TSampleHandle TSample::Handle() const {
  return Sample ? Sample->Handle() : 0;
}

TDrumInstrument::TDrumInstrument() {
  Reset();
  PickRandom = true;
}

// The slots' shared_ptrs release the samples; the last one to let go frees it in the engine.
TDrumInstrument::~TDrumInstrument() = default;

void TDrumInstrument::Reset() {
  Name = "Empty";
  // Dropping our references frees only samples that no other instrument still shares.
  for (TSample& sample : Samples) sample = TSample{};
  Volume = 100;
  Color = 0;
  MIDINote = 0;
}

void TDrumInstrument::Assign(const TPersistent& source) {
  const auto* other = dynamic_cast<const TDrumInstrument*>(&source);
  if (!other) {
    TPersistent::Assign(source);
    return;
  }
  Name = other->Name;
  Color = other->Color;
  Volume = other->Volume;
  MIDINote = other->MIDINote;
  // Both instruments now share the loaded samples; each keeps them alive for itself.
  Samples = other->Samples;
  PickRandom = other->PickRandom;
}

int TDrumInstrument::LoadSample(int slot, const std::string& fileName, std::string* whyNot) {
  if (slot < 0 || slot >= SampleSlotCount) return -1;
  TSample& sample = Samples[static_cast<std::size_t>(slot)];
  sample = TSample{};
  if (fileName.empty()) return 0;
  // All mixing is in software (HardwareMixing is false), so there is no voice allocation
  // mode to set on the loaded sample.
  std::shared_ptr<const TLoadedSample> loaded =
      TLoadedSample::Load(fileName, MaxVoicesPerSample, whyNot);
  if (!loaded) return -1;
  sample.Sample = std::move(loaded);
  sample.FileName = fileName;
  return 0;
}

void TDrumInstrument::NameSample(int slot, const std::string& fileName) {
  if (slot < 0 || slot >= SampleSlotCount) return;
  Samples[static_cast<std::size_t>(slot)] = TSample{nullptr, fileName};
}

int TDrumInstrument::PlaySample(int slot) const {
  if (slot < 0 || slot >= SampleSlotCount) return -1;
  const TSample& sample = Samples[static_cast<std::size_t>(slot)];
  if (sample.FileName.empty()) return -1;
  return PlayVoice(sample.Handle(), 1.0f, std::nullopt);
}

int TDrumInstrument::PickSample(int velocity, int& slot, float& gain) const {
  slot = -1;
  gain = -1.0f;
  std::array<int, SampleSlotCount> used{};
  int n = 0;
  for (int i = 0; i < SampleSlotCount; ++i) {
    if (!Samples[static_cast<std::size_t>(i)].FileName.empty())
      used[static_cast<std::size_t>(n++)] = i;
  }
  if (n == 0) return -1;
  const int v = (velocity == -1 || velocity > 127) ? 127 : velocity;
  if (PickRandom) {
    gain = static_cast<float>(static_cast<long double>(v) * 100.0L / 127.0L / 100.0L);
    slot = used[static_cast<std::size_t>(RandomInt(n))];
    return 0;
  }
  gain = static_cast<float>(static_cast<long double>(Volume) * 100.0L / 127.0L / 100.0L);
  // The first used slot sounds for the loudest hits, the last for the softest.
  int i = static_cast<int>(static_cast<long double>(v) * (static_cast<long double>(n) / 127.0L));
  if (i >= n) i = n - 1;
  if (i < 0) i = 0;
  slot = used[static_cast<std::size_t>(n - 1 - i)];
  return 0;
}

int TDrumInstrument::PlayHit(int velocity, std::optional<TClockTime> when) const {
  return Hit(velocity, when, std::nullopt);
}

int TDrumInstrument::PlayHitAtFrame(int velocity, TFrame frame) const {
  return Hit(velocity, std::nullopt, frame);
}

int TDrumInstrument::Hit(int velocity, std::optional<TClockTime> when,
                         std::optional<TFrame> frame) const {
  // A module on the MIDI output plays along, landing with our sound; also for an instrument
  // that has a note but no samples.
  if (MIDINote != 0) {
    TMidiOut& midi = TMidiOut::Instance();
    if (midi.IsOpen()) midi.Hit(MIDINote, velocity, TAudioEngine::Instance().OutputTime(when));
  }
  int slot = -1;
  float gain = -1.0f;
  if (PickSample(velocity, slot, gain) != 0) return -1;
  if (gain <= 0.0f) return 0;
  return PlayVoice(Samples[static_cast<std::size_t>(slot)].Handle(), gain, when, frame);
}

int TDrumInstrument::PickSampleFile(int velocity, std::string& fileName, float& gain) const {
  int slot = -1;
  if (PickSample(velocity, slot, gain) != 0) return -1;
  fileName = Samples[static_cast<std::size_t>(slot)].FileName;
  return 0;
}

void TDrumInstrument::SetVolume(int value) {
  if (value >= 0 && value <= 100) Volume = value;
}

bool TDrumInstrument::SetMIDINote(int note) {
  for (const TMIDIInstrument& row : MIDIInstruments) {
    if (row.Note == note) {
      MIDINote = note;
      return true;
    }
  }
  return false;
}

void TDrumInstrument::MIDINoteName(std::string& text) const {
  for (const TMIDIInstrument& row : MIDIInstruments) {
    if (row.Note == MIDINote) {
      text = row.Name;
      return;
    }
  }
  text.clear();
}

int TDrumInstrument::UsedSlotCount() const {
  int n = 0;
  for (const TSample& sample : Samples) n += sample.FileName.empty() ? 0 : 1;
  return n;
}
