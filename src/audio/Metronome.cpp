/*
 * Builds the plain and accented clicks for the engine's sample rate, loads them as engine samples,
 * and on a beat step plays the matching one at that step's due time. Load frees any earlier pair
 * first, and Step reads the handles atomically.
 */
#include "audio/Metronome.h"

#include "audio/ClickSound.h"
#include "engine/AudioEngine.h"

TMetronome::~TMetronome() {
  Free();
}

void TMetronome::Free() {
  TAudioEngine& engine = TAudioEngine::Instance();
  // exchange(0) clears the handle before it is freed, so a later Step finds 0 and skips the click,
  // and a second Free frees nothing.
  if (const TSampleHandle beat = BeatSample.exchange(0)) engine.SampleFree(beat);
  if (const TSampleHandle accent = AccentSample.exchange(0)) engine.SampleFree(accent);
}

bool TMetronome::Load() {
  Free();
  TAudioEngine& engine = TAudioEngine::Instance();
  const int rate = engine.SampleRate();
  // Two voices each: a click is far shorter than any beat, so one never waits for another.
  const TSampleHandle beat = engine.SampleLoadData(TClickSound::Make(rate, false), 2);
  const TSampleHandle accent = engine.SampleLoadData(TClickSound::Make(rate, true), 2);
  BeatSample = beat;
  AccentSample = accent;
  return beat != 0 && accent != 0;
}

TMetronome::TClick TMetronome::ClickFor(int step, int stepsPerBeat) {
  // With 4 steps per beat, steps 0, 4 and 8 click and step 5 does not; only step 0 is accented.
  if (step < 0 || stepsPerBeat < 1 || step % stepsPerBeat != 0) return TClick::None;
  return step == 0 ? TClick::Accent : TClick::Beat;
}

TMetronome::TClick TMetronome::Step(int step, int stepsPerBeat, TClockTime due, bool force) const {
  if (!force && !On()) return TClick::None;
  const TClick click = ClickFor(step, stepsPerBeat);
  if (click == TClick::None) return click;
  const TSampleHandle sample = click == TClick::Accent ? AccentSample.load() : BeatSample.load();
  if (sample == 0) return TClick::None;
  TAudioEngine& engine = TAudioEngine::Instance();
  const TChannelHandle channel = engine.SampleGetChannel(sample);
  if (channel == 0 || !engine.ChannelPlay(channel, due)) return TClick::None;
  return click;
}
