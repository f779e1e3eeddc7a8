#pragma once

#include <array>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "audio/DrumInstruments.h"
#include "audio/Persistent.h"
#include "model/DrumPatterns.h"
#include "model/NotifyEvent.h"
#include "model/SequenceEntry.h"

// The document: its instruments, its patterns and the song sequence, plus the state of song
// and pattern playback. Every sequence entry in use names an existing pattern, and every
// track's instrument is one of Instruments or none. Editing is refused while Playing.
class TSong : public TPersistent {
 public:
  static constexpr int MaxSequenceLength = 1000;
  static constexpr int MaxPatterns = 101;
  static constexpr int MaxInstruments = 101;
  static constexpr int MaxBackups = 5;

  int NumBackups = MaxBackups;  // 0..5 backup copies kept when saving over a file
  std::string Folder;           // folder of FileName, ending in a separator
  std::string FileName;         // empty for a song never saved
  bool FileBusy = false;        // a save, load or export runs
  // What the last save wants the user to know though it succeeded, for the status bar ("" for
  // nothing): old backups the trash refused, kept rather than deleted for good.
  std::string SaveNotice;
  std::string Name = "New Song";
  int SequenceLength = 0;
  // The entry being played or to resume from, 0..SequenceLength. The playback fields are
  // written by the timer thread while the user interface reads them.
  std::atomic<int> SequencePosition{0};
  std::atomic<bool> InAdvance{false};
  std::atomic<bool> Looped{false};
  std::atomic<int> PlayedPattern{0};  // the pattern played alone
  std::atomic<bool> Playing{false};
  std::atomic<bool> SongMode{false};  // the whole song plays, not one pattern

  TNotifyEvent<TSong> OnSequencePositionChange;
  TNotifyEvent<TSong> OnPlaybackStart;
  TNotifyEvent<TSong> OnPlaybackStop;

  std::array<SequenceEntry, MaxSequenceLength> Sequence{};  // 0 .. SequenceLength-1 in use
  // Instruments outlive the patterns whose tracks point at them.
  TDrumInstruments Instruments;
  TDrumPatterns Patterns;

  TSong();
  ~TSong() override;
  TSong(const TSong&) = delete;
  TSong& operator=(const TSong&) = delete;

  std::string ClassName() const override { return "TSong"; }

  // Back to a new empty song; playback stops first. NumBackups and Looped stay.
  void Clear(bool discardInstruments);
  void SetLooped(bool value);
  void SetNumBackups(int count);  // clamped to 0..5

  int PatternCount() const { return Patterns.Count(); }
  int InstrumentCount() const { return Instruments.Count(); }
  // Append a default object; refused while playing or when the list holds more than 100.
  void AddPattern();
  void AddInstrument();
  // Remove the pattern with its sequence entries (renumbering the rest); false when refused.
  bool DeletePattern(int index);
  // Detach the instrument from every track, then free it; false when refused.
  bool DeleteInstrument(int index);
  void DetachInstrument(int index);

  void ClearSequence();
  // Inserts at 0..SequenceLength (SequenceLength appends); refused at 1000 entries or for a
  // pattern index naming no pattern. SequencePosition does not change.
  void InsertSequenceEntry(int index, int patternIndex, int repeats);
  // SequencePosition becomes 0.
  void DeleteSequenceEntry(int index);
  // The entry ends at `toIndex`; SequencePosition becomes `toIndex`.
  void MoveSequenceEntry(int fromIndex, int toIndex);
  void RemovePatternFromSequence(int patternIndex);
  // 0..SequenceLength; resuming from SequenceLength starts at entry 0.
  void SetSequencePosition(int position);

  // Seconds, in single precision: one entry (its pattern's Duration x Repeats) and the sum.
  float EntryPlaytime(int index) const;
  float TotalPlaytime() const;

  // Song file (.rx): 0 done, -1 refused (busy, playing, nothing to save to, not a song file).
  // Errors of the file system and damaged files throw EStreamError; the file on disk or the
  // song in memory stays as it was.
  int SaveToFile(const std::string& fileName);
  int LoadFromFile(const std::string& fileName);

  // Transport (real-time playback). Starting while playing, or with nothing to play, does
  // nothing. After Stop returns no clock of the song runs, whichever thread calls it.
  void PlaySong(bool resume);
  void PlayPattern(int index, bool resume);
  void Stop();
  void AdvanceSequence();
  void PatternDone();

  // Inserts a default pattern at 0..PatternCount; entries naming a pattern at or after `index`
  // follow it to its new place. False, changing nothing, while playing, at 101 patterns or for
  // an index outside that range.
  bool InsertPattern(int index);

  // Puts `instrument` at 0..InstrumentCount() (InstrumentCount() appends), later ones moving
  // down; false, dropping it, while playing or when the list is full. Taking a deletion back
  // this way keeps the instrument's loaded samples.
  bool InsertInstrument(int index, std::unique_ptr<TDrumInstrument> instrument);

 protected:
  virtual void DoSequencePositionChange();
  virtual void DoPlaybackStart();
  virtual void DoPlaybackStop();

 private:
  void InsertEntry(int index, SequenceEntry entry);

  // Transport serialization (see SongTransport.cpp).
  void WaitForTransport(std::unique_lock<std::mutex>& lock);
  void BeginTransportWork();
  void EndTransportWork();
  bool Active() const { return Playing && !Stopping; }
  void StartEntry(int index);

  std::mutex TransportMutex;
  std::condition_variable TransportIdle;
  // One entry per advance or stop in progress outside TransportMutex, naming its thread.
  std::vector<std::thread::id> TransportWork;
  bool Stopping = false;  // a stop is taking the clocks down; Playing is still true
};
