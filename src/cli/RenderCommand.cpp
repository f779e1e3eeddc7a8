// `ruxbeat-cli render SONG.rx -o OUT.wav [options]`: exports a song to WAV as the window's
// "Export to WAV..." does, with the stored export settings unless options say otherwise.
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "audio/Prompt.h"
#include "cli/CliInvocation.h"
#include "cli/CliSong.h"
#include "cli/Command.h"
#include "cli/EndingSignals.h"
#include "cli/OutputName.h"
#include "cli/OverwritePrompt.h"
#include "cli/PatternChoice.h"
#include "cli/TerminalText.h"
#include "export/ExportLog.h"
#include "export/OutputFile.h"
#include "export/WavExporter.h"
#include "model/Song.h"
#include "settings/ChoiceTables.h"
#include "settings/Settings.h"
#include "settings/SettingsStore.h"

namespace {

// Ctrl+C, a closed terminal or a plain kill while a file is written: the unfinished file is
// removed, then the signal ends the process as it would have.
void RemoveAndEnd(int signal) {
  TOutputFile::RemoveAllNow();
  ::raise(signal);  // the handler was reset: this ends the process once the handler returns
}

// Installs RemoveAndEnd for its lifetime.
class TRemoveOnSignals {
 public:
  TRemoveOnSignals() : Signals(RemoveAndEnd, true) {}

 private:
  TEndingSignals Signals;
};

// Prints the log on stdout a line at a time, each once its mark is known. On a terminal the
// line being worked on shows on stderr with a progress bar until it is complete.
class TTerminalLog : public TExportLog {
 public:
  explicit TTerminalLog(bool progressBar) : ProgressBar(progressBar) {}

  void AddLine(const std::string& line) override {
    Flush();
    Pending = line;
    HasPending = true;
  }
  void AppendToLast(const std::string& text) override {
    Pending += text;
    HasPending = true;
  }
  // The export's closing line is its verdict, held back until the command has seen what was
  // written (Conclude).
  void Close() override {}

  // Prints the held closing line, or leaves it out: an export that found nothing to write
  // still calls itself successful.
  void Conclude(bool printClosingLine) {
    if (printClosingLine) {
      Flush();
      return;
    }
    ClearProgress();
    HasPending = false;
    Pending.clear();
  }

  void ShowProgress(double fraction) {
    if (!ProgressBar || !HasPending) return;
    const int percent = static_cast<int>(std::clamp(fraction, 0.0, 1.0) * 100);
    if (percent == ShownPercent) return;
    ShownPercent = percent;
    constexpr int Width = 30;
    const int done = percent * Width / 100;
    std::fprintf(stderr, "\r\033[K%s [%s%s] %3d%%", TerminalText(Pending).c_str(),
                 std::string(done, '#').c_str(), std::string(Width - done, ' ').c_str(), percent);
    std::fflush(stderr);
  }
  void ClearProgress() {
    if (ShownPercent < 0) return;
    std::fputs("\r\033[K", stderr);
    std::fflush(stderr);
    ShownPercent = -1;
  }

 private:
  void Flush() {
    if (!HasPending) return;
    ClearProgress();
    std::printf("%s\n", TerminalText(Pending).c_str());
    std::fflush(stdout);
    HasPending = false;
    Pending.clear();
  }

