// `ruxbeat-cli midi SONG.rx -o OUT.mid [options]`: the song, or one pattern, as a Standard MIDI
// File on the General MIDI percussion channel, for any sequencer or notation program.
#include <unistd.h>

#include <charconv>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>

#include "cli/CliInvocation.h"
#include "cli/CliSong.h"
#include "cli/Command.h"
#include "cli/OutputName.h"
#include "cli/OverwritePrompt.h"
#include "cli/PatternChoice.h"
#include "cli/TerminalText.h"
#include "export/MidiExporter.h"
#include "model/Song.h"
#include "settings/ChoiceTables.h"

namespace {

// Joins a count with the singular or plural word: Count(1, "note", "notes") gives "1 note", while
// 0 or 2 take the plural.
std::string Count(std::int64_t count, const char* one, const char* many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

// Checks the options before loading the song, so a usage error returns without reading the song
// file; a load or export failure prints its error to stderr and returns 1.
int Midi(const TCliInvocation& args) {
  TMidiExportOptions options;
  int status = 0;
  const std::string outName = args.Value("output").value_or("");
  if (outName.empty()) return args.UsageError("The output file is missing: -o OUT.mid.");
  std::optional<int> pattern;
  // On a usage error ParsePatternChoice has set status; otherwise options.Repeats is 1 unless
  // --repeats came with --pattern, and the pattern becomes -1 when none was chosen.
  if (!ParsePatternChoice(args, pattern, options.Repeats, status)) return status;
  options.Pattern = pattern.value_or(-1);
  options.SplitByInstrument = args.IsSet("split");
  if (const std::optional<std::string> value = args.Value("humanize")) {
    int level = -1;
    // The whole value must parse as a decimal int and index a row of ExportHumanizingTable; "2x",
    // "-1" or a value past the table's last row is a usage error.
    const auto [end, error] = std::from_chars(value->data(), value->data() + value->size(), level);
    if (error != std::errc() || end != value->data() + value->size() || level < 0 ||
        level >= static_cast<int>(ExportHumanizingTable.size()))
      return args.UsageError("--humanize takes 0 to 4.");
    options.HumanizingValue = level;
  }

  // The output name counts from where the command was started, not from the song's folder.
  const std::string outFile = AbsoluteOutputName(outName);

  TSong song;
  const TCliSongLoad load = LoadCliSong(song, args.Argument(0));
  if (!load.Loaded) {
    std::fprintf(stderr, "%s\n", TerminalText(load.Error).c_str());
    return 1;
  }

  // Stays alive through the export so it answers any overwrite question asked meanwhile; it can
  // ask the user only when stdin and stderr are both terminals.
  TOverwritePrompt prompt(args.IsSet("force"),
                          ::isatty(STDIN_FILENO) != 0 && ::isatty(STDERR_FILENO) != 0);
  TMidiExporter exporter(song);
  if (exporter.ExportToMIDI(outFile, options) != 0) {
    std::fprintf(stderr, "%s\n", TerminalText(exporter.Error()).c_str());
    return 1;
  }
  const TMidiExporter::TSummary& summary = exporter.Summary();
  std::string line = "Wrote " + TerminalText(outFile) + ": " +
                     Count(summary.Notes, "note", "notes") + " in " +
                     Count(summary.NoteTracks, "track", "tracks");
  // For example, 2 hits on tracks without an instrument and 1 of velocity 0 make skipped 3, which
  // gives "; left out 3 hits (2 on tracks without an instrument, 0 on instruments without a MIDI
  // note, 1 of velocity 0)".
  const std::int64_t skipped = summary.WithoutInstrument + summary.WithoutNote + summary.SilentHits;
  if (skipped > 0) {
    line += "; left out " + Count(skipped, "hit", "hits") + " (" +
            std::to_string(summary.WithoutInstrument) + " on tracks without an instrument, " +
            std::to_string(summary.WithoutNote) + " on instruments without a MIDI note, " +
            std::to_string(summary.SilentHits) + " of velocity 0)";
  }
  std::printf("%s.\n", line.c_str());
  return 0;
}

// The option names here are the keys Midi reads with Value and IsSet, so renaming one means
// changing both.
const TCliRegistration Registration({
    "midi",
    "midi SONG.rx -o OUT.mid [--pattern N [--repeats K]] [--split] [--humanize 0..4] [--force]",
    "Exports a song or one pattern as a Standard MIDI File.",
    {
        {{"o", "output"}, "The MIDI file to write (required).", "OUT.mid"},
        PatternOption(),
        RepeatsOption(),
        {"split", "Writes one track per instrument, named after it."},
        {"humanize", "How much to humanize the timing, 0 (not at all) to 4.", "LEVEL"},
        {"force", "Overwrites an existing file without asking."},
    },
    {{"SONG.rx", "The song file."}},
    Midi,
});

}  // namespace
