// libFuzzer target: reads arbitrary bytes as a MIDI file and imports whatever it reads into a
// song, on all channels and on channel 10, with the pattern layout trusted and with two bars a
// pattern. Whatever the bytes: a refusal names a byte inside the input, and every song made
// keeps its layout invariants and the song's limits.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>

#include "ModelFixture.h"
#include "import/GrooveImporter.h"
#include "import/MidiReader.h"
#include "model/Song.h"

namespace {

[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "midi_file_fuzzer: %s\n", what.c_str());
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  TMidiContent content;
  std::string error;
  if (!TMidiReader::Read(std::span<const std::uint8_t>(data, size), content, error)) {
    const std::size_t at = error.rfind("(at byte ");
    if (at == std::string::npos) Fail("a refusal without a place: " + error);
    if (std::strtoull(error.c_str() + at + 9, nullptr, 10) > size)
      Fail("a refusal placed beyond the input: " + error);
    return 0;
  }
  for (int variant = 0; variant < 2; ++variant) {
    TSong song;
    TGrooveImportOptions options;
    options.Channel = variant == 0 ? -1 : 9;
    options.BarsPerPattern = variant == 0 ? 1 : 2;
    const TGrooveImportReport report = TGrooveImporter::Import(content, options, song);
    const std::string problems = CheckSong(song);
    if (!problems.empty()) Fail("invariants broken: " + problems);
    if (song.PatternCount() > TSong::MaxPatterns || song.InstrumentCount() > TSong::MaxInstruments)
      Fail("the song's limits were passed");
    if (report.Placed + report.OtherChannels + report.WithoutInstrument + report.Overlapping +
            report.TooManyTracks + report.BeyondLimits !=
        report.Notes)
      Fail("notes were lost without being counted");
    report.Lines();
  }
  return 0;
}
