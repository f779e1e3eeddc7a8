#pragma once

#include <functional>
#include <memory>
#include <unordered_map>

class QObject;
class TDrumPattern;
class TSong;
class TStepForwarder;

// The step events of the song's patterns, carried from the timer thread to the user interface
// thread. Every pattern gets one forwarder, set once and never moved: the timer thread may be
// raising a pattern's step event at the very moment the user picks another pattern, so instead
// of re-assigning handlers only the forwarder of the pattern listened to passes its steps on.
//
// A passed-on step is posted to `context` (queued, never waited for) and carries nothing of
// its pattern: the handler reads the current pattern's position when it runs.
class TStepForwarders {
 public:
  TStepForwarders(QObject& context, std::function<void()> stepped);
  ~TStepForwarders();
  TStepForwarders(const TStepForwarders&) = delete;
  TStepForwarders& operator=(const TStepForwarders&) = delete;

  // Gives every pattern of `song` that has no step handler its forwarder, forgets those of
  // patterns that are gone, and lets only pattern `index` pass its steps on (none when
  // `index` names no pattern). Call whenever patterns were added, removed or replaced.
  void Listen(TSong& song, int index);
  // Passes nothing on any more (the patterns keep their forwarders).
  void Mute();

 private:
  QObject& Context;
  std::shared_ptr<const std::function<void()>> Stepped;
  std::unordered_map<const TDrumPattern*, std::shared_ptr<TStepForwarder>> Forwarders;
};
