// The snapshot file: what goes in comes out, anything damaged is refused, and a write that is
// cut short leaves the previous snapshot whole.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/recovery/SnapshotFile.h"
#include "model/FileSink.h"
#include "model/FileSteps.h"
#include "model/Song.h"
#include "model/SongFile.h"
#include "model/StreamError.h"

namespace {

std::vector<std::uint8_t> SongBytes(const std::string& name) {
  TSong song;
  song.Name = name;
  song.AddPattern();
  song.Patterns[0]->AddTrack(0);
  song.Patterns[0]->SetTrackSingleHit(0, 3, 99);
  song.InsertSequenceEntry(0, 0, 2);
  return TSongFile::ToBytes(song);
}

TEST(SnapshotFileTest, HeaderAndSongComeBackAsWritten) {
  const std::vector<std::uint8_t> song = SongBytes("Groove");
  const TSnapshotFile::THeader headers[] = {
      {"", 1765800000123, "0.1.0", "Groove", -1, -1},  // never saved
      {"/home/me/beats/groove.rx", 1, "0.1.0", "Groove", 1765000000999, 12345},
      // File names are the file system's bytes, not necessarily UTF-8.
      {"/tmp/\xff\xfe beat.rx", INT64_MAX, "", "Bäm \"x\"", 0, 0},
  };
  for (const TSnapshotFile::THeader& header : headers) {
    const TSnapshotFile::TContent back = TSnapshotFile::Decode(TSnapshotFile::Encode(header, song));
    EXPECT_EQ(back.Header, header) << header.SongFile;
    EXPECT_EQ(back.Song, song);
  }
}

TEST(SnapshotFileTest, DamagedSnapshotsAreRefused) {
  const std::vector<std::uint8_t> good =
      TSnapshotFile::Encode({"/songs/a.rx", 5, "0.1.0", "A", 7, 8}, SongBytes("A"));
  struct Case {
    const char* what;
    std::vector<std::uint8_t> bytes;
  };
  std::vector<Case> cases;
  cases.push_back({"empty", {}});
  for (std::size_t keep : {std::size_t{3}, std::size_t{20}, good.size() / 2, good.size() - 1})
    cases.push_back({"cut short", {good.begin(), good.begin() + static_cast<long>(keep)}});
  auto flipped = [&](std::size_t at) {
    std::vector<std::uint8_t> bytes = good;
    bytes[at] ^= 0x10;
    return bytes;
  };
  cases.push_back({"magic", flipped(0)});
  cases.push_back({"format", flipped(4)});
  cases.push_back({"file name", flipped(13)});
  cases.push_back({"song", flipped(good.size() - 20)});
  cases.push_back({"checksum", flipped(good.size() - 1)});
  std::vector<std::uint8_t> longer = good;
  longer.push_back(0);
  cases.push_back({"trailing byte", longer});
  // A whole, checked snapshot whose content is not a song.
  cases.push_back(
      {"no song", TSnapshotFile::Encode({}, std::vector<std::uint8_t>{'R', 'I', 'F', 'F'})});

  for (const Case& c : cases) {
    EXPECT_THROW(TSnapshotFile::Decode(c.bytes), EStreamError) << c.what;
  }
  EXPECT_NO_THROW(TSnapshotFile::Decode(good));
}

// Every step of a write is a place where the process can die: the snapshot already there must
// survive each, and the next write must succeed over what the dead one left.
TEST(SnapshotFileTest, AWriteCutShortAtAnyStepLeavesThePreviousSnapshot) {
  QTemporaryDir dir;
  const std::string path = dir.filePath("w.rxsnap").toStdString();
  const std::vector<std::uint8_t> before =
      TSnapshotFile::Encode({"", 1, "v", "Before", -1, -1}, SongBytes("Before"));
  const std::vector<std::uint8_t> after =
      TSnapshotFile::Encode({"", 2, "v", "After", -1, -1}, SongBytes("After"));
  TSnapshotFile::WriteAtomically(path, before);

  std::vector<std::string> steps;
  TFileSteps::SetHook([&](const std::string& step) { steps.push_back(step); });
  TSnapshotFile::WriteAtomically(path, before);
  TFileSteps::SetHook({});
  ASSERT_GE(steps.size(), 3u);  // create, write/sync, rename

  for (std::size_t stop = 0; stop < steps.size(); ++stop) {
    std::size_t seen = 0;
    TFileSteps::SetHook([&](const std::string&) {
      if (seen++ == stop) throw std::runtime_error("killed");
    });
    EXPECT_ANY_THROW(TSnapshotFile::WriteAtomically(path, after)) << steps[stop];
    TFileSteps::SetHook({});
    EXPECT_EQ(TSnapshotFile::Read(path).Header.SongName, "Before") << steps[stop];
  }
  TSnapshotFile::WriteAtomically(path, after);
  EXPECT_EQ(TSnapshotFile::Read(path).Header.SongName, "After");
  EXPECT_FALSE(std::filesystem::exists(TSnapshotFile::TempName(path)));
}

TEST(SnapshotFileTest, AFullDiskLeavesThePreviousSnapshot) {
  QTemporaryDir dir;
  const std::string path = dir.filePath("w.rxsnap").toStdString();
  TSnapshotFile::WriteAtomically(
      path, TSnapshotFile::Encode({"", 1, "v", "Old", -1, -1}, SongBytes("Old")));
  TFileSink::FailAfter(10, ENOSPC);
  EXPECT_THROW(TSnapshotFile::WriteAtomically(
                   path, TSnapshotFile::Encode({"", 2, "v", "New", -1, -1}, SongBytes("New"))),
               EStreamError);
  TFileSink::FailAfter(-1, 0);
  EXPECT_EQ(TSnapshotFile::Read(path).Header.SongName, "Old");
  EXPECT_FALSE(std::filesystem::exists(TSnapshotFile::TempName(path)));
}

}  // namespace
