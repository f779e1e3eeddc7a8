// `ruxbeat-cli play SONG.rx [--pattern N] [--loop] [--resume] [--midi-out PORT] [--no-audio]`:
// plays the song sequence, or one pattern, in real time through the audio output until it ends
// or Ctrl+C, showing where it is. With RUXBEAT_AUDIO_DEVICE=capture:OUT.wav it records what it
// played. With --midi-out a drum module on that MIDI port plays along (or alone, --no-audio).
#include <unistd.h>

#include <atomic>
#include <charconv>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <iterator>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "audio/AudioStartup.h"
#include "audio/DrumInstrument.h"
#include "cli/CliInvocation.h"
#include "cli/CliSong.h"
#include "cli/Command.h"
#include "cli/EndingSignals.h"
#include "cli/TerminalText.h"
#include "engine/AudioEngine.h"
#include "engine/NativeFile.h"
#include "midi/MidiOut.h"
#include "midi/MidiSystem.h"
#include "model/RuxbeatGlobal.h"
#include "model/Song.h"
#include "settings/Settings.h"
#include "settings/SettingsStore.h"

namespace fs = std::filesystem;

namespace {

// How often the status line is redrawn, and how soon Ctrl+C is noticed.
constexpr std::chrono::milliseconds RefreshPeriod{100};
// After the natural end the last hits still ring; the output is closed when they are done.
constexpr std::chrono::seconds LongestRingOut{10};

std::atomic<bool> gInterrupted{false};
static_assert(std::atomic<bool>::is_always_lock_free);

void OnInterrupt(int) {
  gInterrupted.store(true);
}

struct TPlayArgs {
  std::string SongFile;
  std::optional<int> Pattern;
  bool Loop = false;
  bool Resume = false;
  std::optional<std::string> MidiOut;
  bool NoAudio = false;
};

// Null after a usage error, with `status` set.
std::optional<TPlayArgs> Parse(const TCliInvocation& args, int& status) {
  TPlayArgs result;
  result.SongFile = args.Argument(0);
  result.Loop = args.IsSet("loop");
  result.Resume = args.IsSet("resume");
  result.MidiOut = args.Value("midi-out");
  result.NoAudio = args.IsSet("no-audio");
  if (const std::optional<std::string> text = args.Value("pattern")) {
    int value = 0;
    const auto [end, error] = std::from_chars(text->data(), text->data() + text->size(), value);
    if (error != std::errc() || end != text->data() + text->size() || value < 0) {
      status = args.UsageError("--pattern takes a pattern number from 0.");
      return std::nullopt;
    }
    result.Pattern = value;
  }
  return result;
}

// What the song reports from the timer thread, handed to the main thread, which does all the
// printing. The handlers only note and notify: they never block the clocks.
class TPlaybackNews {
 public:
  // `looped`: the song starts over after its last entry; otherwise entries only go forward, and
  // the position going back to the first at the end is no new entry.
  explicit TPlaybackNews(bool looped) : Looped(looped) {}

  void EntryChanged(int position) {
    std::lock_guard lock(Mutex);
    if (!Looped && position <= Latest) return;
    Latest = position;
    Entries.push_back(position);
    Changed.notify_all();
  }
  void Stopped() {
    std::lock_guard lock(Mutex);
    HasStopped = true;
    Changed.notify_all();
  }

  // Waits up to `timeout` for news; returns the entries started since the last call.
  std::vector<int> Wait(std::chrono::milliseconds timeout, bool& stopped) {
    std::unique_lock lock(Mutex);
    Changed.wait_for(lock, timeout, [this] { return HasStopped || !Entries.empty(); });
    stopped = HasStopped;
    std::vector<int> entries;
    entries.swap(Entries);
    return entries;
  }

