/*
 * Keeps each lost output in its Down flag between polls, so a loss is announced once and then
 * retried until the output reopens. Poll stops playback on a fresh loss and otherwise tries to
 * reopen. MayPlay tries the same before playback starts and refuses it while an output stays lost.
 */
#include "app/logic/OutputLossWatch.h"

#include <utility>

#include "app/logic/PlaybackOutputs.h"

TOutputLossWatch::TOutputLossWatch(TPlaybackOutputs& outputs, std::function<void()> stop,
                                   std::function<void(const std::string&)> say)
    : Outputs(outputs), StopPlayback(std::move(stop)), Say(std::move(say)) {}

bool TOutputLossWatch::NoteLosses() {
  bool lost = false;
  // Only a loss not yet noted counts, so a server that stays down does not stop playback or speak
  // again at each poll.
  if (!AudioDown && Outputs.AudioLost()) AudioDown = lost = true;
  if (!MidiDown && Outputs.MidiLost()) MidiDown = lost = true;
  return lost;
}

bool TOutputLossWatch::Reopen() {
  if (AudioDown && Outputs.ReopenAudio()) AudioDown = false;
  if (MidiDown && Outputs.ReopenMidi()) MidiDown = false;
  return !Lost();
}

void TOutputLossWatch::Poll(bool playing) {
  if (NoteLosses()) {
    if (playing) {
      StopPlayback();
      Say("Playback stopped: the JACK server stopped");
    } else {
      Say("Sound off: the JACK server stopped");
    }
    // No reopen is tried in the poll that found the loss; retries begin at the next poll.
    return;
  }
  if (Lost() && Reopen()) Say("The JACK server is back: sound on again");
}

bool TOutputLossWatch::MayPlay() {
  NoteLosses();
  if (!Lost() || Reopen()) return true;
  Say("Cannot play: the JACK server stopped and is not back");
  return false;
}
