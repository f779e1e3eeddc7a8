#pragma once

// PortAudio started for as long as this object lives; sessions nest (PortAudio counts them),
// and starting and ending them is serialized across threads.
//
// Starting PortAudio probes every host API, and the sound libraries under it print their own
// complaints on stderr while they do (ALSA about cards and plugins that are not there, JACK
// about a server that is not running). Before the first start those printers are silenced for
// the whole process; failures reach the user through our own error codes instead.
class TPortAudioSession {
 public:
  TPortAudioSession();
  ~TPortAudioSession();
  TPortAudioSession(const TPortAudioSession&) = delete;
  TPortAudioSession& operator=(const TPortAudioSession&) = delete;

  // False when PortAudio could not start (nothing else may then be asked of it).
  bool Started() const { return IsStarted; }

 private:
  bool IsStarted = false;
};