  bool ProgressBar;
  std::string Pending;
  bool HasPending = false;
  int ShownPercent = -1;
};

std::optional<int> Number(const std::string& text) {
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// The row of `table` whose value is `text`, if any.
template <class Table>
std::optional<int> RowOfValue(const Table& table, const std::string& text) {
  const std::optional<int> value = Number(text);
  for (std::size_t row = 0; value && row < table.size(); ++row)
    if (table[row].Value == *value) return static_cast<int>(row);
  return std::nullopt;
}

struct TRenderArgs {
  std::string SongFile;
  std::string OutFile;
  std::optional<int> RateRow, ChannelsRow, BitsRow, HumanizingRow;
  bool Split = false;
  bool Normalize = false;
  bool Force = false;
  std::optional<int> Pattern;  // one pattern instead of the song
  int Repeats = 1;
};

// Null after a usage error (a missing output name, a value out of its choices), with `status`
// set.
std::optional<TRenderArgs> Parse(const TCliInvocation& args, int& status) {
  TRenderArgs result;
  result.SongFile = args.Argument(0);
  result.OutFile = args.Value("output").value_or("");
  if (result.OutFile.empty()) {
    status = args.UsageError("The output file is missing: -o OUT.wav.");
    return std::nullopt;
  }
  result.Split = args.IsSet("split");
  result.Normalize = args.IsSet("normalize");
  result.Force = args.IsSet("force");
  if (!ParsePatternChoice(args, result.Pattern, result.Repeats, status)) return std::nullopt;
  struct TChoice {
    const char* Option;
    std::optional<int>* Row;
    std::optional<int> (*Parse)(const std::string&);
    const char* Choices;
  };
  const TChoice choices[] = {
      {"rate", &result.RateRow,
       [](const std::string& v) { return RowOfValue(ExportSamplingRateTable, v); },
       "44100, 48000, 88200 or 96000"},
      {"channels", &result.ChannelsRow,
       [](const std::string& v) { return RowOfValue(ExportChannelNumTable, v); }, "1 or 2"},
      {"bits", &result.BitsRow,
       [](const std::string& v) {
         return v == "16" ? std::optional<int>(0) : v == "32" ? 1 : std::optional<int>();
       },
       "16 or 32"},
      {"humanize", &result.HumanizingRow,
       [](const std::string& v) {
         std::optional<int> level = Number(v);
         if (level && (*level < 0 || *level >= static_cast<int>(ExportHumanizingTable.size())))
           level.reset();
         return level;
       },
       "0 to 4"},
  };
  for (const TChoice& choice : choices) {
    const std::optional<std::string> value = args.Value(choice.Option);
    if (!value) continue;
    *choice.Row = choice.Parse(*value);
    if (!*choice.Row) {
      status =
          args.UsageError(std::string("--") + choice.Option + " takes " + choice.Choices + ".");
      return std::nullopt;
    }
  }
  return result;
}

int Render(const TCliInvocation& invocation) {
  int status = 0;
  const std::optional<TRenderArgs> args = Parse(invocation, status);
  if (!args) return status;

  // The output name given on the command line counts from where the command was started, not
  // from the song's folder as the exporter's relative names do.
  const std::string outFile = AbsoluteOutputName(args->OutFile);

  TSong song;
  const TCliSongLoad load = LoadCliSong(song, args->SongFile);
  if (!load.Loaded) {
    std::fprintf(stderr, "%s\n", TerminalText(load.Error).c_str());
    return 1;
  }
  if (!load.MissingMessage.empty()) {
    std::fprintf(stderr, "%s\n", TerminalMessage(load.MissingMessage).c_str());
    for (std::size_t i = 0; i < load.MissingSamples.size(); ++i) {
      std::fprintf(stderr, "  %s: %s\n", TerminalText(load.MissingSamples[i]).c_str(),
                   load.MissingReasons[i].c_str());
    }
  }

  LoadSettings();
  const int rate = args->RateRow.value_or(Settings.ExportSamplingRate);
  const int channels = args->ChannelsRow.value_or(Settings.ExportNumChannels);
  const int bits = args->BitsRow.value_or(Settings.ExportBitDepth);
  const int humanizing = args->HumanizingRow.value_or(Settings.ExportHumanizingValue);
  const bool split = args->Split || Settings.ExportSplitByInstrument;
  const bool normalize = args->Normalize || Settings.ExportNormalize;

  TTerminalLog log(::isatty(STDERR_FILENO) != 0);
  TOverwritePrompt prompt(args->Force, ::isatty(STDIN_FILENO) != 0 && ::isatty(STDERR_FILENO) != 0,
                          [&log] { log.ClearProgress(); });
  TWavExporter exporter(song, log);
  exporter.SetNormalize(normalize);
  exporter.SetClipAdvice("try --normalize or lower the instrument volumes");
  exporter.SetProgress(
      [&log](TWavExporter::TStage, double fraction) { log.ShowProgress(fraction); });
  if (args->Pattern) {
    if (*args->Pattern >= song.PatternCount()) {
      std::fprintf(stderr, "No pattern %d in this song (it has %d).\n", *args->Pattern,
                   song.PatternCount());
      return 1;
    }
    exporter.SetSinglePattern(*args->Pattern, args->Repeats);
  }
  const TRemoveOnSignals removeOnSignals;
  const int result = exporter.ExportToWAV(outFile, rate, channels, bits, split, humanizing);
  // A success that wrote no file must not look like one that did.
  const bool wroteNothing = result == 0 && exporter.FilesWritten() == 0;
  log.Conclude(!wroteNothing);
  if (result != 0) {
    std::fprintf(stderr, "Failed to export song!\n");
    return 1;
  }
  if (wroteNothing) {
    std::fprintf(stderr, "No file written: nothing sounds in this song.\n");
    return 1;
  }
  return 0;
}

const TCliRegistration Registration({
    "render",
    "render SONG.rx -o OUT.wav [--rate 44100|48000|88200|96000] [--channels 1|2] "
    "[--bits 16|32] [--split] [--normalize] [--humanize 0..4] [--pattern N [--repeats K]] "
    "[--force]",
    "Exports a song to WAV, with the stored export settings by default.",
    {
        {{"o", "output"}, "The WAV file to write (required).", "OUT.wav"},
        {"rate", "The sampling rate: 44100, 48000, 88200 or 96000 Hz.", "HZ"},
        {"channels", "1 for mono, 2 for stereo.", "N"},
        {"bits", "16 for integer samples, 32 for float.", "N"},
        {"split", "Writes one file per instrument."},
        {"normalize",
         "Scales the mix so that its peak sits at -0.1 dBFS (split files all get the gain of the "
         "whole mix)."},
        {"humanize", "How much to humanize the timing, 0 (not at all) to 4.", "LEVEL"},
        PatternOption(),
        RepeatsOption(),
        {"force", "Overwrites an existing file without asking."},
    },
    {{"SONG.rx", "The song file."}},
    Render,
});

}  // namespace
