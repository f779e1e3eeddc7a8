// Loading songs whose cost could grow out of proportion to their size: 1,000 instruments that
// name one 141 KB sample in all ten slots (a 261 KB file), loaded for playing and for
// describing; and 10,000 sample paths that are all missing. Each load runs in a child process
// of its own, so the peak memory it reports (ru_maxrss) is that load's alone.
//
// Reported: wall time of the load, peak_rss_MB (the goal for the shared sample is under 100 MB:
// one decode, not ten thousand), and missing (samples reported missing).
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ChildProcess.h"
#include "audio/Prompt.h"
#include "model/Song.h"
#include "model/SongFile.h"

namespace fs = std::filesystem;

namespace {

// A song file of 1,000 instruments whose ten slots name `name(instrument, slot)`.
template <class TName>
void WriteSong(const fs::path& path, TName name) {
  std::string bytes = "RX10";
  auto integer = [&bytes](std::int32_t value) {
    for (int shift = 0; shift < 32; shift += 8)
      bytes += static_cast<char>(static_cast<std::uint32_t>(value) >> shift & 0xFF);
  };
  auto text = [&](const std::string& value) {
    integer(static_cast<std::int32_t>(value.size()));
    bytes += value;
  };
  text("Many");
  integer(1000);
  for (int i = 0; i < 1000; ++i) {
    text("Instrument " + std::to_string(i));
    for (int slot = 0; slot < 10; ++slot) text(name(i, slot));
    bytes += '\1';
    integer(100);
    integer(0);
    integer(0);
  }
  integer(0);
  integer(0);
  std::ofstream(path, std::ios::binary) << bytes;
}

// Answers the missing-samples message without showing it.
class TQuietPrompt : public TPrompt {
 public:
  TQuietPrompt() : Previous(TPrompt::SetCurrent(this)) {}
  ~TQuietPrompt() override { TPrompt::SetCurrent(Previous); }
  TPromptAnswer Ask(const std::string&, TPromptIcon, TPromptButtons buttons) override {
    return TPrompt::SafeAnswer(buttons);
  }

 private:
  TPrompt* Previous;
};

struct TChildResult {
  double Seconds = 0;
  long Missing = 0;
  int Result = -1;
};

void RunLoad(benchmark::State& state, const fs::path& song, TSongFile::TSampleUse use) {
  double peakMB = 0;
  long missing = 0;
  for (auto _ : state) {
    TChildResult result;
    double childMB = 0;
    const bool ran = RunInChild(
        [&](TChildResult& child) {
          TQuietPrompt prompt;
          TSong loaded;
          std::vector<TSongFile::TMissingSample> notLoaded;
          const auto start = std::chrono::steady_clock::now();
          child.Result = TSongFile::Load(loaded, song.string(), &notLoaded, use);
          child.Seconds =
              std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
          child.Missing = static_cast<long>(notLoaded.size());
        },
        result, childMB);
    if (!ran || result.Result != 0) {
      state.SkipWithError("the load failed");
      return;
    }
    state.SetIterationTime(result.Seconds);
    peakMB = std::max(peakMB, childMB);
    missing = result.Missing;
  }
  state.counters["peak_rss_MB"] = peakMB;
  state.counters["missing"] = static_cast<double>(missing);
}

fs::path Folder() {
  static const fs::path folder = [] {
    const fs::path path =
        fs::temp_directory_path() / ("ruxbeat-song-load-bench-" + std::to_string(::getpid()));
    fs::create_directories(path);
    fs::copy_file(fs::path(RUXBEAT_DEMO_KIT_DIR) / "crash.wav", path / "crash.wav",
                  fs::copy_options::overwrite_existing);
    WriteSong(path / "shared.rx", [](int, int) { return std::string("crash.wav"); });
    WriteSong(path / "missing.rx", [](int i, int slot) {
      return "kit\\gone-" + std::to_string(i * 10 + slot) + ".wav";
    });
    return path;
  }();
  return folder;
}

void BM_OneSampleInTenThousandSlots(benchmark::State& state) {
  const auto use =
      state.range(0) == 0 ? TSongFile::TSampleUse::Play : TSongFile::TSampleUse::Describe;
  RunLoad(state, Folder() / "shared.rx", use);
}

void BM_TenThousandMissingSamples(benchmark::State& state) {
  RunLoad(state, Folder() / "missing.rx", TSongFile::TSampleUse::Describe);
}

// Argument: 0 loads the samples for playing, 1 only checks them (as `ruxbeat-cli info`).
BENCHMARK(BM_OneSampleInTenThousandSlots)
    ->ArgName("describe_only")
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK(BM_TenThousandMissingSamples)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::error_code ignored;
  fs::remove_all(Folder(), ignored);
  return 0;
}
