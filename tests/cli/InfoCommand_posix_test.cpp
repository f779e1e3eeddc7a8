// `ruxbeat-cli info` on POSIX systems: FIFOs, and file names that are not text.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <filesystem>
#include <string>

#include "InfoCommandFixture.h"

using namespace cli_test;

// A FIFO, as a sample or in place of the song, is refused at once, not read.
TEST_F(InfoCommand, FifosAreRefusedWithoutWaiting) {
  ASSERT_EQ(::mkfifo((Folder / "fifo.wav").c_str(), 0600), 0);
  TSongBytes song;
  song.Raw("RX10").Str("Reasons").Int(1).Str("Kit").Str("fifo.wav");
  for (int slot = 1; slot < 10; ++slot) song.Str("");
  song.Raw(std::string(1, '\1')).Int(100).Int(0).Int(0).Int(0).Int(0);
  song.WriteTo(Folder / "reasons.rx");
  const TRun run = Run({"info", (Folder / "reasons.rx").string(), "--json"});
  ASSERT_EQ(run.Status, 0) << run.Err;
  const QJsonObject json = QJsonDocument::fromJson(QByteArray::fromStdString(run.Out)).object();
  EXPECT_EQ(json["missingSamples"].toArray(),
            QJsonArray{QString::fromStdString((Folder / "fifo.wav").string())});
  EXPECT_EQ(json["missingSampleReasons"].toArray(), QJsonArray{"not a file"});
  // A FIFO in place of the song is refused at once, not read.
  ASSERT_EQ(::mkfifo((Folder / "fifo.rx").c_str(), 0600), 0);
  const TRun fifo = Run({"info", (Folder / "fifo.rx").string()});
  EXPECT_EQ(fifo.Status, 1);
  EXPECT_EQ(fifo.Err, "Cannot read " + (Folder / "fifo.rx").string() + ": not a file\n");
}

TEST_F(InfoCommand, SongsAreFoundUnderNamesThatAreNotText) {
  // Latin-1 bytes, as older systems name files: not valid UTF-8.
  const fs::path song = Folder / std::string("B\xe4sse \xff.rx");
  fs::copy_file(Song, song);
  const TRun run = Run({"info", song.string()});
  ASSERT_EQ(run.Status, 0) << run.Err;
  // Found and described; the terminal is shown the bytes it cannot print as "?".
  EXPECT_NE(run.Out.find("\n" + (Folder / "B?sse ?.rx").string() + "\n"), std::string::npos)
      << run.Out;
}
