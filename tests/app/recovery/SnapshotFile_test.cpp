// The snapshot file: what goes in comes out, anything damaged is refused, and a write that is
// cut short leaves the previous snapshot whole.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <cstdint>
#include <filesystem>
#include <optional>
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

std::uint32_t Crc32(const std::vector<std::uint8_t>& bytes) {
  std::uint32_t crc = 0xFFFFFFFFu;
  for (std::uint8_t b : bytes) {
    crc ^= b;
    for (int k = 0; k < 8; ++k) crc = (crc & 1) ? 0xEDB88320u ^ (crc >> 1) : crc >> 1;
  }
  return crc ^ 0xFFFFFFFFu;
}

// `snapshot` with its format number set to `format` and its window state block replaced by
// `state` (left out when nothing), checksum renewed: a snapshot of another version.
std::vector<std::uint8_t> Reframed(const std::vector<std::uint8_t>& snapshot,
                                   const TSnapshotFile::THeader& header, std::uint32_t format,
                                   const std::optional<std::vector<std::uint8_t>>& state) {
  const std::size_t blockAt = 8 + 4 + header.SongFile.size() + 8 + 4 +
                              header.ProgramVersion.size() + 4 + header.SongName.size() + 16;
  const std::size_t blockSize = 4 + 4;  // length, pattern
  std::vector<std::uint8_t> out(snapshot.begin(), snapshot.begin() + blockAt);
  for (int i = 0; i < 4; ++i) out[4 + i] = static_cast<std::uint8_t>(format >> (8 * i));
  if (state) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(state->size() >> (8 * i)));
    out.insert(out.end(), state->begin(), state->end());
  }
  out.insert(out.end(), snapshot.begin() + blockAt + blockSize, snapshot.end() - 4);
  const std::uint32_t crc = Crc32(out);
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(crc >> (8 * i)));
  return out;
}

// The pattern being edited comes back; snapshots of the first format (none recorded) are still
// read, and so are those of a later version that records more after it.
TEST(SnapshotFileTest, ThePatternBeingEditedComesBackAndOtherVersionsAreRead) {
  const std::vector<std::uint8_t> song = SongBytes("Groove");
  const TSnapshotFile::THeader header{"/songs/g.rx", 5, "0.1.0", "Groove", 7, 8, 42};
  const std::vector<std::uint8_t> bytes = TSnapshotFile::Encode(header, song);
  EXPECT_EQ(TSnapshotFile::Decode(bytes).Header, header);
  // The original layout, byte for byte (checked against what the encoder writes).
  ASSERT_EQ(Reframed(bytes, header, 2, std::vector<std::uint8_t>{42, 0, 0, 0}), bytes);

  TSnapshotFile::THeader first = header;
  first.Pattern = 0;
  const TSnapshotFile::TContent old = TSnapshotFile::Decode(Reframed(bytes, header, 1, {}));
  EXPECT_EQ(old.Header, first);
  EXPECT_EQ(old.Song, song);
  const TSnapshotFile::TContent later = TSnapshotFile::Decode(
      Reframed(bytes, header, 2, std::vector<std::uint8_t>{42, 0, 0, 0, 9, 9, 9}));
  EXPECT_EQ(later.Header, header);
  EXPECT_EQ(later.Song, song);
  EXPECT_THROW(
      TSnapshotFile::Decode(Reframed(bytes, header, 3, std::vector<std::uint8_t>{1, 0, 0, 0})),
      EStreamError);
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
