#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "import/MidiContent.h"

class TSong;

struct TGrooveImportOptions {
  int Channel = 9;            // 0..15 ("channel 10", the General MIDI drums), or -1 for all
  int StepsPerBeat = 0;       // 0: the coarsest grid the notes need; else this one where it fits
  int BarsPerPattern = 1;     // bars of the file's metre per pattern, 1..16
  double ToleranceMs = 25.0;  // how far a note may sit from its step or tuplet hit
  // Notes without an instrument of their MIDI note get a new instrument named after the
  // General MIDI percussion map; otherwise they are left out and counted.
  bool AddMissingInstruments = true;
  std::string Name = "Groove";  // patterns are named Name 1, Name 2, ...
};

// What an import made and what it left out.
struct TGrooveImportReport {
  std::int64_t Notes = 0;              // note-ons in the file
  std::int64_t Placed = 0;             // became hits (or tuplet sub-hits)
  std::int64_t Quantized = 0;          // of those, moved further than the tolerance
  std::int64_t OtherChannels = 0;      // left out: on channels not imported
  std::int64_t WithoutInstrument = 0;  // left out: no instrument plays their note
  std::int64_t Overlapping = 0;        // left out: a louder note of the same instrument won
  std::int64_t TooManyTracks = 0;      // left out: more than 16 instruments in one pattern
  std::int64_t BeyondLimits = 0;       // left out: the song ran out of patterns or entries
  int TempoChangesInBars = 0;          // bars whose tempo changes inside (the first holds)
  int MetreCuts = 0;                   // bars cut short by a metre change, or padded to a step
  int InstrumentsAdded = 0;
  int PatternsAdded = 0;
  int EntriesAdded = 0;
  int Bars = 0;
  std::vector<int> MissingNotes;  // MIDI notes without an instrument

  // One line per fact worth telling, for the command line and the window.
  std::vector<std::string> Lines() const;
};

// Turns the drum notes of a MIDI file into patterns appended to a song, with a sequence entry
// for each run of bars: the file is cut at its metre changes and every BarsPerPattern bars;
// each pattern takes the tempo at its start and the coarsest grid that holds its notes, and
// each note goes to the nearest step, or to a tuplet (2..9 hits over 1..8 steps) where that
// fits better than steps. Identical patterns are made once. Where the file carries a pattern
// layout written by our own MIDI export, its grid, name and tuplets are taken as they are.
// When no note can be placed, the song is left as it was.
class TGrooveImporter {
 public:
  static TGrooveImportReport Import(const TMidiContent& content,
                                    const TGrooveImportOptions& options, TSong& song);
};
