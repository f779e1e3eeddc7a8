#pragma once

#include "app/logic/PlaybackOutputs.h"

// The program's own outputs: the audio engine and the MIDI output, opened again as the
// start-up and the options open them.
class TProcessOutputs : public TPlaybackOutputs {
 public:
  bool AudioLost() const override;
  bool MidiLost() const override;
  bool ReopenAudio() override;
  bool ReopenMidi() override;
};
