#include "export/WavExporter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
#include <sstream>

#include "audio/Prompt.h"
#include "audio/Random.h"
#include "engine/NativeFile.h"
#include "engine/OfflineMixer.h"
#include "engine/PeakMeter.h"
#include "engine/SampleCache.h"
#include "engine/SampleData.h"
#include "engine/WavWriter.h"
#include "export/ExportLog.h"
#include "export/ExportTarget.h"
#include "export/OutputFile.h"
#include "model/RuxbeatGlobal.h"
#include "model/Song.h"
#include "settings/ChoiceTables.h"

namespace fs = std::filesystem;

namespace {

// A row index of a choice table, or `fallback` when it names no row.
template <class Table>
int Row(const Table& table, int index, int fallback) {
  return index >= 0 && index < static_cast<int>(table.size()) ? index : fallback;
}

std::string Text(std::string_view text) {
  return std::string(text);
}

std::string DecimalText(float value) {
  std::ostringstream out;
  out << value;
  return out.str();
}

// Decibels with one decimal and their sign: "-3.7", "+2.0", "-inf".
std::string DecibelText(double db) {
  if (!std::isfinite(db)) return db < 0 ? "-inf" : "+inf";
  if (std::fabs(db) < 0.05) return "0.0";
  char text[32];
  std::snprintf(text, sizeof text, "%+.1f", db);
  return text;
}

// 7690 as "7,690".
std::string CountText(std::int64_t count) {
  std::string digits = std::to_string(count);
  for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3)
    digits.insert(static_cast<std::size_t>(at), ",");
  return digits;
}

// Clears the song's busy flag however the run ends.
struct TBusyGuard {
  explicit TBusyGuard(TSong& song) : Song(song) { Song.FileBusy = true; }
  ~TBusyGuard() { Song.FileBusy = false; }
  TBusyGuard(const TBusyGuard&) = delete;
  TBusyGuard& operator=(const TBusyGuard&) = delete;
  TSong& Song;
};

}  // namespace

TWavExporter::TWavExporter(TSong& song, TExportLog& log) : Song(song), Log(log) {}

TWavExporter::~TWavExporter() = default;

int TWavExporter::ExportToWAV(const std::string& fileName, int samplingRate, int numChannels,
                              int bitDepth, bool splitByInstrument, int humanizingValue) {
  if (Song.FileBusy || Song.Playing) return -1;
  TBusyGuard busy(Song);
  Result = 0;
  WrittenFiles = 0;

  samplingRate = Row(ExportSamplingRateTable, samplingRate, 0);
  numChannels = Row(ExportChannelNumTable, numChannels, 1);
  bitDepth = Row(ExportBitDepthTable, bitDepth, 1);
  humanizingValue = Row(ExportHumanizingTable, humanizingValue, 0);
  if (humanizingValue > 0) RandomSeedFromClock();

  Rate = ExportSamplingRateTable[samplingRate].Value;
  Channels = ExportChannelNumTable[numChannels].Value;
  Format = (ExportBitDepthTable[bitDepth].Value & ExportSampleFloatFlag) != 0
               ? TSampleFormat::Float32
               : TSampleFormat::Int16;
  HumanizingMs = ExportHumanizingTable[humanizingValue].Value;
  FileName = FullPath(fileName);
  Cache = std::make_unique<TSampleCache>(Rate, Channels);
  Missing.clear();
  Resolved.clear();
  FileLevels.clear();
  OutputGain = 1.0f;
  SplitFiles = splitByInstrument;
  // Every walk of every file replays the same random choices (sample slots, humanizing): what
  // the first walk checked is what is written, and split files add up to the whole mix.
  Seed = static_cast<std::uint64_t>(RandomDouble() * 0x1p53);

  Log.Open();
  Log.AddLine("Starting export to WAV file at " + Text(ExportSamplingRateTable[samplingRate].Text) +
              ", " + Text(ExportChannelNumTable[numChannels].Text) + ", " +
              Text(ExportBitDepthTable[bitDepth].Text));
  Log.AddLine(splitByInstrument ? "Output to one file per instrument"
                                : "Output to single file for all instruments");
  Log.AddLine("Humanizing level: " + Text(ExportHumanizingTable[humanizingValue].Text));
  float playtime = 0.0f;
  for (int e = 0; e < EntryCount(); ++e) {
    const SequenceEntry entry = Entry(e);
    if (entry.PatternIndex >= 0 && entry.PatternIndex < Song.PatternCount())
      playtime += Song.Patterns[entry.PatternIndex]->Duration() * std::max(0, entry.Repeats);
  }
  Log.AddLine("Song total playtime: " +
              FormatPlaytime(SinglePattern < 0 ? Song.TotalPlaytime() : playtime));
  SongSeconds = 0.0;
  for (int e = 0; e < EntryCount(); ++e) {
    const SequenceEntry entry = Entry(e);
    if (entry.PatternIndex < 0 || entry.PatternIndex >= Song.PatternCount()) continue;
    const TDrumPattern& pattern = *Song.Patterns[entry.PatternIndex];
    SongSeconds += static_cast<double>(std::max(0, entry.Repeats)) * pattern.StepCount() *
                   (pattern.StepDuration() / 1000.0);
  }

  if (!splitByInstrument) {
    RenderFile(-1);
  } else {
    // Every file gets the gain of the whole mix, so the files still add up to it.
    if (Normalize) OutputGain = NormalizingGain();
    for (int i = 0; i < Song.InstrumentCount(); ++i) RenderFile(i);
  }

  Log.AddLine("Export to WAV file ");
  Log.AppendToLast(Result == 0 ? "successful!" : "failed!");
  ReportLevels();
  Cache.reset();
  Missing.clear();
  Resolved.clear();
  Log.Close();
  return Result;
}

