/*
 * Encodes, decodes, writes and reads recovery snapshots in the layout the header sets out. TWriter
 * appends little-endian integers and length-prefixed byte runs to a vector. TReader reads them
 * back from a span and throws EStreamError on any read past the end, and Crc32 seals the encoding.
 * Encode and Decode work in memory, while WriteAtomically and Read add the files.
 */
#include "app/recovery/SnapshotFile.h"

#include <array>
#include <cerrno>
#include <cstring>

#include "engine/NativeFile.h"
#include "model/FileSink.h"
#include "model/FileSteps.h"
#include "model/SongFile.h"
#include "model/StreamError.h"

namespace {

constexpr std::uint8_t Magic[4] = {'R', 'X', 'S', 'N'};
constexpr std::int32_t Format = 2;
// The first format, without the window state block; still read.
constexpr std::int32_t FirstFormat = 1;

// Table-driven CRC-32: the 256-entry table is built once, on the first call, and then each byte
// costs one lookup; the register starts at all ones and is inverted at the end.
std::uint32_t Crc32(std::span<const std::uint8_t> bytes) {
  static const std::array<std::uint32_t, 256> table = [] {
    std::array<std::uint32_t, 256> t{};
    for (std::uint32_t i = 0; i < 256; ++i) {
      std::uint32_t c = i;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[i] = c;
    }
    return t;
  }();
  std::uint32_t crc = 0xFFFFFFFFu;
  for (std::uint8_t b : bytes) crc = table[(crc ^ b) & 0xFF] ^ (crc >> 8);
  return crc ^ 0xFFFFFFFFu;
}

class TWriter {
 public:
  explicit TWriter(std::vector<std::uint8_t>& out) : Out(out) {}
  // Least significant byte first, whatever the host's byte order: 0x01020304 is written 04 03 02
  // 01.
  void U32(std::uint32_t v) {
    for (int shift = 0; shift < 32; shift += 8)
      Out.push_back(static_cast<std::uint8_t>(v >> shift));
  }
  // The low 32 bits go first, so a negative value such as -1 is written as eight 0xFF bytes.
  void I64(std::int64_t v) {
    const auto u = static_cast<std::uint64_t>(v);
    U32(static_cast<std::uint32_t>(u));
    U32(static_cast<std::uint32_t>(u >> 32));
  }
  void Bytes(std::span<const std::uint8_t> bytes) {
    U32(static_cast<std::uint32_t>(bytes.size()));
    Raw(bytes);
  }
  void Raw(std::span<const std::uint8_t> bytes) {
    const std::size_t at = Out.size();
    Out.resize(at + bytes.size());
    if (!bytes.empty()) std::memcpy(Out.data() + at, bytes.data(), bytes.size());
  }
  void Text(const std::string& text) {
    Bytes({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
  }

 private:
  std::vector<std::uint8_t>& Out;
};

class TReader {
 public:
  explicit TReader(std::span<const std::uint8_t> in) : In(in) {}
  std::uint32_t U32() {
    const std::uint8_t* p = Take(4);
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
  }
  std::int64_t I64() {
    const std::uint64_t low = U32();
    const std::uint64_t high = U32();
    return static_cast<std::int64_t>(low | high << 32);
  }
  std::span<const std::uint8_t> Bytes() {
    const std::uint32_t size = U32();
    return {Take(size), size};
  }
  std::string Text() {
    const std::span<const std::uint8_t> bytes = Bytes();
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
  }
  std::size_t Position() const { return Pos; }
  bool AtEnd() const { return Pos == In.size(); }

 private:
  // The check is size > remaining rather than Pos + size > In.size(), so a huge length read from a
  // damaged file cannot wrap around, and Pos never passes In.size(). With 10 bytes and Pos 8,
  // Take(4) throws.
  const std::uint8_t* Take(std::size_t size) {
    if (size > In.size() - Pos) throw EStreamError("the snapshot ends early");
    const std::uint8_t* p = In.data() + Pos;
    Pos += size;
    return p;
  }
  std::span<const std::uint8_t> In;
  std::size_t Pos = 0;
};

// Syncs the folder holding `path` so the rename recorded in it reaches the disk too; a bare file
// name has an empty parent and means the current folder.
void SyncFolderOf(const std::string& path) {
  const std::string folder = TNativeFile::NameOf(TNativeFile::PathOf(path).parent_path());
  TNativeFile::SyncFolder(folder.empty() ? "." : folder);
}

}  // namespace

std::vector<std::uint8_t> TSnapshotFile::Encode(const THeader& header,
                                                std::span<const std::uint8_t> song) {
  std::vector<std::uint8_t> out;
  out.reserve(song.size() + 256 + header.SongFile.size() + header.SongName.size());
  TWriter w(out);
  w.Raw(Magic);
  w.U32(static_cast<std::uint32_t>(Format));
  w.Text(header.SongFile);
  w.I64(header.TakenMs);
  w.Text(header.ProgramVersion);
  w.Text(header.SongName);
  w.I64(header.FileModifiedMs);
  w.I64(header.FileSize);
  // The state block is built in its own buffer so that Bytes can write its length before it, which
  // lets Decode skip fields it does not know.
  std::vector<std::uint8_t> state;
  TWriter(state).U32(static_cast<std::uint32_t>(header.Pattern));
  w.Bytes(state);
  w.Bytes(song);
  w.U32(Crc32(out));
  return out;
}

TSnapshotFile::TContent TSnapshotFile::Decode(std::span<const std::uint8_t> bytes) {
  if (bytes.size() < sizeof Magic + 4 || std::memcmp(bytes.data(), Magic, sizeof Magic) != 0)
    throw EStreamError("not a recovery snapshot");
  // The reader starts after the magic, so its Position is an offset from there; sizeof Magic is
  // added back wherever a position in `bytes` is needed.
  TReader r(bytes.subspan(sizeof Magic));
  const std::uint32_t format = r.U32();
  if (format != static_cast<std::uint32_t>(Format) &&
      format != static_cast<std::uint32_t>(FirstFormat))
    throw EStreamError("a recovery snapshot of an unknown format");
  TContent content;
  content.Header.SongFile = r.Text();
  content.Header.TakenMs = r.I64();
  content.Header.ProgramVersion = r.Text();
  content.Header.SongName = r.Text();
  content.Header.FileModifiedMs = r.I64();
  content.Header.FileSize = r.I64();
  // Format 1 has no state block, so Pattern keeps its default of 0.
  if (format != static_cast<std::uint32_t>(FirstFormat)) {
    TReader state(r.Bytes());
    // Fields a later version added after the ones known here are skipped.
    if (!state.AtEnd()) content.Header.Pattern = static_cast<std::int32_t>(state.U32());
  }
  const std::span<const std::uint8_t> song = r.Bytes();
  // Taken before the CRC is read: the checksum covers exactly the bytes in front of it, magic
  // included.
  const std::size_t checked = sizeof Magic + r.Position();
  const std::uint32_t crc = r.U32();
  // The CRC must be the last bytes: data after it is refused even when the checksum itself is
  // right.
  if (sizeof Magic + r.Position() != bytes.size()) throw EStreamError("the snapshot is too long");
  if (crc != Crc32(bytes.first(checked))) throw EStreamError("the snapshot is damaged");
  if (!TSongFile::HasMagic(song)) throw EStreamError("the snapshot holds no song");
  content.Song.assign(song.begin(), song.end());
  return content;
}

void TSnapshotFile::WriteAtomically(const std::string& path, std::span<const std::uint8_t> bytes) {
  const std::string temp = TempName(path);
  // Only this slot's owner writes here: what lies there is a write that was cut short.
  TNativeFile::Remove(temp);
  try {
    TFileSink sink(temp, path);
    sink.Write(bytes.data(), bytes.size());
    sink.Commit();
  } catch (const EStreamError&) {
    TNativeFile::Remove(temp);
    throw;
  }
  TFileSteps::Step("rename " + temp + " to " + path);
  if (TNativeFile::Rename(temp, path) != 0) {
    // errno is saved before Remove, which may overwrite it, so the message and the error carry the
    // rename's own failure.
    const int error = errno;
    TNativeFile::Remove(temp);
    throw EStreamError("Cannot write " + path + ": " + std::strerror(error), error);
  }
  SyncFolderOf(path);
}

TSnapshotFile::TContent TSnapshotFile::Read(const std::string& path) {
  const std::vector<std::uint8_t> bytes = TSongFile::ReadFile(path);
  // Only decode errors get the file's name in front; a failure in ReadFile, outside the try,
  // passes through as it is.
  try {
    return Decode(bytes);
  } catch (const EStreamError& error) {
    throw EStreamError(path + ": " + error.what());
  }
}
