// `ruxbeat-cli import-midi IN.mid -o SONG.rx [options]`: the drum notes of a Standard MIDI File
// as patterns of a new song, or of a drum kit song whose patterns they replace.
#include <unistd.h>

#include <charconv>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "cli/CliInvocation.h"
#include "cli/CliSong.h"
#include "cli/Command.h"
#include "cli/OutputName.h"
#include "cli/OverwritePrompt.h"
#include "cli/TerminalText.h"
#include "engine/NativeFile.h"
#include "import/GrooveImporter.h"
#include "import/MidiReader.h"
#include "model/Song.h"
#include "settings/ChoiceTables.h"
#include "settings/Settings.h"
#include "settings/SettingsStore.h"

namespace {

// Larger than any groove library file; a bigger one is refused before it is read.
constexpr std::uintmax_t MaxFileBytes = 64u << 20;

// A whole number from `low` to `high`, or nothing.
std::optional<int> WholeNumber(const std::string& text, int low, int high) {
  // from_chars takes no leading spaces or '+', so " 8" and "+8" are refused; "" and overflow set
  // an error.
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text must be consumed: "8" with 1 to 16 gives 8, while "8x", "0" and "17" give
  // nothing.
  if (error != std::errc() || end != text.data() + text.size() || value < low || value > high)
    return std::nullopt;
  return value;
}

// Every option is checked before any file is touched, so a usage error never reads the input or
// writes the output.
int ImportMidi(const TCliInvocation& args) {
  // A missing -o and an empty value after it both end here.
  const std::string outName = args.Value("output").value_or("");
  if (outName.empty()) return args.UsageError("The output file is missing: -o SONG.rx.");
  TGrooveImportOptions options;
  if (const std::optional<std::string> value = args.Value("steps-per-beat")) {
    const std::optional<int> n = WholeNumber(*value, 1, 16);
    if (!n) return args.UsageError("--steps-per-beat takes 1 to 16.");
    options.StepsPerBeat = *n;
  }
  if (const std::optional<std::string> value = args.Value("bars-per-pattern")) {
    const std::optional<int> n = WholeNumber(*value, 1, 16);
    if (!n) return args.UsageError("--bars-per-pattern takes 1 to 16.");
    options.BarsPerPattern = *n;
  }
  if (const std::optional<std::string> value = args.Value("tolerance")) {
    const std::optional<int> n = WholeNumber(*value, 0, 1000);
    if (!n) return args.UsageError("--tolerance takes 0 to 1000 milliseconds.");
    options.ToleranceMs = *n;
  }
  if (const std::optional<std::string> value = args.Value("channel")) {
    if (*value == "all") {
      // -1 stands for all channels.
      options.Channel = -1;
    } else {
      const std::optional<int> n = WholeNumber(*value, 1, 16);
      if (!n) return args.UsageError("--channel takes 1 to 16, or all.");
      // Channels are typed from 1 and stored from 0: "10" becomes 9.
      options.Channel = *n - 1;
    }
  }

  // IN.mid is a required positional argument, so the parser has refused the command before this
  // runs when it is absent.
  const std::string inName = args.Argument(0);
  // Counted from where the command was started: a --kit song changes the working folder.
  const std::string outFile = AbsoluteOutputName(outName);
  // Under any name, through any link: the MIDI file is never replaced by the song made of it.
  if (TNativeFile::SameFile(inName, outFile)) {
    std::fprintf(stderr, "Not overwriting the MIDI file: %s\n", TerminalText(outFile).c_str());
    return 1;
  }
  std::error_code error;
  const std::filesystem::path inPath = TNativeFile::PathOf(inName);
  // The error_code overload reports a missing or unreadable file here instead of throwing.
  const std::uintmax_t size = std::filesystem::file_size(inPath, error);
  if (error) {
    std::fprintf(stderr, "Cannot read %s: %s\n", TerminalText(inName).c_str(),
                 TerminalText(error.message()).c_str());
    return 1;
  }
  // The limit is 64 << 20 = 67108864 bytes.
  if (size > MaxFileBytes) {
    std::fprintf(stderr, "%s is too large for a MIDI file (%ju bytes).\n",
                 TerminalText(inName).c_str(), size);
    return 1;
  }
  std::ifstream in(inPath, std::ios::binary);
  const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in),
                                        std::istreambuf_iterator<char>()};
  // The iterators read through the stream buffer and leave the stream's state alone, so a failed
  // open shows here as failbit without eofbit.
  if (!in && !in.eof()) {
    std::fprintf(stderr, "Cannot read %s.\n", TerminalText(inName).c_str());
    return 1;
  }
  TMidiContent content;
  std::string why;
  // On failure Read leaves its reason in `why`, printed after the file's name.
  if (!TMidiReader::Read(bytes, content, why)) {
    std::fprintf(stderr, "%s: %s\n", TerminalText(inName).c_str(), TerminalText(why).c_str());
    return 1;
  }

  TSong song;
  // The kit is loaded describe-only: its samples are checked, never decoded for playing.
  if (const std::optional<std::string> kit = args.Value("kit")) {
    const TCliSongLoad load = LoadCliSong(song, *kit, true);
    if (!load.Loaded) {
      std::fprintf(stderr, "%s\n", TerminalText(load.Error).c_str());
      return 1;
    }
    song.Clear(false);  // the kit's instruments stay, its patterns and sequence go
    // Only a kit turns this off; without one the importer keeps its default.
    options.AddMissingInstruments = false;
  }
  // The song takes the input's stem, "funk.mid" giving "funk", with a fixed name when the stem is
  // empty; the importer is given the same name.
  const std::string stem = TNativeFile::NameOf(inPath.stem());
  song.Name = stem.empty() ? "Imported Groove" : stem;
  options.Name = song.Name;

  const TGrooveImportReport report = TGrooveImporter::Import(content, options, song);
  // With no pattern added, nothing is written and the report's lines go to stderr to say why, with
  // exit status 1.
  if (report.PatternsAdded == 0) {
    std::fprintf(stderr, "Nothing to import from %s.\n", TerminalText(inName).c_str());
    for (const std::string& line : report.Lines())
      std::fprintf(stderr, "%s\n", TerminalText(line).c_str());
    return 1;
  }

  // The question is asked only when the output exists already.
  if (std::filesystem::exists(TNativeFile::PathOf(outFile), error)) {
    // The question goes through TPrompt::Current() while `prompt` lives; it is given --force and
    // whether stdin and stderr are both terminals.
    TOverwritePrompt prompt(args.IsSet("force"),
                            ::isatty(STDIN_FILENO) != 0 && ::isatty(STDERR_FILENO) != 0);
    // Any answer other than Yes leaves the existing file untouched and exits 1.
    if (TPrompt::Current().Ask("File " + outFile + " exists already. Do you want to overwrite it?",
                               TPromptIcon::Warning, TPromptButtons::YesNo) != TPromptAnswer::Yes) {
      std::fprintf(stderr, "Not overwritten: %s\n", TerminalText(outFile).c_str());
      return 1;
    }
  }
  // Backups of a song written over, as many as the window would keep (none when they are off).
  LoadSettings();
  // The stored settings give an index into BackupsTable, whose Value is the count of backups to
  // keep.
  song.SetNumBackups(BackupsTable[Settings.SaveNumBackups].Value);
  // A save can fail either way: a nonzero status or an exception, each reported and ending with 1.
  try {
    if (song.SaveToFile(outFile) != 0) {
      std::fprintf(stderr, "Cannot write %s.\n", TerminalText(outFile).c_str());
      return 1;
    }
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "%s\n", TerminalText(failure.what()).c_str());
    return 1;
  }
  // On success the report's lines go to stdout after the file's name.
  std::printf("Wrote %s.\n", TerminalText(outFile).c_str());
  for (const std::string& line : report.Lines()) std::printf("%s\n", TerminalText(line).c_str());
  return 0;
}

const TCliRegistration Registration({
    "import-midi",
    "import-midi IN.mid -o SONG.rx [--kit KIT.rx] [--steps-per-beat N] [--bars-per-pattern N] "
    "[--channel N|all] [--tolerance MS] [--force]",
    "Makes a song of patterns from the drum notes of a MIDI file.",
    {
        {{"o", "output"}, "The song file to write (required).", "SONG.rx"},
        {"kit", "A song whose instruments play the notes; its patterns are replaced.", "KIT.rx"},
        {"steps-per-beat", "Steps per beat wherever the metre allows (from the notes by default).",
         "N"},
        {"bars-per-pattern", "Bars per pattern, 1 to 16 (1 by default).", "N"},
        {"channel", "The MIDI channel to import, 1 to 16 or all (10 by default).", "N"},
        {"tolerance", "How far in milliseconds a note may sit from its step (25 by default).",
         "MS"},
        {"force", "Overwrites an existing song file without asking."},
    },
    {{"IN.mid", "The MIDI file."}},
    ImportMidi,
});

}  // namespace