float TWavExporter::HumanizeDeviation() {
  return static_cast<float>(DeviationMilliseconds()) / 1000.0f;
}

int TWavExporter::DeviationMilliseconds() {
  if (HumanizingMs <= 0) return 0;
  const int d = RandomInt(HumanizingMs) + 1;
  return RandomInt(2) == 0 ? -d : d;
}

void TWavExporter::RenderFile(int instrumentFilter) {
  Filter = instrumentFilter;
  const std::string forInstrument =
      Filter < 0 ? "" : " for instrument " + Song.Instruments[Filter]->Name;
  Log.AddLine("Mixing channels" + forInstrument + "...");

  RandomSeed(Seed);
  Placing = false;
  Added = 0;
  EndFrame = 0;
  TooLong = false;
  WalkSequence();
  LogMissingSamples();
  const TFrame maxFrames = MaxDataBytes / (Channels * BytesPerSample(Format));
  if (TooLong || EndFrame > maxFrames) {
    Log.AddLine("The song is too long for a WAV file in this format (4 GB at most)");
    Result = -1;
  }
  // The progress follows the log's lines: mixing is whole when its line says OK, and encoding
  // starts from nothing when its line appears.
  if (Result == 0) Report(TStage::Mixing, 1.0);
  Log.AppendToLast(Result == 0 ? "OK" : "failed!");
  if (Result != 0) return;

  Log.AddLine("Encoding audio file" + forInstrument + "...");
  if (Added == 0) {
    Report(TStage::Encoding, 1.0);
    Log.AppendToLast("nothing to encode!");
    return;
  }
  Report(TStage::Encoding, 0.0);
  const std::string name = OutputName(Filter);
  const std::string refusal = ExportTargetRefusal(Song, name);
  if (!refusal.empty()) {
    Log.AddLine(refusal);
    Result = -1;
    return;
  }
  const TOutputFile::TTarget target = TOutputFile::Inspect(name);
  if (target.Exists) {
    const TPromptAnswer answer =
        TPrompt::Current().Ask("File " + name + " exists already. Do you want to overwrite it?",
                               TPromptIcon::Warning, TPromptButtons::YesNo);
    if (answer != TPromptAnswer::Yes) {
      Result = -1;
      return;
    }
  }
  ProgressBase = 0.0;
  ProgressScale = 1.0;
  if (Normalize && Filter < 0) {
    ProgressScale = 0.5;
    OutputGain = NormalizingGain();
    ProgressBase = 0.5;
  }
  RandomSeed(Seed);
  std::string reason;
  Encode(target.Path, reason);
  ProgressBase = 0.0;
  ProgressScale = 1.0;
  if (Result == 0) {
    Log.AppendToLast("OK");
    ++WrittenFiles;
    TFileLevels levels;
    levels.FileName = TNativeFile::NameOf(TNativeFile::PathOf(name).filename());
    for (int c = 0; c < Meter->Channels(); ++c) levels.Peaks.push_back(Meter->Peak(c));
    levels.Clipped = Meter->Clipped();
    FileLevels.push_back(std::move(levels));
  } else {
    Log.AppendToLast(reason.empty() ? "failed!" : "failed! (" + reason + ")");
  }
}

