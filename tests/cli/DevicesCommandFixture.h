#pragma once

// `ruxbeat-cli devices` and `play` on a chosen device, run from tests: the device lines of the
// listing, and whether a PulseAudio server answers (scripts/start-pulse.sh starts one with a
// null sink).
#include <gtest/gtest.h>

#include <QRegularExpression>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "CliFixture.h"

namespace cli_test {

inline bool HaveSoundServer() {
  return std::system("pactl info >/dev/null 2>&1") == 0;
}

struct TListed {
  bool IsDefault;
  int Index;
  std::string Name;
};

// std::regex trips GCC 12's false "may be used uninitialized" in sanitizer builds.
inline bool FullMatch(const char* pattern, const std::string& text) {
  return QRegularExpression(QRegularExpression::anchoredPattern(pattern))
      .match(QString::fromStdString(text))
      .hasMatch();
}

// The device lines of the listing; fails the test on a line that is not one.
inline std::vector<TListed> DeviceLines(const std::string& out) {
  std::vector<TListed> devices;
  std::istringstream lines(out);
  std::string line;
  std::getline(lines, line);
  EXPECT_TRUE(FullMatch(R"(  Index  Host API +Channels  Latency  Name)", line)) << line;
  const QRegularExpression device(
      QRegularExpression::anchoredPattern(R"(([ *]) +(\d+)  .+  +\d+ +\d+\.\d ms  (.+))"));
  while (std::getline(lines, line) && !line.empty()) {
    const QRegularExpressionMatch m = device.match(QString::fromStdString(line));
    if (!m.hasMatch()) {
      ADD_FAILURE() << "not a device line: " << line;
      continue;
    }
    devices.push_back({m.captured(1) == "*", m.captured(2).toInt(), m.captured(3).toStdString()});
  }
  return devices;
}

class DevicesCommand : public ::testing::Test {
 protected:
  void SetUp() override { Folder = TestFolder("ruxbeat-cli-devices"); }
  void TearDown() override { fs::remove_all(Folder); }
  // `play` of the demo song's 1.5 s pattern 4 on `device`.
  TRun PlayPattern(const std::string& device) const {
    return RunCli({"play", DemoSong.string(), "--pattern", "4"}, Folder,
                  {{"RUXBEAT_AUDIO_DEVICE", device}});
  }
  fs::path Folder;
};

}  // namespace cli_test