 private:
  std::mutex Mutex;
  std::condition_variable Changed;
  std::vector<int> Entries;
  bool HasStopped = false;
  const bool Looped;
  int Latest = -1;
};

// The MIDI channel the stored settings name (10, the General MIDI drum channel, by default).
int MidiChannel() {
  LoadSettings();
  return Settings.MidiOutputChannel;
}

std::string Quoted(const std::string& text) {
  return "\"" + TerminalText(text) + "\"";
}

std::string PatternText(const TSong& song, int index) {
  return "pattern " + std::to_string(index) + " " + Quoted(song.Patterns[index]->Name);
}

// Where playback is: the entry (song mode), the pattern, the step about to sound, the time.
std::string StatusLine(const TSong& song, bool songMode, int patternIndex, double elapsed,
                       const std::string& total) {
  std::string line;
  if (songMode) {
    const int entry = song.SequencePosition;
    if (entry < 0 || entry >= song.SequenceLength) return line;
    patternIndex = song.Sequence[entry].PatternIndex;
    line = "Entry " + std::to_string(entry + 1) + "/" + std::to_string(song.SequenceLength) + "  ";
  }
  if (patternIndex < 0 || patternIndex >= song.PatternCount()) return line;
  const TDrumPattern& pattern = *song.Patterns[patternIndex];
  line += "Pattern " + std::to_string(patternIndex) + " " + Quoted(pattern.Name) + "  Step " +
          std::to_string(pattern.Position + 1) + "/" + std::to_string(pattern.StepCount()) + "  " +
          FormatPlaytime(elapsed) + " / " + total;
  return line;
}

void WaitForRingOut() {
  TAudioEngine& engine = TAudioEngine::Instance();
  const auto latency = std::chrono::duration<double>(static_cast<double>(engine.LatencyFrames()) /
                                                     engine.SampleRate());
  const auto giveUp = std::chrono::steady_clock::now() + LongestRingOut;
  // Hits scheduled just before the end start one output latency later.
  std::this_thread::sleep_for(latency + RefreshPeriod);
  while (engine.ActiveVoices() > 0 && std::chrono::steady_clock::now() < giveUp &&
         !gInterrupted.load()) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

int PlaySong(TSong& song, const TPlayArgs& args) {
  const bool songMode = !args.Pattern;
  if (songMode && song.SequenceLength == 0) {
    std::fprintf(stderr, "play: the song sequence is empty: there is nothing to play\n");
    return 1;
  }
  if (!songMode && *args.Pattern >= song.PatternCount()) {
    std::fprintf(stderr, "play: the song has %d patterns (0 to %d); there is no pattern %d\n",
                 song.PatternCount(), song.PatternCount() - 1, *args.Pattern);
    return 2;
  }

  TPlaybackNews news(args.Loop);
  song.OnSequencePositionChange.Set([&news](TSong& s) { news.EntryChanged(s.SequencePosition); });
  song.OnPlaybackStop.Set([&news](TSong&) { news.Stopped(); });
  song.SetLooped(args.Loop);

  const bool terminal = ::isatty(STDOUT_FILENO) == 1;
  const double totalSeconds =
      songMode ? song.TotalPlaytime() : song.Patterns[*args.Pattern]->Duration();
  const std::string total = FormatPlaytime(totalSeconds) + (args.Loop ? " (looped)" : "");

  // Ctrl+C, a closed terminal and a plain kill all stop playback the same way, so that a
  // capture file is completed whichever ends it.
  gInterrupted.store(false);
  std::optional<TEndingSignals> stopping(std::in_place, OnInterrupt, false);

  const auto start = std::chrono::steady_clock::now();
  auto elapsed = [&start] {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  };
  if (songMode) {
    song.PlaySong(args.Resume);
  } else {
    if (!terminal) {
      std::printf("Playing %s%s\n", PatternText(song, *args.Pattern).c_str(),
                  args.Loop ? ", looped" : "");
      std::fflush(stdout);
    }
    song.PlayPattern(*args.Pattern, args.Resume);
  }

  TAudioEngine& engine = TAudioEngine::Instance();
  TMidiOut& midi = TMidiOut::Instance();
  bool stopped = false;
  bool interrupted = false;
  bool serverLost = false;
  while (!stopped) {
    const std::vector<int> entries = news.Wait(RefreshPeriod, stopped);
    // Playing on without the server would only count the time in silence.
    if (!serverLost && !interrupted && (engine.OutputLost() || midi.ServerLost())) {
      serverLost = true;
      if (terminal) std::printf("\r\033[K");
      std::fflush(stdout);
      std::fprintf(stderr, "play: the JACK server stopped\n");
      song.Stop();
      continue;
    }
    if (gInterrupted.load() && !interrupted && !serverLost) {
      interrupted = true;
      song.Stop();
      continue;
    }
    const std::string warning = midi.TakeWarning();
    if (!warning.empty()) {
      if (terminal) std::printf("\r\033[K");
      std::fflush(stdout);
      std::fprintf(stderr, "play: %s\n", TerminalText(warning).c_str());
    }
    if (terminal) {
      if (!stopped) {
        std::printf(
            "\r\033[K%s",
            StatusLine(song, songMode, args.Pattern.value_or(-1), elapsed(), total).c_str());
        std::fflush(stdout);
      }
    } else {
      for (int entry : entries) {
        if (entry < 0 || entry >= song.SequenceLength) continue;
        const SequenceEntry& e = song.Sequence[entry];
        std::printf("Entry %d/%d: %s x%d at %s\n", entry + 1, song.SequenceLength,
                    PatternText(song, e.PatternIndex).c_str(), e.Repeats,
                    FormatPlaytime(elapsed()).c_str());
      }
      std::fflush(stdout);
    }
  }
  if (!interrupted && !serverLost) WaitForRingOut();
  stopping.reset();

  if (terminal) std::printf("\r\033[K");
  std::printf("%s after %s\n", interrupted || serverLost ? "Stopped" : "Finished",
              FormatPlaytime(elapsed()).c_str());
  std::fflush(stdout);
  song.OnSequencePositionChange.Clear();
  song.OnPlaybackStop.Clear();
  return serverLost ? 1 : 0;
}

// The capture file of `deviceChoice` ("capture:PATH"), made absolute: loading a song changes the
// working folder, and the path counts from where the command was started. "" for other outputs.
std::string CapturePath(const std::string& deviceChoice) {
  static const std::string prefix = "capture:";
  if (!deviceChoice.starts_with(prefix) || deviceChoice.size() == prefix.size()) return {};
  std::error_code error;
  const fs::path path =
      fs::absolute(TNativeFile::PathOf(deviceChoice.substr(prefix.size())), error);
  return error ? deviceChoice.substr(prefix.size()) : TNativeFile::NameOf(path.lexically_normal());
}

// Why recording into `capture` would destroy part of the song ("" when it would not): it is the
// song file, or one of its samples, under this name or another.
std::string CaptureConflict(const TSong& song, const std::string& capture) {
  std::error_code error;
  const fs::path target = TNativeFile::PathOf(capture);
  if (!fs::exists(target, error)) return {};
  if (!song.FileName.empty() && fs::equivalent(TNativeFile::PathOf(song.FileName), target, error))
    return "play: not recording over the song file: " + capture;
  for (const auto& instrument : song.Instruments) {
    for (const TSample& sample : instrument->Samples) {
      if (!sample.FileName.empty() &&
          fs::equivalent(TNativeFile::PathOf(sample.FileName), target, error))
        return "play: not recording over a sample of the song: " + capture;
    }
  }
  return {};
}

int Play(const TCliInvocation& invocation) {
  int status = 0;
  const std::optional<TPlayArgs> args = Parse(invocation, status);
  if (!args) return status;
  // Without audio the song still runs on the output's clock: the null output keeps the time
  // line that the MIDI notes follow.
  std::string device = args->NoAudio ? "null" : TAudioEngine::DeviceChoiceFromEnvironment();
  const std::string capture = CapturePath(device);
  if (!capture.empty()) device = "capture:" + capture;

  int result = 0;
  {
    // The song first, so that a capture file that would replace it or one of its samples is
    // refused before it is created. Its samples are decoded for the output's usual rate, and
    // converted when the output opens with another.
    TSong song;
    const TCliSongLoad load = LoadCliSong(song, args->SongFile);
    if (!load.Loaded) {
      std::fprintf(stderr, "%s\n", TerminalText(load.Error).c_str());
      return 1;
    }
    if (!capture.empty()) {
      const std::string conflict = CaptureConflict(song, capture);
      if (!conflict.empty()) {
        std::fprintf(stderr, "%s\n", TerminalText(conflict).c_str());
        return 1;
      }
    }
    if (!InitAudio(device)) return 1;
    for (std::size_t i = 0; i < load.MissingSamples.size(); ++i) {
      std::fprintf(stderr, "play: sample not loaded (%s): %s\n", load.MissingReasons[i].c_str(),
                   TerminalText(load.MissingSamples[i]).c_str());
    }
    if (args->MidiOut) {
      // A port that is not there costs the module, not the playing; without sound there would
      // be nothing left to play to.
      std::string whyNot;
      if (std::unique_ptr<TMidiOutputPort> port =
              OpenMidiOutput(*args->MidiOut, MidiChannel(), whyNot)) {
        TMidiOut::Instance().Attach(std::move(port));
      } else {
        std::fprintf(stderr, "play: %s%s; \"ruxbeat-cli midi-ports\" lists the ports\n",
                     args->NoAudio ? "nothing to play to: " : "MIDI output off: ",
                     TerminalText(whyNot).c_str());
        if (args->NoAudio) result = 1;
      }
    }
    if (result == 0) result = PlaySong(song, *args);
    // Ends every note on the module once the last has gone out.
    TMidiOut::Instance().Close();
  }  // the song frees its samples here, before the output closes
  // Closing the output completes a capture file.
  TAudioEngine& engine = TAudioEngine::Instance();
  engine.Free();
  const std::string captureError = engine.OutputErrorText();
  if (!captureError.empty()) {
    std::fprintf(stderr, "play: the recording is incomplete: %s\n",
                 TerminalText(captureError).c_str());
    result = 1;
  }
  return result;
}

const TCliRegistration Registration({
    "play",
    "play SONG.rx [--pattern N] [--loop] [--resume] [--midi-out PORT] [--no-audio]",
    "Plays a song, or one of its patterns, through the audio output.",
    {
        {"pattern", "Plays pattern N (counted from 0) instead of the song sequence.", "N"},
        {"loop", "Starts again at the end, until Ctrl+C."},
        {"resume", "Starts from the song's current position rather than from its start."},
        {"midi-out",
         "Also sends every hit as a MIDI note to PORT, timed with the sound (see midi-ports).",
         "PORT"},
        {"no-audio", "Plays no sound, only the MIDI notes sent to the port."},
    },
    {{"SONG.rx", "The song file."}},
    Play,
});

}  // namespace
