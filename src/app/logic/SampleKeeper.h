#pragma once

#include <memory>
#include <vector>

#include <QTimer>

class TDrumInstrument;
class TLoadedSample;

// Holds on to samples that an instrument let go of while some of their voices still sound, so
// a preview plays to its end instead of being cut off; each is let go once none of its voices
// sounds. Samples that sound nowhere are not kept at all. User-interface thread only.
class TSampleKeeper {
 public:
  TSampleKeeper();
  ~TSampleKeeper();
  TSampleKeeper(const TSampleKeeper&) = delete;
  TSampleKeeper& operator=(const TSampleKeeper&) = delete;

  // Call while the caller still holds `sample` and is about to let go of it: it is kept when
  // the caller was its last holder and it sounds.
  void Keep(const std::shared_ptr<const TLoadedSample>& sample);
  // Every sample of the instrument's slots, the same way.
  void Keep(const TDrumInstrument& instrument);
  // Lets go of the samples that have fallen silent (also runs by itself every few tenths of a
  // second while anything is kept).
  void Sweep();
  int Count() const { return static_cast<int>(Kept.size()); }

 private:
  std::vector<std::shared_ptr<const TLoadedSample>> Kept;
  QTimer Timer;
};
