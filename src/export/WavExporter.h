#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/AudioTypes.h"
#include "model/SequenceEntry.h"

class TDrumInstrument;
class TDrumPattern;
class TExportLog;
class TOfflineMixer;
class TPeakMeter;
class TSampleCache;
class TSampleData;
class TSong;
class TWavWriter;

// Renders a song's sequence offline into one WAV file, or one per instrument. Every hit is
// placed at the frame nearest its exact song time: step and tuplet times (and humanizing
// deviations) are summed in seconds and converted to a frame once, so long songs do not drift.
//
// Each distinct sample file is decoded once per export at the output's rate and channel count,
// and every hit plays that shared buffer. A file is made in two walks of the sequence with the
// same random choices: the first picks the samples, reports what is missing and measures the
// result; the second places the hits pass by pass while the mix is rendered and written in
// blocks, so memory does not grow with the length of the song or its number of hits.
//
// Timing: a pass lasts as long as its last track's steps added up; a pattern without tracks
// lasts its full length. Humanized advances never go backwards, so a tuplet keeps its hits in
// order and no hit lands before its step or its pass.
//
// Files: a file replaces an existing one only once it is complete (it is written under a
// temporary name in the same folder first, see TOutputFile); only a regular file is replaced
// (through a symlink, the file it leads to), never the song file, a sample file of the song, a
// device, a FIFO or a folder; a file that would exceed the 4 GB a WAV file can hold is not
// written. A file that cannot be written says why on its line ("failed! (No space left on
// device)").
//
// Levels: every file's peak per channel is measured while it is mixed, and after the log's
// last line ("Export to WAV file ...") a line per written file gives it in dBFS with, for
// 16-bit, the number of clipped samples (for float, the samples beyond full scale). When
// normalizing, the whole mix is mixed once more beforehand to find its peak, and every file is
// written with the gain that puts that peak at -0.1 dBFS: split files all get the gain of the
// whole mix, so they still add up to it.
//
// The walks replay the process-wide random generator from one seed drawn from it per export,
// so every file of a split export makes the same choices as the whole mix would, and the files
// add up to it. One object serves any number of exports of its song, one at a time, on one
// thread.
class TWavExporter {
 public:
  enum class TStage { Mixing, Encoding };
  // Called now and then during a file with its stage and how far it got (0..1).
  using TProgress = std::function<void(TStage stage, double fraction)>;

  // Bytes rendered and written per block.
  static constexpr int BlockBytes = 262144;
  // The sound data a WAV file can hold: its chunk sizes are 32-bit, and the header needs room.
  static constexpr std::int64_t MaxDataBytes = 0xFFFFFFFFLL - 0x10000;
  // Where normalizing puts the mix's peak, in dBFS: just below full scale, so that converters
  // and players that overshoot between samples do not clip.
  static constexpr double NormalizedPeakDb = -0.1;

  // The levels of one written file.
  struct TFileLevels {
    std::string FileName;
    std::vector<float> Peaks;  // per channel, 1.0 = full scale
    std::int64_t Clipped = 0;  // see TPeakMeter
  };

  TWavExporter(TSong& song, TExportLog& log);
  ~TWavExporter();
  TWavExporter(const TWavExporter&) = delete;
  TWavExporter& operator=(const TWavExporter&) = delete;

  void SetProgress(TProgress progress) { Progress = std::move(progress); }
  // Renders one pattern `repeats` times instead of the song's sequence (-1: the sequence).
  void SetSinglePattern(int patternIndex, int repeats) {
    SinglePattern = patternIndex;
    SingleRepeats = repeats;
  }

  // Renders the song into `fileName` (relative names count from the song's folder). The four
  // numbers are rows of the export choice tables; a row out of range counts as the default one.
  // 0 when every file was written (or there was nothing to write), -1 when anything failed.
  // Refused with -1 at once, writing and logging nothing, while the song is busy with a file or
  // playing.
  int ExportToWAV(const std::string& fileName, int samplingRate, int numChannels, int bitDepth,
                  bool splitByInstrument, int humanizingValue);
  // Files the last export wrote: 0 after a success when nothing sounds in the song.
  int FilesWritten() const { return WrittenFiles; }
  // Scale the mix so that its peak sits at NormalizedPeakDb (off by default).
  void SetNormalize(bool normalize) { Normalize = normalize; }
  // What a clipped file's report line suggests; the command line names its own option.
  void SetClipAdvice(std::string advice) { ClipAdvice = std::move(advice); }
  // The levels of the files the last export wrote, in the order written.
  const std::vector<TFileLevels>& Levels() const { return FileLevels; }
  // The gain the last export applied, as a factor (1 unless normalizing).
  float AppliedGain() const { return OutputGain; }

