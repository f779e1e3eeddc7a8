/*
 * Turns a song's sequence, or one pattern repeated, into the bytes of a standard MIDI file and
 * writes them out. Build collects the entries and picks a tick division on which every tuplet
 * falls on whole ticks. It then fills a conductor track with tempo, time signature and layout
 * events, and walks each pattern pass through WalkPass. WalkPass sends notes to AddNote, which
 * fills Notes and counts skipped hits in Result. Afterwards the notes are sorted and merged, given
 * off times and placed in one drum track or one track per instrument. ExportToMIDI checks the
 * target, asks before overwriting and writes the bytes.
 */
#include "export/MidiExporter.h"

#include <unistd.h>
#include <algorithm>

#include <bit>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <numeric>

#include "audio/Prompt.h"
#include "audio/Random.h"
#include "engine/NativeFile.h"
#include "export/ExportTarget.h"
#include "export/MidiFile.h"
#include "export/OutputFile.h"
#include "model/PatternLayout.h"
#include "model/Song.h"
#include "settings/ChoiceTables.h"

namespace {

// A tuplet of up to 9 hits over up to 8 steps divides a step into at most this many parts.
constexpr int StepParts = 2520;  // lcm(1..9)
// Beyond this a song is not worth walking: no sequencer shows hours of ticks at this division.
constexpr std::int64_t MaxTicks = std::int64_t{1} << 52;
// Caps the track steps walked when humanizing, where every pass is walked rather than copied.
constexpr std::int64_t MaxWalkedSteps = 50'000'000;

// The metre as a time signature whose bar is one pass of the pattern: Beats beats of one
// note value where a beat is a power-of-two note; otherwise the pass counted in steps.
bool TimeSignature(const TDrumPattern& pattern, int& numerator, int& denominatorPower) {
  // With BeatType 16 and StepsPerBeat 4, 16/4 = 4 is a power of two, so the signature is Beats/4.
  // With BeatType 8 and StepsPerBeat 3, 8 % 3 ≠ 0, so a 12-step pass becomes 12/8.
  const int beatType = pattern.BeatType;
  int denominator = 0;
  if (beatType % pattern.StepsPerBeat == 0 &&
      std::has_single_bit(static_cast<unsigned>(beatType / pattern.StepsPerBeat))) {
    numerator = pattern.Beats;
    denominator = beatType / pattern.StepsPerBeat;
  } else {
    numerator = pattern.StepCount();
    denominator = beatType;
  }
  // A MIDI numerator is one byte; halving both keeps the ratio, for example 512/16 → 256/8 →
  // 128/4.
  while (numerator > 255 && numerator % 2 == 0 && denominator > 1) {
    numerator /= 2;
    denominator /= 2;
  }
  if (numerator < 1 || numerator > 255) return false;
  // The file stores the denominator as a power of two: 8 gives 3.
  denominatorPower = std::countr_zero(static_cast<unsigned>(denominator));
  return true;
}

// 120 bpm gives 500000; a tempo below 1 counts as 1.
std::uint32_t MicrosecondsPerQuarter(int tempo) {
  return static_cast<std::uint32_t>(std::llround(60'000'000.0 / std::max(1, tempo)));
}

}  // namespace

TMidiExporter::TMidiExporter(TSong& song) : Song(song) {}

TMidiExporter::~TMidiExporter() = default;

// For beat types {4, 8}: lcm(2520, 2520) = 2520, then lcm(2520, 5040) = 5040, so a 16th step holds
// 2520 ticks. Beat type 3 would need lcm(2520, 1890) = 7560. Non-positive beat types are ignored.
int TMidiExporter::TicksPerQuarterFor(const std::vector<int>& beatTypes) {
  // A step is 4 / beatType quarters and must hold StepParts whole ticks:
  // ticksPerQuarter * 4 / beatType = k * 2520, so ticksPerQuarter is a multiple of 630 * beatType.
  int ticks = StepParts;
  for (int beatType : beatTypes)
    if (beatType > 0) ticks = std::lcm(ticks, StepParts / 4 * beatType);
  return ticks;
}

// Keeps the message for the caller and returns false, so failures can be returned directly.
bool TMidiExporter::Fail(const std::string& message) {
  Failure = message;
  return false;
}

