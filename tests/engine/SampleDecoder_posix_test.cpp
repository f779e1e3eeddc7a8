// What only POSIX systems have in place of a sound file: FIFOs and devices.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "EngineFixture.h"
#include "engine/SampleDecoder.h"

namespace {

using namespace engine_test;

TEST(SampleDecoderTest, RefusesFifosAndDevicesWithoutWaiting) {
  TTempDir dir;
  // Opening these must not wait: a FIFO blocks an ordinary open until a writer comes.
  ASSERT_EQ(::mkfifo(dir.File("fifo.wav").c_str(), 0600), 0);
  std::filesystem::create_symlink(dir.File("fifo.wav"), dir.File("to fifo.wav"));
  std::filesystem::create_symlink("/dev/zero", dir.File("device.wav"));
  struct TCase {
    const char* What;
    std::string Path;
  };
  const TCase cases[] = {
      {"a FIFO", dir.File("fifo.wav")},
      {"a link to a FIFO", dir.File("to fifo.wav")},
      {"a device", dir.File("device.wav")},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    TSampleDecoder decoder(44100, 2);
    EXPECT_EQ(decoder.Decode(c.Path), nullptr);
    EXPECT_EQ(decoder.Error(), TAudioError::FileOpen);
    EXPECT_EQ(decoder.Reason(), "not a file");
    EXPECT_FALSE(decoder.ErrorText().empty());
    TSampleDecoder prober(44100, 2);
    EXPECT_FALSE(prober.Probe(c.Path));
    EXPECT_EQ(prober.Reason(), "not a file");
  }
}

}  // namespace