void TWavExporter::Encode(const std::string& fileName, std::string& reason) {
  // The mix goes to a file beside the target that replaces it only once complete, so a failed
  // write never costs the user the file being overwritten.
  TOutputFile output;
  const int descriptor = output.Create(fileName);
  if (descriptor < 0) {
    reason = std::strerror(output.Error());
    Result = -1;
    return;
  }
  auto writerReason = [this] {
    return Writer->SystemError() != 0 ? std::string(std::strerror(Writer->SystemError()))
                                      : Writer->ErrorText();
  };
  Writer = std::make_unique<TWavWriter>();
  if (!Writer->Open(descriptor, output.TemporaryPath(), Rate, Channels, Format)) {
    reason = writerReason();
    Writer.reset();
    Result = -1;
    return;
  }
  Mix();

  bool written = !WriteFailed;
  written = Writer->Close() && written;
  if (!written) reason = writerReason();
  Writer.reset();
  Mixer.reset();
  Buffer = {};
  if (written && !output.Commit()) {
    reason = std::strerror(output.Error());
    written = false;
  }
  // An uncommitted temporary file goes with `output`.
  if (!written) Result = -1;
}

void TWavExporter::Mix() {
  Mixer = std::make_unique<TOfflineMixer>(Rate, Channels, Format);
  Meter = std::make_unique<TPeakMeter>(Channels, Format);
  Buffer.assign(static_cast<std::size_t>(BlockBytes / BytesPerSample(Format)), 0.0f);
  Buffered = 0;
  WriteFailed = false;
  Placing = true;
  WalkSequence();
  RenderUpTo(std::numeric_limits<TFrame>::max());
  WriteBuffer();
  Placing = false;
}

// The whole mix is mixed as it will be written, without a file, for its peak. The mixes are
// the same block by block, so the peak found is the peak written, times the gain.
float TWavExporter::NormalizingGain() {
  const int filter = Filter;
  const int result = Result;
  const int added = Added;
  const TFrame endFrame = EndFrame;
  Filter = -1;
  OutputGain = 1.0f;
  RandomSeed(Seed);
  Mix();
  const float peak = Meter->Peak();
  Mixer.reset();
  Buffer = {};
  // Problems of this mix (a missing sample) are the files' to report.
  Filter = filter;
  Result = result;
  Added = added;
  EndFrame = endFrame;
  const double target = std::pow(10.0, NormalizedPeakDb / 20.0);
  return peak > 0.0f && std::isfinite(peak) ? static_cast<float>(target / peak) : 1.0f;
}

void TWavExporter::ReportLevels() {
  if (FileLevels.empty()) return;
  if (Normalize)
    Log.AddLine("Normalized: gain " + DecibelText(TPeakMeter::Decibels(OutputGain)) + " dB");
  const bool named = SplitFiles;
  for (const TFileLevels& file : FileLevels) {
    std::string line = named ? "Peak level of " + file.FileName + ": " : "Peak level: ";
    static const char* const Sides[] = {" left", " right"};
    for (std::size_t c = 0; c < file.Peaks.size(); ++c) {
      if (c > 0) line += ", ";
      line += DecibelText(TPeakMeter::Decibels(file.Peaks[c])) + " dBFS";
      if (file.Peaks.size() == 2) line += Sides[c];
    }
    const std::string samples =
        CountText(file.Clipped) + (file.Clipped == 1 ? " sample" : " samples");
    if (Format == TSampleFormat::Int16) {
      line += file.Clipped == 0 ? "; clipped: none" : "; clipped: " + samples + "; " + ClipAdvice;
    } else if (file.Clipped > 0) {
      line += "; beyond full scale: " + samples + ", which clip when played; " + ClipAdvice;
    }
    Log.AddLine(line);
  }
}

// The mix is rendered a few thousand frames at a time, so that the block every source is added
// into stays in the processor's fastest cache, and written a whole buffer at a time.
void TWavExporter::RenderUpTo(TFrame frame) {
  constexpr TFrame MixFrames = 2048;
  const TFrame bufferFrames = static_cast<TFrame>(Buffer.size()) / Channels;
  while (!WriteFailed && Mixer->IsActive() && Mixer->Position() < frame) {
    const TFrame wanted = std::min({MixFrames, bufferFrames - Buffered, frame - Mixer->Position()});
    float* block = Buffer.data() + Buffered * Channels;
    const TFrame count = Mixer->Render(block, wanted);
    if (count <= 0) break;
    if (OutputGain != 1.0f)
      for (TFrame i = 0; i < count * Channels; ++i) block[i] *= OutputGain;
    Meter->Add(block, count);
    Buffered += count;
    if (Buffered == bufferFrames || !Mixer->IsActive()) WriteBuffer();
  }
}