bool TMidiExporter::CollectEntries(const TMidiExportOptions& options,
                                   std::vector<TEntry>& entries) {
  // Any value other than -1 selects a single pattern, which must exist; -1 takes the whole
  // sequence.
  if (options.Pattern >= 0 || options.Pattern < -1) {
    if (options.Pattern >= Song.PatternCount() || options.Pattern < 0)
      return Fail("No pattern " + std::to_string(options.Pattern) + " in this song (it has " +
                  std::to_string(Song.PatternCount()) + ").");
    // Negative repeat counts become 0.
    entries.push_back({&*Song.Patterns[options.Pattern], std::max(0, options.Repeats)});
    return true;
  }
  bool named = false;
  // Entries with an invalid pattern index are skipped. An entry with zero repeats still counts as
  // named but adds nothing, so failure means only that no entry names a real pattern.
  for (int e = 0; e < Song.SequenceLength; ++e) {
    const SequenceEntry& entry = Song.Sequence[static_cast<std::size_t>(e)];
    if (entry.PatternIndex < 0 || entry.PatternIndex >= Song.PatternCount()) continue;
    named = true;
    if (entry.Repeats > 0) entries.push_back({&*Song.Patterns[entry.PatternIndex], entry.Repeats});
  }
  if (!named) return Fail("The song has no sequence: nothing to export.");
  return true;
}

