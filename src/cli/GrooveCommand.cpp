// `ruxbeat-cli groove`: plays a few bars of a fixed groove from a drum kit folder, in real time
// through the instruments. A demo of the sound path until songs can be played.
#include <QCoreApplication>
#include <array>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "audio/AudioStartup.h"
#include "audio/DrumInstrument.h"
#include "audio/Random.h"
#include "cli/CliInvocation.h"
#include "cli/Command.h"
#include "engine/AudioEngine.h"
#include "engine/NativeFile.h"
#include "model/DemoSong.h"

namespace {

constexpr int Bpm = 100;
constexpr int StepsPerBar = 16;  // sixteenth notes in 4/4
// A sixteenth at 100 bpm: 60000 / 100 / 4 = 150 ms.
constexpr std::chrono::milliseconds StepDuration{60000 / Bpm / 4};

struct TKitPiece {
  const char* Name;
  int Volume;                      // balances the kit so that the sum stays below full scale
  std::vector<const char*> Files;  // loudest layer first, as by-velocity choice expects
};

enum TPiece { Kick, Snare, ClosedHat, OpenHat, Crash, TomHigh, TomMid, TomLow, PieceCount };

const std::array<TKitPiece, PieceCount> KitPieces = {{
    {"Kick", 60, {"kick-3.wav", "kick-2.wav", "kick-1.wav"}},
    {"Snare", 60, {"snare-3.wav", "snare-2.wav", "snare-1.wav"}},
    {"Closed Hi-Hat", 40, {"hihat-closed-3.wav", "hihat-closed-2.wav", "hihat-closed-1.wav"}},
    {"Open Hi-Hat", 40, {"hihat-open.wav"}},
    {"Crash", 40, {"crash.wav"}},
    {"High Tom", 55, {"tom-high.wav"}},
    {"Mid Tom", 55, {"tom-mid.wav"}},
    {"Low Tom", 55, {"tom-low.wav"}},
}};

// One bar of the groove: a velocity per piece and step, 0 = rest. `fill` replaces the last
// beat with a tom run; `first` opens with a crash.
std::array<std::array<int, StepsPerBar>, PieceCount> Bar(bool first, bool fill) {
  std::array<std::array<int, StepsPerBar>, PieceCount> bar{};
  bar[Kick] = {120, 0, 0, 0, 0, 0, 0, 70, 110, 0, 95, 0, 0, 0, 0, 0};
  bar[Snare] = {0, 0, 0, 0, 115, 0, 0, 0, 0, 0, 0, 0, 118, 0, 0, 35};
  for (int s = 0; s < StepsPerBar; s += 2) bar[ClosedHat][s] = s % 4 == 0 ? 100 : 60;
  bar[ClosedHat][14] = 0;
  bar[OpenHat][14] = 90;
  if (first) bar[Crash][0] = 110;
  if (fill) {
    for (int s = 12; s < StepsPerBar; ++s) {
      bar[Snare][s] = 0;
      bar[ClosedHat][s] = 0;
      bar[OpenHat][s] = 0;
    }
    bar[Snare][12] = 118;
    bar[TomHigh][13] = 105;
    bar[TomMid][14] = 110;
    bar[TomLow][15] = 115;
  }
  return bar;
}

// The demo song's kit, found where the demo song is: installed beside the program, or in the
// build folder it was built in.
std::filesystem::path DefaultKitDir() {
  const std::string programDir = QCoreApplication::applicationDirPath().toStdString();
  if (const std::optional<std::string> song = TDemoSong::Find(programDir))
    return TNativeFile::PathOf(*song).parent_path() / "drumsamples";
  return TNativeFile::PathOf(programDir) / "drumsamples";  // not there: named in the error
}

int Groove(const TCliInvocation& args) {
  const std::optional<std::string> kit = args.Value("kit");
  const std::filesystem::path kitDir = kit ? TNativeFile::PathOf(*kit) : DefaultKitDir();
  int bars = 4;
  if (const std::optional<std::string> text = args.Value("bars")) {
    const auto [end, error] = std::from_chars(text->data(), text->data() + text->size(), bars);
    if (error != std::errc() || end != text->data() + text->size() || bars < 1 || bars > 64)
      return args.UsageError("--bars takes a number from 1 to 64.");
  }

  if (!InitAudio()) return 1;
  RandomSeedFromClock();
  int result = 0;
  {
    std::array<std::unique_ptr<TDrumInstrument>, PieceCount> kit;
    for (int p = 0; p < PieceCount && result == 0; ++p) {
      kit[p] = std::make_unique<TDrumInstrument>();
      kit[p]->Name = KitPieces[p].Name;
      kit[p]->PickRandom = false;  // the layers carry the dynamics
      kit[p]->SetVolume(KitPieces[p].Volume);
      for (std::size_t layer = 0; layer < KitPieces[p].Files.size(); ++layer) {
        const std::string file = TNativeFile::NameOf(kitDir / KitPieces[p].Files[layer]);
        if (kit[p]->LoadSample(static_cast<int>(layer), file) != 0) {
          std::fprintf(stderr, "groove: cannot load sample %s (error code %d)\n", file.c_str(),
                       static_cast<int>(AudioErrorGetCode()));
          result = 1;
          break;
        }
      }
    }

    if (result == 0) {
      std::printf("Playing %d bars at %d bpm from %s\n", bars, Bpm,
                  TNativeFile::NameOf(kitDir).c_str());
      std::fflush(stdout);
      // Each hit is scheduled for its exact grid time, so waking a little late costs nothing;
      // the deadlines are absolute, so the grid never drifts.
      const TClockTime start = TClock::now() + std::chrono::milliseconds(100);
      int step = 0;
      for (int b = 0; b < bars; ++b) {
        const auto bar = Bar(b == 0, b == bars - 1 && bars > 1);
        for (int s = 0; s < StepsPerBar; ++s, ++step) {
          const TClockTime due = start + step * StepDuration;
          std::this_thread::sleep_until(due);
          for (int p = 0; p < PieceCount; ++p) {
            if (bar[p][s] > 0) kit[p]->PlayHit(bar[p][s], due);
          }
        }
      }
      // A closing crash and kick on the next downbeat, then let the tails ring out.
      const TClockTime end = start + step * StepDuration;
      std::this_thread::sleep_until(end);
      kit[Crash]->PlayHit(115, end);
      kit[Kick]->PlayHit(120, end);
      const TClockTime giveUp = end + std::chrono::seconds(4);
      std::this_thread::sleep_until(end + std::chrono::milliseconds(200));
      while (TAudioEngine::Instance().ActiveVoices() > 0 && TClock::now() < giveUp) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      }
    }
  }  // the instruments free their samples here, before the output closes
  TAudioEngine::Instance().Free();
  return result;
}

const TCliRegistration Registration({
    "groove",
    "groove [--kit DIR] [--bars N]",
    "Plays a few bars of a fixed groove from a drum kit folder.",
    {
        {"kit", "The drum kit folder (the demo kit by default).", "DIR"},
        {"bars", "How many bars to play, 1 to 64 (4 by default).", "N"},
    },
    {},
    Groove,
});

}  // namespace
