// `ruxbeat-cli info SONG.rx [--json]`: loads a song with its samples and describes it, as a
// readable summary or as JSON for scripts and tests.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "audio/DrumInstrument.h"
#include "cli/CliInvocation.h"
#include "cli/CliSong.h"
#include "cli/Command.h"
#include "cli/TerminalText.h"
#include "model/RuxbeatGlobal.h"
#include "model/Song.h"

namespace {

// The shortest decimal that reads back as `value`.
std::string FloatText(float value) {
  // 32 characters hold any float's shortest form, such as "-1.17549435e-38".
  char text[32];
  // With no format given, to_chars writes the fewest digits that read back as the same float.
  const auto result = std::to_chars(text, text + sizeof text, value);
  return std::string(text, result.ptr);
}

// As a double: 2.6666667 rather than the 2.6666667461395264 the float widens to.
double Shortest(float value) {
  // strtod of that shortest text gives the double nearest the decimal, so JSON prints 2.6666667
  // instead of the widened float's digits.
  return std::strtod(FloatText(value).c_str(), nullptr);
}

QString Text(const std::string& text) {
  return QString::fromStdString(text);
}

// Builds the document whose keys are the JSON output's format; missing samples and their reasons
// come as two arrays in the same order.
QJsonObject Json(const TSong& song, const std::vector<std::string>& missing,
                 const std::vector<std::string>& reasons) {
  QJsonArray instruments;
  for (const auto& instrument : song.Instruments) {
    QJsonArray samples;
    for (const TSample& sample : instrument->Samples) samples.append(Text(sample.FileName));
    // Colour goes in as a double, which holds any 32-bit value exactly, such as 0xFF0000FF =
    // 4278190335, above what an int holds.
    instruments.append(QJsonObject{{"name", Text(instrument->Name)},
                                   {"volume", instrument->Volume},
                                   {"pickRandom", instrument->PickRandom},
                                   {"color", static_cast<double>(instrument->Color)},
                                   {"midiNote", instrument->MIDINote},
                                   {"samples", samples}});
  }
  QJsonArray missingSamples;
  for (const std::string& path : missing) missingSamples.append(Text(path));
  QJsonArray missingReasons;
  for (const std::string& reason : reasons) missingReasons.append(Text(reason));

  QJsonArray patterns;
  for (const auto& pattern : song.Patterns) {
    QJsonArray tracks;
    for (int t = 0; t < pattern->TrackCount; ++t) {
      const TDrumTrack& track = *pattern->Tracks[t];
      QJsonArray hits;
      for (int s = 0; s < track.StepCount; ++s) {
        const TDrumHit* hit = track.Hits[s].get();
        // Empty steps and steps inside a tuplet begun earlier are skipped, so only single hits and
        // tuplet heads are listed, each at its step.
        if (!hit || hit->TupletStart != -1) continue;
        QJsonArray velocities;
        for (int v : hit->Velocities) velocities.append(v);
        hits.append(QJsonObject{{"step", s},
                                {"numHits", hit->NumHits},
                                {"patternLength", hit->PatternLength},
                                {"velocities", velocities}});
      }
      // A track is tied to its instrument by index in the song's list, -1 when it has none.
      tracks.append(QJsonObject{
          {"instrument", track.Instrument ? song.Instruments.IndexOf(track.Instrument) : -1},
          {"hits", hits}});
    }
    patterns.append(QJsonObject{{"name", Text(pattern->Name)},
                                {"tempo", static_cast<int>(pattern->Tempo)},
                                {"beats", pattern->Beats},
                                {"beatType", static_cast<int>(pattern->BeatType)},
                                {"stepsPerBeat", pattern->StepsPerBeat},
                                {"stepCount", pattern->StepCount()},
                                {"duration", Shortest(pattern->Duration())},
                                {"tracks", tracks}});
  }

  QJsonArray sequence;
  // Only the first SequenceLength entries are part of the sequence.
  for (int i = 0; i < song.SequenceLength; ++i) {
    sequence.append(QJsonObject{{"pattern", song.Sequence[i].PatternIndex},
                                {"repeats", song.Sequence[i].Repeats},
                                {"playtime", Shortest(song.EntryPlaytime(i))}});
  }
  return QJsonObject{{"name", Text(song.Name)},
                     {"instruments", instruments},
                     {"missingSamples", missingSamples},
                     {"missingSampleReasons", missingReasons},
                     {"patterns", patterns},
                     {"sequence", sequence},
                     {"totalPlaytime", Shortest(song.TotalPlaytime())}};
}

// One character per step: 'x' a single hit, 'T' a tuplet head, '-' a step the tuplet covers.
std::string Grid(const TDrumTrack& track) {
  std::string grid;
  for (int s = 0; s < track.StepCount; ++s) {
    const TDrumHit* hit = track.Hits[s].get();
    // Empty steps print '.'; an 8-step track with a hit at 0 and a tuplet from 4 covering 5 and 6
    // gives "x...T--.".
    grid += !hit ? '.' : hit->TupletStart >= 0 ? '-' : hit->IsTuplet() ? 'T' : 'x';
  }
  return grid;
}

void PrintSummary(const TSong& song) {
  std::printf("Song \"%s\"\n%s\n", TerminalText(song.Name).c_str(),
              TerminalText(song.FileName).c_str());
  std::printf("\nInstruments: %d\n", song.InstrumentCount());
  for (int i = 0; i < song.InstrumentCount(); ++i) {
    const TDrumInstrument& instrument = *song.Instruments[i];
    std::string note;
    // The note's name is written into `note` for the line below.
    instrument.MIDINoteName(note);
    std::printf("  %d \"%s\": volume %d, %s, colour 0x%08X, MIDI note %d (%s)\n", i,
                TerminalText(instrument.Name).c_str(), instrument.Volume,
                instrument.PickRandom ? "random sample" : "sample by velocity",
                static_cast<unsigned>(instrument.Color), instrument.MIDINote, note.c_str());
    // Only filled slots are printed, each with its own number, so gaps between layers stay
    // visible.
    for (int slot = 0; slot < SampleSlotCount; ++slot) {
      const std::string& file = instrument.Samples[slot].FileName;
      if (!file.empty()) std::printf("      sample %d: %s\n", slot, TerminalText(file).c_str());
    }
  }
  std::printf("\nPatterns: %d\n", song.PatternCount());
  for (int p = 0; p < song.PatternCount(); ++p) {
    const TDrumPattern& pattern = *song.Patterns[p];
    // Duration is printed with FloatText, the same shortest digits the JSON carries.
    std::printf("  %d \"%s\": %d bpm, %d beats of 1/%d, %d steps per beat, %d steps, %s s\n", p,
                TerminalText(pattern.Name).c_str(), static_cast<int>(pattern.Tempo), pattern.Beats,
                static_cast<int>(pattern.BeatType), pattern.StepsPerBeat, pattern.StepCount(),
                FloatText(pattern.Duration()).c_str());
    for (int t = 0; t < pattern.TrackCount; ++t) {
      const TDrumTrack& track = *pattern.Tracks[t];
      std::printf("      %-16s %s\n",
                  TerminalText(track.Instrument ? track.Instrument->Name : "(none)").c_str(),
                  Grid(track).c_str());
    }
  }
  std::printf("\nSequence: %d entries, %s\n", song.SequenceLength,
              FormatPlaytime(song.TotalPlaytime()).c_str());
  for (int i = 0; i < song.SequenceLength; ++i) {
    const SequenceEntry& entry = song.Sequence[i];
    std::printf("  %d pattern %d \"%s\" x%d: %s\n", i, entry.PatternIndex,
                TerminalText(song.Patterns[entry.PatternIndex]->Name).c_str(), entry.Repeats,
                FormatPlaytime(song.EntryPlaytime(i)).c_str());
  }
}

int Info(const TCliInvocation& args) {
  const std::string fileName = args.Argument(0);
  const bool json = args.IsSet("json");

  // Describing a song needs only to know which samples would load: their headers are read,
  // nothing is decoded.
  TSong song;
  // Describing needs only to know which samples would load, so they are checked, not decoded.
  const TCliSongLoad load = LoadCliSong(song, fileName, true);
  if (!load.Loaded) {
    std::fprintf(stderr, "%s\n", TerminalText(load.Error).c_str());
    return 1;
  }
  // In JSON mode stdout holds only the document; missing samples appear in its arrays, and the
  // captured message is not printed.
  if (json) {
    std::fputs(
        QJsonDocument(Json(song, load.MissingSamples, load.MissingReasons)).toJson().constData(),
        stdout);
  } else {
    // The message and one line per missing sample go to stderr, so the summary on stdout stays the
    // same; the command still exits 0.
    if (!load.MissingMessage.empty()) {
      std::fprintf(stderr, "%s\n", TerminalMessage(load.MissingMessage).c_str());
      for (std::size_t i = 0; i < load.MissingSamples.size(); ++i) {
        std::fprintf(stderr, "  %s: %s\n", TerminalText(load.MissingSamples[i]).c_str(),
                     load.MissingReasons[i].c_str());
      }
    }
    PrintSummary(song);
  }
  return 0;
}

const TCliRegistration Registration({
    "info",
    "info SONG.rx [--json]",
    "Describes a song: its instruments, patterns and sequence.",
    {{"json", "Writes the description as JSON, for scripts."}},
    {{"SONG.rx", "The song file."}},
    Info,
});

}  // namespace