bool TMidiExporter::Build(const TMidiExportOptions& options, std::vector<std::uint8_t>& bytes) {
  bytes.clear();
  Result = {};
  Failure.clear();
  Notes.clear();
  // Refused while the song is loading, saving or playing, since its patterns are read throughout.
  if (Song.FileBusy || Song.Playing) return Fail("The song is busy.");

  std::vector<TEntry> entries;
  if (!CollectEntries(options, entries)) return false;

  // An index outside the table falls back to entry 0.
  const int humanizing =
      options.HumanizingValue >= 0 &&
              options.HumanizingValue < static_cast<int>(ExportHumanizingTable.size())
          ? options.HumanizingValue
          : 0;
  HumanizingMs = ExportHumanizingTable[static_cast<std::size_t>(humanizing)].Value;
  // A clock seed gives each humanized export different deviations.
  if (HumanizingMs > 0) RandomSeedFromClock();
  Split = options.SplitByInstrument;
  // -1 marks an instrument without notes; AddNote marks the ones that sound.
  InstrumentTrack.assign(static_cast<std::size_t>(Song.InstrumentCount()), -1);

  std::vector<int> beatTypes;
  for (const TEntry& entry : entries) beatTypes.push_back(entry.Pattern->BeatType);
  const int ticksPerQuarter = TicksPerQuarterFor(beatTypes);
  Result.TicksPerQuarter = ticksPerQuarter;

  TMidiFile file(ticksPerQuarter);
  const int conductor = file.AddTrack();
  file.AddTrackName(conductor, Song.Name);
  // Even an empty export carries a tempo.
  if (entries.empty()) file.AddTempo(conductor, 0, MicrosecondsPerQuarter(120));

  std::int64_t tick = 0;
  std::uint32_t lastTempo = 0;
  int lastNumerator = 0;
  // These start values make the first entry write its tempo and its time signature.
  int lastPower = -1;
  std::int64_t walkedSteps = 0;
  for (const TEntry& entry : entries) {
    const TDrumPattern& pattern = *entry.Pattern;
    const std::uint32_t tempo = MicrosecondsPerQuarter(pattern.Tempo);
    if (tempo != lastTempo) file.AddTempo(conductor, tick, tempo);
    lastTempo = tempo;
    int numerator = 0;
    int power = 0;
    if (TimeSignature(pattern, numerator, power) &&
        (numerator != lastNumerator || power != lastPower)) {
      file.AddTimeSignature(conductor, tick, numerator, power);
      lastNumerator = numerator;
      lastPower = power;
    }
    if (entry.Repeats > 0) {
      // Only entries that play get a layout event; tracks whose instrument is not in the song are
      // given key 0.
      const TPatternLayout layout = TPatternLayout::Of(pattern, [this](const TDrumTrack& track) {
        return track.Instrument && Song.Instruments.IndexOf(track.Instrument) >= 0
                   ? track.Instrument->MIDINote
                   : 0;
      });
      file.AddSequencerSpecific(conductor, tick, layout.Encode());
    }

    // Track steps in one pass, at least 1, for the humanizing limit.
    const std::int64_t stepsPerPass = std::max<std::int64_t>(
        1, std::int64_t{pattern.StepCount()} * std::max(1, static_cast<int>(pattern.TrackCount)));
    if (HumanizingMs > 0) {
      // Every pass walks its own deviations.
      for (std::int64_t pass = 0; pass < entry.Repeats; ++pass) {
        walkedSteps += stepsPerPass;
        if (walkedSteps > MaxWalkedSteps)
          return Fail("The song is too long to export with humanizing.");
        std::int64_t passTicks = 0;
        if (!WalkPass(pattern, tick, passTicks)) return false;
        tick += passTicks;
        if (tick > MaxTicks) return Fail("The song is too long for a MIDI file.");
      }
      continue;
    }
    // Without humanizing every pass is the same: walk one and repeat it.
    const std::size_t firstNote = Notes.size();
    const TSummary before = Result;
    std::int64_t passTicks = 0;
    if (!WalkPass(pattern, tick, passTicks)) return false;
    const std::int64_t passNotes = static_cast<std::int64_t>(Notes.size() - firstNote);
    const std::int64_t more = entry.Repeats - 1;
    // Dividing the headroom avoids overflowing more * passTicks; the note check below does the
    // same.
    if (passTicks > 0 && more > (MaxTicks - tick) / passTicks)
      return Fail("The song is too long for a MIDI file.");
    if (passNotes > 0 && more > (MaxNotes - static_cast<std::int64_t>(Notes.size())) / passNotes)
      return Fail("The song has too many notes for a MIDI file (" + std::to_string(MaxNotes) +
                  " at most).");
    // With passTicks 40320 and 3 repeats, the copies are shifted by 40320 and 80640.
    for (std::int64_t pass = 1; pass <= more; ++pass) {
      for (std::int64_t n = 0; n < passNotes; ++n) {
        TNote note = Notes[firstNote + static_cast<std::size_t>(n)];
        note.Tick += pass * passTicks;
        Notes.push_back(note);
      }
    }
    // The counters grow by each pass's share: 2 silent hits per pass and 4 repeats add 3 × 2 = 6.
    Result.WithoutInstrument += more * (Result.WithoutInstrument - before.WithoutInstrument);
    Result.WithoutNote += more * (Result.WithoutNote - before.WithoutNote);
    Result.SilentHits += more * (Result.SilentHits - before.SilentHits);
    tick += entry.Repeats * passTicks;
  }
  Result.EndTick = tick;

  // Note tracks: one for all, or one per instrument in the song's order.
  std::vector<int> fileTrack(InstrumentTrack.size(), -1);
  if (Split) {
    for (std::size_t i = 0; i < InstrumentTrack.size(); ++i) {
      if (InstrumentTrack[i] < 0) continue;
      fileTrack[i] = file.AddTrack();
      file.AddTrackName(fileTrack[i], Song.Instruments[static_cast<int>(i)]->Name);
    }
  } else if (!Notes.empty()) {
    const int drums = file.AddTrack();
    file.AddTrackName(drums, "Drums");
    std::fill(fileTrack.begin(), fileTrack.end(), drums);
  }
  // The conductor track is not counted.
  Result.NoteTracks = file.TrackCount() - 1;

  // One drum key sounds once at a time on the channel: a note ends after a 32nd or where the
  // same key strikes again, whichever is first; two strikes of a key at one tick are one note.
  std::stable_sort(Notes.begin(), Notes.end(), [](const TNote& a, const TNote& b) {
    if (a.Key != b.Key) return a.Key < b.Key;
    return a.Tick < b.Tick;
  });
  // A 32nd note: at 5040 ticks per quarter, 630 ticks.
  const std::int64_t length = std::max(1, ticksPerQuarter / 8);
  for (std::size_t n = 0; n < Notes.size();) {
    std::size_t next = n + 1;
    int velocity = Notes[n].Velocity;
    // Key 36 struck at ticks 0, 0 and 300 gives one note at 0 with the louder velocity, ending at
    // 300 instead of 630. The merged note goes to the first strike's instrument track.
    while (next < Notes.size() && Notes[next].Key == Notes[n].Key &&
           Notes[next].Tick == Notes[n].Tick) {
      velocity = std::max(velocity, Notes[next].Velocity);
      ++next;
    }
    std::int64_t off = Notes[n].Tick + length;
    if (next < Notes.size() && Notes[next].Key == Notes[n].Key)
      off = std::min(off, Notes[next].Tick);
    file.AddNote(fileTrack[static_cast<std::size_t>(Notes[n].Instrument)], Notes[n].Tick, off,
                 DrumChannel, Notes[n].Key, velocity);
    ++Result.Notes;
    n = next;
  }
  Notes.clear();
  // The tracks end where the last pass ends, so trailing silence is kept.
  file.SetEnd(tick);
  bytes = file.Bytes();
  // An empty byte result is reported as a song too long for the format.
  if (bytes.empty()) return Fail("The song is too long for a MIDI file.");
  return true;
}

