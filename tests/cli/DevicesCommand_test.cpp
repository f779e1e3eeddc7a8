// `ruxbeat-cli devices`, and the devices it lists in use: a device chosen by name or index
// plays, an unknown one fails with a hint, and none of it lets the sound libraries talk.
// The tests that need a real output are skipped when no PulseAudio server answers
// (scripts/start-pulse.sh starts one with a null sink).
#include <gtest/gtest.h>

#include <QRegularExpression>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "CliFixture.h"
#include "SoundServerLock.h"

namespace {

using namespace cli_test;

bool HaveSoundServer() {
  return std::system("pactl info >/dev/null 2>&1") == 0;
}

struct TListed {
  bool IsDefault;
  int Index;
  std::string Name;
};

// std::regex trips GCC 12's false "may be used uninitialized" in sanitizer builds.
bool FullMatch(const char* pattern, const std::string& text) {
  return QRegularExpression(QRegularExpression::anchoredPattern(pattern))
      .match(QString::fromStdString(text))
      .hasMatch();
}

// The device lines of the listing; fails the test on a line that is not one.
std::vector<TListed> DeviceLines(const std::string& out) {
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

TEST_F(DevicesCommand, ListsTheOutputsQuietly) {
  const TRun run = RunCli({"devices"}, Folder);
  ASSERT_EQ(run.Status, 0) << run.Err;
  // The sound libraries probe every card and server they know of; none of that is shown.
  EXPECT_EQ(run.Err, "");
  if (!HaveSoundServer()) GTEST_SKIP() << "no PulseAudio server: the list may be empty";
  const std::vector<TListed> devices = DeviceLines(run.Out);
  ASSERT_FALSE(devices.empty()) << run.Out;
  int defaults = 0;
  bool pulse = false;
  for (const TListed& d : devices) {
    defaults += d.IsDefault ? 1 : 0;
    pulse = pulse || d.Name == "pulse";
  }
  EXPECT_EQ(defaults, 1) << run.Out;
  EXPECT_TRUE(pulse) << run.Out;

  EXPECT_EQ(RunCli({"devices", "--all"}, Folder).Status, 2);
}

TEST_F(DevicesCommand, PlayOnARealOutputPrintsOnlyItsOwnLines) {
  if (!HaveSoundServer()) GTEST_SKIP() << "no PulseAudio server (source scripts/start-pulse.sh)";
  TSoundServerLock lock;
  const std::vector<TListed> devices = DeviceLines(RunCli({"devices"}, Folder).Out);
  int pulseIndex = -1;
  for (const TListed& d : devices)
    if (d.Name == "pulse") pulseIndex = d.Index;
  ASSERT_GE(pulseIndex, 0);
  // The default output, a device by name, by a part of its name and by index.
  for (const std::string& device :
       {std::string(), std::string("pulse"), std::string("PULS"), std::to_string(pulseIndex)}) {
    SCOPED_TRACE("device \"" + device + "\"");
    const TRun run = PlayPattern(device);
    EXPECT_EQ(run.Status, 0);
    EXPECT_EQ(run.Err, "");
    EXPECT_TRUE(FullMatch("Playing pattern 4 \"Shuffle 3/4\"\nFinished after 0:00:0\\d\n", run.Out))
        << run.Out;
  }
}

TEST_F(DevicesCommand, AnUnknownDeviceFailsWithOneMessageAndAHint) {
  for (const std::string device : {"no-such-device", "9999"}) {
    SCOPED_TRACE(device);
    const TRun run = PlayPattern(device);
    EXPECT_EQ(run.Status, 1);
    EXPECT_EQ(run.Out, "");
    EXPECT_EQ(run.Err,
              "Failed to initialize audio engine!\r\n( Error code: 23 )\r\n"
              "No output device matches \"" +
                  device + "\" uniquely; \"ruxbeat-cli devices\" lists them.\n");
  }
}

}  // namespace
