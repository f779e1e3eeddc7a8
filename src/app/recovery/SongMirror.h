#pragma once

#include <chrono>
#include <memory>
#include <unordered_map>

class TDrumInstrument;
class TSong;

// A copy of the song for the snapshot writer, kept up to date on the user-interface thread in
// short slices, so that even the largest song (101 patterns of 16 tracks of 256 steps) never
// holds up the window for long: a slice copies whole patterns until its time budget is spent.
//
// The copy holds what the song file holds (names, instruments with their sample file names but
// no sound, patterns, tracks, hits, the sequence); it reuses its hits from the last pass, so a
// pass over an unchanged song allocates nothing. A pass is consistent only when the song did
// not change between its slices: the owner restarts the pass (Begin) after every edit.
class TSongMirror {
 public:
  // Creates the copy; call on the user-interface thread.
  TSongMirror();
  ~TSongMirror();
  TSongMirror(const TSongMirror&) = delete;
  TSongMirror& operator=(const TSongMirror&) = delete;

  // Starts a new pass over the song.
  void Begin();
  // Copies the next part of `live`: at least one pattern, then more while `budget` lasts. True
  // when the pass is complete and Copy() equals `live` as the file would store it.
  bool Step(const TSong& live, std::chrono::microseconds budget);
  // Copy() in one go.
  void CopyAll(const TSong& live);

  const TSong& Copy() const { return *Mirror; }

 private:
  void CopyHeader(const TSong& live);
  void CopyPattern(const TSong& live, int index);

  std::unique_ptr<TSong> Mirror;
  std::unordered_map<const TDrumInstrument*, TDrumInstrument*> InstrumentOf;
  int NextPattern = -1;  // -1: the header comes next
};