// Returns 0 or -1. Declined tells a "no" to the overwrite question apart from a failure; the
// reason is in Failure either way.
int TMidiExporter::ExportToMIDI(const std::string& fileName, const TMidiExportOptions& options) {
  Declined = false;
  std::vector<std::uint8_t> bytes;
  if (!Build(options, bytes)) return -1;
  if (Result.Notes == 0) {
    Fail("No file written: nothing sounds in this song.");
    return -1;
  }
  std::filesystem::path path = TNativeFile::PathOf(fileName);
  // Relative names are resolved against the song's folder, and the path is normalized before the
  // refusal and existence checks.
  if (path.is_relative() && !Song.Folder.empty()) path = TNativeFile::PathOf(Song.Folder) / path;
  const std::string name = TNativeFile::NameOf(path.lexically_normal());
  const std::string refusal = ExportTargetRefusal(Song, name);
  if (!refusal.empty()) {
    Fail(refusal);
    return -1;
  }
  const TOutputFile::TTarget target = TOutputFile::Inspect(name);
  if (target.Exists &&
      TPrompt::Current().Ask("File " + name + " exists already. Do you want to overwrite it?",
                             TPromptIcon::Warning, TPromptButtons::YesNo) != TPromptAnswer::Yes) {
    Fail("Not overwritten: " + name);
    Declined = true;
    return -1;
  }

  TOutputFile output;
  // Through a symlink, the file it leads to gets the new content and the link stays.
  const int descriptor = output.Create(target.Exists ? target.Path : name);
  bool written = descriptor >= 0;
  int reason = written ? 0 : output.Error();
  // Interrupted writes are retried; a write of zero bytes counts as ENOSPC.
  for (std::size_t done = 0; written && done < bytes.size();) {
    const ssize_t count = ::write(descriptor, bytes.data() + done, bytes.size() - done);
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) {
      reason = count < 0 ? errno : ENOSPC;
      written = false;
    } else {
      done += static_cast<std::size_t>(count);
    }
  }
  // Synced before Commit, so a full disk fails the export rather than the finished file.
  if (written && TNativeFile::Sync(descriptor) != 0) {
    reason = errno;
    written = false;
  }
  // A close error is kept only when nothing failed before, so reason stays the first cause.
  if (descriptor >= 0 && ::close(descriptor) != 0 && written) {
    reason = errno;
    written = false;
  }
  // Commit runs only after every earlier step succeeded.
  if (written && !output.Commit()) {
    reason = output.Error();
    written = false;
  }
  if (!written) {
    Fail("Cannot write " + name + ": " + std::strerror(reason));
    return -1;
  }
  return 0;
}

