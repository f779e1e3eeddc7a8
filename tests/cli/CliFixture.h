#pragma once

// Running the built ruxbeat-cli from tests: each test gets a folder of its own, and the
// command's stdout and stderr land in files there (so it never sees a terminal).
#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace cli_test {

namespace fs = std::filesystem;

// The demo song the build writes beside the demo kit.
inline const fs::path DemoSong = fs::path(RUXBEAT_DEMO_KIT_DIR).parent_path() / "demo" / "demo.rx";

// A song file written field by field.
class TSongBytes {
 public:
  TSongBytes& Raw(const std::string& bytes) {
    Bytes += bytes;
    return *this;
  }
  TSongBytes& Int(std::int32_t value) {
    for (int shift = 0; shift < 32; shift += 8) {
      Bytes += static_cast<char>(static_cast<std::uint32_t>(value) >> shift & 0xFF);
    }
    return *this;
  }
  TSongBytes& Str(const std::string& text) {
    return Int(static_cast<std::int32_t>(text.size())).Raw(text);
  }
  TSongBytes& Hit(int numHits, int patternLength, std::vector<int> velocities) {
    Int(1).Int(numHits).Int(patternLength);
    velocities.resize(9, 0);
    for (int v : velocities) Int(v);
    return *this;
  }
  void WriteTo(const fs::path& path) const { std::ofstream(path, std::ios::binary) << Bytes; }
  std::string Bytes;
};

// A song of one instrument playing `Sample` (stored as given: relative to the song's folder)
// and one 2-second pattern (120 bpm, sixteenths) whose `Tracks` tracks hold a tuplet of `Hits` hits
// on each of their 16 steps, played `Repeats` times.
struct TSongPlan {
  std::string Name = "Song";
  std::string Instrument = "Kick";
  std::string Sample = "kick.wav";
  int Tracks = 1;
  int Hits = 1;
  int Repeats = 1;
};

void WriteSong(const fs::path& path, const TSongPlan& plan);

using TEnvironment = std::vector<std::pair<std::string, std::string>>;

struct TRun {
  int Status = -1;
  std::string Out, Err;
};

// The file's bytes as they are.
std::string ReadText(const fs::path& path);
// The file as text: Windows line ends ("\r\n", which console programs write there) read as "\n".
std::string ReadLines(const fs::path& path);

// An empty folder named after the running test (removed and made anew).
fs::path TestFolder(const std::string& prefix);

// Starts `ruxbeat-cli args...` with stdin from /dev/null, stdout and stderr into
// folder/stdout.txt and folder/stderr.txt, and `environment` set on top of ours.
pid_t StartCli(const std::vector<std::string>& args, const fs::path& folder,
               const TEnvironment& environment = {});
// The exit status, or -1 when the command had to be killed after `giveUp`.
int WaitCli(pid_t pid, std::chrono::seconds giveUp = std::chrono::seconds(60));
// The system's null device as a file name: "/dev/null", or "NUL" on Windows.
std::string NullDevice();

// Starts, waits, and reads what the command printed (as text).
TRun RunCli(const std::vector<std::string>& args, const fs::path& folder,
            const TEnvironment& environment = {});

}  // namespace cli_test
