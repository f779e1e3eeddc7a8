// `ruxbeat-cli devices`, and the devices it lists in use: the listing lets none of the sound
// libraries' probing through, and an unknown device fails with a hint. Playing on a real
// PulseAudio output: DevicesCommand_posix_test.cpp.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DevicesCommandFixture.h"

using namespace cli_test;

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
