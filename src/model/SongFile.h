#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "audio/DrumInstrument.h"
#include "audio/DrumInstruments.h"
#include "model/DrumPatterns.h"
#include "model/SequenceEntry.h"

class TFileStreamExt;
class TSong;

// The song file (.rx) and its numbered backups. TSong::SaveToFile and TSong::LoadFromFile
// come here; the steps are public so that tools and the fuzzer can parse without touching
// the disk or the audio engine.
//
// Saving never leaves a half-written song file: the new file is written beside the old one
// under a temporary name and flushed to the disk; the old file stays under the song's name
// while a link to it joins the backups, and one rename then puts the new file in its place.
// Loading parses the whole file before it touches the song: a damaged file throws
// EStreamError and leaves the song as it was. Neither changes the working directory: sample
// paths count from the song's Folder. File names are kept as the file system's bytes.
class TSongFile {
 public:
  static constexpr int MaxBackups = 5;
  // Larger files are refused before they are read into memory: the largest song the editor
  // can make (101 patterns of 16 tracks of 256 hits) is about 20 MB.
  static constexpr std::size_t MaxFileSize = 32 * 1024 * 1024;
  // More instruments or patterns than this mark a damaged file (the editor stops at 101). The
  // limit keeps memory in proportion: every track record of 8 bytes becomes a 256-step track.
  static constexpr int MaxRecords = 1000;

  // A parsed file before its samples are loaded.
  struct TContent {
    std::string Name;
    TDrumInstruments Instruments;  // no samples loaded yet
    // The sample paths as stored, per instrument and slot.
    std::vector<std::array<std::string, SampleSlotCount>> SamplePaths;
    TDrumPatterns Patterns;  // tracks point into Instruments
    std::vector<SequenceEntry> Sequence;
  };

  // Writes the whole file; sample paths are made relative to the song's Folder.
  static void Write(const TSong& song, TFileStreamExt& stream);
  static std::vector<std::uint8_t> ToBytes(const TSong& song);

  // True when `bytes` start with the magic "RX10".
  static bool HasMagic(std::span<const std::uint8_t> bytes);
  // Parses a whole file (magic included). Values out of range fall back through the model's
  // setters; entries of the sequence naming no pattern are dropped. Throws EStreamError for a
  // file that is truncated or cannot be a song file.
  static TContent Parse(std::span<const std::uint8_t> bytes);
  // A sample that could not be loaded: its resolved path, and why in a few words ("not
  // found", "unreadable", "too long", "too many channels"...).
  struct TMissingSample {
    std::string Path;
    std::string Reason;
    bool operator==(const TMissingSample&) const = default;
  };
  // What becomes of the samples a song names: loaded for playing, or only checked by their
  // header for describing the song (the slots then name their files but hold no sample).
  enum class TSampleUse { Play, Describe };

  // Loads the samples of `content` from the song folder `folder` (ending in "/"), trying the
  // `drumsamples` folder beside the song for those not found. Returns the samples that could
  // not be loaded, slot by slot.
  static std::vector<TMissingSample> LoadSamples(TContent& content, const std::string& folder,
                                                 TSampleUse use = TSampleUse::Play);
  // Replaces everything in `song` (which must not be playing) with `content`: the song is
  // cleared, then takes the name, instruments, patterns and sequence.
  static void MoveInto(TContent&& content, TSong& song);

  // TSong::SaveToFile.
  static int Save(TSong& song, const std::string& fileName);
  // TSong::LoadFromFile; `missing`, when given, receives the samples that could not be loaded.
  static int Load(TSong& song, const std::string& fileName,
                  std::vector<TMissingSample>* missing = nullptr,
                  TSampleUse use = TSampleUse::Play);

  // "<fileName>.~<number>~"; number 1 is the oldest.
  static std::string BackupName(const std::string& fileName, int number);
  // Reads a whole file; throws EStreamError with the system's reason.
  static std::vector<std::uint8_t> ReadFile(const std::string& fileName);
};
