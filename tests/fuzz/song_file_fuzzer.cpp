// libFuzzer target: parses arbitrary bytes as a song file. Whatever the bytes, parsing either
// throws EStreamError or gives a song whose layout invariants hold, and writing that song and
// parsing it again gives the same bytes. No sample is loaded: nothing touches the disk.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

#include "ModelFixture.h"
#include "model/Song.h"
#include "model/SongFile.h"
#include "model/SongPaths.h"
#include "model/StreamError.h"

namespace {

[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "song_file_fuzzer: %s\n", what.c_str());
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  TSongFile::TContent content;
  try {
    content = TSongFile::Parse(std::span<const std::uint8_t>(data, size));
  } catch (const EStreamError&) {
    return 0;
  }
  for (const auto& paths : content.SamplePaths) {
    for (const std::string& stored : paths) {
      const std::string resolved = ResolveStoredPath(stored, "/nonexistent song folder/");
      if (!stored.empty() && resolved.empty()) Fail("a stored path resolved to nothing");
      PathFileName(resolved);
    }
  }

  TSong song;
  TSongFile::MoveInto(std::move(content), song);
  const std::string problems = CheckSong(song);
  if (!problems.empty()) Fail("invariants broken: " + problems);

  const std::vector<std::uint8_t> once = TSongFile::ToBytes(song);
  TSong again;
  try {
    TSongFile::MoveInto(TSongFile::Parse(once), again);
  } catch (const EStreamError& error) {
    Fail(std::string("a written song does not parse: ") + error.what());
  }
  if (TSongFile::ToBytes(again) != once) Fail("writing the parsed song again changed it");
  return 0;
}
