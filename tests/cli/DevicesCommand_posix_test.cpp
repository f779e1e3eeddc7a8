// `ruxbeat-cli play` on a real PulseAudio output, chosen by name or index, taking turns with the
// other tests that use the server. Skipped when no PulseAudio server answers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DevicesCommandFixture.h"
#include "SoundServerLock.h"

using namespace cli_test;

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
