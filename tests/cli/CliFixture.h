#pragma once

// Running the built ruxbeat-cli from tests: each test gets a folder of its own, and the
// command's stdout and stderr land in files there (so it never sees a terminal).
#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace cli_test {

namespace fs = std::filesystem;

// The demo song the build writes beside the demo kit.
inline const fs::path DemoSong = fs::path(RUXBEAT_DEMO_KIT_DIR).parent_path() / "demo" / "demo.rx";

using TEnvironment = std::vector<std::pair<std::string, std::string>>;

struct TRun {
  int Status = -1;
  std::string Out, Err;
};

std::string ReadText(const fs::path& path);

// An empty folder named after the running test (removed and made anew).
fs::path TestFolder(const std::string& prefix);

// Starts `ruxbeat-cli args...` with stdin from /dev/null, stdout and stderr into
// folder/stdout.txt and folder/stderr.txt, and `environment` set on top of ours.
pid_t StartCli(const std::vector<std::string>& args, const fs::path& folder,
               const TEnvironment& environment = {});
// The exit status, or -1 when the command had to be killed after `giveUp`.
int WaitCli(pid_t pid, std::chrono::seconds giveUp = std::chrono::seconds(60));
// Starts, waits, and reads what the command printed.
TRun RunCli(const std::vector<std::string>& args, const fs::path& folder,
            const TEnvironment& environment = {});

}  // namespace cli_test