// One pass from `passStart`. Without humanizing every position is an exact multiple of a
// tuplet subdivision; with it, positions are summed in seconds as WAV export does and rounded
// to the nearest tick.
bool TMidiExporter::WalkPass(const TDrumPattern& pattern, std::int64_t passStart,
                             std::int64_t& passTicks) {
  // Never more steps than TDrumTrack::MaxSteps.
  const int steps = std::min(pattern.StepCount(), TDrumTrack::MaxSteps);
  const int ticksPerQuarter = Result.TicksPerQuarter;
  // At 5040 ticks per quarter and BeatType 16: 5040 × 4 / 16 = 1260 ticks per step.
  const std::int64_t stepTicks = std::int64_t{ticksPerQuarter} * 4 / pattern.BeatType;
  // At 120 bpm and BeatType 16: 0.5 × 4 / 16 = 0.125 s.
  const double stepSeconds = 60.0 / pattern.Tempo * 4.0 / pattern.BeatType;
  // 5040 × 120 / 60 = 10080 ticks per second, which turns summed seconds into ticks.
  const double ticksPerSecond = ticksPerQuarter * pattern.Tempo / 60.0;
  // 16 steps of 1260 ticks give 20160; humanizing replaces this below.
  passTicks = steps * stepTicks;
  if (pattern.TrackCount <= 0) return true;

  double stepPos = 0.0;
  for (int t = 0; t < pattern.TrackCount; ++t) {
    const TDrumTrack& track = *pattern.Tracks[static_cast<std::size_t>(t)];
    const int instrumentIndex = track.Instrument ? Song.Instruments.IndexOf(track.Instrument) : -1;
    const int key = instrumentIndex >= 0 ? track.Instrument->MIDINote : 0;
    // Each track restarts at zero, so a humanized pass takes its length from the last track.
    stepPos = 0.0;
    for (int s = 0; s < steps; ++s) {
      const TDrumHit* hit = track.Hits[static_cast<std::size_t>(s)].get();
      // Only hits whose TupletStart is -1 are sounded here.
      if (hit && hit->TupletStart == -1) {
        const int hits = hit->IsTuplet() ? hit->NumHits : 1;
        double subPos = 0.0;
        for (int k = 0; k < hits; ++k) {
          // A 3-hit tuplet over 2 steps at 1260 ticks per step lies at +0, +840 and +1680 from its
          // step; StepParts keeps these whole.
          const std::int64_t exact =
              s * stepTicks + k * hit->PatternLength * stepTicks / std::max(1, hit->NumHits);
          const std::int64_t offset =
              HumanizingMs > 0 ? std::llround((stepPos + subPos) * ticksPerSecond) : exact;
          const int velocity = hit->Velocities[static_cast<std::size_t>(k)];
          // The hit is checked in this order: no instrument, then no key, then zero velocity; only
          // a hit that passes all three becomes a note.
          if (instrumentIndex < 0) {
            ++Result.WithoutInstrument;
          } else if (key <= 0) {
            ++Result.WithoutNote;
          } else if (velocity <= 0) {
            ++Result.SilentHits;
          } else if (!AddNote(passStart + offset, instrumentIndex, key, velocity)) {
            return false;
          }
          // Only tuplet hits move within their step; a single hit stays at the step's start.
          if (hit->IsTuplet()) subPos += Advance(hit->PatternLength * stepSeconds / hit->NumHits);
        }
      }
      stepPos += Advance(stepSeconds);
    }
  }
  // A humanized pass lasts as long as its last track's steps added up.
  if (HumanizingMs > 0) passTicks = std::llround(stepPos * ticksPerSecond);
  return true;
}

// Fails once MaxNotes notes are held; the key is clamped to 1..127 and the velocity capped at 127.
bool TMidiExporter::AddNote(std::int64_t tick, int instrumentIndex, int key, int velocity) {
  if (static_cast<std::int64_t>(Notes.size()) >= MaxNotes)
    return Fail("The song has too many notes for a MIDI file (" + std::to_string(MaxNotes) +
                " at most).");
  int& track = InstrumentTrack[static_cast<std::size_t>(instrumentIndex)];
  // The file's track number is assigned once all instruments are known.
  if (track < 0) track = 1;  // used; the file's track number is given once all are known
  Notes.push_back({tick, std::clamp(key, 1, 127), std::min(velocity, 127), instrumentIndex});
  return true;
}

// Humanized advances never go backwards, as in WAV export.
double TMidiExporter::Advance(double seconds) {
  // Without humanizing, seconds pass unchanged, so positions stay exact. With it, a random number
  // of milliseconds (RandomInt(HumanizingMs) + 1) is added or subtracted, and the result is never
  // below zero.
  if (HumanizingMs <= 0) return seconds;
  const int d = RandomInt(HumanizingMs) + 1;
  return std::max(0.0, seconds + (RandomInt(2) == 0 ? -d : d) / 1000.0);
}
