#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

// A recovery snapshot: a song file in our own format (the bytes TSongFile writes), behind a
// small header that says where the song belongs and when it was taken, and followed by a
// checksum, so that a damaged snapshot is refused rather than recovered wrongly.
//
// Layout, little-endian: "RXSN", format 2 (int32); the song's file (int32 length + the file
// system's bytes; empty for a song never saved); the time taken (int64 ms since the epoch,
// UTC); the program's version and the song's name (length + UTF-8 bytes each); the song file's
// modification time (int64 ms, -1 when unknown) and size (int64, -1 when unknown) as they were
// when the song was last opened or saved; from format 2, a block of window state (int32 length +
// bytes: the index of the pattern being edited, int32), read as far as it is known, so that
// fields added to its end later do not make a snapshot unreadable; the song's bytes (int32
// length + bytes); CRC-32 of everything before it (uint32). Format 1 has no window state block
// and is still read (its pattern is the first).
class TSnapshotFile {
 public:
  struct THeader {
    std::string SongFile;  // empty: never saved
    std::int64_t TakenMs = 0;
    std::string ProgramVersion;
    std::string SongName;
    // The song file as the window knew it; a different file on the disk was changed since.
    std::int64_t FileModifiedMs = -1;
    std::int64_t FileSize = -1;
    // The pattern being edited, opened again on recovery (it is not part of the song file).
    std::int32_t Pattern = 0;
    bool operator==(const THeader&) const = default;
  };
  struct TContent {
    THeader Header;
    std::vector<std::uint8_t> Song;
  };

  static std::vector<std::uint8_t> Encode(const THeader& header,
                                          std::span<const std::uint8_t> song);
  // Throws EStreamError for anything but a whole, undamaged snapshot.
  static TContent Decode(std::span<const std::uint8_t> bytes);

  // Writes `bytes` to `path` the way songs are saved: into a temporary file beside it, flushed
  // to the disk, then renamed over `path` in one step, so a crash at any moment leaves either
  // the old snapshot or the new one. Throws EStreamError when the disk refuses.
  static void WriteAtomically(const std::string& path, std::span<const std::uint8_t> bytes);
  // Reads and decodes `path`; throws EStreamError.
  static TContent Read(const std::string& path);
  // The temporary file WriteAtomically uses for `path`.
  static std::string TempName(const std::string& path) { return path + ".tmp"; }
};
