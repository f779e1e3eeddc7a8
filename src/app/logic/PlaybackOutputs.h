#pragma once

// The outputs playback sounds through, as the window's lost-server watch sees them: the
// process-wide audio engine and MIDI output in the program, flags in tests.
class TPlaybackOutputs {
 public:
  virtual ~TPlaybackOutputs() = default;
  // The server of the output has stopped (a JACK server that quit or was killed): nothing it
  // is given sounds any more until it is opened again.
  virtual bool AudioLost() const = 0;
  virtual bool MidiLost() const = 0;
  // Closes the output and opens it again as at start-up, without a word to the user. False
  // while it cannot be opened (the server is not back yet).
  virtual bool ReopenAudio() = 0;
  virtual bool ReopenMidi() = 0;
};
