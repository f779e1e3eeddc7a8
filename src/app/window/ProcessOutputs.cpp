#include "app/window/ProcessOutputs.h"

#include "audio/AudioStartup.h"
#include "audio/MidiStartup.h"
#include "engine/AudioEngine.h"
#include "midi/MidiOut.h"
#include "settings/Settings.h"

bool TProcessOutputs::AudioLost() const {
  return TAudioEngine::Instance().OutputLost();
}

bool TProcessOutputs::MidiLost() const {
  return TMidiOut::Instance().ServerLost();
}

bool TProcessOutputs::ReopenAudio() {
  return ::ReopenAudio();
}

bool TProcessOutputs::ReopenMidi() {
  // Closed first: the options' way of opening leaves an output to the same port as it is.
  TMidiOut::Instance().Close();
  return ApplyMidiOutput(Settings.MidiOutputPort, Settings.MidiOutputChannel).empty();
}
