// `ruxbeat-cli render SONG.rx -o OUT.wav [options]`: exports a song to WAV as the window's
// "Export to WAV..." does, with the stored export settings unless options say otherwise.
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "audio/Prompt.h"
#include "cli/CliSong.h"
#include "cli/Command.h"
#include "export/ExportLog.h"
#include "export/WavExporter.h"
#include "model/Song.h"
#include "settings/ChoiceTables.h"
#include "settings/Settings.h"
#include "settings/SettingsStore.h"

namespace {

constexpr const char* Usage =
    "render SONG.rx -o OUT.wav [--rate 44100|48000|88200|96000] [--channels 1|2] "
    "[--bits 16|32] [--split] [--humanize 0..4] [--force]";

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
  void Close() override { Flush(); }

  void ShowProgress(double fraction) {
    if (!ProgressBar || !HasPending) return;
    const int percent = static_cast<int>(std::clamp(fraction, 0.0, 1.0) * 100);
    if (percent == ShownPercent) return;
    ShownPercent = percent;
    constexpr int Width = 30;
    const int done = percent * Width / 100;
    std::fprintf(stderr, "\r\033[K%s [%s%s] %3d%%", Pending.c_str(), std::string(done, '#').c_str(),
                 std::string(Width - done, ' ').c_str(), percent);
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
    std::printf("%s\n", Pending.c_str());
    std::fflush(stdout);
    HasPending = false;
    Pending.clear();
  }

  bool ProgressBar;
  std::string Pending;
  bool HasPending = false;
  int ShownPercent = -1;
};

// The overwrite question: --force answers Yes; a terminal asks the user; anything else cannot
// be asked and keeps the file.
class TRenderPrompt : public TPrompt {
 public:
  TRenderPrompt(bool force, bool interactive, TTerminalLog& log)
      : Force(force), Interactive(interactive), Log(log), Previous(TPrompt::SetCurrent(this)) {}
  ~TRenderPrompt() override { TPrompt::SetCurrent(Previous); }
  TRenderPrompt(const TRenderPrompt&) = delete;
  TRenderPrompt& operator=(const TRenderPrompt&) = delete;

  TPromptAnswer Ask(const std::string& text, TPromptIcon, TPromptButtons buttons) override {
    Log.ClearProgress();
    if (buttons != TPromptButtons::YesNo) {
      std::fprintf(stderr, "%s\n", text.c_str());
      return buttons == TPromptButtons::Ok ? TPromptAnswer::Ok : TPromptAnswer::Cancel;
    }
    if (Force) return TPromptAnswer::Yes;
    if (!Interactive) {
      std::fprintf(stderr, "%s\nNot overwritten: use --force to overwrite without asking.\n",
                   text.c_str());
      return TPromptAnswer::No;
    }
    std::fprintf(stderr, "%s [y/N] ", text.c_str());
    std::fflush(stderr);
    std::string answer;
    if (!std::getline(std::cin, answer)) return TPromptAnswer::No;
    return !answer.empty() && (answer[0] == 'y' || answer[0] == 'Y') ? TPromptAnswer::Yes
                                                                     : TPromptAnswer::No;
  }

 private:
  bool Force;
  bool Interactive;
  TTerminalLog& Log;
  TPrompt* Previous;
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
  bool Force = false;
};

// Null on any mistake: an unknown option, a missing or wrong value, a second file name.
std::optional<TRenderArgs> Parse(const std::vector<std::string>& args) {
  TRenderArgs result;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    const bool hasValue = i + 1 < args.size();
    const std::string value = hasValue ? args[i + 1] : "";
    std::optional<int>* row = nullptr;
    std::optional<int> parsed;
    if (arg == "-o" || arg == "--output") {
      if (!hasValue || value.empty() || !result.OutFile.empty()) return std::nullopt;
      result.OutFile = value;
      ++i;
      continue;
    } else if (arg == "--split") {
      result.Split = true;
      continue;
    } else if (arg == "--force") {
      result.Force = true;
      continue;
    } else if (arg == "--rate") {
      row = &result.RateRow;
      parsed = RowOfValue(ExportSamplingRateTable, value);
    } else if (arg == "--channels") {
      row = &result.ChannelsRow;
      parsed = RowOfValue(ExportChannelNumTable, value);
    } else if (arg == "--bits") {
      row = &result.BitsRow;
      parsed = value == "16" ? std::optional<int>(0) : value == "32" ? 1 : std::optional<int>();
    } else if (arg == "--humanize") {
      row = &result.HumanizingRow;
      parsed = Number(value);
      if (parsed && (*parsed < 0 || *parsed >= static_cast<int>(ExportHumanizingTable.size())))
        parsed.reset();
    } else if (!arg.empty() && arg[0] != '-' && result.SongFile.empty()) {
      result.SongFile = arg;
      continue;
    } else {
      return std::nullopt;
    }
    if (!hasValue || !parsed) return std::nullopt;
    *row = parsed;
    ++i;
  }
  if (result.SongFile.empty() || result.OutFile.empty()) return std::nullopt;
  return result;
}

// A message box's line breaks are carriage returns, which a terminal would write over.
std::string ForTerminal(std::string text) {
  for (char& c : text) {
    if (c == '\r') c = '\n';
  }
  return text;
}

int Render(const std::vector<std::string>& rawArgs) {
  const std::optional<TRenderArgs> args = Parse(rawArgs);
  if (!args) {
    std::fprintf(stderr, "Usage: ruxbeat-cli %s\n", Usage);
    return 2;
  }

  // The output name given on the command line counts from where the command was started, not
  // from the song's folder as the exporter's relative names do.
  std::error_code error;
  const std::string outFile = std::filesystem::absolute(args->OutFile, error).string();

  TSong song;
  const TCliSongLoad load = LoadCliSong(song, args->SongFile);
  if (!load.Loaded) {
    std::fprintf(stderr, "%s\n", load.Error.c_str());
    return 1;
  }
  if (!load.MissingMessage.empty()) {
    std::fprintf(stderr, "%s\n", ForTerminal(load.MissingMessage).c_str());
    for (std::size_t i = 0; i < load.MissingSamples.size(); ++i) {
      std::fprintf(stderr, "  %s: %s\n", load.MissingSamples[i].c_str(),
                   load.MissingReasons[i].c_str());
    }
  }

  LoadSettings();
  const int rate = args->RateRow.value_or(Settings.ExportSamplingRate);
  const int channels = args->ChannelsRow.value_or(Settings.ExportNumChannels);
  const int bits = args->BitsRow.value_or(Settings.ExportBitDepth);
  const int humanizing = args->HumanizingRow.value_or(Settings.ExportHumanizingValue);
  const bool split = args->Split || Settings.ExportSplitByInstrument;

  TTerminalLog log(::isatty(STDERR_FILENO) != 0);
  TRenderPrompt prompt(args->Force, ::isatty(STDIN_FILENO) != 0 && ::isatty(STDERR_FILENO) != 0,
                       log);
  TWavExporter exporter(song, log);
  exporter.SetProgress(
      [&log](TWavExporter::TStage, double fraction) { log.ShowProgress(fraction); });
  if (exporter.ExportToWAV(outFile, rate, channels, bits, split, humanizing) != 0) {
    std::fprintf(stderr, "Failed to export song!\n");
    return 1;
  }
  return 0;
}

const TCliRegistration Registration({"render", Usage, Render});

}  // namespace