void TWavExporter::WriteBuffer() {
  if (Buffered > 0 && !WriteFailed && Writer && !Writer->Write(Buffer.data(), Buffered))
    WriteFailed = true;
  Buffered = 0;
  // A split export measures the whole mix before any file has found its end.
  const TFrame end = EndFrame > 0 ? EndFrame : FrameAt(SongSeconds);
  const double fraction =
      end > 0 ? std::min(1.0, static_cast<double>(Mixer->Position()) / static_cast<double>(end))
              : 1.0;
  Report(TStage::Encoding, ProgressBase + ProgressScale * fraction);
}

void TWavExporter::WalkSequence() {
  SongPos = 0.0;
  const TFrame maxFrames = MaxDataBytes / (Channels * BytesPerSample(Format));
  for (int e = 0; e < EntryCount(); ++e) {
    const SequenceEntry entry = Entry(e);
    // A song file may name a pattern that is not there: such an entry plays nothing.
    if (entry.PatternIndex < 0 || entry.PatternIndex >= Song.PatternCount()) continue;
    const TDrumPattern& pattern = *Song.Patterns[entry.PatternIndex];
    for (int pass = 0; pass < entry.Repeats; ++pass) {
      // Past the size limit the walk stops: whatever still sounds could not be written, and a
      // song file claiming billions of passes must not keep us busy for hours.
      if (FrameAt(SongPos) >= maxFrames) {
        if (SoundsLater(e)) TooLong = true;
        return;
      }
      if (Placing && WriteFailed) return;
      SongPos += WalkPass(pattern);
      if (Placing) {
        // Hits of later passes start at or after the end of this one.
        RenderUpTo(FrameAt(SongPos));
      } else {
        Report(TStage::Mixing, SongSeconds > 0 ? std::min(1.0, SongPos / SongSeconds) : 1.0);
      }
    }
  }
}

double TWavExporter::WalkPass(const TDrumPattern& pattern) {
  const double stepSeconds = pattern.StepDuration() / 1000.0;
  const int steps = std::min(pattern.StepCount(), TDrumTrack::MaxSteps);
  // A pattern without tracks still takes its time, as in the song's playtime.
  if (pattern.TrackCount <= 0) return steps * stepSeconds;
  double stepPos = 0.0;
  for (int t = 0; t < pattern.TrackCount; ++t) {
    const TDrumTrack& track = *pattern.Tracks[static_cast<std::size_t>(t)];
    const int instrumentIndex = track.Instrument ? Song.Instruments.IndexOf(track.Instrument) : -1;
    stepPos = 0.0;
    for (int s = 0; s < steps; ++s) {
      const TDrumHit* hit = track.Hits[static_cast<std::size_t>(s)].get();
      if (instrumentIndex >= 0 && hit && hit->TupletStart == -1) {
        if (hit->IsTuplet()) {
          const double tupletSeconds = hit->PatternLength * stepSeconds / hit->NumHits;
          double subPos = 0.0;
          for (int k = 0; k < hit->NumHits; ++k) {
            PlaceHit(*track.Instrument, instrumentIndex,
                     hit->Velocities[static_cast<std::size_t>(k)], stepPos + subPos);
            subPos += Advance(tupletSeconds);
          }
        } else {
          PlaceHit(*track.Instrument, instrumentIndex, hit->Velocities[0], stepPos);
        }
      }
      stepPos += Advance(stepSeconds);
    }
  }
  // The pass lasts as long as its last track's steps added up.
  return stepPos;
}

// Humanized advances never go backwards: a tuplet shorter than a negative deviation keeps its
// hits in order, and no hit lands before its step or its pass.
double TWavExporter::Advance(double seconds) {
  return std::max(0.0, seconds + DeviationMilliseconds() / 1000.0);
}

void TWavExporter::PlaceHit(const TDrumInstrument& instrument, int instrumentIndex, int velocity,
                            double startSeconds) {
  if (instrument.PickSampleFile(velocity, PickedFileName, PickedGain) != 0) return;
  AddSampleToMix(instrumentIndex, startSeconds);
}

