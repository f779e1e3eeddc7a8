/*
 * Keeps an extra shared reference to each sample that a holder is letting go of while the audio
 * engine still counts voices on it, so the sample outlives its last holder until it falls silent.
 * A 250 ms timer sweeps the list and stops itself once the list is empty.
 */
#include "app/logic/SampleKeeper.h"

#include <algorithm>

#include "audio/DrumInstrument.h"
#include "audio/LoadedSample.h"
#include "engine/AudioEngine.h"

namespace {

// Sounding means the engine counts at least one voice on the sample's handle.
bool Sounding(const TLoadedSample& sample) {
  return TAudioEngine::Instance().SampleVoices(sample.Handle()) > 0;
}

}  // namespace

TSampleKeeper::TSampleKeeper() {
  Timer.setInterval(250);
  QObject::connect(&Timer, &QTimer::timeout, [this] { Sweep(); });
}

TSampleKeeper::~TSampleKeeper() = default;

void TSampleKeeper::Keep(const std::shared_ptr<const TLoadedSample>& sample) {
  // Another holder keeps it alive anyway, or nothing of it sounds.
  if (!sample || sample.use_count() > 1 || !Sounding(*sample)) return;
  if (std::find(Kept.begin(), Kept.end(), sample) != Kept.end()) return;
  Kept.push_back(sample);
  if (!Timer.isActive()) Timer.start();
}

void TSampleKeeper::Keep(const TDrumInstrument& instrument) {
  for (const TSample& slot : instrument.Samples) Keep(slot.Sample);
}

void TSampleKeeper::Sweep() {
  std::erase_if(Kept, [](const std::shared_ptr<const TLoadedSample>& sample) {
    // A use count above one means a holder besides this list has the sample again, so the list no
    // longer needs to keep it.
    return sample.use_count() > 1 || !Sounding(*sample);
  });
  // Keep starts the timer again when it adds a sample.
  if (Kept.empty()) Timer.stop();
}
