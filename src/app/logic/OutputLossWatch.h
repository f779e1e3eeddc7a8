#pragma once

#include <functional>
#include <string>

class TPlaybackOutputs;

// Notices an output whose server has stopped, polled from the window's thread (the outputs
// only set flags, from their servers' threads). Playback then stops, as the Stop command
// stops it, and the user is told: it never plays on in silence. The lost outputs are opened
// again at each later poll, so that sound returns with the server, and before playback
// starts, which is refused while they cannot be.
class TOutputLossWatch {
 public:
  // `stop` stops playback; `say` shows a line in the status bar.
  TOutputLossWatch(TPlaybackOutputs& outputs, std::function<void()> stop,
                   std::function<void(const std::string&)> say);

  // How often the window polls.
  static constexpr int PollMilliseconds = 200;

  // `playing`: the song plays now.
  void Poll(bool playing);
  // Before playback starts: true when every output works (opened again when it was lost).
  bool MayPlay();
  // An output is lost and could not be opened again yet.
  bool Lost() const { return AudioDown || MidiDown; }

 private:
  // Notes outputs lost since the last look; true when there is one.
  bool NoteLosses();
  // Opens the lost outputs again; true when none is left lost.
  bool Reopen();

  TPlaybackOutputs& Outputs;
  std::function<void()> StopPlayback;
  std::function<void(const std::string&)> Say;
  bool AudioDown = false;
  bool MidiDown = false;
};