void TWavExporter::AddSampleToMix(int instrumentIndex, double startSeconds) {
  if (Filter != -1 && instrumentIndex != Filter) return;
  auto known = Resolved.find(PickedFileName);
  if (known == Resolved.end()) {
    const std::string path = FullPath(PickedFileName);
    known = Resolved.emplace(PickedFileName, TResolved{path, Cache->Get(path)}).first;
  }
  const std::string& path = known->second.Path;
  const std::shared_ptr<const TSampleData>& data = known->second.Data;
  // Failures are counted by the first walk; the second one only runs when there were none.
  if (!data) {
    if (!Placing && known->second.Silenced++ == 0) Missing.push_back(&known->second);
    Result = -1;
    return;
  }
  const TFrame start = FrameAt(SongPos + startSeconds);
  const bool validGain = std::isfinite(PickedGain) && PickedGain >= 0.0f;
  if (Placing && data->Frames() > 0 && !Mixer->AddSource(data, start, PickedGain)) {
    if (Writer) Log.AddLine("Failed to add channel for sample: " + path);
    Result = -1;
    return;
  }
  ++Added;
  EndFrame = std::max(EndFrame, start + data->Frames());
  if (!validGain) {
    if (!Placing)
      Log.AddLine("Failed to set volume " + DecimalText(PickedGain) + " for sample: " + path);
    Result = -1;
  }
}

// One line per missing file rather than per hit: a song that plays a lost kick on every beat
// would otherwise bury the log in hundreds of identical lines.
void TWavExporter::LogMissingSamples() {
  for (TResolved* missing : Missing) {
    const int hits = missing->Silenced;
    Log.AddLine("Sample file not found: " + missing->Path + " (" + CountText(hits) +
                (hits == 1 ? " hit" : " hits") + " silent)");
    missing->Silenced = 0;
  }
  Missing.clear();
}

bool TWavExporter::SoundsLater(int entry) const {
  for (int e = entry; e < EntryCount(); ++e) {
    const SequenceEntry item = Entry(e);
    if (item.Repeats <= 0 || item.PatternIndex < 0 || item.PatternIndex >= Song.PatternCount())
      continue;
    const TDrumPattern& pattern = *Song.Patterns[item.PatternIndex];
    for (int t = 0; t < pattern.TrackCount; ++t) {
      const TDrumTrack& track = *pattern.Tracks[static_cast<std::size_t>(t)];
      if (!track.Instrument || track.Instrument->UsedSlotCount() == 0) continue;
      const int index = Song.Instruments.IndexOf(track.Instrument);
      if (index < 0 || (Filter != -1 && index != Filter)) continue;
      for (const auto& hit : track.Hits)
        if (hit && hit->TupletStart == -1) return true;
    }
  }
  return false;
}

int TWavExporter::EntryCount() const {
  return SinglePattern < 0 ? Song.SequenceLength : 1;
}

SequenceEntry TWavExporter::Entry(int index) const {
  if (SinglePattern >= 0) return SequenceEntry{SinglePattern, SingleRepeats};
  return Song.Sequence[static_cast<std::size_t>(index)];
}

void TWavExporter::Report(TStage stage, double fraction) {
  if (Progress) Progress(stage, fraction);
}

TFrame TWavExporter::FrameAt(double seconds) const {
  return static_cast<TFrame>(std::llround(seconds * Rate));
}

// Relative names count from the song's folder (from the working folder for a song never saved).
std::string TWavExporter::FullPath(const std::string& fileName) const {
  if (fileName.empty()) return fileName;
  fs::path path = TNativeFile::PathOf(fileName);
  if (path.is_relative()) {
    std::error_code error;
    const fs::path base =
        Song.Folder.empty() ? fs::current_path(error) : TNativeFile::PathOf(Song.Folder);
    path = base / path;
  }
  return TNativeFile::NameOf(path.lexically_normal());
}

// "song.wav" and the instrument "Kick" give "song Kick.wav" in the same folder. A "/" in the
// name would lead into another folder, so it becomes "_".
std::string TWavExporter::OutputName(int instrumentFilter) const {
  if (instrumentFilter < 0) return FileName;
  std::string name = Song.Instruments[instrumentFilter]->Name;
  std::replace(name.begin(), name.end(), '/', '_');
  return TNativeFile::NameOf(TNativeFile::PathOf(FileName).replace_extension()) + " " + name +
         ".wav";
}
