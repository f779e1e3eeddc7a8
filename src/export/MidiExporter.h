#pragma once

#include <cstdint>
#include <string>
#include <vector>

class TDrumPattern;
class TMidiFile;
class TSong;

// What to write: the song's sequence, or one pattern a number of times.
struct TMidiExportOptions {
  int Pattern = -1;  // -1 for the song's sequence, else an index of the song's patterns
  int Repeats = 1;   // passes of Pattern
  bool SplitByInstrument = false;
  int HumanizingValue = 0;  // a row of the export humanizing table
};

// Writes a song as a Standard MIDI File of type 1: a first track with the tempo and metre, then
// the drum notes on channel 10 (the General MIDI percussion channel), in one track or in one
// track per instrument.
//
// Time is exact: the ticks per quarter note are chosen so that every step of every metre in the
// file and every tuplet subdivision (2..9 hits over 1..8 steps) lands on a whole tick. Only
// humanized timing, a walk of whole milliseconds as in WAV export, is rounded to the nearest
// tick. Each entry of the sequence is unrolled pass by pass; an entry with 0 repeats adds
// nothing. A tempo event marks every entry whose tempo differs from the one before, a time
// signature (one bar = one pass of the pattern) every entry whose metre does, and every entry
// starts with its pattern's layout (TPatternLayout) for importing the file back.
//
// Hits that cannot become notes are counted, not written: hits on tracks without an
// instrument, on instruments without a MIDI note, and hits of velocity 0.
class TMidiExporter {
 public:
  static constexpr int DrumChannel = 9;  // "channel 10" counting from 1
  // More would make a file no sequencer loads in reasonable time, and memory grows with it.
  static constexpr std::int64_t MaxNotes = 2'000'000;

  struct TSummary {
    std::int64_t Notes = 0;
    int NoteTracks = 0;
    std::int64_t WithoutInstrument = 0;
    std::int64_t WithoutNote = 0;
    std::int64_t SilentHits = 0;
    int TicksPerQuarter = 0;
    std::int64_t EndTick = 0;
  };

  explicit TMidiExporter(TSong& song);
  ~TMidiExporter();
  TMidiExporter(const TMidiExporter&) = delete;
  TMidiExporter& operator=(const TMidiExporter&) = delete;

  // The file's bytes. False, with Error() saying why, when there is nothing to export (no
  // sequence, no such pattern) or the result would be too large; also false while the song is
  // busy with a file or playing.
  bool Build(const TMidiExportOptions& options, std::vector<std::uint8_t>& bytes);

  // Builds the file and writes it to `fileName` (relative names count from the song's folder):
  // 0 when written, -1 with Error() saying why otherwise. Nothing is written when no note
  // sounds. An existing file is replaced only after TPrompt's overwrite question is answered
  // Yes, only when it is a regular file that is neither the song nor one of its samples, and
  // only once the new file is complete.
  int ExportToMIDI(const std::string& fileName, const TMidiExportOptions& options);

  const TSummary& Summary() const { return Result; }
  const std::string& Error() const { return Failure; }
  // The last ExportToMIDI ended because the overwrite question was answered No: the user's
  // choice, nothing went wrong.
  bool OverwriteDeclined() const { return Declined; }

  // Ticks per quarter note that put every step and tuplet hit of these beat types on a whole
  // tick: a step lasts 4 / beatType quarters and is divided into at most lcm(1..9) = 2520 parts.
  static int TicksPerQuarterFor(const std::vector<int>& beatTypes);

 private:
  struct TEntry {
    const TDrumPattern* Pattern;
    std::int64_t Repeats;
  };
  struct TNote {
    std::int64_t Tick;
    int Key;
    int Velocity;
    int Instrument;  // index in the song's instruments
  };

  bool CollectEntries(const TMidiExportOptions& options, std::vector<TEntry>& entries);
  bool WalkPass(const TDrumPattern& pattern, std::int64_t passStart, std::int64_t& passTicks);
  bool AddNote(std::int64_t tick, int instrumentIndex, int key, int velocity);
  double Advance(double seconds);
  bool Fail(const std::string& message);

  TSong& Song;
  TSummary Result;
  std::string Failure;
  bool Declined = false;
  int HumanizingMs = 0;
  // Per instrument of the song: its track in the file, or -1 while it has no notes.
  std::vector<int> InstrumentTrack;
  bool Split = false;
  std::vector<TNote> Notes;
};