  // The timing deviation of the next step or tuplet hit at the current humanizing level, in
  // seconds: 0 for "Machine", else 1 to the level's maximum in whole milliseconds, either sign.
  float HumanizeDeviation();

 private:
  // What plays: the song's sequence, or one entry for a single pattern.
  int EntryCount() const;
  SequenceEntry Entry(int index) const;
  // Mixes and writes the file for one instrument (an index of the song's list) or for all (-1).
  void RenderFile(int instrumentFilter);
  // The sample picked last, at `startSeconds` after the start of the current pass.
  void AddSampleToMix(int instrumentIndex, double startSeconds);

  void WalkSequence();
  double WalkPass(const TDrumPattern& pattern);
  void PlaceHit(const TDrumInstrument& instrument, int instrumentIndex, int velocity,
                double startSeconds);
  int DeviationMilliseconds();
  double Advance(double seconds);
  bool SoundsLater(int entry) const;
  // "Sample file not found: ..." once per file the walk missed, with the hits it silenced.
  void LogMissingSamples();
  // Writes the mix into `fileName`; on failure Result is -1 and `reason` may tell why.
  void Encode(const std::string& fileName, std::string& reason);
  // Places the hits of the current filter and renders them, into Writer when there is one;
  // Meter follows the level.
  void Mix();
  // Finds the gain that normalizes the whole mix (1 when it is silent).
  float NormalizingGain();
  void ReportLevels();
  void RenderUpTo(TFrame frame);
  void WriteBuffer();
  void Report(TStage stage, double fraction);

  TFrame FrameAt(double seconds) const;
  std::string FullPath(const std::string& fileName) const;
  std::string OutputName(int instrumentFilter) const;

  TSong& Song;
  TExportLog& Log;
  TProgress Progress;
  int SinglePattern = -1;
  int SingleRepeats = 1;

  // One run.
  std::string FileName;
  int Result = 0;
  int WrittenFiles = 0;
  int Rate = 44100;
  int Channels = 2;
  TSampleFormat Format = TSampleFormat::Float32;
  int HumanizingMs = 0;
  bool Normalize = false;
  bool SplitFiles = false;
  std::string ClipAdvice = "try Normalize in the export settings or lower the instrument volumes";
  std::uint64_t Seed = 0;  // of the random choices every walk of this export replays
  float OutputGain = 1.0f;
  std::vector<TFileLevels> FileLevels;
  double ProgressBase = 0.0;   // progress of the file's earlier mixes
  double ProgressScale = 1.0;  // share of the current mix in the file's progress
  std::unique_ptr<TSampleCache> Cache;
  // Sample file names as the instruments hold them, with their full paths and decoded sound
  // (null when it could not be decoded): one lookup per hit.
  struct TResolved {
    std::string Path;
    std::shared_ptr<const TSampleData> Data;
    int Silenced = 0;  // hits of the current walk that found no sound here
  };
  std::unordered_map<std::string, TResolved> Resolved;
  // Files without sound met by the current walk, in the order first met (elements of Resolved,
  // whose addresses stay put).
  std::vector<TResolved*> Missing;

  // One file.
  int Filter = -1;
  bool Placing = false;  // second walk: hits go into the mixer
  bool TooLong = false;
  int Added = 0;
  TFrame EndFrame = 0;       // where the last sample added ends
  double SongPos = 0.0;      // start of the current pass, in seconds
  double SongSeconds = 0.0;  // length of the sequence without humanizing, for progress
  std::string PickedFileName;
  float PickedGain = 0.0f;
  std::unique_ptr<TOfflineMixer> Mixer;
  std::unique_ptr<TWavWriter> Writer;  // null while only measuring
  std::unique_ptr<TPeakMeter> Meter;
  std::vector<float> Buffer;  // one block of the file
  TFrame Buffered = 0;        // frames of Buffer rendered and not yet written
  bool WriteFailed = false;
};
